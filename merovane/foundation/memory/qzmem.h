// QzMem: a memory pool object tagged with a class ID, for the definition objects.
//
// It owns an LPMEM, stored first so that a pointer to a QzMem serves wherever a pointer to an
// LPMEM is expected (Pool() gives it without a cast). Beside the pool's own counter of rounded
// sizes it keeps a plain counter of the sizes its users asked for; that counter is not atomic,
// so one QzMem belongs to one thread at a time.
//
// Create it with new and release it with delete: the destructor destroys the pool and with it
// every block still outstanding.
#pragma once

#include <cstdint>

#include "foundation/memory/lpmem.h"

namespace merovane {

class QzMem {
 public:
  // Class IDs are cut to this many code units, the terminator included.
  static constexpr int kClassIdSize = 20;

  QzMem(uint32_t ulReserveSize, const char16_t* pClsID);
  ~QzMem();
  QzMem(const QzMem&) = delete;
  QzMem& operator=(const QzMem&) = delete;

  LPMEM* Pool() { return &m_lpMem; }
  const char16_t* ClassId() const { return m_szClsID; }

  // Creates the pool once; a second call changes nothing. The created flag.
  bool QzCreate(uint32_t ulReserveSize, const char16_t* pClsID);
  // Destroys the pool once (bChkMem has no effect). The destroyed flag.
  bool QzDestroy(bool bChkMem);

  // A zero-filled block, or nullptr for a size of 0 or less or when memory runs out.
  void* QzAlloc(int32_t lSize);
  // Frees a block with the size asked for at allocation; true when the pool took it back.
  bool QzFree(void* pFree, int32_t lSize);

  // A pool copy of a terminated wide string, or nullptr.
  char16_t* QzCharAlloc(const char16_t* pSrc);
  // Frees such a copy by its current length: (length + 1) * 2 bytes.
  bool QzCharFree(char16_t* pFree);

  // lSrcLen bytes of code page 950 text into a pool buffer of wide text; *plRtnLen receives
  // its size in bytes, to be passed to QzFreeCnvt. Counting the terminator in lSrcLen gives a
  // terminated result; the zero tail of every pool block terminates it in any case.
  bool QzConvertT(const char* pSrc, int32_t lSrcLen, char16_t** pRtnBuf, int32_t* plRtnLen);
  // lSrcLen code units of wide text into code page 950 text. The buffer comes from the general
  // heap, not the pool: release it with delete[].
  bool QzConvertC(const char16_t* pSrc, int32_t lSrcLen, char** pRtnBuf, int32_t* plRtnLen);
  bool QzFreeCnvt(void* pFree, int32_t lSize) { return QzFree(pFree, lSize); }

  // The sizes asked for minus the sizes freed.
  int32_t QzMemUsage() const { return m_lUsage; }

  // True opens "QzMemDebug_<class ID>.txt" in the current directory; any other call only
  // switches the debug flag off. Nothing is written to the file.
  void SetDebugFile(bool bRunDebug);
  void WriteDebugFile(void* pAds, int32_t lSize, bool bAlloc);

 private:
  struct DebugFile;

  LPMEM m_lpMem;
  bool m_bDebug = false;
  DebugFile* m_debugFile = nullptr;  // owned: the open file and the lock that guards it
  bool m_bDestroyed = false;
  bool m_bCreated = false;
  int32_t m_lUsage = 0;
  char16_t m_szClsID[kClassIdSize] = {};
};

}  // namespace merovane
