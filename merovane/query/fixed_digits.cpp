// Conversions into and out of fixed-digit form, and its ordering.
#include "query/fixed_digits.h"
#include "query/digit_text.h"

#include <cstring>
#include <string_view>

namespace merovane {

// Moves numbers between three forms: plain text, fixed digits and 64-bit integers. A fixed-digit
// field carries neither its width nor the place of its point, so a caller must pass the same front
// and back counts to every routine that touches it. The sign lives in the last character, which is
// why the routines that read or change digits first look there, take the mark off, and put it back
// last. Arithmetic on digits goes through one checked accumulator, so a value beyond 64 bits
// becomes a result code.
const int64_t aIntMax[18] = {10LL,
                             100LL,
                             1000LL,
                             10000LL,
                             100000LL,
                             1000000LL,
                             10000000LL,
                             100000000LL,
                             1000000000LL,
                             10000000000LL,
                             100000000000LL,
                             1000000000000LL,
                             10000000000000LL,
                             100000000000000LL,
                             1000000000000000LL,
                             10000000000000000LL,
                             100000000000000000LL,
                             1000000000000000000LL};

namespace {

// Adding the mark moves a digit above '9' in ASCII ('5' becomes 'u'), so a plain comparison with
// '9' tells the sign, and subtracting the mark restores the digit.
constexpr char kNegativeMark = 0x40;

bool IsNegativeDigit(char c) { return c >= 'p' && c <= 'y'; }

// Digits with at most one point and at least one digit: the plain form without its sign.
bool IsPlainDigits(std::string_view text) {
  // Two flags decide the form: "5." and ".5" pass, while an empty text and a lone "." fail because
  // no digit was seen.
  bool point = false;
  bool digit = false;
  for (char c : text) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (IsDigit(c)) {
      digit = true;
    } else {
      return false;
    }
  }
  return digit;
}

// Appends one decimal digit to *value; false when the value leaves 64 bits.
bool AccumulateDigit(int64_t* value, int digit) {
  // The multiplication is checked before the addition because either can overflow:
  // 922337203685477580 times 10 still fits, and adding 8 to it does not.
  return !__builtin_mul_overflow(*value, 10, value) &&
         !__builtin_add_overflow(*value, digit, value);
}

}  // namespace

int16_t Convert2NumberForSave(const char* src, char* dest, uint32_t size, uint32_t front,
                              uint32_t back, bool* overflow, bool sure) {
  if (src == nullptr || dest == nullptr || size == 0) return -1;
  // The sum is taken in 64 bits so that two large counts cannot wrap to a small width; equality is
  // refused because the terminator needs one byte beyond the digits.
  if (static_cast<uint64_t>(front) + back >= size) return -1;
  const uint32_t width = front + back;

  std::string_view text(src);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // The check runs whatever `sure` says: a letter copied into the digits would store a value
  // that no one wrote.
  (void)sure;
  // From here on the text holds digits and at most one point, so its parts can be copied as they
  // stand. Nothing has been written to dest yet.
  if (!IsPlainDigits(text)) return 0;

  const size_t point = text.find('.');
  const std::string_view integer = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);

  // *overflow is set here but not cleared on the other path, so the caller initialises it.
  if (integer.size() > front) {
    std::memset(dest, '9', width);
    if (overflow != nullptr) *overflow = true;
  } else {
    // For "-12.5" with 5 and 2, three zeros and "12" give 00012, then the fraction "5" and one
    // zero give 0001250; the mark turns the last character into 'p'.
    const size_t pad = front - integer.size();
    std::memset(dest, '0', pad);
    std::memcpy(dest + pad, integer.data(), integer.size());
    const size_t kept = fraction.size() < back ? fraction.size() : back;
    if (kept > 0) std::memcpy(dest + front, fraction.data(), kept);
    std::memset(dest + front + kept, '0', back - kept);
  }
  // The mark goes on after both branches, so a negative value that is too long becomes nines with
  // 'y' at the end.
  if (negative && width > 0) dest[width - 1] = static_cast<char>(dest[width - 1] + kNegativeMark);
  dest[width] = '\0';
  return 1;
}

bool HasDigitsPast(const char* text, uint32_t back) {
  const char* point = std::strchr(text, '.');
  if (point == nullptr) return false;
  const size_t decimals = std::strlen(point + 1);
  // With back = 2, "1.2503" is true because of its fourth decimal, and "1.2500" is false because
  // the digits past the second are zeros.
  for (size_t i = back; i < decimals; ++i)
    if (point[1 + i] != '0') return true;
  return false;
}

bool StepAwayFromZero(char* fixed, uint32_t width) {
  if (width == 0) return false;
  char* last = fixed + width - 1;
  const bool negative = IsNegativeDigit(*last);
  // The mark comes off before the scan for nines; otherwise a final 'y' would not count as a 9 and
  // the carry would stop there.
  if (negative) *last = static_cast<char>(*last - kNegativeMark);
  uint32_t at = width;
  while (at > 0 && fixed[at - 1] == '9') --at;
  // The digit before the trailing nines takes the carry and the nines become zeros: 0001299 gives
  // 0001300. When at reaches 0 there is no digit to carry into and the field stays as it was.
  if (at > 0) {
    ++fixed[at - 1];
    std::memset(fixed + at, '0', width - at);
  }
  if (negative) *last = static_cast<char>(*last + kNegativeMark);
  return at > 0;
}

int CompareNumber(const char* left, const char* right, uint32_t n) {
  if (n == 0) return 0;
  const bool left_negative = left[n - 1] > '9';
  const bool right_negative = right[n - 1] > '9';
  // Signs are settled first, since the mark would make a negative value compare as the larger one.
  if (left_negative != right_negative) return left_negative ? -1 : 1;
  const int order = std::memcmp(left, right, n);
  // Among negative values the larger bytes mean the larger magnitude, so the order is reversed:
  // 000125p (-12.50) sorts below 000000w (-0.07).
  return left_negative ? -order : order;
}

void ExtractNumberString(char* s, uint16_t front, uint16_t back, bool terminate) {
  const size_t width = static_cast<size_t>(front) + back;
  size_t length = width;
  bool negative = false;
  if (width > 0 && s[width - 1] > '9') {
    s[width - 1] = static_cast<char>(s[width - 1] - kNegativeMark);
    negative = true;
    ++length;
  }
  const size_t shift = negative ? 1 : 0;
  // The fraction moves before the integer part because each shift to the right would otherwise
  // overwrite characters not yet moved. For 000125p with 5 and 2, "50" goes to position 7, the
  // point to 6, "00012" to 1 and '-' to 0.
  if (back > 0) {
    // The fraction moves past the point and, for a negative value, past the sign as well.
    std::memmove(s + front + shift + 1, s + front, back);
    s[front + shift] = '.';
    ++length;
  }
  if (negative) {
    std::memmove(s + 1, s, front);
    s[0] = '-';
  }
  if (terminate) s[length] = '\0';
}

int16_t FloatToString(int64_t v, char* buf, uint32_t size, uint16_t front, uint16_t back,
                      uint32_t* used) {
  const uint32_t width = static_cast<uint32_t>(front) + back;
  if (size < width) return kNumberBufferShort;
  const bool negative = v < 0;
  // The magnitude in unsigned arithmetic, which also holds the most negative value.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  // Digits are written from the right, so a short value gets its leading zeros from the same loop:
  // -1250 with width 7 gives 0001250, then 000125p.
  for (uint32_t i = width; i > 0; --i) {
    buf[i - 1] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (negative && width > 0) buf[width - 1] = static_cast<char>(buf[width - 1] + kNegativeMark);
  if (used != nullptr) *used = width;
  return 1;
}

int16_t StringToFloat(const char* s, int64_t* out, uint32_t n) {
  int64_t value = 0;
  bool fits = true;
  for (uint32_t i = 0; i < n; ++i) {
    char c = s[i];
    // The mark is recognised in the last position alone, and it is removed from a copy, so the
    // input stays unchanged.
    if (i + 1 == n && IsNegativeDigit(c)) c = static_cast<char>(c - kNegativeMark);
    // Once a digit fails to fit, fits stays false and accumulation stops.
    fits = fits && AccumulateDigit(&value, c - '0');
  }
  const bool negative = n > 0 && IsNegativeDigit(s[n - 1]);
  *out = negative ? -value : value;
  if (!fits) return kNumberOutOfRange;
  if (n > 0 && !IsDigit(s[n - 1]) && !negative) return kNumberNotFixed;
  return 1;
}

int16_t StringToFloat(char* s, int64_t* out, uint16_t* front, uint16_t* back) {
  size_t i = 0;
  if (s[0] == '-' || s[0] == '+') i = 1;
  const size_t first_digit = i;
  size_t point = std::string_view::npos;
  for (; s[i] != '\0'; ++i) {
    if (IsDigit(s[i])) {
      // The counters are raised from whatever they hold, so the caller sets them to zero to get
      // plain counts.
      ++*(point == std::string_view::npos ? front : back);
    } else if (s[i] == '.' && point == std::string_view::npos) {
      point = i;
    } else {
      return 0;
    }
  }
  // i stands on the terminator, so i - point bytes take the terminator along: "-12.5" becomes
  // "-125", with 2 integer digits and 1 fraction digit counted.
  if (point != std::string_view::npos) std::memmove(s + point, s + point + 1, i - point);

  int64_t value = 0;
  for (size_t j = first_digit; s[j] != '\0'; ++j) {
    if (!AccumulateDigit(&value, s[j] - '0')) return kNumberOutOfRange;
  }
  *out = s[0] == '-' ? -value : value;
  return 1;
}

int GetDateType(uint16_t front, uint16_t back) {
  static constexpr struct {
    uint16_t front, back;
    int kind;
  } kKinds[] = {{0, 4, 108}, {0, 6, 109}, {0, 9, 110}, {8, 0, 103},
                {8, 4, 104}, {8, 6, 105}, {8, 9, 106}, {4, 0, 101}};
  for (const auto& k : kKinds) {
    // Both counts must match an entry: 8 and 6 give 105, while 8 and 5 give -1.
    if (k.front == front && k.back == back) return k.kind;
  }
  return -1;
}

}  // namespace merovane
