// The text and memory half of the common functions: pool strings and buffers, bounded copies,
// trims, case changes, a number-text test, searches, display forms and a byte scrambler.
//
// Texts are 8-bit, NUL-terminated and in code page 950: the case changes and the searches that
// ignore case step over two-byte characters whole, so the second byte of a character is never
// taken for a letter. A pool string is a block of exactly strlen + 1 bytes and is freed with
// that size; a pool buffer is freed with the size it was made with. Results are bool unless
// stated; no member writes outside a buffer whose size it is given.
#pragma once

#include <cstdint>

#include "foundation/memory/lpmem.h"

namespace merovane {

// Pool blocks. cfMemAlloc gives nullptr for a null pool or a size of 0.
void* cfMemAlloc(LPMEM* lpMem, uint32_t ulSize);
bool cfMemFree(LPMEM* lpMem, void* pDest, uint32_t ulSize);

// Replaces the pool string in *ppBuf with a copy of pText; without a text or pool, or without
// memory, the old string is freed all the same and *ppBuf is left null.
bool cfCreateStr(LPMEM* lpMem, char** ppBuf, const char* pText);
// Frees the pool string in *ppBuf and clears it; false when there was none.
bool cfFreeStr(LPMEM* lpMem, char** ppBuf);

// A pool buffer of ulBufSize bytes in *ppBuf, which must be null: zero-filled, or starting with
// the first ulDataSize bytes of pData (which must not be more than the buffer holds).
bool cfCreateBuf(LPMEM* lpMem, char** ppBuf, uint32_t ulBufSize, const void* pData,
                 uint32_t ulDataSize);
bool cfFreeBuf(LPMEM* lpMem, char** ppBuf, uint32_t ulBufSize);

// Replaces the pool string in *ppBuf (null: none yet) with the old text followed by pStr.
bool cfMemStrcat(LPMEM* lpMem, char** ppBuf, const char* pStr);
// Replaces the pool buffer of *pulBufLen bytes in *ppBuf with one holding its bytes followed by
// ulDataLen bytes of pData, and stores the new length.
bool cfMemMemcpy(LPMEM* lpMem, char** ppBuf, uint32_t* pulBufLen, const void* pData,
                 uint32_t ulDataLen);

// Copies pText into pBuf only when it is shorter than iBufSize.
bool cfStrcpy(const char* pText, char* pBuf, int iBufSize);

// In place: blanks, tabs, carriage returns and line feeds off both ends; every blank (tabs
// stay); ASCII letters to upper or lower case.
bool cfTrim(char* pData);
bool cfTrimAllSpace(char* pData);
bool cfLowerToUpper(char* pBuf);
bool cfUpperToLower(char* pBuf);

// A number text: digits, one '.', a sign first, '$', ',' and ' ' anywhere. iBackDec >= 0 bounds
// the characters after the point; iFrontDec > 0 the digits before it.
bool cfIsNumeric(const char* pText, int iFrontDec, int iBackDec);

// Both given and equal ignoring case.
bool cfInsensitiveStrcmp(const char* pStr1, const char* pStr2);

// The offset of the first occurrence of pChk (at most 255 bytes) in pData ignoring case, or -1.
int cfCheckStr(const char* pData, const char* pChk);

// A pool copy in *pBuf (which must be null) of the text between the start and end markers
// (null markers: the start and the end of the data), with the markers when bAddStartEnd. The
// last start marker before the first end marker that follows it counts. False when no end
// follows the start.
bool cfTokeStr(LPMEM* lpMem, const char* pData, const char* pStart, const char* pEnd, char** pBuf,
               bool bAddStartEnd);

// Display and stored forms, into pBuf of iBufSize bytes:
//   0 thousands separators ("-1234.5" to "-1,234.5");
//   1 a number's stored form (only digits, '-' and '.' kept);
//   2 a date's stored form (only digits kept, exactly 8 of them);
//   3 a stored date for display ("20240105" to "2024/01/05"; needs 11 bytes);
//   4 currency ("$ " and form 0).
bool cfFormatStr(const char* pData, char* pBuf, int iBufSize, uint8_t byType);

// Scramble and unscramble in place; the first byte is the key and stays as it is.
bool cfEnCodeBuf(void* pData, uint32_t ulDataSize);
bool cfDeCodeBuf(void* pData, uint32_t ulDataSize);

}  // namespace merovane
