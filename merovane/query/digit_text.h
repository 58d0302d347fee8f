// Decimal digits in 8-bit text.
#pragma once

#include <cstdint>
#include <string_view>

namespace merovane {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True for a non-empty text of digits only.
constexpr bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

// The value of a text of one to nine digits, or -1 for any other text.
constexpr int32_t DigitsValue(std::string_view text) {
  if (!AllDigits(text) || text.size() > 9) return -1;
  int32_t value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace merovane
