/*
 * Takes one pool through a single creation and a single destruction, and counts the sizes asked
 * for beside the pool's own counter of rounded sizes. Pool blocks for strings and conversions go
 * through QzAlloc and QzFree, which keeps the two counters moving together. The two conversions
 * differ in ownership: QzConvertT fills a block of this pool, while QzConvertC passes on a buffer
 * made by TCHAR_To_Char.
 */
#include "foundation/memory/qzmem.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "foundation/text/codepage.h"
#include "platform/os/file.h"
#include "platform/os/utf.h"

namespace merovane {

// Standard layout puts the pool, the first member, at the object's own address.
static_assert(std::is_standard_layout_v<QzMem>, "a QzMem must serve as its LPMEM");

struct QzMem::DebugFile {
  platform::os::File file;
  std::mutex lock;
};

namespace {

size_t WideLength(const char16_t* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

}  // namespace

QzMem::QzMem(uint32_t ulReserveSize, const char16_t* pClsID) { QzCreate(ulReserveSize, pClsID); }

// DebugFile is a complete type only in this source file, so the delete has to stand here and not
// in the header.
QzMem::~QzMem() {
  delete m_debugFile;
  QzDestroy(false);
}

bool QzMem::QzCreate(uint32_t ulReserveSize, const char16_t* pClsID) {
  if (m_bCreated) return m_bCreated;
  // A pool whose heap could not be made has no heap handle, so every allocation from it gives
  // nullptr, as its callers expect of a pool that has run out.
  MemCreate(&m_lpMem, ulReserveSize);
  const std::u16string_view id = pClsID != nullptr ? std::u16string_view(pClsID) : u"No Class ID";
  // copy writes no terminator, so at most 19 units are taken and the next one is set to 0.
  const size_t kept = std::min(id.size(), size_t{kClassIdSize - 1});
  id.copy(m_szClsID, kept);
  m_szClsID[kept] = 0;
  m_lUsage = 0;
  m_bCreated = true;
  return m_bCreated;
}

// Does its work once, so an explicit call followed by the destructor frees nothing twice. The
// created flag stays set, so QzCreate will not give the object a new heap.
bool QzMem::QzDestroy(bool bChkMem) {
  if (m_bDestroyed) return m_bDestroyed;
  MemDestroy(m_lpMem);
  // MemDestroy got a copy of the record, so the stale handle must be cleared here; later
  // allocations then give nullptr.
  m_lpMem = LPMEM{};
  m_lUsage = 0;
  m_bDestroyed = true;
  return m_bDestroyed;
}

void* QzMem::QzAlloc(int32_t lSize) {
  if (lSize <= 0) return nullptr;
  // Counted before the attempt, so a request that fails stays in QzMemUsage.
  m_lUsage += lSize;
  void* block = MemAlloc(&m_lpMem, static_cast<uint32_t>(lSize));
  WriteDebugFile(block, lSize, true);
  return block;
}

bool QzMem::QzFree(void* pFree, int32_t lSize) {
  m_lUsage -= lSize;
  WriteDebugFile(pFree, lSize, false);
  return MemFree(&m_lpMem, pFree, static_cast<uint32_t>(lSize)) != 0;
}

char16_t* QzMem::QzCharAlloc(const char16_t* pSrc) {
  if (pSrc == nullptr) return nullptr;
  const size_t units = WideLength(pSrc) + 1;
  auto* copy = static_cast<char16_t*>(QzAlloc(static_cast<int32_t>(units * 2)));
  if (copy != nullptr) std::char_traits<char16_t>::copy(copy, pSrc, units);
  return copy;
}

// The size comes from the text as it is now. A copy of "abc" was counted as 8 bytes; cut to "a"
// before the call, it gives back only 4, though the whole block is freed.
bool QzMem::QzCharFree(char16_t* pFree) {
  if (pFree == nullptr) return false;
  return QzFree(pFree, static_cast<int32_t>((WideLength(pFree) + 1) * 2));
}

bool QzMem::QzConvertT(const char* pSrc, int32_t lSrcLen, char16_t** pRtnBuf, int32_t* plRtnLen) {
  if (pSrc == nullptr || pRtnBuf == nullptr || plRtnLen == nullptr || lSrcLen <= 0) return false;
  const int units = GetTLen(pSrc, lSrcLen, kCodePage950, MB_PRECOMPOSED);
  if (units <= 0) return false;
  const int32_t bytes = units * 2;
  auto* buffer = static_cast<char16_t*>(QzAlloc(bytes));
  if (buffer == nullptr) return false;
  if (!Char_To_TCHAR(pSrc, lSrcLen, buffer, units, kCodePage950, MB_PRECOMPOSED)) {
    // Returns the block and its count; the caller's outputs are set only on success.
    QzFree(buffer, bytes);
    return false;
  }
  *pRtnBuf = buffer;
  *plRtnLen = bytes;
  return true;
}

bool QzMem::QzConvertC(const char16_t* pSrc, int32_t lSrcLen, char** pRtnBuf, int32_t* plRtnLen) {
  if (pSrc == nullptr || pRtnBuf == nullptr || plRtnLen == nullptr || lSrcLen <= 0) return false;
  int used = 0;
  const bool converted =
      TCHAR_To_Char(nullptr, pSrc, lSrcLen, pRtnBuf, &used, kCodePage950, WC_COMPOSITECHECK);
  *plRtnLen = used;
  return converted;
}

void QzMem::SetDebugFile(bool bRunDebug) {
  // A second call with true while debugging is on also switches it off.
  if (!bRunDebug || m_bDebug) {
    m_bDebug = false;
    return;
  }
  m_bDebug = true;
  auto debug = std::make_unique<DebugFile>();
  const std::string name = "QzMemDebug_" + platform::os::Utf16ToUtf8(m_szClsID) + ".txt";
  if (platform::os::File::Open(name, platform::os::OpenMode::kCreateAlways, &debug->file) ==
      platform::os::kOk) {
    delete m_debugFile;
    m_debugFile = debug.release();
  }
}

void QzMem::WriteDebugFile(void* pAds, int32_t lSize, bool bAlloc) {}

}  // namespace merovane
