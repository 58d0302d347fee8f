// Columns of a virtual record, the record stream, and the row lists of the batch reads.
#include <algorithm>
#include <cstring>

#include "storage/definition/ddf_fmt.h"
#include "storage/table/codebase_tb.h"

namespace merovane {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The length of a column's text once its trailing blanks and tabs are cut.
uint32_t Trimmed(const char16_t* text, uint32_t length) {
  while (length > 0 && IsBlank(text[length - 1])) --length;
  return length;
}

const DDFFIELD* ColumnByIndex(DDFFmt* pDDF, uint32_t ulColumn) {
  return pDDF == nullptr ? nullptr : pDDF->GetDDFField(ulColumn + 1);
}

const DDFFIELD* ColumnByName(DDFFmt* pDDF, const char16_t* pName) {
  return pDDF == nullptr ? nullptr : pDDF->GetDDFField_by_Col(pName);
}

// The characters of a column in a virtual record: its ActLen, but no more than the places it
// takes there (a binary column's ActLen counts bytes, two to a place).
uint32_t Places(const DDFFIELD* field) {
  return IsNumericMode(field->ModeType) ? field->ActLen : std::min(field->ActLen, field->StorLen);
}

// A column's characters fit the record.
bool Inside(const DDFFIELD* field, uint32_t ulRecLen) {
  return field->StartPos >= 1 && field->StartPos - 1 + Places(field) <= ulRecLen;
}

int32_t CopyColumn(const DDFFIELD* field, const char16_t* pRec, uint32_t ulRecLen, char16_t* pBuf,
                   uint32_t ulBufLen, DDFFmt* pDDF, bool bRTrim) {
  if (field == nullptr || pRec == nullptr || pBuf == nullptr || ulRecLen < pDDF->GetRecSize() ||
      ulBufLen < field->ActLen || !Inside(field, ulRecLen))
    return kTbFail;
  const char16_t* text = pRec + field->StartPos - 1;
  const uint32_t kept = bRTrim ? Trimmed(text, Places(field)) : Places(field);
  std::memcpy(pBuf, text, kept * 2);
  for (uint32_t i = kept; i < ulBufLen; ++i) pBuf[i] = u'\0';
  return kTbOk;
}

int32_t PutColumn(const DDFFIELD* field, char16_t* pRec, uint32_t ulRecLen, const char16_t* pData,
                  uint32_t ulDataLen) {
  if (field == nullptr || pRec == nullptr || pData == nullptr || !Inside(field, ulRecLen))
    return kTbFail;
  const uint32_t n = std::min(ulDataLen, Places(field));
  std::memcpy(pRec + field->StartPos - 1, pData, n * 2);
  return kTbOk;
}

}  // namespace

int32_t CodeBaseTB::GetColumnLen(uint32_t ulColumn, uint32_t* pulLen, DDFFmt* pDDF) {
  const DDFFIELD* field = ColumnByIndex(pDDF, ulColumn);
  if (field == nullptr || pulLen == nullptr) return kTbFail;
  *pulLen = field->ActLen;
  return kTbOk;
}

int32_t CodeBaseTB::GetColumnLen(const char16_t* pName, uint32_t* pulLen, DDFFmt* pDDF) {
  const DDFFIELD* field = ColumnByName(pDDF, pName);
  if (field == nullptr || pulLen == nullptr) return kTbFail;
  *pulLen = field->ActLen;
  return kTbOk;
}

int32_t CodeBaseTB::GetColumnData(const char16_t* pName, const char16_t* pRec, uint32_t ulRecLen,
                                  char16_t* pBuf, uint32_t ulBufLen, DDFFmt* pDDF, bool bRTrim) {
  return CopyColumn(ColumnByName(pDDF, pName), pRec, ulRecLen, pBuf, ulBufLen, pDDF, bRTrim);
}

int32_t CodeBaseTB::GetColumnData(uint32_t ulColumn, const char16_t* pRec, uint32_t ulRecLen,
                                  char16_t* pBuf, uint32_t ulBufLen, DDFFmt* pDDF, bool bRTrim) {
  return CopyColumn(ColumnByIndex(pDDF, ulColumn), pRec, ulRecLen, pBuf, ulBufLen, pDDF, bRTrim);
}

int32_t CodeBaseTB::SetColumnData(const char16_t* pName, char16_t* pRec, uint32_t ulRecLen,
                                  const char16_t* pData, uint32_t ulDataLen, DDFFmt* pDDF) {
  return PutColumn(ColumnByName(pDDF, pName), pRec, ulRecLen, pData, ulDataLen);
}

int32_t CodeBaseTB::SetColumnData(uint32_t ulColumn, char16_t* pRec, uint32_t ulRecLen,
                                  const char16_t* pData, uint32_t ulDataLen, DDFFmt* pDDF) {
  return PutColumn(ColumnByIndex(pDDF, ulColumn), pRec, ulRecLen, pData, ulDataLen);
}

int32_t CodeBaseTB::InitRec(char16_t* pRec, uint32_t ulRecLen) {
  if (pRec == nullptr) return kTbFail;
  for (uint32_t i = 0; i < ulRecLen; ++i) pRec[i] = u' ';
  return kTbOk;
}

int32_t CodeBaseTB::GetRecordLen(uint32_t* pulLen, DDFFmt* pDDF) {
  if (pulLen == nullptr || pDDF == nullptr) return kTbFail;
  *pulLen = pDDF->GetRecSize();
  return kTbOk;
}

int32_t CodeBaseTB::RecordToStream(const char16_t* pRec, char** ppStream, uint32_t* pulSize,
                                   DDFFmt* pDDF) {
  if (pRec == nullptr || ppStream == nullptr || pulSize == nullptr || pDDF == nullptr)
    return kTbFail;
  const auto field_bytes = [&](const DDFFIELD* field) {
    return Trimmed(pRec + field->StartPos - 1, Places(field)) * 2;
  };
  uint32_t size = 0;
  for (uint32_t i = 1; i <= pDDF->GetTotalFieldNum(); ++i) {
    const DDFFIELD* field = pDDF->GetDDFField(i);
    if (field == nullptr || field->StartPos == 0) return kTbFail;
    const uint32_t n = field_bytes(field);
    // A length beyond two bytes cannot be written.
    if (n > 0xFFFF) return kTbFail;
    size += (n <= 254 ? 1 : 3) + n;
  }
  auto* stream = static_cast<char*>(MemAlloc(&pool_, size));
  if (stream == nullptr) return kTbFail;
  uint32_t at = 0;
  for (uint32_t i = 1; i <= pDDF->GetTotalFieldNum(); ++i) {
    const DDFFIELD* field = pDDF->GetDDFField(i);
    const uint32_t n = field_bytes(field);
    uint8_t length[3];
    PackBytes(stream, &at, DDFFmt::PackByteLen(length, static_cast<uint16_t>(n)), length);
    PackBytes(stream, &at, n, pRec + field->StartPos - 1);
  }
  *ppStream = stream;
  *pulSize = size;
  return kTbOk;
}

int32_t CodeBaseTB::PackBytes(char* pStream, uint32_t* pulPos, uint32_t ulCount, const void* pSrc) {
  if (pStream == nullptr || pulPos == nullptr || pSrc == nullptr) return kTbFail;
  std::memcpy(pStream + *pulPos, pSrc, ulCount);
  *pulPos += ulCount;
  return kTbOk;
}

int32_t CodeBaseTB::UnPackBytes(const char* pStream, uint32_t* pulPos, uint32_t ulCount,
                                void* pTarget) {
  if (pStream == nullptr || pulPos == nullptr || pTarget == nullptr) return kTbFail;
  std::memcpy(pTarget, pStream + *pulPos, ulCount);
  *pulPos += ulCount;
  return kTbOk;
}

bool CodeBaseTB::AddRNext(LPMEM* pMem, RNEXT** ppHead, RNEXT** ppTail, const char16_t* pText,
                          uint32_t ulLen, bool bFirst) {
  if (pMem == nullptr || ppHead == nullptr || ppTail == nullptr || (pText == nullptr && ulLen > 0))
    return false;
  auto* node = static_cast<RNEXT*>(MemAlloc(pMem, sizeof(RNEXT)));
  if (node == nullptr) return false;
  node->pText = static_cast<char16_t*>(MemAlloc(pMem, (ulLen + 1) * 2));
  if (node->pText == nullptr) {
    MemFree(pMem, node, sizeof(RNEXT));
    return false;
  }
  if (ulLen > 0) std::memcpy(node->pText, pText, ulLen * 2);
  node->ulLen = ulLen;
  node->pNext = nullptr;
  return LinkRNext(node, ppHead, ppTail, bFirst);
}

bool CodeBaseTB::LinkRNext(RNEXT* pNode, RNEXT** ppHead, RNEXT** ppTail, bool bFirst) {
  if (pNode == nullptr || ppHead == nullptr || ppTail == nullptr) return false;
  if (bFirst) {
    pNode->pNext = *ppHead;
    *ppHead = pNode;
    if (*ppTail == nullptr) *ppTail = pNode;
  } else {
    pNode->pNext = nullptr;
    if (*ppTail != nullptr) (*ppTail)->pNext = pNode;
    *ppTail = pNode;
    if (*ppHead == nullptr) *ppHead = pNode;
  }
  return true;
}

bool CodeBaseTB::DestroyRNextEx(LPMEM* pMem, RNEXT** ppRows, RNEXT** ppKeys) {
  // Each list is freed to its end, also when one is longer than the other.
  for (RNEXT** list : {ppRows, ppKeys}) {
    if (list == nullptr) continue;
    for (RNEXT* node = *list; node != nullptr;) {
      RNEXT* next = node->pNext;
      MemFree(pMem, node->pText, (node->ulLen + 1) * 2);
      MemFree(pMem, node, sizeof(RNEXT));
      node = next;
    }
    *list = nullptr;
  }
  return true;
}

}  // namespace merovane
