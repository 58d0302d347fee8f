// Trims, case changes, the number-text test and the searches of the common functions.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "foundation/system/cf_text.h"
#include "foundation/text/ascii.h"
#include "platform/os/codepage.h"
#include "platform/os/locale.h"

namespace merovane {
namespace {

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Applies change() to every byte that is a character of its own, skipping two-byte characters.
template <typename Change>
void ForEachSingleByte(char* text, Change change) {
  for (char* p = text; *p != '\0'; ++p) {
    if (platform::os::cp950::IsLeadByte(static_cast<unsigned char>(*p))) {
      if (p[1] == '\0') break;
      ++p;
    } else {
      *p = change(*p);
    }
  }
}

// Whether `pattern` stands at text[at], a character boundary, ignoring the case of ASCII
// letters that are characters of their own.
bool MatchesAt(std::string_view text, size_t at, std::string_view pattern) {
  if (text.size() - at < pattern.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char a = text[at + i], b = pattern[i];
    if (platform::os::cp950::IsLeadByte(static_cast<unsigned char>(a))) {
      if (a != b || (i + 1 < pattern.size() && text[at + i + 1] != pattern[i + 1])) return false;
      ++i;
    } else if (AsciiUpper(a) != AsciiUpper(b)) {
      return false;
    }
  }
  return true;
}

// The offset of the character after the one at text[at].
size_t NextCharacter(std::string_view text, size_t at) {
  return at + platform::os::cp950::CharacterLength(text, at);
}

}  // namespace

bool cfTrim(char* pData) {
  if (pData == nullptr) return false;
  size_t length = std::strlen(pData);
  while (length > 0 && IsTrimmed(pData[length - 1])) --length;
  pData[length] = '\0';
  size_t first = 0;
  while (first < length && IsTrimmed(pData[first])) ++first;
  if (first > 0) std::memmove(pData, pData + first, length - first + 1);
  return true;
}

bool cfTrimAllSpace(char* pData) {
  if (pData == nullptr) return false;
  char* end = std::remove(pData, pData + std::strlen(pData), ' ');
  *end = '\0';
  return true;
}

bool cfLowerToUpper(char* pBuf) {
  if (pBuf == nullptr) return false;
  ForEachSingleByte(pBuf, AsciiUpper);
  return true;
}

bool cfUpperToLower(char* pBuf) {
  if (pBuf == nullptr) return false;
  ForEachSingleByte(pBuf, AsciiLower);
  return true;
}

bool cfIsNumeric(const char* pText, int iFrontDec, int iBackDec) {
  if (pText == nullptr) return false;
  const std::string_view text(pText);
  size_t point = std::string_view::npos;
  int sign = 0, dollar = 0, separators = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      if (point != std::string_view::npos) return false;
      point = i;
    } else if (c == '+' || c == '-') {
      if (i != 0) return false;
      sign = 1;
    } else if (c == '$') {
      dollar = 1;
    } else if (c == ',' || c == ' ') {
      ++separators;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  if (iBackDec >= 0 && point != std::string_view::npos &&
      text.size() - point - 1 > static_cast<size_t>(iBackDec)) {
    return false;
  }
  if (iFrontDec > 0) {
    const auto front = static_cast<long>(point != std::string_view::npos ? point : text.size()) -
                       sign - dollar - separators;
    if (front > iFrontDec) return false;
  }
  return true;
}

bool cfInsensitiveStrcmp(const char* pStr1, const char* pStr2) {
  if (pStr1 == nullptr || pStr2 == nullptr) return false;
  return platform::os::locale::CompareIgnoringCase(std::string_view(pStr1),
                                                   std::string_view(pStr2)) == 0;
}

int cfCheckStr(const char* pData, const char* pChk) {
  if (pData == nullptr || pChk == nullptr) return -1;
  const std::string_view data(pData), check(pChk);
  if (check.size() > 255) return -1;
  for (size_t at = 0; at + check.size() <= data.size(); at = NextCharacter(data, at)) {
    if (MatchesAt(data, at, check)) return static_cast<int>(at);
  }
  return -1;
}

bool cfTokeStr(LPMEM* lpMem, const char* pData, const char* pStart, const char* pEnd, char** pBuf,
               bool bAddStartEnd) {
  if (lpMem == nullptr || pData == nullptr || pBuf == nullptr) return false;
  const std::string_view data(pData);
  const std::string_view start_marker = pStart != nullptr ? pStart : "";
  const std::string_view end_marker = pEnd != nullptr ? pEnd : "";
  bool started = start_marker.empty();
  bool ended = false;
  size_t start = 0, end = data.size();
  for (size_t at = 0; !ended && at < data.size(); at = NextCharacter(data, at)) {
    // The end is looked for first, so that one marker can stand at both ends.
    if (started && !end_marker.empty() && at >= start && MatchesAt(data, at, end_marker)) {
      end = at;
      ended = true;
    } else if (!start_marker.empty() && MatchesAt(data, at, start_marker)) {
      start = at + start_marker.size();
      started = true;
    }
  }
  if (end_marker.empty()) ended = true;  // the text runs to the end of the data
  if (!started || !ended) return false;
  size_t from = start, length = end - start;
  if (bAddStartEnd) {
    from -= start_marker.size();
    length += start_marker.size() + end_marker.size();
  }
  return cfCreateBuf(lpMem, pBuf, static_cast<uint32_t>(length + 1), data.data() + from,
                     static_cast<uint32_t>(length));
}

}  // namespace merovane
