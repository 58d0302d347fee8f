#include "kestrion/decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/os/utf.h"

namespace Kestrion {
namespace {

using Mantissa = unsigned __int128;

constexpr Mantissa kLimit = static_cast<Mantissa>(1) << 96;  // mantissas stay below this

constexpr Mantissa Power10(int n) {
  Mantissa value = 1;
  for (int i = 0; i < n; ++i) value *= 10;
  return value;
}

// 10^0 to 10^19, the powers of ten that 64 bits hold.
constexpr auto kPowers64 = [] {
  std::array<uint64_t, 20> powers{};
  for (size_t n = 0; n < powers.size(); ++n) {
    powers[n] = static_cast<uint64_t>(Power10(static_cast<int>(n)));
  }
  return powers;
}();

// The mantissa's integer part at `scale`, in 64-bit arithmetic when the mantissa fits in 64
// bits, as nearly every amount does.
Mantissa WholeOf(Mantissa mantissa, int scale) {
  if (scale == 0) return mantissa;
  if (mantissa > UINT64_MAX) return mantissa / Power10(scale);
  return scale < 20 ? static_cast<uint64_t>(mantissa) / kPowers64[scale] : 0;  // 2^64 < 10^20
}

// Divides by 10^digits, rounding half to even.
Mantissa DivideRounded(Mantissa value, int digits) {
  if (digits <= 0) return value;
  if (digits > 38) return 0;
  const Mantissa divisor = Power10(digits);
  Mantissa quotient = value / divisor;
  const Mantissa remainder = value % divisor;
  const Mantissa half = divisor / 2;
  if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
  return quotient;
}

// A mantissa and scale, rescaled so that the mantissa fits: decimals go first; an integer
// part that does not fit is an overflow.
void Fit(Mantissa* mantissa, int* scale) {
  while (*scale > Decimal::kMaxScale || (*mantissa >= kLimit && *scale > 0)) {
    *mantissa = DivideRounded(*mantissa, 1);
    --*scale;
  }
  if (*mantissa >= kLimit) throw std::overflow_error("Decimal overflow");
}

// Digits with at most one point and at most 19 digits, which 64 bits always hold: the usual
// stored number, read without the wide arithmetic. False leaves the text to the full reading.
bool ReadShort(std::string_view text, uint64_t* mantissa_out, int* scale_out) {
  const size_t length = text.size();
  if (length == 0 || length > 19) return false;
  uint64_t mantissa = 0;
  size_t i = 0;
  for (; i < length && text[i] != '.'; ++i) {
    const auto digit = static_cast<unsigned>(text[i] - '0');
    if (digit > 9) return false;
    mantissa = mantissa * 10 + digit;
  }
  const size_t whole = i;
  if (i < length) ++i;  // the point
  const size_t decimals = length - i;
  for (; i < length; ++i) {
    const auto digit = static_cast<unsigned>(text[i] - '0');
    if (digit > 9) return false;
    mantissa = mantissa * 10 + digit;
  }
  if (whole + decimals == 0) return false;
  *mantissa_out = mantissa;
  *scale_out = static_cast<int>(decimals);
  return true;
}

}  // namespace

Decimal Decimal::Make(Mantissa mantissa, int scale, bool negative) {
  Fit(&mantissa, &scale);
  return Exact(mantissa, scale, negative);
}

Decimal::Decimal(int64_t value)
    : low_(value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value)),
      negative_(value < 0) {}

Decimal::Decimal(uint64_t value) : low_(value) {}

bool Decimal::TryParse(std::string_view text, Decimal* value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  uint64_t short_mantissa = 0;
  int short_scale = 0;
  if (ReadShort(text, &short_mantissa, &short_scale)) {
    *value = Exact(short_mantissa, short_scale, negative);  // below 2^64, at most 18 decimals
    return true;
  }
  Mantissa mantissa = 0;
  int scale = 0;
  int digits = 0;
  bool point = false;
  bool rounded_away = false;  // decimals beyond what 96 bits hold
  int round_digit = -1;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    ++digits;
    const Mantissa next = mantissa * 10 + static_cast<unsigned>(c - '0');
    // Once one decimal has not fitted, none after it is taken either.
    if (round_digit >= 0 || next >= kLimit || (point && scale >= kMaxScale)) {
      if (!point) return false;  // the integer part alone does not fit
      if (round_digit < 0)
        round_digit = c - '0';
      else if (c != '0')
        rounded_away = true;
      continue;
    }
    mantissa = next;
    if (point) ++scale;
  }
  if (digits == 0) return false;
  if (round_digit > 5 || (round_digit == 5 && (rounded_away || (mantissa & 1) != 0))) {
    ++mantissa;
    // Rounded up to the limit: with decimals left, Make gives one of them up; without, the
    // integer part does not fit.
    if (mantissa >= kLimit && scale == 0) return false;
  }
  *value = Make(mantissa, scale, negative);
  return true;
}

bool Decimal::TryParse(std::u16string_view text, Decimal* value) {
  std::string narrow;
  narrow.reserve(text.size());
  for (const char16_t c : text) {
    if (c > 0x7F) return false;
    narrow.push_back(static_cast<char>(c));
  }
  return TryParse(std::string_view(narrow), value);
}

Decimal Decimal::Parse(std::string_view text) {
  Decimal value;
  if (!TryParse(text, &value)) throw std::invalid_argument("not a decimal number");
  return value;
}

Decimal Decimal::FromDouble(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 7.9228162514264338e28) {
    throw std::overflow_error("value out of the decimal range");
  }
  // 15 significant digits, with a point whatever the process's locale.
  char text[64];
  *std::to_chars(text, text + sizeof text - 1, value, std::chars_format::scientific, 14).ptr = 0;
  // d.dddddddddddddde±XX
  const bool negative = text[0] == '-';
  const char* p = text + (negative ? 1 : 0);
  Mantissa mantissa = static_cast<unsigned>(p[0] - '0');
  int digits = 1;
  for (p += 2; *p >= '0' && *p <= '9'; ++p, ++digits) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  }
  const int exponent = std::atoi(p + 1);
  int scale = digits - 1 - exponent;
  // Rounded to the decimals a Decimal holds first, so that the zeros this leaves go as well.
  if (scale > kMaxScale) {
    mantissa = DivideRounded(mantissa, scale - kMaxScale);
    scale = kMaxScale;
  }
  while (scale > 0 && mantissa % 10 == 0) {
    mantissa /= 10;
    --scale;
  }
  if (scale < 0) {
    mantissa *= Power10(-scale);
    scale = 0;
  }
  return Make(mantissa, scale, negative);
}

Decimal Decimal::FromFloat(float value) {
  // Rounded to the 7 digits a float holds.
  char text[32];
  const char* end = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                  std::chars_format::scientific, 6)
                        .ptr;
  double rounded = 0;
  std::from_chars(text, end, rounded);
  return FromDouble(rounded);
}

Decimal Decimal::MaxValue() { return Make(kLimit - 1, 0, false); }
Decimal Decimal::MinValue() { return Make(kLimit - 1, 0, true); }

Decimal Decimal::Truncate(int scale) const {
  if (scale < 0) scale = 0;
  if (scale >= scale_) return *this;
  return Make(mantissa() / Power10(scale_ - scale), scale, negative_);
}

int64_t Decimal::ToInt64() const {
  const Mantissa whole = WholeOf(mantissa(), scale_);
  if (negative_ ? whole > static_cast<Mantissa>(INT64_MAX) + 1 : whole > INT64_MAX) {
    throw std::overflow_error("Decimal out of the range of a 64-bit integer");
  }
  return negative_ ? static_cast<int64_t>(0 - static_cast<uint64_t>(whole))
                   : static_cast<int64_t>(whole);
}

uint64_t Decimal::ToUInt64() const {
  const Mantissa whole = WholeOf(mantissa(), scale_);
  if ((negative_ && whole != 0) || whole > UINT64_MAX) {
    throw std::overflow_error("Decimal out of the range of an unsigned 64-bit integer");
  }
  return static_cast<uint64_t>(whole);
}

double Decimal::ToDouble() const {
  // from_chars reads the point under any locale; strtod stops at it where decimals are written
  // with a comma.
  const std::string text = ToString();
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string_view Decimal::Digits(char (&room)[kDigitsRoom]) const {
  // Written from the last digit backwards. A mantissa that fits in 64 bits, as nearly every
  // amount does, is divided in 64 bits.
  char* const end = room + kDigitsRoom;
  char* at = end;
  Mantissa wide = mantissa();
  while (wide > UINT64_MAX) {
    *--at = static_cast<char>('0' + static_cast<int>(wide % 10));
    wide /= 10;
  }
  // Four digits a 64-bit division from here, split into two pairs in 32 bits.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  uint64_t value = static_cast<uint64_t>(wide);
  for (; value >= 10000; value /= 10000) {
    const auto four = static_cast<uint32_t>(value % 10000);
    at -= 4;
    std::memcpy(at, kPairs + 2 * (four / 100), 2);
    std::memcpy(at + 2, kPairs + 2 * (four % 100), 2);
  }
  auto rest = static_cast<uint32_t>(value);  // below 10000
  if (rest >= 100) {
    at -= 2;
    std::memcpy(at, kPairs + 2 * (rest % 100), 2);
    rest /= 100;
  }
  if (rest >= 10) {
    at -= 2;
    std::memcpy(at, kPairs + 2 * rest, 2);
  } else {
    *--at = static_cast<char>('0' + rest);
  }
  while (end - at <= scale_) *--at = '0';  // 0.05, not .05
  return std::string_view(at, static_cast<size_t>(end - at));
}

std::string Decimal::ToString() const {
  // The digits, with room before them for the sign and between them for the point.
  char room[kDigitsRoom];
  const std::string_view digits = Digits(room);
  char text[kDigitsRoom + 2];
  char* at = text;
  if (negative_) *at++ = '-';
  const size_t whole = digits.size() - scale_;
  std::memcpy(at, digits.data(), whole);
  at += whole;
  if (scale_ > 0) {
    *at++ = '.';
    std::memcpy(at, digits.data() + whole, scale_);
    at += scale_;
  }
  return std::string(text, at);
}

std::u16string Decimal::ToU16String() const { return platform::os::Utf8ToUtf16(ToString()); }

Decimal Decimal::operator-() const {
  Decimal result = *this;
  result.negative_ = !negative_ && !IsZero();
  return result;
}

namespace {

// An unsigned 256-bit integer, enough for any mantissa times any power of ten up to 10^28
// and for the product of two mantissas, so that sums, products and comparisons are exact
// before they are rounded once.
struct Wide {
  uint64_t limb[4] = {0, 0, 0, 0};  // least significant first

  static Wide Of(Mantissa value) {
    Wide w;
    w.limb[0] = static_cast<uint64_t>(value);
    w.limb[1] = static_cast<uint64_t>(value >> 64);
    return w;
  }
  void MultiplySmall(uint64_t factor) {
    Mantissa carry = 0;
    for (uint64_t& l : limb) {
      const Mantissa product = static_cast<Mantissa>(l) * factor + carry;
      l = static_cast<uint64_t>(product);
      carry = product >> 64;
    }
  }
  void MultiplyPower10(int n) {
    for (; n >= 9; n -= 9) MultiplySmall(1000000000);
    for (; n > 0; --n) MultiplySmall(10);
  }
  // Divides by 10 and returns the remainder.
  unsigned DivideBy10() {
    Mantissa remainder = 0;
    for (int i = 3; i >= 0; --i) {
      const Mantissa current = (remainder << 64) | limb[i];
      limb[i] = static_cast<uint64_t>(current / 10);
      remainder = current % 10;
    }
    return static_cast<unsigned>(remainder);
  }
  bool FitsMantissa() const { return limb[2] == 0 && limb[3] == 0 && (limb[1] >> 32) == 0; }
  Mantissa Low() const { return (static_cast<Mantissa>(limb[1]) << 64) | limb[0]; }
  bool IsZero() const { return (limb[0] | limb[1] | limb[2] | limb[3]) == 0; }
  void Increment() {
    for (uint64_t& l : limb) {
      if (++l != 0) break;
    }
  }
  friend std::strong_ordering operator<=>(const Wide& a, const Wide& b) {
    for (int i = 3; i >= 0; --i) {
      if (a.limb[i] != b.limb[i]) return a.limb[i] <=> b.limb[i];
    }
    return std::strong_ordering::equal;
  }
  friend Wide operator+(const Wide& a, const Wide& b) {
    Wide sum;
    Mantissa carry = 0;
    for (int i = 0; i < 4; ++i) {
      const Mantissa s = static_cast<Mantissa>(a.limb[i]) + b.limb[i] + carry;
      sum.limb[i] = static_cast<uint64_t>(s);
      carry = s >> 64;
    }
    return sum;
  }
  // a - b for a >= b.
  friend Wide operator-(const Wide& a, const Wide& b) {
    Wide difference;
    uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
      const uint64_t subtrahend = b.limb[i] + borrow;
      borrow = (subtrahend < b.limb[i] || a.limb[i] < subtrahend) ? 1 : 0;
      difference.limb[i] = a.limb[i] - subtrahend;
    }
    return difference;
  }
  static Wide Product(Mantissa a, Mantissa b) {
    const uint64_t x[2] = {static_cast<uint64_t>(a), static_cast<uint64_t>(a >> 64)};
    const uint64_t y[2] = {static_cast<uint64_t>(b), static_cast<uint64_t>(b >> 64)};
    Wide p;
    for (int i = 0; i < 2; ++i) {
      Mantissa carry = 0;
      for (int j = 0; j < 2; ++j) {
        const Mantissa t = static_cast<Mantissa>(x[i]) * y[j] + p.limb[i + j] + carry;
        p.limb[i + j] = static_cast<uint64_t>(t);
        carry = t >> 64;
      }
      p.limb[i + 2] += static_cast<uint64_t>(carry);
    }
    return p;
  }
};

// Rounds an exact result (half to even) until it fits a mantissa and the scale limit.
Decimal FromWide(Wide value, int scale, bool negative, Decimal (*make)(Mantissa, int, bool)) {
  bool sticky = false;
  int last = -1;
  while (scale > 0 && (!value.FitsMantissa() || scale > Decimal::kMaxScale)) {
    if (last > 0) sticky = true;
    last = static_cast<int>(value.DivideBy10());
    --scale;
  }
  if (last > 5 || (last == 5 && (sticky || (value.limb[0] & 1) != 0))) value.Increment();
  // Rounding up can reach the mantissa's limit; with decimals left, Make gives one of them up.
  if (!value.FitsMantissa() && scale == 0) throw std::overflow_error("Decimal overflow");
  return make(value.Low(), scale, negative);
}

struct Aligned {
  Wide a, b;
  int scale;
};

Aligned Align(Mantissa a, int scale_a, Mantissa b, int scale_b) {
  const int scale = scale_a > scale_b ? scale_a : scale_b;
  Aligned x{Wide::Of(a), Wide::Of(b), scale};
  x.a.MultiplyPower10(scale - scale_a);
  x.b.MultiplyPower10(scale - scale_b);
  return x;
}

}  // namespace

Decimal operator+(const Decimal& a, const Decimal& b) {
  const Aligned x = Align(a.mantissa(), a.scale_, b.mantissa(), b.scale_);
  if (a.negative_ == b.negative_) return FromWide(x.a + x.b, x.scale, a.negative_, Decimal::Make);
  if (x.a >= x.b) return FromWide(x.a - x.b, x.scale, a.negative_, Decimal::Make);
  return FromWide(x.b - x.a, x.scale, b.negative_, Decimal::Make);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
  const bool negative = a.negative_ != b.negative_;
  if (a.high_ == 0 && b.high_ == 0) {
    // Two 64-bit mantissas multiply exactly in 128 bits: a product that is a mantissa as it
    // stands, at a scale that fits, needs no rounding.
    const Mantissa product = static_cast<Mantissa>(a.low_) * b.low_;
    const int scale = a.scale_ + b.scale_;
    if (product < kLimit && scale <= Decimal::kMaxScale) {
      return Decimal::Exact(product, scale, negative);
    }
  }
  return FromWide(Wide::Product(a.mantissa(), b.mantissa()), a.scale_ + b.scale_, negative,
                  Decimal::Make);
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  if (a.IsZero() && b.IsZero()) return std::strong_ordering::equal;
  if (a.negative_ != b.negative_) {
    return a.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  const Aligned x = Align(a.mantissa(), a.scale_, b.mantissa(), b.scale_);
  const std::strong_ordering magnitude = x.a <=> x.b;
  return a.negative_ ? 0 <=> magnitude : magnitude;
}

}  // namespace Kestrion
