// Stepping over the characters of code page 950 text.
//
// A lead byte 0x81-0xFE followed by a trail byte 0x40-0x7E or 0xA1-0xFE is one character. A
// trail byte can look like an ASCII separator ('\' '|' '@' and letters), so every scan of the
// query language steps a whole character at a time and never reads a trail byte as grammar.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/codepage.h"

namespace merovane {

constexpr bool IsTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xFE);
}

// The bytes of the character at text[i] of a text of `length` bytes: 2 for a double-byte
// character, else 1.
inline size_t CharBytes(const char* text, size_t i, size_t length) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (!platform::os::cp950::IsLeadByte(lead) || i + 1 >= length) return 1;
  return IsTrailByte(static_cast<unsigned char>(text[i + 1])) ? 2 : 1;
}

// True when the two texts are equal ignoring the case of ASCII letters; the bytes of a
// double-byte character compare exactly.
bool EqualsIgnoringCase(const char* a, const char* b);

// The number of characters of a NUL-terminated text.
size_t CharCount(const char* text);

// The byte offset of the first occurrence of `pattern` in `text` at or after byte `from`
// that starts on a character boundary, outside quoted values when `skip_quoted` is set, or
// -1. A quote preceded by a backslash, or held as a marker byte, does not open or close a
// quoted value.
int32_t FindOutsideQuotes(const char* text, const char* pattern, size_t from, bool skip_quoted);

// The byte offset of the first character `c` of the text at or after `from` outside quoted
// values, or -1.
int32_t FindCharOutsideQuotes(const char* text, char c, size_t from);

}  // namespace merovane
