// Decimal: an exact decimal number of up to 28 digits that keeps its scale.
//
// A value is sign × mantissa / 10^scale, with a mantissa below 2^96 and a scale from 0 to 28,
// so 12.5 and 12.50 are equal but print as written. No operation passes through a double:
// amounts go from text to the file and back digit for digit. Arithmetic that would need more
// than 28 digits rounds away decimals (half to even), and throws std::overflow_error when the
// integer part alone does not fit.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "kestrion/export.h"

namespace Kestrion {

class KESTRION_EXPORT Decimal {
 public:
  static constexpr int kMaxScale = 28;
  // Room for Digits: the 29 digits of the largest mantissa, or a leading zero and 28 decimals.
  static constexpr int kDigitsRoom = 29;

  constexpr Decimal() = default;
  Decimal(int32_t value) : Decimal(static_cast<int64_t>(value)) {}    // NOLINT: a plain literal
  Decimal(uint32_t value) : Decimal(static_cast<uint64_t>(value)) {}  // NOLINT
  Decimal(int64_t value);                                             // NOLINT
  Decimal(uint64_t value);                                            // NOLINT
  Decimal(long long value) : Decimal(static_cast<int64_t>(value)) {}  // NOLINT
  Decimal(unsigned long long value) : Decimal(static_cast<uint64_t>(value)) {}  // NOLINT

  // Reads [sign] digits [. digits], blanks around it allowed; no exponent. Decimals beyond 28
  // places, or beyond what the mantissa holds beside the integer part, are rounded half to even.
  // False for anything else, or for a value that lies beyond MaxValue() once rounded.
  static bool TryParse(std::string_view text, Decimal* value);
  static bool TryParse(std::u16string_view text, Decimal* value);
  // Throws std::invalid_argument when TryParse fails.
  static Decimal Parse(std::string_view text);

  // The nearest decimal of 15 significant digits (7 for a float), trailing zeros dropped.
  // Throws std::overflow_error for infinities, NaN and magnitudes beyond the range.
  static Decimal FromDouble(double value);
  static Decimal FromFloat(float value);

  static Decimal MaxValue();  // 79228162514264337593543950335
  static Decimal MinValue();

  bool IsNegative() const { return negative_; }
  bool IsZero() const { return low_ == 0 && high_ == 0; }
  int Scale() const { return scale_; }

  // The value cut (not rounded) to at most `scale` decimals.
  Decimal Truncate(int scale) const;
  // The value toward zero as an integer; throws std::overflow_error outside int64.
  int64_t ToInt64() const;
  uint64_t ToUInt64() const;
  double ToDouble() const;
  // Digits with a '.' before the decimals when the scale is above 0 and a leading '-' when
  // negative: 12.50, -0.5, 7.
  std::string ToString() const;
  std::u16string ToU16String() const;
  // The digits of ToString without its sign and point, written to the end of `room`: the last
  // Scale() of them are the decimals, and at least one comes before them (0.05 at scale 2 is
  // "005", 7 is "7"). The view points into `room`.
  std::string_view Digits(char (&room)[kDigitsRoom]) const;

  Decimal operator-() const;
  friend KESTRION_EXPORT Decimal operator+(const Decimal& a, const Decimal& b);
  friend KESTRION_EXPORT Decimal operator-(const Decimal& a, const Decimal& b);
  friend KESTRION_EXPORT Decimal operator*(const Decimal& a, const Decimal& b);
  friend KESTRION_EXPORT std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b) { return std::is_eq(a <=> b); }

 private:
  using Mantissa = unsigned __int128;
  static Decimal Make(Mantissa mantissa, int scale, bool negative);
  // A mantissa below 2^96 at a scale of at most 28, which Make would keep as it is.
  static Decimal Exact(Mantissa mantissa, int scale, bool negative) {
    Decimal result;
    result.low_ = static_cast<uint64_t>(mantissa);
    result.high_ = static_cast<uint32_t>(mantissa >> 64);
    result.scale_ = static_cast<uint8_t>(scale);
    result.negative_ = negative && mantissa != 0;
    return result;
  }
  Mantissa mantissa() const { return (static_cast<Mantissa>(high_) << 64) | low_; }

  uint64_t low_ = 0;
  uint32_t high_ = 0;  // the mantissa's bits 64 to 95
  uint8_t scale_ = 0;
  bool negative_ = false;
};

}  // namespace Kestrion
