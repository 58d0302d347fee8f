/*
 * Counts, compares and searches text character by character, taking each step from CharBytes so
 * that the second byte of a double-byte character is not read as a letter, quote or separator.
 */
#include "query/dbcs.h"

#include <cstring>

namespace merovane {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

size_t CharCount(const char* text) {
  const size_t length = std::strlen(text);
  size_t count = 0;
  for (size_t i = 0; i < length; i += CharBytes(text, i, length)) ++count;
  return count;
}

bool EqualsIgnoringCase(const char* a, const char* b) {
  const size_t length = std::strlen(a);
  if (length != std::strlen(b)) return false;
  for (size_t i = 0; i < length;) {
    const size_t step = CharBytes(a, i, length);
    if (step == 2) {
      // Both texts have the same length, so b[i + 1] lies within b.
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
    i += step;
  }
  return true;
}

int32_t FindOutsideQuotes(const char* text, const char* pattern, size_t from, bool skip_quoted) {
  const size_t length = std::strlen(text);
  const size_t pattern_length = std::strlen(pattern);
  if (pattern_length == 0) return -1;
  bool quoted = false;
  // The scan starts at 0 even when from is larger, because character boundaries and the quote
  // state depend on all the text before.
  for (size_t i = 0; i < length;) {
    const size_t step = CharBytes(text, i, length);
    if (step == 1 && text[i] == '\\' && i + 1 < length && text[i + 1] == '\'') {
      i += 2;  // an escaped quote is data
      continue;
    }
    if (step == 1 && text[i] == '\'') quoted = !quoted;
    // A quote itself is no match, so a pattern that begins with one is not found.
    if (i >= from && !(skip_quoted && quoted) && text[i] != '\'' &&
        std::strncmp(text + i, pattern, pattern_length) == 0)
      return static_cast<int32_t>(i);
    i += step;
  }
  return -1;
}

int32_t FindCharOutsideQuotes(const char* text, char c, size_t from) {
  const char pattern[2] = {c, 0};
  return FindOutsideQuotes(text, pattern, from, true);
}

}  // namespace merovane
