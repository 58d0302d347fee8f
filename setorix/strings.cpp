#include "setorix/strings.h"

#include <algorithm>
#include <cstring>

namespace setorix {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether a byte leaves the next one alone in the double-byte forms.
bool ShieldsNext(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 32 || byte == 127 || byte >= 0x80;
}

template <typename Change>
bool MapBytes(char* s, Change change, bool dbcs) {
  if (s == nullptr) return false;
  char previous = 'a';  // The first byte is always converted.
  for (char* p = s; *p != '\0'; ++p) {
    const char original = *p;
    if (!dbcs || !ShieldsNext(previous)) *p = change(*p);
    previous = original;
  }
  return true;
}

// The clamped range [lo, hi] of StrMid; empty when hi < lo.
void MidRange(int length, int a, int b, int* lo, int* hi) {
  *lo = std::max(std::min(a, b), 0);
  *hi = std::min(std::max(a, b), length - 1);
}

}  // namespace

int StrLen(const char* s) { return s == nullptr ? -1 : static_cast<int>(std::strlen(s)); }

bool StrUpper(char* s) { return MapBytes(s, Upper, false); }
bool StrLower(char* s) { return MapBytes(s, Lower, false); }
bool StrUpperDbcs(char* s) { return MapBytes(s, Upper, true); }
bool StrLowerDbcs(char* s) { return MapBytes(s, Lower, true); }

bool StrTrimLeft(char* s) {
  if (s == nullptr) return false;
  size_t skip = 0;
  while (IsBlank(s[skip])) ++skip;
  if (skip > 0) std::memmove(s, s + skip, std::strlen(s + skip) + 1);
  return true;
}

bool StrTrimRight(char* s) {
  if (s == nullptr) return false;
  size_t end = std::strlen(s);
  while (end > 0 && IsBlank(s[end - 1])) --end;
  s[end] = '\0';
  return true;
}

bool StrTrim(char* s) { return StrTrimLeft(s) && StrTrimRight(s); }

bool StrCopyN(char* destination, const char* source, int size) {
  if (destination == nullptr || source == nullptr) return false;
  const int length = StrLen(source);
  if (length >= size) return false;
  std::memcpy(destination, source, static_cast<size_t>(length) + 1);
  return true;
}

bool StrCatN(char* destination, const char* source, int size) {
  if (destination == nullptr || source == nullptr) return false;
  const int have = StrLen(destination), add = StrLen(source);
  if (size < have + add + 1) return false;
  std::memcpy(destination + have, source, static_cast<size_t>(add) + 1);
  return true;
}

bool StrInsert(char* destination, const char* source, int position, int size) {
  if (destination == nullptr || source == nullptr) return false;
  const int have = StrLen(destination), add = StrLen(source);
  if (size < have + add + 1) return false;
  position = std::clamp(position, 0, have);
  std::memmove(destination + position + add, destination + position,
               static_cast<size_t>(have - position) + 1);
  std::memcpy(destination + position, source, static_cast<size_t>(add));
  return true;
}

bool StrMid(char* destination, const char* source, int a, int b, int size) {
  if (destination == nullptr || source == nullptr) return false;
  int lo = 0, hi = 0;
  MidRange(StrLen(source), a, b, &lo, &hi);
  const int count = std::max(hi - lo + 1, 0);
  if (size < count + 1) return false;
  std::memmove(destination, source + (count > 0 ? lo : 0), static_cast<size_t>(count));
  destination[count] = '\0';
  return true;
}

bool StrCut(char* source, char* destination, int a, int b, int size) {
  if (!StrMid(destination, source, a, b, size)) return false;
  int lo = 0, hi = 0;
  const int length = StrLen(source);
  MidRange(length, a, b, &lo, &hi);
  if (hi >= lo) std::memmove(source + lo, source + hi + 1, static_cast<size_t>(length - hi));
  return true;
}

bool StrReverse(char* s) {
  if (s == nullptr) return false;
  std::reverse(s, s + std::strlen(s));
  return true;
}

bool StrZero(void* p, size_t n) {
  if (p == nullptr) return false;
  std::memset(p, 0, n);
  return true;
}

int StrCompare(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return -1;
  if (*a == '\0' && *b == '\0') return 0;
  if (*a == '\0') return -1;
  if (*b == '\0') return 1;
  for (;; ++a, ++b) {
    const auto x = static_cast<signed char>(*a), y = static_cast<signed char>(*b);
    if (x != y) return x > y ? 1 : -1;
    if (x == 0) return 0;
  }
}

int StrFind(const char* text, const char* pattern, int start, int direction) {
  if (text == nullptr || pattern == nullptr) return -1;
  const int length = StrLen(text), width = StrLen(pattern);
  if (width == 0 || width > length) return -1;
  start = std::clamp(start, 0, length);
  const auto matches_at = [&](int i) {
    return std::memcmp(text + i, pattern, static_cast<size_t>(width)) == 0;
  };
  if (direction == kFindForward) {
    for (int i = start; i + width <= length; ++i)
      if (matches_at(i)) return i;
  } else if (direction == kFindBackward) {
    // The match's last byte lies at or before start.
    for (int i = std::min(start, length - 1) - width + 1; i >= 0; --i)
      if (matches_at(i)) return i;
  }
  return -1;
}

}  // namespace setorix
