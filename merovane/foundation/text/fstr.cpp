#include "foundation/text/fstr.h"

#include <algorithm>
#include <string>

#include "platform/os/codepage.h"

namespace merovane {

namespace {

// What differs between the families: how elements order and where letters may stand.
template <typename C>
struct Family;

template <>
struct Family<char> {
  static int Value(char c) { return static_cast<signed char>(c); }
  // The second byte of a two-byte character is no letter, whatever it looks like.
  static int Width(const char* at) {
    return platform::os::cp950::IsLeadByte(static_cast<unsigned char>(at[0])) && at[1] != 0 ? 2 : 1;
  }
};

template <>
struct Family<char16_t> {
  static int Value(char16_t c) { return c; }
  static int Width(const char16_t*) { return 1; }
};

template <typename C>
int Length(const C* s) {
  return static_cast<int>(std::char_traits<C>::length(s));
}

template <typename C>
bool Copy(C* buffer, const C* string, int size) {
  if (buffer == nullptr || string == nullptr) return false;
  const int length = Length(string);
  if (size <= length) return false;
  std::char_traits<C>::move(buffer, string, length + 1);
  return true;
}

template <typename C>
bool Insert(C* buffer, const C* string, int location, int size) {
  if (buffer == nullptr || string == nullptr) return false;
  const int length = Length(buffer);
  const int added = Length(string);
  if (size < length + added + 1) return false;
  location = std::clamp(location, 0, length);
  // The string may lie inside the buffer, in the part about to move.
  const std::basic_string<C> text(string, added);
  std::char_traits<C>::move(buffer + location + added, buffer + location, length - location + 1);
  std::char_traits<C>::copy(buffer + location, text.data(), added);
  return true;
}

// Clamps a range as the cut and the partial copy take it. A range that starts at the end is
// empty; one that starts beyond it, or ends before the start of the string, is refused.
template <typename C>
bool ClampRange(const C* string, int* head, int* tail, int size) {
  if (*head > *tail) std::swap(*head, *tail);
  const int length = Length(string);
  if (*head > length || *tail < 0) return false;
  *tail = std::min(*tail, length - 1);
  *head = std::max(*head, 0);
  return size >= *tail - *head + 2;
}

template <typename C>
bool PartCopy(C* buffer, const C* string, int head, int tail, int size, C* cut_from) {
  if (buffer == nullptr || string == nullptr || !ClampRange(string, &head, &tail, size)) {
    return false;
  }
  const int count = tail - head + 1;
  std::char_traits<C>::move(buffer, string + head, count);
  buffer[count] = 0;
  if (cut_from != nullptr) {
    std::char_traits<C>::move(cut_from + head, cut_from + tail + 1,
                              Length(cut_from + tail + 1) + 1);
  }
  return true;
}

template <typename C>
int Find(const C* text, const C* pattern, int location, int choice) {
  if (text == nullptr || pattern == nullptr || (choice != 1 && choice != 2)) return -1;
  const int length = Length(text);
  const int width = Length(pattern);
  if (width == 0 || width > length) return -1;
  location = std::clamp(location, 0, length);
  const auto matches_at = [&](int start) {
    return std::char_traits<C>::compare(text + start, pattern, width) == 0;
  };
  if (choice == 1) {
    for (int start = location; start + width <= length; ++start) {
      if (matches_at(start)) return start;
    }
    return -1;
  }
  // Backward: the occurrence must end at or before the location.
  for (int start = std::min(location, length - 1) - width + 1; start >= 0; --start) {
    if (matches_at(start)) return start;
  }
  return -1;
}

template <typename C>
bool ChangeCase(C* buffer, C from, C to) {
  if (buffer == nullptr) return false;
  for (C* at = buffer; *at != 0;) {
    const int width = Family<C>::Width(at);
    if (width == 1 && *at >= from && *at <= static_cast<C>(from + 25)) {
      *at = static_cast<C>(*at - from + to);
    }
    at += width;
  }
  return true;
}

template <typename C>
int Compare(const C* a, const C* b) {
  if (a == nullptr || b == nullptr) return -1;
  if (a[0] == 0 && b[0] == 0) return 0;
  if (a[0] == 0) return -1;
  if (b[0] == 0) return 1;
  for (int i = 0;; ++i) {
    const int x = Family<C>::Value(a[i]);
    const int y = Family<C>::Value(b[i]);
    if (x != y) return x > y ? 1 : -1;
    if (a[i] == 0) return 0;
  }
}

template <typename C>
bool Clear(C* string, int count) {
  if (string == nullptr) return false;
  if (count > 0) std::char_traits<C>::assign(string, count, C{0});
  return true;
}

template <typename C>
bool Reverse(C* buffer) {
  if (buffer == nullptr) return false;
  std::reverse(buffer, buffer + Length(buffer));
  return true;
}

template <typename C>
bool IsBlank(C c) {
  return c == ' ' || c == '\t';
}

template <typename C>
bool TrimFront(C* buffer) {
  if (buffer == nullptr) return false;
  int skip = 0;
  while (IsBlank(buffer[skip])) ++skip;
  if (skip > 0) std::char_traits<C>::move(buffer, buffer + skip, Length(buffer + skip) + 1);
  return true;
}

template <typename C>
bool TrimBack(C* buffer, bool keep_one_blank) {
  if (buffer == nullptr) return false;
  int end = Length(buffer);
  while (end > 0 && IsBlank(buffer[end - 1])) --end;
  if (end == 0 && buffer[0] != 0 && keep_one_blank) {
    buffer[0] = ' ';
    end = 1;
  }
  buffer[end] = 0;
  return true;
}

}  // namespace

int Fstrlen(const char* szString) { return szString != nullptr ? Length(szString) : -1; }
int FstrlenU(const char16_t* szString) { return szString != nullptr ? Length(szString) : -1; }

bool Fstrcpy(char* szBuffer, const char* szString, int iBufferSize) {
  return Copy(szBuffer, szString, iBufferSize);
}
bool FstrcpyU(char16_t* szBuffer, const char16_t* szString, int iBufferSize) {
  return Copy(szBuffer, szString, iBufferSize);
}

bool Fstrcat(char* szBuffer, const char* szString, int iBufferSize) {
  return szBuffer != nullptr && Insert(szBuffer, szString, Length(szBuffer), iBufferSize);
}
bool FstrcatU(char16_t* szBuffer, const char16_t* szString, int iBufferSize) {
  return szBuffer != nullptr && Insert(szBuffer, szString, Length(szBuffer), iBufferSize);
}

bool Fstrins(char* szBuffer, const char* szString, int iLocation, int iBufferSize) {
  return Insert(szBuffer, szString, iLocation, iBufferSize);
}
bool FstrinsU(char16_t* szBuffer, const char16_t* szString, int iLocation, int iBufferSize) {
  return Insert(szBuffer, szString, iLocation, iBufferSize);
}

bool Fstrcut(char* szSrc, char* szBuffer, int iHead, int iTail, int iBufferSize) {
  return PartCopy(szBuffer, szSrc, iHead, iTail, iBufferSize, szSrc);
}
bool FstrcutU(char16_t* szSrc, char16_t* szBuffer, int iHead, int iTail, int iBufferSize) {
  return PartCopy(szBuffer, szSrc, iHead, iTail, iBufferSize, szSrc);
}

bool Fstrpcpy(char* szBuffer, const char* szString, int iHead, int iTail, int iBufferSize) {
  return PartCopy<char>(szBuffer, szString, iHead, iTail, iBufferSize, nullptr);
}
bool FstrpcpyU(char16_t* szBuffer, const char16_t* szString, int iHead, int iTail,
               int iBufferSize) {
  return PartCopy<char16_t>(szBuffer, szString, iHead, iTail, iBufferSize, nullptr);
}

int Fstrtok(const char* szString1, const char* szString2, int iLocation, int iChoice) {
  return Find(szString1, szString2, iLocation, iChoice);
}
int FstrtokU(const char16_t* szString1, const char16_t* szString2, int iLocation, int iChoice) {
  return Find(szString1, szString2, iLocation, iChoice);
}

bool Fstrupr(char* szBuffer) { return ChangeCase(szBuffer, 'a', 'A'); }
bool FstruprU(char16_t* szBuffer) { return ChangeCase(szBuffer, u'a', u'A'); }
bool Fstrlwr(char* szBuffer) { return ChangeCase(szBuffer, 'A', 'a'); }
bool FstrlwrU(char16_t* szBuffer) { return ChangeCase(szBuffer, u'A', u'a'); }

int Fstrcmp(const char* szString1, const char* szString2) { return Compare(szString1, szString2); }
int FstrcmpU(const char16_t* szString1, const char16_t* szString2) {
  return Compare(szString1, szString2);
}

bool Fstrclr(char* szString, int iTail) { return Clear(szString, iTail); }
bool FstrclrU(char16_t* szString, int iTail) { return Clear(szString, iTail); }

bool Fstrrev(char* szBuffer) { return Reverse(szBuffer); }
bool FstrrevU(char16_t* szBuffer) { return Reverse(szBuffer); }

bool LTrim(char* szBuffer) { return TrimFront(szBuffer); }
bool LTrimU(char16_t* szBuffer) { return TrimFront(szBuffer); }
bool RTrim(char* szBuffer) { return TrimBack(szBuffer, false); }
bool RTrimU(char16_t* szBuffer) { return TrimBack(szBuffer, true); }
bool Trim(char* szBuffer) { return TrimFront(szBuffer) && TrimBack(szBuffer, false); }
bool TrimU(char16_t* szBuffer) { return TrimFront(szBuffer) && TrimBack(szBuffer, true); }

}  // namespace merovane
