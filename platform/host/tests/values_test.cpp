#include <gtest/gtest.h>

#include "kestrion/date_time.h"
#include "kestrion/period.h"
#include "kestrion/qz_access.h"
#include "kestrion/type_converter.h"
#include "kestrion/value.h"

namespace Kestrion {
namespace {

TEST(DateTime, KeepsTheHostsRangeAndParts) {
  const DateTime value(2024, 2, 29, 13, 45, 7, 891);
  EXPECT_EQ(value.ToString(), "2024-02-29 13:45:07.891");
  EXPECT_EQ(value.Date().ToString(), "2024-02-29 00:00:00.000");
  EXPECT_EQ(DateTime::MinValue().ToString(), "0001-01-01 00:00:00.000");
  EXPECT_EQ(DateTime::MaxValue().Year(), 9999);
  EXPECT_EQ(DateTime::MaxValue().Ticks() % DateTime::kTicksPerSecond, 9'999'999);
  EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
  EXPECT_LT(DateTime(1999, 12, 31, 23, 59, 59, 999), DateTime(2000, 1, 1));
}

TEST(Value, TakesPlainLiteralsAndConvertsNumbers) {
  EXPECT_TRUE(Value(5).Is<int32_t>());
  EXPECT_TRUE(Value(5L).Is<int64_t>());
  EXPECT_TRUE(Value(u"帳本").Is<std::u16string>());
  EXPECT_TRUE(Value(std::u16string(u"x")).Is<std::u16string>());
  EXPECT_TRUE(Value(2.5).Is<double>());
  EXPECT_TRUE(Value(true).Is<bool>());
  EXPECT_TRUE(Value().IsEmpty());
  EXPECT_EQ(Value(uint8_t{200}).ToDecimal(), Decimal(200));
  EXPECT_EQ(Value(-2.5).ToDecimal().ToString(), "-2.5");
  EXPECT_THROW(Value(u"12").ToDecimal(), std::invalid_argument);
  EXPECT_FALSE(Value(true).IsNumber());
  EXPECT_TRUE(Value(1.5f).IsNumber());
  EXPECT_EQ(Value(Decimal::Parse("-0.50")).ToText(), u"-0.50");
}

TEST(Period, IsSixDigitsAndComparesWithValues) {
  EXPECT_EQ(Period(2024, 3).ToString(), "202403");
  EXPECT_EQ(Period::MinValue().ToString(), "000101");
  EXPECT_EQ(Period::MaxValue().ToString(), "999999");
  EXPECT_THROW(Period(2024, 0), std::out_of_range);
  EXPECT_FALSE(Period(2024, 3).NotEquals(Value(Period(2024, 3))));
  EXPECT_TRUE(Period(2024, 3).NotEquals(Value(u"202403")));
}

TEST(TypeConverter, FixedWidthFormsRoundTrip) {
  EXPECT_EQ(TypeConverter::StringToString(u"abc", 5), u"abc  ");
  EXPECT_EQ(TypeConverter::StringToString(u"abcdef", 3), u"abc");
  const struct {
    const char* value;
    int length, back;
    const char16_t* text;
  } cases[] = {
      {"12.5", 4, 2, u"001250"}, {"-12.5", 4, 2, u"00125p"}, {"0", 3, 0, u"000"},
      {"-7", 3, 0, u"00w"},      {"1.239", 1, 2, u"123"},    {"-0.001", 2, 2, u"0000"},
  };
  for (const auto& c : cases) {
    const std::u16string text =
        TypeConverter::DecToCobolString(Decimal::Parse(c.value), c.length, c.back);
    EXPECT_EQ(text, c.text) << c.value;
    EXPECT_EQ(TypeConverter::CobolStringToDec(text, c.length, c.back),
              Decimal::Parse(c.value).Truncate(c.back))
        << c.value;
  }
  EXPECT_THROW(TypeConverter::DecToCobolString(Decimal(12345), 4, 0), std::overflow_error);
  EXPECT_EQ(TypeConverter::DateToString(DateTime(2024, 3, 9)), u"20240309");
  EXPECT_EQ(TypeConverter::StringToDate(u"20240309"), DateTime(2024, 3, 9));
  EXPECT_EQ(TypeConverter::StringToDate(u"20240230"), DateTime::MinValue());
  EXPECT_EQ(TypeConverter::StringToPeriod(u"202413"), Period(2024, 13));
  EXPECT_EQ(TypeConverter::PeriodToString(Period(1, 1)), u"000101");
}

TEST(TypeConverter, FixedDigitTextShorterThanItsDecimalsIsAllDecimals) {
  const struct {
    const char16_t* text;
    int length, back;
    const char* value;
  } cases[] = {
      {u"5", 0, 2, "0.05"},
      {u"u", 0, 2, "-0.05"},
      {u"12", 1, 3, "0.012"},
      {u"", 0, 2, "0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TypeConverter::CobolStringToDec(c.text, c.length, c.back).ToString(), c.value)
        << c.value;
  }
}

TEST(QzAccess, NamesEveryStatus) {
  EXPECT_STREQ(QzAccessName(QzAccess::NotFound), "NotFound");
  EXPECT_STREQ(QzAccessName(QzAccess::ValueTooLong), "ValueTooLong");
  EXPECT_STREQ(QzAccessName(static_cast<QzAccess>(99)), "Unknown");
}

}  // namespace
}  // namespace Kestrion
