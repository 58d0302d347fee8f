// Fstr: bounded string operations over caller buffers, in two families written once: 8-bit
// (NUL-terminated bytes) and wide (the same names with the suffix U, NUL-terminated UTF-16).
//
// Sizes (iBufferSize) count elements of the family, bytes or code units, terminator included,
// and no member writes past them. Positions are 0-based element indexes. A null argument gives
// false (or -1). Nothing allocates and nothing keeps state between calls.
#pragma once

namespace merovane {

// The length in elements; -1 for null.
int Fstrlen(const char* szString);
int FstrlenU(const char16_t* szString);

// Copies the string with its terminator; false when the buffer cannot hold both.
bool Fstrcpy(char* szBuffer, const char* szString, int iBufferSize);
bool FstrcpyU(char16_t* szBuffer, const char16_t* szString, int iBufferSize);

// Appends the string; false when the buffer cannot hold the two and a terminator.
bool Fstrcat(char* szBuffer, const char* szString, int iBufferSize);
bool FstrcatU(char16_t* szBuffer, const char16_t* szString, int iBufferSize);

// Inserts the string at iLocation, clamped to 0 ... the buffer's length.
bool Fstrins(char* szBuffer, const char* szString, int iLocation, int iBufferSize);
bool FstrinsU(char16_t* szBuffer, const char16_t* szString, int iLocation, int iBufferSize);

// The range iHead ... iTail (inclusive; swapped when reversed, the tail lowered to the last
// element, the head raised to 0) goes to the start of szBuffer, terminated; false when the
// buffer cannot hold it or the range starts beyond the end (one that starts at the end is
// empty). Fstrcut also takes the range out of szSrc; Fstrpcpy leaves szString as it was (and
// takes the destination first).
bool Fstrcut(char* szSrc, char* szBuffer, int iHead, int iTail, int iBufferSize);
bool FstrcutU(char16_t* szSrc, char16_t* szBuffer, int iHead, int iTail, int iBufferSize);
bool Fstrpcpy(char* szBuffer, const char* szString, int iHead, int iTail, int iBufferSize);
bool FstrpcpyU(char16_t* szBuffer, const char16_t* szString, int iHead, int iTail, int iBufferSize);

// The index of the first occurrence of szString2 in szString1 that starts at or after
// iLocation (iChoice 1), or of the last that ends at or before it (iChoice 2); iLocation is
// clamped to 0 ... the length. -1 when there is none, for an empty pattern, a null argument or
// another iChoice.
int Fstrtok(const char* szString1, const char* szString2, int iLocation, int iChoice);
int FstrtokU(const char16_t* szString1, const char16_t* szString2, int iLocation, int iChoice);

// ASCII letters to upper or lower case in place; everything else is left alone, the second
// byte of a two-byte code page 950 character included.
bool Fstrupr(char* szBuffer);
bool FstruprU(char16_t* szBuffer);
bool Fstrlwr(char* szBuffer);
bool FstrlwrU(char16_t* szBuffer);

// -1, 0 or 1. -1 when either is null, and when only the first is empty; 1 when only the
// second is. Otherwise the first differing element decides, the terminator of the shorter
// string taking part: 8-bit elements compare as signed bytes (0x80 and above sort before
// ASCII, and before the terminator), wide ones as unsigned code units.
int Fstrcmp(const char* szString1, const char* szString2);
int FstrcmpU(const char16_t* szString1, const char16_t* szString2);

// Sets the first iTail elements to 0.
bool Fstrclr(char* szString, int iTail);
bool FstrclrU(char16_t* szString, int iTail);

// Reverses the elements in place.
bool Fstrrev(char* szBuffer);
bool FstrrevU(char16_t* szBuffer);

// Blanks (32) and tabs (9) off the front, the end, or both. A string of nothing else becomes
// empty, except that RTrimU leaves a single blank.
bool LTrim(char* szBuffer);
bool LTrimU(char16_t* szBuffer);
bool RTrim(char* szBuffer);
bool RTrimU(char16_t* szBuffer);
bool Trim(char* szBuffer);
bool TrimU(char16_t* szBuffer);

}  // namespace merovane
