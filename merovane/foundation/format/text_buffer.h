// Small helpers shared by the formatting library: every result goes into a caller's buffer
// through Store, which never writes past the size it is given.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/text/ascii.h"
#include "platform/os/codepage.h"

namespace merovane::format_internal {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A C text as a view; empty for a null pointer.
inline std::string_view View(const char* text) {
  return text ? std::string_view(text) : std::string_view();
}

// Copies `text` and its terminator into `buffer` when both fit in `size` bytes; otherwise
// writes nothing and gives false.
inline bool Store(char* buffer, int32_t size, std::string_view text) {
  if (!buffer || size <= 0 || static_cast<size_t>(size) <= text.size()) return false;
  if (!text.empty()) std::memmove(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}

// Writes the characters of `text` without a terminator; `output` has the room.
inline void Put(char* output, std::string_view text) {
  std::memcpy(output, text.data(), text.size());
}

// Without blanks and tabs at either end.
inline std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// True for a non-empty text of digits only.
inline bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// The value of a non-empty text of at most nine digits.
inline std::optional<int32_t> DigitValue(std::string_view text) {
  if (!AllDigits(text) || text.size() > 9) return std::nullopt;
  int32_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// `value` in decimal, zero-filled to at least `width` digits; a minus sign for a negative value.
inline std::string Padded(int64_t value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

// An account mask's character at mask[at] stands for a character of the value when it is a
// one-byte 'x'. The second byte of a two-byte literal may read as 'x' and is part of the literal.
inline bool IsAccountPlaceholder(std::string_view mask, size_t at) {
  return mask[at] == 'x' && platform::os::cp950::CharacterLength(mask, at) == 1;
}

// Display form 2 upper-cases, 3 lower-cases, others leave the text. The text is code page 950:
// the second byte of a two-byte character is never taken for a letter.
inline void ChangeCase(std::string& text, int32_t form) {
  if (form != 2 && form != 3) return;
  for (size_t i = 0; i < text.size(); ++i) {
    if (platform::os::cp950::IsLeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    text[i] = form == 2 ? AsciiUpper(text[i]) : AsciiLower(text[i]);
  }
}

}  // namespace merovane::format_internal
