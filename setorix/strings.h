// In-place routines on terminated 8-bit strings.
//
// A routine that changes or fills a string returns false, leaving the destination untouched,
// when a pointer is null or the destination is too small. Sizes are destination sizes in
// bytes, terminator included; positions are 0-based.
#pragma once

#include <cstddef>

namespace setorix {

int StrLen(const char* s);  // -1 for a null pointer

bool StrUpper(char* s);
bool StrLower(char* s);
// As StrUpper and StrLower, except that a letter whose preceding byte is a control byte, 127
// or 0x80 and above is left alone, so the trail byte of a double-byte character never changes.
bool StrUpperDbcs(char* s);
bool StrLowerDbcs(char* s);

// Blanks and tabs.
bool StrTrimLeft(char* s);
bool StrTrimRight(char* s);
bool StrTrim(char* s);

bool StrCopyN(char* destination, const char* source, int size);
bool StrCatN(char* destination, const char* source, int size);
// Inserts `source` before `position`, clamped to 0 .. the destination's length.
bool StrInsert(char* destination, const char* source, int position, int size);
// Copies the bytes from min(a, b) to max(a, b), both clamped to the source.
bool StrMid(char* destination, const char* source, int a, int b, int size);
// As StrMid, then closes the gap in `source`.
bool StrCut(char* source, char* destination, int a, int b, int size);
bool StrReverse(char* s);
bool StrZero(void* p, size_t n);

// -1, 0 or 1. A null pointer or an empty `a` orders first, then an empty `b`; otherwise the
// first differing byte decides, compared as signed bytes.
int StrCompare(const char* a, const char* b);

enum StrFindDirection { kFindForward = 1, kFindBackward = 2 };
// The index of the first byte of the first match at or after `start` (forward), or of the last
// match that ends at or before `start` (backward); -1 when there is none, for an empty pattern,
// a null pointer or another direction. `start` is clamped to the text.
int StrFind(const char* text, const char* pattern, int start, int direction);

}  // namespace setorix
