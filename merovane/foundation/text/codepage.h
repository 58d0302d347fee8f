// The code-page text layer: every conversion between Merovane's UTF-16 text and the 8-bit text
// of tables, queries and definition files, and the wide-string helpers beside it.
//
// Code pages: 950 (Big5 as Windows extends it, with its user-defined areas) is the one the
// system uses. CP_ACP (0), CP_OEMCP (1) and CP_THREAD_ACP (3) stand for it too, since it is the
// system's 8-bit code page. CP_UTF8 (65001) converts to and from UTF-8. Any other code page
// fails: 0 from the length functions, false from the conversions.
//
// Flags: WC_COMPOSITECHECK and MB_PRECOMPOSED are what every caller passes. Code page 950 has
// no combining characters, so neither changes a result; other flags are accepted and ignored.
//
// Lengths: a length of -1 means a terminated text, the terminator included in the result; any
// other negative length fails. What cannot be converted becomes '?' (and its length counts so).
#pragma once

#include <cstdint>

#include "foundation/memory/lpmem.h"

namespace merovane {

inline constexpr uint32_t CP_ACP = 0;
inline constexpr uint32_t CP_OEMCP = 1;
inline constexpr uint32_t CP_THREAD_ACP = 3;
inline constexpr uint32_t CP_UTF8 = 65001;
inline constexpr uint32_t kCodePage950 = 950;
inline constexpr uint32_t WC_COMPOSITECHECK = 0x200;
inline constexpr uint32_t MB_PRECOMPOSED = 0x1;

// The bytes the 8-bit form of iTxtSize code units of pTxt needs, or 0 on failure (an empty
// text included).
int GetCLen(const char16_t* pTxt, int iTxtSize, uint32_t uiCodePage, uint32_t dwFlag);

// The code units the wide form of iTxtSize bytes of pTxt needs, or 0 on failure.
int GetTLen(const char* pTxt, int iTxtSize, uint32_t uiCodePage, uint32_t dwFlag);

// Converts iTextLen code units of pText into a new buffer of exactly *piMemUsed bytes, stored
// in *pBuf; the buffer is terminated only when the text's terminator was counted in iTextLen.
// The buffer comes from plpMem with MemAlloc when a pool is given (free it with MemFree and
// *piMemUsed), else from new[] (free it with delete[]). On failure *pBuf is nullptr and
// *piMemUsed 0.
bool TCHAR_To_Char(LPMEM* plpMem, const char16_t* pText, int iTextLen, char** pBuf, int* piMemUsed,
                   uint32_t uiCodePage, uint32_t dwFlag);

// Converts iTxtSize bytes of pTxt into the caller's buffer of iBufSize code units. A zero
// length gives true and leaves the buffer alone; a buffer too small gives false and is not
// written.
bool Char_To_TCHAR(const char* pTxt, int iTxtSize, char16_t* pBuf, int iBufSize,
                   uint32_t uiCodePage, uint32_t dwFlag);

// Wide-string helpers. The destinations must have room; nothing here checks it.
char16_t* QzTstrcpy(char16_t* pDst, const char16_t* pSrc);
char16_t* QzTstrcat(char16_t* pDst, const char16_t* pSrc);
uint32_t QzTstrlen(const char16_t* pStr);
// Splits pStr at any of the characters of pDelim, writing terminators into it; pStr nullptr
// goes on with the string of the last call on this thread. nullptr when no token is left.
char16_t* QzTstrtok(char16_t* pStr, const char16_t* pDelim);
void QzTmemcpy(char16_t* pDst, const char16_t* pSrc, int iCount);
void QzTmemset(char16_t* pDst, char16_t cFill, int iCount);
// Compares iCount code units by value: negative, 0 or positive.
int QzTmemcmp(const char16_t* pA, const char16_t* pB, int iCount);
// uiCmpSize 0: compares up to the terminator by code unit value. uiCmpSize n: the difference of
// the first code units when they differ, else a comparison of the next n - 1 code units byte by
// byte as they lie in memory (low byte first). Both strings must hold n code units.
int QzTstrcmp(const char16_t* pA, const char16_t* pB, uint32_t uiCmpSize);

}  // namespace merovane
