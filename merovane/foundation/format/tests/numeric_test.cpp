/*
 * Pins down the number formatting functions by example: which texts count as numbers, how signs,
 * zeros and separators are rewritten, and when a result is refused. Several tests walk a table of
 * rows and turn a false result into the text of kRefused, so a refusal is compared like any other
 * outcome. In those tables, a function that edits its argument gets a fresh writable copy for each
 * row. Some buffers are cut to a few bytes on purpose, so their sizes are part of what is tested.
 */
#include "foundation/format/numeric.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace merovane {
namespace {

// Lets a refusal and a written text share one expected column. This works because no row expects
// "-" as a real result.
constexpr const char* kRefused = "-";

// The text an in-place rule leaves, or "-" when it gives false.
template <typename Rule>
std::string InPlace(Rule rule, const char* text) {
  // The rules write into their argument, which a string literal does not allow, so each call works
  // on its own copy. A sample longer than 63 characters would be cut silently.
  char work[64];
  std::snprintf(work, sizeof work, "%s", text);
  return rule(work) ? std::string(work) : kRefused;
}

// Kind 1 is a plain number, 2 an exponent form and 0 neither. The borders are uneven: "1e+" and
// "+e5" count as exponent forms, while "1e" and "e5" do not. Blanks, separators and currency signs
// give 0.
TEST(IsNumeric, ClassifiesPlainAndExponentForms) {
  const struct {
    const char* text;
    int32_t kind;
  } cases[] = {
      {"12", 1},  {"-1.5", 1},   {".5", 1},    {"5.", 1},  {"+7", 1},   {"-.5", 1},
      {"1e5", 2}, {"1.5E-3", 2}, {"1e+", 2},   {"+e5", 2}, {"5.e3", 2}, {"1e", 0},
      {"e5", 0},  {"1.2.3", 0},  {"1,000", 0}, {"", 0},    {"-", 0},    {".", 0},
      {"-.", 0},  {"1e5.3", 0},  {"$5", 0},    {" 5", 0},  {"5 ", 0},   {"1e-x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNumeric(c.text), c.kind) << c.text;
  EXPECT_EQ(IsNumeric(nullptr), 0);
}

// The three result columns all start from the same source text. Normalize folds a run of signs by
// its minuses: "-+-5" has two and gives "5", "+-5" has one and gives "-5". CutFrontZero gives
// false when there is no zero to cut, as for "12.50", whereas CutBackZero gives true and leaves a
// text such as "007" as it was.
TEST(NumberText, FoldsSignsAndZeros) {
  const struct {
    const char* text;
    const char* normalized;
    const char* front;
    const char* back;
  } cases[] = {
      {"--5", "5", kRefused, kRefused},   {"-+-5", "5", kRefused, kRefused},
      {"+-5", "-5", kRefused, kRefused},  {"-5", "-5", kRefused, "-5"},
      {"+5", "5", kRefused, "+5"},        {"007", "007", "7", "007"},
      {"-007", "-007", "-7", "-007"},     {"000.5", "000.5", "0.5", "000.5"},
      {"0.5", "0.5", kRefused, "0.5"},    {"000", "000", "0", "0"},
      {"0", "0", kRefused, "0"},          {"12.50", "12.50", kRefused, "12.5"},
      {"12.00", "12.00", kRefused, "12"}, {"-0.00", "-0.00", "0", "0"},
      {"5.", "5.", kRefused, "5"},        {"1.50e10", "1.50e10", kRefused, "1.5e10"},
      {"00e5", "00e5", "0e5", "00e5"},    {"abc", "abc", kRefused, kRefused},
      {"+e5", "e5", kRefused, "+e5"},     {"-.0e5", "-.0e5", kRefused, "-0e5"},  // never longer
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InPlace(Normalize, c.text), c.normalized) << c.text;
    EXPECT_EQ(InPlace(CutFrontZero, c.text), c.front) << c.text;
    EXPECT_EQ(InPlace(CutBackZero, c.text), c.back) << c.text;
  }
  EXPECT_TRUE(CheckAllZero("-0.0"));
  EXPECT_FALSE(CheckAllZero("0.1"));
  EXPECT_TRUE(CheckHKFormat("12ab", 2));
  EXPECT_FALSE(CheckHKFormat("1", 2));
  int32_t zero = 0, two = 2;
  EXPECT_FALSE(CheckDecMode(1, &zero, &zero));
  EXPECT_TRUE(CheckDecMode(0, &zero, &two));
  // Both case functions edit in place, so this is an array and not a pointer to a literal. ToLower
  // runs on what ToUpper left.
  char text[] = "aBc1";
  ToUpper(text);
  EXPECT_STREQ(text, "ABC1");
  ToLower(text);
  EXPECT_STREQ(text, "abc1");
}

TEST(NumberText, WritesIntegersWithinTheBuffer) {
  // Four bytes hold "-12" and its terminator exactly. 1234 would need five, and the refusal must
  // also empty the buffer rather than leave the earlier "-12" in it.
  char buffer[4] = "xyz";
  EXPECT_TRUE(Fltoa(buffer, -12, sizeof buffer));
  EXPECT_STREQ(buffer, "-12");
  EXPECT_FALSE(Fltoa(buffer, 1234, sizeof buffer));
  EXPECT_STREQ(buffer, "");
  uint16_t front = 0, back = 0;
  ASSERT_TRUE(GetDecimal(" -12.50 ", &front, &back));
  // Packs both counts into one number, the front count in the tens. "-12.50" has two digits on
  // each side, giving 22, with its sign and blanks not counted; "12.00" gives 20 because zeros
  // alone after the point count as none; ".5" gives 11, as if a digit stood before the point.
  EXPECT_EQ(front * 10 + back, 22);
  ASSERT_TRUE(GetDecimal("12.00", &front, &back));
  EXPECT_EQ(front * 10 + back, 20);
  ASSERT_TRUE(GetDecimal(".5", &front, &back));
  EXPECT_EQ(front * 10 + back, 11);
  EXPECT_FALSE(GetDecimal("1e5", &front, &back));
}

// The two numbers of a row are the digits allowed before and after the point. Missing decimals are
// filled with zeros, but a digit that would be lost means refusal: "1.234" does not fit two
// decimals, while "12.00" fits none. Leading zeros take no room, so "007" fits two digits and "0"
// fits zero.
TEST(DecimalPlaces, FitsWithoutRounding) {
  const struct {
    const char* source;
    int32_t front, back;
    const char* result;
  } cases[] = {
      {"1234.5", 4, 2, "1234.50"}, {"1234.5", 3, 2, kRefused}, {"1.234", 4, 2, kRefused},
      {"-0.5", 0, 2, "-0.50"},     {"007", 2, 1, "7.0"},       {"0", 0, 2, "0.00"},
      {"5", 0, 2, kRefused},       {"5", 2, 0, "5"},           {"5.5", 2, 0, kRefused},
      {"123", 2, 0, kRefused},     {"--5", 2, 1, "5.0"},       {".5", 1, 1, "0.5"},
      {"12.00", 2, 0, "12"},       {"1e5", 5, 0, kRefused},    {"abc", 3, 0, kRefused},
      {"5", 0, 0, kRefused},
  };
  for (const auto& c : cases) {
    char buffer[16];
    // The result must be tested before the buffer is read, since the buffer starts uninitialised
    // and a refusal may leave it so.
    const bool ok = DecimalPlaces(c.source, 1, buffer, sizeof buffer, c.front, c.back);
    EXPECT_EQ(ok ? std::string(buffer) : kRefused, c.result)
        << c.source << " (" << c.front << ", " << c.back << ")";
  }
  char small[4];
  EXPECT_FALSE(DecimalPlaces("1.5", 1, small, sizeof small, 2, 2));   // room for front + back + 1
  // Here 1 + 2 + 1 is 4, so the digit counts alone would fit; "-1.50" with its terminator takes
  // six bytes.
  EXPECT_FALSE(DecimalPlaces("-1.5", 1, small, sizeof small, 1, 2));  // the sign does not fit
  // "1.5" and its terminator would fit the four bytes, so what is refused here is the 0 in the
  // second argument.
  EXPECT_FALSE(DecimalPlaces("1.5", 0, small, sizeof small, 1, 1));
}

// The sign is not one of the counted digits: "-1234567.5" passes with seven before the point.
TEST(NumberForms, SeparatorsCurrencyAndPercent) {
  char buffer[32];
  ASSERT_TRUE(Separator(buffer, sizeof buffer, 1, "12345", 5, 0));
  EXPECT_STREQ(buffer, "12,345");
  ASSERT_TRUE(Separator(buffer, sizeof buffer, 1, "-1234567.5", 7, 1));
  EXPECT_STREQ(buffer, "-1,234,567.5");
  ASSERT_TRUE(Separator(buffer, sizeof buffer, 1, "123", 3, 0));
  EXPECT_STREQ(buffer, "123");

  const struct {
    const char* source;
    const char* plain;
  } separated[] = {
      {"12,345", "12345"}, {"12,34", "1234"},    {"1234", kRefused},  {"1,234,567.5", "1234567.5"},
      {"1,2,3", kRefused}, {"$1,234", kRefused}, {"-1,234", "-1234"}, {"1,23a", kRefused},
  };
  // Commas need not stand at every third digit, as "12,34" shows, but a text without one is
  // refused, so false does not mean that the text is no number.
  for (const auto& c : separated) {
    const bool ok = HaveSeparator(buffer, sizeof buffer, c.source);
    EXPECT_EQ(ok ? std::string(buffer) : kRefused, c.plain) << c.source;
  }

  ASSERT_TRUE(IsCurrency("-$1,234.5", 1, buffer, sizeof buffer, 4, 2));
  EXPECT_STREQ(buffer, "-1234.50");
  ASSERT_TRUE(IsCurrency("12", 1, buffer, sizeof buffer, 2, 0));
  EXPECT_STREQ(buffer, "12");
  EXPECT_FALSE(IsCurrency("$1,234", 1, buffer, sizeof buffer, 0, 0));
  EXPECT_FALSE(IsCurrency("$12x", 1, buffer, sizeof buffer, 4, 0));

  // The minus sign goes in front of the currency sign, and the decimals are filled to two.
  ASSERT_TRUE(AddCurrencySign(buffer, "$", sizeof buffer, 1, "-1234.5", 5, 2));
  EXPECT_STREQ(buffer, "-$1,234.50");
  ASSERT_TRUE(AddCurrencySign(buffer, "NT$", sizeof buffer, 1, "1234", 4, 0));
  EXPECT_STREQ(buffer, "NT$1,234");
  // "$1,234" would take only seven bytes with its terminator, yet nine are refused: the room asked
  // for is larger than the finished text.
  char tight[9];
  EXPECT_FALSE(AddCurrencySign(tight, "$", sizeof tight, 1, "1234", 4, 0));  // 5 + 4 needed

  ASSERT_TRUE(TranPercentage("12.5%", 1, buffer, sizeof buffer, 3, 2));
  EXPECT_STREQ(buffer, "12.50%");
  ASSERT_TRUE(TranPercentage("7", 1, buffer, sizeof buffer, 3, 0));
  EXPECT_STREQ(buffer, "7%");
}

// Mode 2 refuses positive numbers, mode 3 negative ones, and zero passes both, even when written
// "-0". Blank type 2 turns a zero or an empty text into one blank, type 1 into "0".
TEST(ChangeNumMode, AppliesTheSignRuleAndTheBlankZero) {
  const struct {
    const char* text;
    int32_t number_mode, blank_type;
    const char* result;
  } cases[] = {
      {"5", 2, 1, kRefused}, {"-5", 2, 1, "-5"},          {"0", 2, 1, "0"},
      {"5", 3, 1, "5"},      {"-5", 3, 1, kRefused},      {"-0", 3, 1, "0"},
      {"0.00", 1, 2, " "},   {"0.00", 1, 1, "0"},         {"", 1, 2, " "},
      {"  ", 1, 1, "0"},     {" --12.50 ", 1, 1, "12.5"}, {"12a", 1, 1, kRefused},
  };
  for (const auto& c : cases) {
    char text[16];
    std::snprintf(text, sizeof text, "%s", c.text);
    const bool ok = ChangeNumMode(text, sizeof text, c.number_mode, c.blank_type);
    EXPECT_EQ(ok ? std::string(text) : kRefused, c.result)
        << "'" << c.text << "' " << c.number_mode << " " << c.blank_type;
  }
}

// The point moves behind the first non-zero digit and the exponent makes up for it: "123.45e2"
// moves it two places, so 2 + 2 gives E+04, and "0.0123e5" gives 5 - 2 = 3. "95e999" would reach
// exponent 1000 and is refused like "1e1000". The kind describes the text written, so "0e5" gives
// 1.
TEST(LegalNum, WritesThePlainOrTheLegalExponentForm) {
  const struct {
    const char* source;
    int32_t kind;
    const char* legal;
  } cases[] = {
      {"--007.50", 1, "7.5"},
      {"-.5", 1, "-0.5"},
      {"+0", 1, "0"},
      {"123.45e2", 2, "1.2345E+04"},
      {"1.2345E+2", 2, "1.2345E+2"},
      {"5e3", 2, "5.00E+03"},
      {"0.0123e5", 2, "1.23E+03"},
      {"12e-5", 2, "1.2E-4"},
      {"-0.05e-01", 2, "-5.00E-03"},
      {"1.50e10", 2, "1.5E+10"},
      {"1e1000", 0, ""},
      {"1e+", 0, ""},
      {"95e999", 0, ""},
      {"0e5", 1, "0"},
      {"x", 0, ""},
  };
  for (const auto& c : cases) {
    char buffer[32] = "";
    EXPECT_EQ(LegalNum(buffer, c.source, sizeof buffer), c.kind) << c.source;
    // For kind 0 only the return value is checked; the buffer's content is left open.
    if (c.kind != 0) {
      EXPECT_STREQ(buffer, c.legal) << c.source;
    }
  }
  char small[4];
  EXPECT_EQ(LegalNum(small, "1234", sizeof small), 0);  // not larger than the source
  EXPECT_EQ(LegalNum(small, "5e3", sizeof small), 0);   // the legal form does not fit
}

TEST(ExponentForms, RoundTruncateAndWriteOut) {
  const auto round = [](const char* text, int32_t precision) {
    char work[32];
    std::snprintf(work, sizeof work, "%s", text);
    return RoundFloat(work, precision, sizeof work) ? std::string(work) : kRefused;
  };
  // The precision counts significant digits, not decimals: three digits of 1.2345 are 1.23.
  EXPECT_EQ(round("1.2345E+02", 3), "1.23E+02");
  EXPECT_EQ(round("1.2355E+02", 4), "1.236E+02");
  // Rounding 9.996 to three digits gives 10.0, so the mantissa becomes 1.00 and the exponent 2 + 1
  // = 3.
  EXPECT_EQ(round("9.996E+02", 3), "1.00E+03");
  EXPECT_EQ(round("9.996E-03", 3), "1.00E-02");
  EXPECT_EQ(round("1.2E+02", 4), "1.200E+02");
  EXPECT_EQ(round("1.6E+02", 1), "2.00E+02");
  EXPECT_EQ(round("9.5", 1), "10");
  // A carry out of a mantissa of two or more integer digits moves all of them into the exponent.
  EXPECT_EQ(round("99.996E+02", 3), "1.00E+04");
  // 99.86 rounds to 100, which moves the point two places: -5 + 2 = -3.
  EXPECT_EQ(round("99.86E-05", 1), "1.00E-03");
  EXPECT_EQ(round("6.6E+66666666644444444444", 3), kRefused);  // an exponent past any number

  const struct {
    const char* source;
    const char* plain;
  } long_forms[] = {
      {"1.2345E+02", "123.45"}, {"1.2E+03", "1200"}, {"1.23E-03", "0.00123"},
      {"-5e0", "-5"},           {"12.5", "12.5"},
  };
  for (const auto& c : long_forms) {
    char buffer[32];
    ASSERT_TRUE(ShortToLong(buffer, c.source, sizeof buffer)) << c.source;
    EXPECT_STREQ(buffer, c.plain) << c.source;
  }

  char buffer[32];
  ASSERT_TRUE(LongToShort(buffer, sizeof buffer, 3, 6, "123456.7"));
  EXPECT_STREQ(buffer, "1.23E+05");
  ASSERT_TRUE(LongToShort(buffer, sizeof buffer, 0, 3, "0.00126"));
  EXPECT_STREQ(buffer, "1.00E-03");
  // The five characters of "123.5" are within the 10 given, so the text stays plain. The two
  // sources above have eight and seven characters against limits of 6 and 3.
  ASSERT_TRUE(LongToShort(buffer, sizeof buffer, 3, 10, "123.5"));
  EXPECT_STREQ(buffer, "123.5");

  ASSERT_TRUE(TruncateL(buffer, "12345", 3, sizeof buffer));
  EXPECT_STREQ(buffer, "12300");
  // Rounding would give 12.35; the expected 12.34 shows that the extra digits are dropped.
  ASSERT_TRUE(TruncateL(buffer, "12.3456", 4, sizeof buffer));
  EXPECT_STREQ(buffer, "12.34");
  // Zeros before the first non-zero digit do not use up the count, so two digits keep the 12.
  ASSERT_TRUE(TruncateL(buffer, "0.001234", 2, sizeof buffer));
  EXPECT_STREQ(buffer, "0.0012");
  ASSERT_TRUE(TruncateL(buffer, "1.2345E+02", 2, sizeof buffer));
  EXPECT_STREQ(buffer, "120");

  // A count of 0 still leaves three digits here, while the count of 1 below keeps one and fills
  // the others with zeros.
  ASSERT_TRUE(TruncateS(buffer, "1.2345E+02", 0, sizeof buffer));
  EXPECT_STREQ(buffer, "1.23E+02");
  ASSERT_TRUE(TruncateS(buffer, "1.2E+02", 5, sizeof buffer));
  EXPECT_STREQ(buffer, "1.2000E+02");
  ASSERT_TRUE(TruncateS(buffer, "-123.45", 1, sizeof buffer));
  EXPECT_STREQ(buffer, "-1.00E+02");

  EXPECT_EQ(NumLength("123.5", 1), 7u);
  EXPECT_EQ(NumLength("1.5E+03", 1), 7u);
  EXPECT_EQ(NumLength("1.5E-03", 1), 10u);
  EXPECT_EQ(NumLength("1E+99999999999999999999", 1), 1000000003u);  // held, not overflowed
  EXPECT_EQ(NumLength("5e3", 2), 12u);
  // 0 answers both a text that is no number and an unsupported second argument.
  EXPECT_EQ(NumLength("x", 1), 0u);
  EXPECT_EQ(NumLength("5", 3), 0u);
}

}  // namespace
}  // namespace merovane
