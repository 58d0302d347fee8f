#include "kestrion/decimal.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "comma_locale.h"
#include "kestrion/value.h"

namespace Kestrion {
namespace {

TEST(Decimal, ParsesAndPrintsKeepingTheScale) {
  // `digits`: what Digits gives, the text without sign and point.
  const struct {
    const char *text, *printed, *digits;
  } cases[] = {
      {"12.50", "12.50", "1250"},
      {"+0012.5", "12.5", "125"},
      {"-0000007", "-7", "7"},
      {"-0.0", "0.0", "00"},
      {" 3 ", "3", "3"},
      {".5", "0.5", "05"},
      {"-.05", "-0.05", "005"},
      {"18446744073709551616.25", "18446744073709551616.25", "1844674407370955161625"},
      {"5.", "5", "5"},
      // Either side of the longest text read in 64 bits.
      {"9999999999999999999", "9999999999999999999", "9999999999999999999"},
      {"18446744073709551616", "18446744073709551616", "18446744073709551616"},
      {"123456789.123456789", "123456789.123456789", "123456789123456789"},
      {"1234567890.123456789", "1234567890.123456789", "1234567890123456789"},
      {"0.0000000000000000000000000001", "0.0000000000000000000000000001",
       "00000000000000000000000000001"},
      {"79228162514264337593543950335", "79228162514264337593543950335",
       "79228162514264337593543950335"},
      {"1.23456789012345678901234567891", "1.2345678901234567890123456789",
       "12345678901234567890123456789"},
      // Decimals past the 96 bits are rounded away together, up to the limit and past it.
      {"7922816251426433759354395033.61", "7922816251426433759354395034",
       "7922816251426433759354395034"},
      {"7922816251426433759354395033.59", "7922816251426433759354395034",
       "7922816251426433759354395034"},
      {"7922816251426433759354395033.549", "7922816251426433759354395033.5",
       "79228162514264337593543950335"},
      {"-79228162514264337593543950335.4", "-79228162514264337593543950335",
       "79228162514264337593543950335"},
  };
  for (const auto& c : cases) {
    Decimal value;
    ASSERT_TRUE(Decimal::TryParse(std::string_view(c.text), &value)) << c.text;
    EXPECT_EQ(value.ToString(), c.printed) << c.text;
    char room[Decimal::kDigitsRoom];
    EXPECT_EQ(value.Digits(room), c.digits) << c.text;
  }
  for (const char* bad :
       {"", "-", ".", "+.", "..5", "1e5", "1.2.3", "12a", "79228162514264337593543950336",
        "79228162514264337593543950335.5", "-79228162514264337593543950335.51"}) {
    Decimal value;
    EXPECT_FALSE(Decimal::TryParse(std::string_view(bad), &value)) << bad;
  }
}

// Digits are written four and two at a time: every length of mantissa, at every scale it takes.
TEST(Decimal, PrintsMantissasOfEveryLength) {
  const std::string all = "71234567891234567891234567891";  // no zero to lead a part
  for (size_t length = 1; length <= all.size(); ++length) {
    const std::string digits = all.substr(all.size() - length);
    for (size_t scale = 0; scale <= std::min<size_t>(length, 28); ++scale) {
      const std::string whole = digits.substr(0, length - scale);
      const std::string text =
          (whole.empty() ? "0" : whole) + (scale > 0 ? "." + digits.substr(length - scale) : "");
      EXPECT_EQ(Decimal::Parse(text).ToString(), text) << text;
    }
  }
}

TEST(Decimal, ComparesByValueWhateverTheScale) {
  EXPECT_EQ(Decimal::Parse("12.5"), Decimal::Parse("12.500"));
  EXPECT_EQ(Decimal::Parse("-0"), Decimal(0));
  EXPECT_LT(Decimal::Parse("-12.5"), Decimal::Parse("0.01"));
  EXPECT_LT(Decimal(1), Decimal::Parse("1.0000000000000000000000000001"));
  EXPECT_GT(Decimal::Parse("-1"), Decimal::Parse("-1.0000000000000000000000000001"));
}

TEST(Decimal, ArithmeticIsExactAndRoundsOnlyPastTwentyEightDigits) {
  EXPECT_EQ((Decimal::Parse("0.1") + Decimal::Parse("0.2")).ToString(), "0.3");
  EXPECT_EQ((Decimal::Parse("12.50") - Decimal(20)).ToString(), "-7.50");
  EXPECT_EQ((Decimal::Parse("1.5") * Decimal::Parse("-2.25")).ToString(), "-3.375");
  EXPECT_EQ((Decimal::Parse("1") + Decimal::Parse("0.0000000000000000000000000001")).ToString(),
            "1.0000000000000000000000000001");
  // 28 nines and a 1 at the 29th place do not fit: the last decimal is rounded.
  EXPECT_EQ((Decimal::Parse("9.9999999999999999999999999999") +
             Decimal::Parse("0.00000000000000000000000000005"))
                .ToString(),
            "10.000000000000000000000000000");
  // A result that rounds up to the mantissa's limit gives up another decimal: its integer
  // part fits.
  EXPECT_EQ((Decimal::Parse("7922816251426433759354395033.5") + Decimal::Parse("0.09")).ToString(),
            "7922816251426433759354395034");
  EXPECT_EQ((Decimal::Parse("7.2025602285694852357767227578") * Decimal::Parse("1.1")).ToString(),
            "7.922816251426433759354395034");
  EXPECT_THROW(Decimal::MaxValue() + Decimal::Parse("0.5"), std::overflow_error);
  EXPECT_THROW(Decimal::MaxValue() + Decimal(1), std::overflow_error);
  EXPECT_THROW(Decimal::MaxValue() * Decimal(2), std::overflow_error);
}

// Mantissas of 64 bits multiply and give their integer parts in 64-bit arithmetic; these are
// the edges of that, and what lies beyond them.
TEST(Decimal, ProductsOfSmallMantissasAreThoseOfWideOnes) {
  const struct {
    const char *a, *b, *product;
  } cases[] = {
      {"0", "0.01", "0.00"},
      {"-5", "0", "0"},
      {"-1234", "0.01", "-12.34"},
      {"-0.5", "-0.5", "0.25"},
      {"18446744073709551615", "1", "18446744073709551615"},
      // 2^96 - 1, the largest mantissa, and 2^96, which gives up a decimal, rounded.
      {"281474976710655", "281474976710657", "79228162514264337593543950335"},
      {"28147497671065.6", "28147497671065.6", "792281625142643375935439503.4"},
      // 28 decimals, and 29 rounded half to even.
      {"0.00000000000001", "0.00000000000001", "0.0000000000000000000000000001"},
      {"0.00000000000005", "0.000000000000001", "0.0000000000000000000000000000"},
      {"0.00000000000015", "-0.000000000000001", "-0.0000000000000000000000000002"},
      // A mantissa past 64 bits.
      {"18446744073709551616", "2", "36893488147419103232"},
      {"18446744073709551616", "-0.5", "-9223372036854775808.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ((Decimal::Parse(c.a) * Decimal::Parse(c.b)).ToString(), c.product)
        << c.a << " * " << c.b;
  }
  EXPECT_THROW(Decimal::Parse("281474976710656") * Decimal::Parse("281474976710656"),
               std::overflow_error);
}

TEST(Decimal, IntegerPartsOfSmallAndWideMantissas) {
  const struct {
    const char* text;
    int64_t whole;
  } cases[] = {
      {"0.00", 0},
      {"-0.99", 0},
      {"12.34", 12},
      {"-12.34", -12},
      {"0.1234567890123456789", 0},
      {"0.00000000000000000001", 0},
      {"1844674407370955161.5", 1844674407370955161},
      {"9223372036854775807.9", INT64_MAX},
      {"-9223372036854775808.9", INT64_MIN},
      {"1234567890123456789.0123456789", 1234567890123456789},
  };
  for (const auto& c : cases) EXPECT_EQ(Decimal::Parse(c.text).ToInt64(), c.whole) << c.text;
  EXPECT_EQ(Decimal::Parse("18446744073709551615.5").ToUInt64(), UINT64_MAX);
  EXPECT_EQ(Decimal::Parse("-0.5").ToUInt64(), 0u);
  for (const char* wide : {"9223372036854775808", "-9223372036854775809", "18446744073709551615"}) {
    EXPECT_THROW(Decimal::Parse(wide).ToInt64(), std::overflow_error) << wide;
  }
  EXPECT_THROW(Decimal::Parse("18446744073709551616.5").ToUInt64(), std::overflow_error);
  EXPECT_THROW(Decimal::Parse("-1").ToUInt64(), std::overflow_error);
}

TEST(Decimal, ConvertsToAndFromBinaryValues) {
  EXPECT_EQ(Decimal::FromDouble(0.1).ToString(), "0.1");
  EXPECT_EQ(Decimal::FromDouble(-1234.5).ToString(), "-1234.5");
  EXPECT_EQ(Decimal::FromDouble(1e20).ToString(), "100000000000000000000");
  // Rounded to 28 decimals, a small value drops the zeros that the rounding leaves.
  EXPECT_EQ(Decimal::FromDouble(1e-30).ToString(), "0");
  EXPECT_EQ(Decimal::FromDouble(-3.0439037396150735e-19).ToString(),
            "-0.000000000000000000304390374");
  EXPECT_EQ(Decimal::FromFloat(1.239f).ToString(), "1.239");
  EXPECT_THROW(Decimal::FromDouble(1e30), std::overflow_error);
  EXPECT_EQ(Decimal::Parse("3.99").ToInt64(), 3);
  EXPECT_EQ(Decimal::Parse("-3.99").ToInt64(), -3);
  EXPECT_EQ(Decimal::Parse("1.239").Truncate(2).ToString(), "1.23");
  EXPECT_EQ(Decimal::Parse("-1.239").Truncate(0).ToString(), "-1");
  EXPECT_THROW(Decimal::Parse("1e19").ToInt64(), std::invalid_argument);
  EXPECT_THROW(Decimal::Parse("10000000000000000000").ToInt64(), std::overflow_error);
  EXPECT_EQ(Decimal(INT64_MIN).ToInt64(), INT64_MIN);
}

TEST(Decimal, ReadsAndPrintsBinaryValuesWithAPointWhateverTheLocale) {
  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  EXPECT_EQ(Decimal::Parse("1.5").ToDouble(), 1.5);
  EXPECT_EQ(Decimal::Parse("-1234.25").ToDouble(), -1234.25);
  EXPECT_EQ(Decimal::FromDouble(0.1).ToString(), "0.1");
  EXPECT_EQ(Decimal::FromDouble(-1234.5).ToString(), "-1234.5");
  EXPECT_EQ(Decimal::FromFloat(1.239f).ToString(), "1.239");
  EXPECT_EQ(Value(2.5).ToText(), u"2.5");
  EXPECT_EQ(Value(0.1f).ToText(), u"0.1");
}

}  // namespace
}  // namespace Kestrion
