// Key bytes from records laid out by a definition.
//
// A packed wide key is the key set's parts in key order, each the ContLen wide characters of
// its field (ActLen for numbers, StorLen for the rest); its length is the key set's key length.
// The engine key bytes are the tag's form of the same parts (see codebase_tb.h).
#include <algorithm>
#include <cstring>

#include "platform/xbase/key_expression.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/table/codebase_tb.h"
#include "storage/table/table_text.h"

namespace merovane {
namespace {

// The STRZERO text of a virtual record's number in `width` characters with exactly `decimals`
// places: the index's own rule applied to the field's text as the table stores it, so that a
// key made here always finds the row (a text with more decimals is rounded, as the index
// rounds it).
void StrZero(const char16_t* text, uint32_t length, uint32_t width, uint32_t decimals, char* out) {
  char stored[256];
  const uint32_t n = table_text::NarrowInto(text, std::min<uint32_t>(length, sizeof stored), stored,
                                            sizeof stored);
  platform::xbase::StrZero(std::string_view(stored, n), width, decimals,
                           reinterpret_cast<uint8_t*>(out));
}

// The engine bytes of one part, or -1 for a type not handled.
int64_t PartSize(const DDFFIELD& field) {
  const uint32_t mode = field.ModeType;
  if (mode == kModeText) return 2 * int64_t{field.ActLen};
  if (mode == kModePeriod || mode == kModeBinary) return 2 * int64_t{field.StorLen};
  if (mode == kModeDate) return field.StorLen;
  if (IsNumericMode(mode)) return field.ActLen;
  return -1;
}

// Writes one part's engine bytes (PartSize of them).
void PartBytes(const DDFFIELD& field, const char16_t* source, uint32_t source_len, char* out) {
  const uint32_t mode = field.ModeType;
  if (mode == kModeText || mode == kModePeriod || mode == kModeBinary) {
    const uint32_t chars = mode == kModeText ? field.ActLen : field.StorLen;
    const uint32_t taken = std::min(chars, source_len);
    std::memcpy(out, source, 2 * taken);
    for (uint32_t i = taken; i < chars; ++i) reinterpret_cast<char16_t*>(out)[i] = u' ';
    return;
  }
  if (mode == kModeDate) {
    const uint32_t taken = std::min(field.StorLen, source_len);
    const uint32_t n = table_text::NarrowInto(source, taken, out, field.StorLen);
    std::memset(out + n, ' ', field.StorLen - n);
    return;
  }
  if (IsNumericMode(mode)) {
    StrZero(source, std::min(field.ActLen, source_len), field.ActLen, field.BackDec, out);
  }
}

}  // namespace

bool CodeBaseTB::KeyNumberOk(uint32_t k) const { return k >= 1 && k <= key_count_; }

// The two key builders differ only in where a part's characters are read from.
static int32_t BuildKey(CodeBaseTB& table, const DDFKEYSET* key_set, const char16_t* source,
                        bool packed, char** ppKey, uint32_t* pulKeyLen) {
  const uint32_t size = (key_set->ulKeyLen + 1) * 2;
  // Engine keys are never longer than their packed wide form in bytes, since every part takes
  // at most two bytes per character.
  auto* key = static_cast<char*>(MemAlloc(table.GetPool(), size));
  if (key == nullptr) return kTbFail;
  uint32_t bytes = 0;
  uint32_t packed_at = 0;
  for (uint32_t i = 0; i < key_set->ulFieldNum; ++i) {
    const DDFKEYSETINFO& part = key_set->pKeyInfo[i];
    if (part.pField == nullptr) {
      table.FreeBlock(key, size);
      return kTbBadType;
    }
    const char16_t* from = packed ? source + packed_at : source + (part.pField->StartPos - 1);
    const int64_t part_size = PartSize(*part.pField);
    if (part_size < 0 || bytes + part_size > size) {
      table.FreeBlock(key, size);
      return part_size < 0 ? kTbBadType : kTbFail;
    }
    PartBytes(*part.pField, from, part.ContLen, key + bytes);
    bytes += static_cast<uint32_t>(part_size);
    packed_at += part.ContLen;
  }
  *ppKey = key;
  *pulKeyLen = bytes;
  return kTbOk;
}

int32_t CodeBaseTB::GetKeyRecord(uint32_t k, const char16_t* pRec, char** ppKey,
                                 uint32_t* pulKeyLen, DDFFmt* pDDF) {
  if (pDDF == nullptr || pRec == nullptr || ppKey == nullptr || pulKeyLen == nullptr)
    return kTbFail;
  const DDFKEYSET* key_set = pDDF->GetDDFKeySet(k);
  if (key_set == nullptr) return kTbFail;
  return BuildKey(*this, key_set, pRec, false, ppKey, pulKeyLen);
}

int32_t CodeBaseTB::GetKeyRecordByKey(uint32_t k, const char16_t* pKey, char** ppKey,
                                      uint32_t* pulKeyLen, DDFFmt* pDDF) {
  if (pDDF == nullptr || pKey == nullptr || ppKey == nullptr || pulKeyLen == nullptr)
    return kTbFail;
  const DDFKEYSET* key_set = pDDF->GetDDFKeySet(k);
  if (key_set == nullptr) return kTbFail;
  return BuildKey(*this, key_set, pKey, true, ppKey, pulKeyLen);
}

int32_t CodeBaseTB::GetKeyLen(uint32_t k, uint32_t* pulLen, DDFFmt* pDDF) {
  if (pDDF == nullptr || pulLen == nullptr) return kTbFail;
  const DDFKEYSET* key_set = pDDF->GetDDFKeySet(k);
  if (key_set == nullptr) return kTbFail;
  *pulLen = key_set->ulKeyLen;
  return kTbOk;
}

int32_t CodeBaseTB::GetKeyData(uint32_t k, const char16_t* pRec, uint32_t ulRecLen, char16_t* pKey,
                               uint32_t ulKeyLen, DDFFmt* pDDF) {
  if (pDDF == nullptr || pRec == nullptr || pKey == nullptr || ulRecLen < pDDF->GetRecSize())
    return kTbFail;
  const DDFKEYSET* key_set = pDDF->GetDDFKeySet(k);
  if (key_set == nullptr) return kTbFail;
  if (ulKeyLen < key_set->ulKeyLen) return kTbShortBuffer;
  uint32_t at = 0;
  for (uint32_t i = 0; i < key_set->ulFieldNum; ++i) {
    const DDFKEYSETINFO& part = key_set->pKeyInfo[i];
    const uint32_t start = part.StartPos - 1;
    if (start + part.ContLen > ulRecLen) return kTbFail;
    std::memcpy(pKey + at, pRec + start, 2 * part.ContLen);
    at += part.ContLen;
  }
  return kTbOk;
}

}  // namespace merovane
