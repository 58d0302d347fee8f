/*
 * Checks arithmetic on signed digit strings whose decimal point is not stored but follows from two
 * counts, the digits before it and the digits after it: "+1250" with (2, 2) is 12.50.
 * NormalizeNumber moves one string into another layout, while Calculate takes two operands with
 * their own layouts and writes the result in a third. Multiple, AddSubtract and Divide are also
 * called directly to reach the 64-bit limits. A failing case is expected to return a code that
 * tells its cause.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "query/fixed_digits.h"

namespace merovane {
namespace {

TEST(DigitArithmetic, NormalizeRelaysDigits) {
  // Fraction digits that no longer fit are cut, so -123.45 becomes -123.4, but front digits may be
  // dropped only when they are zeros: 0012 fits two digits, 123.45 does not.
  const struct {
    const char* text;
    uint32_t old_front, old_back, new_front, new_back;
    bool ok;
    const char* laid;
  } cases[] = {
      {"+1250", 2, 2, 3, 2, true, "+01250"}, {"+1250", 2, 2, 2, 3, true, "+12500"},
      {"-12345", 3, 2, 3, 1, true, "-1234"}, {"+12345", 3, 2, 2, 2, false, ""},
      {"+005", 1, 2, 2, 2, true, "+0005"},   {"+000", 1, 2, 1, 0, true, "+0"},
      {"+0012", 4, 0, 2, 0, true, "+12"},    {"+1x", 2, 0, 3, 0, false, ""},
      {"+0", 1, 0, 0, 2, true, "+00"},       {"-000", 3, 0, 0, 1, true, "-0"},  // zero fits
      {"+5", 1, 0, 0, 2, false, ""},
  };
  for (const auto& c : cases) {
    // NormalizeNumber rewrites the text in place and may lengthen it, so it gets a copy with spare
    // room.
    char text[32];
    std::strcpy(text, c.text);
    EXPECT_EQ(NormalizeNumber(text, c.old_front, c.old_back, c.new_front, c.new_back), c.ok)
        << c.text;
    if (c.ok) {
      EXPECT_STREQ(text, c.laid) << c.text;
    }
  }
}

TEST(DigitArithmetic, CalculatesInTheResultLayout) {
  // The range check applies to the result, not to the operands: 1000 - 999 fits three digits, 1000
  // + 1 does not. Results are cut, not rounded: 12.34 * 5.67 is 69.9678 and is stored as 69.96,
  // and -7 / 2 gives -3.5. An unknown operator returns 1 and leaves the buffer alone. Layouts of
  // 19 digits or of none are refused.
  const struct {
    const char* left;
    uint16_t lf, lb;
    const char* right;
    uint16_t rf, rb;
    char op;
    uint16_t front, back;
    int16_t result;
    const char* value;
  } cases[] = {
      {"+1250", 2, 2, "+100", 3, 0, '+', 3, 2, 1, "+11250"},  // 12.50 + 100
      {"+1250", 2, 2, "+100", 3, 0, '-', 3, 2, 1, "-08750"},  // 12.50 - 100
      {"+1234", 2, 2, "+567", 1, 2, '*', 3, 2, 1, "+06996"},  // 12.34 * 5.67, cut
      {"-5", 1, 0, "+25", 1, 1, '*', 2, 1, 1, "-125"},        // -5 * 2.5
      {"+001", 1, 2, "+5", 0, 1, '*', 1, 3, 1, "+0005"},      // 0.01 * 0.5
      {"+100", 3, 0, "+3", 1, 0, '/', 3, 2, 1, "+03333"},     // 100 / 3
      {"-7", 1, 0, "+2", 1, 0, '/', 2, 1, 1, "-035"},         // toward zero
      {"+1", 1, 0, "+000", 1, 2, '/', 3, 2, kNumberDivideByZero, ""},
      {"+999", 3, 0, "+1", 1, 0, '+', 3, 0, kNumberOutOfRange, ""},
      {"+1000", 4, 0, "+1", 1, 0, '+', 3, 0, kNumberOutOfRange, ""},  // 1001 does not fit
      // An operand wider than the result whose result fits.
      {"+1000", 4, 0, "+999", 3, 0, '-', 3, 0, 1, "+001"},      // 1000 - 999
      {"-1500", 4, 0, "+60000", 3, 2, '+', 3, 2, 1, "-90000"},  // -1500 + 600.00
      {"+1000", 4, 0, "+10", 2, 0, '/', 3, 0, 1, "+100"},       // 1000 / 10
      {"+1000", 4, 0, "+10", 2, 0, '/', 3, 1, 1, "+1000"},      // 1000 / 10 = 100.0
      {"+1000", 4, 0, "+25", 1, 1, '/', 3, 1, 1, "+4000"},      // 1000 / 2.5 = 400.0
      {"+999", 3, 0, "+999", 3, 0, '*', 3, 0, kNumberOutOfRange, ""},
      {"+0", 1, 0, "+25", 2, 0, '*', 0, 2, 1, "+00"},  // 0 * 25 with no integer digits
      {"+1", 1, 0, "+1", 1, 0, '^', 3, 0, 1, "untouched"},
      {"+1", 1, 0, "+1", 1, 0, '+', 10, 9, kNumberTooWide, ""},
      {"+1", 1, 0, "+1", 1, 0, '+', 0, 0, kNumberTooWide, ""},
  };
  for (const auto& c : cases) {
    // The preset text makes an unwritten buffer visible, which the '^' row depends on.
    char res[100] = "untouched";
    EXPECT_EQ(Calculate(c.left, c.lf, c.lb, c.right, c.rf, c.rb, res, c.front, c.back, c.op),
              c.result)
        << c.left << c.op << c.right;
    if (c.result == 1) {
      EXPECT_STREQ(res, c.value) << c.left << c.op << c.right;
    }
  }
}

TEST(DigitArithmetic, ReportsOverflowOfSixtyFourBits) {
  char res[100];
  // Operands of 19 digits multiply past 64 bits; the product is refused, not wrapped.
  EXPECT_EQ(Multiple("+9000000000000000000", 19, 0, "+9000000000000000000", 19, 0, res, 18, 0,
                     INT64_MAX, INT64_MIN),
            kNumberOverflow);
  EXPECT_EQ(Multiple("-9000000000000000000", 19, 0, "+9000000000000000000", 19, 0, res, 18, 0,
                     INT64_MAX, INT64_MIN),
            kNumberOverflow);
  // An operand beyond 64 bits is out of range before any arithmetic.
  EXPECT_EQ(Multiple("+99999999999999999999", 20, 0, "+1", 1, 0, res, 18, 0, INT64_MAX, INT64_MIN),
            kNumberOutOfRange);
  // The sum, 1.8e18, still fits 64 bits but needs 19 digits, so the limit passed in refuses it as
  // out of range and not as an overflow.
  EXPECT_EQ(AddSubtract("+900000000000000000", 18, 0, "+900000000000000000", 18, 0, res, 18, 0,
                        aIntMax[17], -aIntMax[17], true),
            kNumberOutOfRange);
  // A dividend that cannot take the extra fraction digits in 64 bits.
  EXPECT_EQ(Divide("+999999999999999999", 18, 0, "+3", 1, 0, res, 18, 2), kNumberOverflow);
  // The quotient is 999000, six digits for a layout of three.
  EXPECT_EQ(Divide("+999", 3, 0, "+1", 0, 3, res, 3, 0), kNumberOutOfRange);  // 999 / 0.001
}

// A divisor of many fraction digits widens the dividend's layout past any fixed work room: the
// dividend is re-laid in room of its own layout's size.
TEST(DigitArithmetic, ADivisorOfManyFractionDigitsIsMetWithoutOverrun) {
  // The divisor is always the digit 1 with one front digit and divisor_back fraction digits, so a
  // back of 120 means 1e-120. A zero dividend still gives zero, written with a plus sign even when
  // the dividend was "-0", in the 9 + 9 digits of the result.
  const struct {
    const char* left;
    uint16_t divisor_back;
    int16_t result;
    const char* value;
  } cases[] = {
      {"+0", 120, 1, "+000000000000000000"},  // 0 / 1e-120
      {"-0", 300, 1, "+000000000000000000"},
      {"+1", 120, kNumberOverflow, ""},  // 1e120 does not fit 64 bits
  };
  for (const auto& c : cases) {
    char res[100] = "untouched";
    EXPECT_EQ(Calculate(c.left, 1, 0, "+1", 1, c.divisor_back, res, 9, 9, '/'), c.result)
        << c.left << " / 1e-" << c.divisor_back;
    if (c.result == 1) {
      EXPECT_STREQ(res, c.value) << c.left << " / 1e-" << c.divisor_back;
    }
  }
}

}  // namespace
}  // namespace merovane
