// Arithmetic on signed digit strings, in 64-bit integers with every overflow checked.
//
// An operand is re-laid to the result's digit counts (or, for a product, the product is re-laid
// afterwards), read as a scaled integer, combined, range-checked against the caller's bounds
// and printed back with an explicit sign.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "query/digit_text.h"
#include "query/fixed_digits.h"

namespace merovane {
namespace {

// Room for a signed digit string of the evaluator (100 characters) and a re-laid copy.
constexpr size_t kWork = 128;

// An optional sign and digits as a 64-bit integer; false for another character, no digit or a
// value beyond 64 bits.
bool ParseSigned(const char* s, int64_t* out) {
  size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
  if (s[i] == '\0') return false;
  int64_t value = 0;
  for (; s[i] != '\0'; ++i) {
    if (!IsDigit(s[i])) return false;
    if (__builtin_mul_overflow(value, 10, &value) ||
        __builtin_add_overflow(value, s[i] - '0', &value)) {
      return false;
    }
  }
  *out = s[0] == '-' ? -value : value;
  return true;
}

// Writes v with an explicit sign, its magnitude zero-filled to `digits` places (at most 98,
// the room of a digit field).
void PrintSigned(int64_t v, unsigned digits, char* res) {
  uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char reversed[100];
  size_t n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (n < digits && n < 98) reversed[n++] = '0';
  res[0] = v < 0 ? '-' : '+';
  for (size_t i = 0; i < n; ++i) res[1 + i] = reversed[n - 1 - i];
  res[1 + n] = '\0';
}

// Writable room for a signed digit string s re-laid to `digits` digits: its sign, the longer of
// its digits and the new ones, and the terminator.
std::string RelayRoom(const char* s, size_t digits) {
  std::string work(s);
  work.resize(std::max(work.size(), 1 + digits) + 1, '\0');
  return work;
}

// Reads s, of lB fraction digits, as an integer scaled by 10^B: the copy is re-laid to B
// fraction digits when lB differs. Only the fraction is re-laid: an integer part wider than the
// result's keeps its digits, since the result alone must fit (1000 - 999 is 1 in three digits).
// False when it does not fit 64 bits. A divisor's fraction digits widen a dividend's layout
// beyond any fixed room, so the copy is made as wide as the layout.
bool ReadRelaid(const char* s, uint16_t left_front, uint16_t left_back, uint16_t front,
                uint16_t back, int64_t* out) {
  const size_t length = std::strlen(s);
  if (length + 1 > 100) return false;
  // Every digit of s could be an integer digit.
  const size_t integer = std::max<size_t>(front, length);
  std::string work = RelayRoom(s, integer + back);
  if (left_back != back &&
      !NormalizeNumber(work.data(), left_front, left_back, static_cast<uint32_t>(integer), back)) {
    return false;
  }
  return ParseSigned(work.c_str(), out);
}

bool Within(int64_t v, int64_t upper, int64_t lower) { return v < upper && v > lower; }

}  // namespace

bool NormalizeNumber(char* s, uint32_t old_front, uint32_t old_back, uint32_t new_front,
                     uint32_t new_back) {
  (void)old_front;  // The integer digits are counted from the text itself.
  char* digits = s[0] == '+' || s[0] == '-' ? s + 1 : s;
  std::string_view text(digits);
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  // The value's digits without leading zeros. Zero has none: it fits any layout, also one of
  // no integer digits.
  const size_t first = text.find_first_not_of('0');
  const std::string value(first == std::string_view::npos ? std::string_view()
                                                          : text.substr(first));
  const int64_t shift = static_cast<int64_t>(new_front) -
                        (static_cast<int64_t>(value.size()) - static_cast<int64_t>(old_back));
  if (shift < 0) return false;
  const size_t width = static_cast<size_t>(new_front) + new_back;
  std::memset(digits, '0', width);
  for (size_t i = 0; i < value.size() && static_cast<size_t>(shift) + i < width; ++i) {
    digits[shift + i] = value[i];
  }
  digits[width] = '\0';
  return true;
}

int16_t AddSubtract(const char* left, uint16_t left_front, uint16_t left_back, const char* right,
                    uint16_t right_front, uint16_t right_back, char* res, uint16_t front,
                    uint16_t back, int64_t upper, int64_t lower, bool add) {
  int64_t a = 0;
  int64_t b = 0;
  if (!ReadRelaid(left, left_front, left_back, front, back, &a) ||
      !ReadRelaid(right, right_front, right_back, front, back, &b)) {
    return kNumberOutOfRange;
  }
  if (!add) b = -b;  // b has at most 18 digits, so it has a negation.
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return kNumberOverflow;
  if (!Within(r, upper, lower)) return kNumberOutOfRange;
  PrintSigned(r, static_cast<unsigned>(front) + back, res);
  return kNumberDone;
}

int16_t Multiple(const char* left, uint16_t left_front, uint16_t left_back, const char* right,
                 uint16_t right_front, uint16_t right_back, char* res, uint16_t front,
                 uint16_t back, int64_t upper, int64_t lower) {
  int64_t a = 0;
  int64_t b = 0;
  if (!ParseSigned(left, &a) || !ParseSigned(right, &b)) return kNumberOutOfRange;
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return kNumberOverflow;

  // The raw product carries lB + rB fraction digits; the bounds hold for the result's own
  // layout, so it is re-laid before they are applied.
  char printed[kWork];
  PrintSigned(r, 0, printed);
  std::string work = RelayRoom(printed, static_cast<size_t>(front) + back);
  const uint32_t fraction = static_cast<uint32_t>(left_back) + right_back;
  const int64_t integer = static_cast<int64_t>(std::strlen(printed)) - 1 - fraction;
  if (!NormalizeNumber(work.data(), integer > 0 ? static_cast<uint32_t>(integer) : 0, fraction,
                       front, back)) {
    return kNumberOutOfRange;
  }
  int64_t laid = 0;
  if (!ParseSigned(work.c_str(), &laid) || !Within(laid, upper, lower)) return kNumberOutOfRange;
  std::strcpy(res, work.c_str());
  return kNumberDone;
}

int16_t Divide(const char* left, uint16_t left_front, uint16_t left_back, const char* right,
               uint16_t right_front, uint16_t right_back, char* res, uint16_t front,
               uint16_t back) {
  // The dividend takes rB + B fraction digits, so that the quotient keeps B of them.
  const uint32_t scaled = static_cast<uint32_t>(right_back) + back;
  if (scaled > UINT16_MAX) return kNumberOverflow;
  int64_t a = 0;
  if (!ReadRelaid(left, left_front, left_back, front, static_cast<uint16_t>(scaled), &a)) {
    return kNumberOverflow;
  }
  int64_t b = 0;
  if (!ParseSigned(right, &b)) return kNumberOutOfRange;
  if (b == 0) return kNumberDivideByZero;
  const int64_t q = a / b;  // a is never the most negative value: it is read as a magnitude.
  const unsigned width = static_cast<unsigned>(front) + back;
  if (width == 0) return kNumberOutOfRange;
  if (width <= 18 && !Within(q, aIntMax[width - 1], -aIntMax[width - 1])) return kNumberOutOfRange;
  PrintSigned(q, width, res);
  return kNumberDone;
}

int16_t Calculate(const char* left, uint16_t left_front, uint16_t left_back, const char* right,
                  uint16_t right_front, uint16_t right_back, char* res, uint16_t front,
                  uint16_t back, char op) {
  const uint32_t width = static_cast<uint32_t>(front) + back;
  if (width == 0 || width - 1 >= 18) return kNumberTooWide;
  const int64_t bound = aIntMax[width - 1];
  switch (op) {
    case '*':
      return Multiple(left, left_front, left_back, right, right_front, right_back, res, front, back,
                      bound, -bound);
    case '+':
    case '-':
      return AddSubtract(left, left_front, left_back, right, right_front, right_back, res, front,
                         back, bound, -bound, op == '+');
    case '/':
      return Divide(left, left_front, left_back, right, right_front, right_back, res, front, back);
    default: return kNumberDone;
  }
}

int16_t Calculate(int64_t left, uint16_t left_digits, int64_t right, uint16_t right_digits,
                  int64_t* res, uint16_t res_digits, char op) {
  return kNumberDone;
}

}  // namespace merovane
