// Pool strings and buffers of the common functions.
#include <algorithm>
#include <cstring>

#include "foundation/system/cf_text.h"

namespace merovane {
namespace {

uint32_t StringSize(const char* text) { return static_cast<uint32_t>(std::strlen(text) + 1); }

}  // namespace

void* cfMemAlloc(LPMEM* lpMem, uint32_t ulSize) {
  if (lpMem == nullptr || ulSize == 0) return nullptr;
  return MemAlloc(lpMem, ulSize);
}

bool cfMemFree(LPMEM* lpMem, void* pDest, uint32_t ulSize) {
  if (lpMem == nullptr || pDest == nullptr) return false;
  return MemFree(lpMem, pDest, ulSize) != 0;
}

bool cfFreeStr(LPMEM* lpMem, char** ppBuf) {
  if (lpMem == nullptr || ppBuf == nullptr || *ppBuf == nullptr) return false;
  const bool freed = MemFree(lpMem, *ppBuf, StringSize(*ppBuf)) != 0;
  *ppBuf = nullptr;
  return freed;
}

bool cfCreateStr(LPMEM* lpMem, char** ppBuf, const char* pText) {
  if (ppBuf == nullptr) return false;
  cfFreeStr(lpMem, ppBuf);
  if (lpMem == nullptr || pText == nullptr) return false;
  const uint32_t size = StringSize(pText);
  auto* copy = static_cast<char*>(MemAlloc(lpMem, size));
  if (copy == nullptr) return false;
  std::copy_n(pText, size, copy);
  *ppBuf = copy;
  return true;
}

bool cfCreateBuf(LPMEM* lpMem, char** ppBuf, uint32_t ulBufSize, const void* pData,
                 uint32_t ulDataSize) {
  if (lpMem == nullptr || ppBuf == nullptr || *ppBuf != nullptr || ulBufSize == 0) return false;
  if (pData != nullptr && ulDataSize > ulBufSize) return false;  // would overrun the buffer
  auto* buffer = static_cast<char*>(MemAlloc(lpMem, ulBufSize));
  if (buffer == nullptr) return false;
  if (pData != nullptr) std::copy_n(static_cast<const char*>(pData), ulDataSize, buffer);
  *ppBuf = buffer;
  return true;
}

bool cfFreeBuf(LPMEM* lpMem, char** ppBuf, uint32_t ulBufSize) {
  if (lpMem == nullptr || ppBuf == nullptr || *ppBuf == nullptr || ulBufSize == 0) return false;
  const bool freed = MemFree(lpMem, *ppBuf, ulBufSize) != 0;
  *ppBuf = nullptr;
  return freed;
}

bool cfMemStrcat(LPMEM* lpMem, char** ppBuf, const char* pStr) {
  if (lpMem == nullptr || ppBuf == nullptr || pStr == nullptr) return false;
  const size_t old_length = *ppBuf != nullptr ? std::strlen(*ppBuf) : 0;
  const size_t add_length = std::strlen(pStr);
  auto* joined =
      static_cast<char*>(MemAlloc(lpMem, static_cast<uint32_t>(old_length + add_length + 1)));
  if (joined == nullptr) return false;
  if (old_length > 0) std::copy_n(*ppBuf, old_length, joined);
  std::copy_n(pStr, add_length + 1, joined + old_length);
  if (*ppBuf != nullptr) MemFree(lpMem, *ppBuf, static_cast<uint32_t>(old_length + 1));
  *ppBuf = joined;
  return true;
}

bool cfMemMemcpy(LPMEM* lpMem, char** ppBuf, uint32_t* pulBufLen, const void* pData,
                 uint32_t ulDataLen) {
  if (lpMem == nullptr || ppBuf == nullptr || pulBufLen == nullptr || pData == nullptr) {
    return false;
  }
  const uint32_t old_length = *ppBuf != nullptr ? *pulBufLen : 0;
  if (ulDataLen > UINT32_MAX - old_length) return false;
  const uint32_t length = old_length + ulDataLen;
  auto* joined = static_cast<char*>(MemAlloc(lpMem, length));
  if (joined == nullptr) return false;
  if (old_length > 0) std::copy_n(*ppBuf, old_length, joined);
  std::copy_n(static_cast<const char*>(pData), ulDataLen, joined + old_length);
  if (*ppBuf != nullptr) MemFree(lpMem, *ppBuf, old_length);
  *ppBuf = joined;
  *pulBufLen = length;
  return true;
}

bool cfStrcpy(const char* pText, char* pBuf, int iBufSize) {
  if (pText == nullptr || pBuf == nullptr || iBufSize <= 0) return false;
  const size_t length = std::strlen(pText);
  if (length >= static_cast<size_t>(iBufSize)) return false;
  std::copy_n(pText, length + 1, pBuf);
  return true;
}

}  // namespace merovane
