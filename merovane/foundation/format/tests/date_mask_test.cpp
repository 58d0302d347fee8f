/*
 * Pins how a DATEFORMAT mask turns typed text into an eight-character date, and how the helpers
 * treat single tokens. The first tests run the whole conversion through Read, covering part order,
 * wildcards, and periods resolved to a first or last day. Later ones call the year, month, day and
 * token steps directly, then the calendar rules and the writing of each part. A '?' stands for an
 * unknown digit and can survive into the result, so not every accepted text is a complete date.
 */
#include "foundation/format/date_mask.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace merovane {
namespace {

// Sets the separator, the part order and the three part forms; the remaining two members are zero
// in every mask used here.
constexpr DATEFORMAT Mask(char separator, uint8_t order, uint8_t year, uint8_t month, uint8_t day) {
  return {separator, order, year, month, day, 0, 0};
}

// The date read, or "-" when the mask refuses the text.
std::string Read(const char* text, const DATEFORMAT& mask, int32_t save_type = 0,
                 char replacement = '?') {
  // Nine bytes hold eight date characters and the terminator; a later test shows that eight are
  // refused.
  char out[9];
  return MaskDateConverter(text, out, sizeof out, save_type, &mask, replacement) ? out : "-";
}

TEST(MaskDateConverter, ReadsFullDatesInTheMasksOrder) {
  // Year form 1 asks for four digits, hence the refusal of "5/3/24"; month and day form 0 take one
  // or two. A blank before a separator stays in its token and makes "5 / 3 / 2024" fail, while
  // blanks after a separator or around the whole text are accepted.
  const DATEFORMAT dmy = Mask('/', DateOrder::kDayMonthYear, 1, 0, 0);
  const struct {
    const char* text;
    const char* date;
  } cases[] = {
      {"5/3/2024", "20240305"},  {"05/03/2024", "20240305"}, {" 5/ 3/2024 ", "20240305"},
      {"31/2/2024", "-"},        {"29/2/2023", "-"},         {"5 / 3 / 2024", "-"},
      {"5/3/2024/1", "-"},       {"5/3/2024/", "-"},         {"5/3", "-"},
      {"5/3/24", "-"},           {"5/13/2024", "-"},         {"?/3/2024", "202403??"},
      {"1?/3/2024", "2024031?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.text, dmy), c.date) << c.text;
  EXPECT_EQ(Read("2024-Mar-05", Mask('-', DateOrder::kYearMonthDay, 1, 2, 1)), "20240305");
  EXPECT_EQ(Read("MARCH/5/24", Mask('/', DateOrder::kMonthDayYear, 0, 3, 0)), "20240305");
  // The replacement takes the place of each '?' as it is, so the result can be a day 00 that no
  // calendar has.
  EXPECT_EQ(Read("?/3/2024", dmy, 0, '0'), "20240300");
}

TEST(MaskDateConverter, TurnsPeriodsIntoTheirFirstOrLastDay) {
  const DATEFORMAT month_year = Mask('/', DateOrder::kMonthYear, 1, 2, 0);
  const DATEFORMAT year_only = Mask(0, DateOrder::kYearOnly, 0, 0, 0);
  const DATEFORMAT quarter = Mask('/', DateOrder::kQuarterYear, 1, 0, 0);
  const DATEFORMAT half = Mask('/', DateOrder::kHalfYear, 1, 0, 0);
  const DATEFORMAT week = Mask('/', DateOrder::kWeekYear, 1, 0, 0);
  const DATEFORMAT day = Mask('/', DateOrder::kDayOfYear, 1, 0, 0);
  // Save type 0 gives the first day of the period, 1 the last, and 2 leaves unknown parts as '?'.
  // Weeks run from Sunday to Saturday and are clipped to the year: week 1 of 2024 is 1 to 6
  // January and week 53 is 29 to 31 December. Week 60 falls back to the last week and day 366 of
  // 2023 to 31 December, but day 367 is refused. With an unknown year, a week can't be placed, so
  // month and day stay unknown.
  const struct {
    const char* text;
    // A reference is enough because the masks are locals declared before the table and outlive it.
    const DATEFORMAT& mask;
    int32_t save_type;
    const char* date;
  } cases[] = {
      {"Feb/2024", month_year, 0, "20240201"},
      {"Feb/2024", month_year, 1, "20240229"},
      {"feb/2023", month_year, 1, "20230228"},
      {"Feb/2023", month_year, 2, "202302??"},
      {"Feb/20??", month_year, 1, "20??0229"},
      {"Fbr/2023", month_year, 0, "-"},
      {"24", year_only, 0, "20240101"},
      {"24", year_only, 1, "20241231"},
      {"51", year_only, 0, "19510101"},
      {"24", year_only, 2, "2024????"},
      {"24/", year_only, 0, "-"},
      {"Q3/2024", quarter, 1, "20240930"},
      {"q1/2024", quarter, 0, "20240101"},
      {"Q?/2024", quarter, 0, "2024????"},
      {"Q5/2024", quarter, 0, "-"},
      {"H2/2024", half, 0, "20240701"},
      {"H1/2024", half, 1, "20240630"},
      {"H3/2024", half, 1, "-"},
      {"W53/2024", week, 0, "20241229"},
      {"W1/2024", week, 0, "20240101"},
      {"W01/2024", week, 1, "20240106"},
      {"W53/2024", week, 1, "20241231"},
      {"W60/2024", week, 0, "20241229"},
      {"W10/2024", week, 2, "202403??"},
      {"W10/20??", week, 0, "20??????"},
      {"W1?/2024", week, 0, "2024????"},
      {"D060/2024", day, 0, "20240229"},
      {"D60/2023", day, 0, "20230301"},
      {"D366/2023", day, 0, "20231231"},
      {"D367/2024", day, 0, "-"},
      {"D0/2024", day, 0, "-"},
      {"X10/2024", day, 0, "-"},
  };
  for (const auto& c : cases) {
    // The save type is part of the message because the same text occurs with several of them.
    EXPECT_EQ(Read(c.text, c.mask, c.save_type), c.date) << c.text << " " << c.save_type;
  }
}

TEST(MaskDateConverter, RefusesWhatItCannotRead) {
  const DATEFORMAT dmy = Mask('/', DateOrder::kDayMonthYear, 1, 0, 0);
  char out[9];
  EXPECT_FALSE(MaskDateConverter(nullptr, out, 9, 0, &dmy, '?'));
  EXPECT_FALSE(MaskDateConverter("5/3/2024", out, 8, 0, &dmy, '?'));
  EXPECT_FALSE(MaskDateConverter("5/3/2024", out, 9, 0, nullptr, '?'));
  EXPECT_EQ(Read("2024", Mask('/', DateOrder::kNone, 1, 0, 0)), "-");
  // 9 is an order the converter doesn't know, and it must refuse it instead of falling back to a
  // default.
  EXPECT_EQ(Read("2024", Mask('/', 9, 1, 0, 0)), "-");
  // An order with several parts needs a separator; the year-only mask in the previous test works
  // with 0.
  EXPECT_EQ(Read("5/3/2024", Mask(0, DateOrder::kDayMonthYear, 1, 0, 0)), "-");
}

TEST(MaskCheckYear, ReadsEachYearForm) {
  const struct {
    const char* token;
    uint8_t form;
    const char* year;  // "-" refused
    bool wild;
  } cases[] = {
      {"24", 0, "2024", false},  {"50", 0, "2050", false},   {"51", 0, "1951", false},
      {"?4", 0, "20?4", true},   {"4?", 0, "204?", true},    {"7?", 0, "197?", true},
      {"2024", 0, "-", false},   {"1900", 1, "1900", false}, {"2099", 1, "2099", false},
      {"2100", 1, "-", false},   {"1899", 1, "-", false},    {"20?4", 1, "20?4", true},
      {"19??", 1, "19??", true}, {"????", 1, "????", true},  {"?0??", 1, "?0??", true},
      {"21??", 1, "-", true},    {"?1??", 1, "-", true},     {"3???", 1, "-", true},
      {"113", 2, "2024", false}, {"13", 2, "1924", false},   {"189", 2, "-", false},
      {"1?3", 2, "-", true},     {"5", 2, "-", false},       {"2024", 3, "-", false},
      {"", 1, "-", false},       {"2o24", 1, "-", false},
  };
  for (const auto& c : cases) {
    char out[5] = {};
    // Starts as the opposite of the expected flag, so a successful call that forgets to set it
    // fails the check below.
    bool wild = !c.wild;
    const bool ok = MaskCheckYear(c.token, out, c.form, &wild);
    // Four characters are taken by length, so the comparison doesn't depend on a terminator.
    EXPECT_EQ(ok ? std::string(out, 4) : "-", c.year) << c.token << " form " << int{c.form};
    if (ok) {
      EXPECT_EQ(wild, c.wild) << c.token;
    }
  }
}

TEST(MaskCheckMonthAndDay, ReadNumbersNamesAndWildcards) {
  // Forms 0 and 1 read numbers, form 1 with exactly two characters; forms 2 and 3 read short and
  // full English names in any case. A wildcard must leave a possible month, so "1?" passes and
  // "2?" doesn't.
  const struct {
    const char* token;
    uint8_t form;
    const char* month;
  } months[] = {
      {"3", 0, "03"},   {"12", 0, "12"},   {"13", 0, "-"},   {"0", 0, "-"},
      {"?", 0, "??"},   {"1?", 0, "1?"},   {"2?", 0, "-"},   {"03", 1, "03"},
      {"3", 1, "-"},    {"1?", 1, "1?"},   {"??", 1, "??"},  {"1x", 1, "-"},
      {"MAR", 2, "03"}, {"march", 2, "-"}, {"Sept", 2, "-"}, {"September", 3, "09"},
      {"sep", 3, "-"},  {"3", 4, "-"},
  };
  for (const auto& c : months) {
    char token[16];
    // MaskCheckMonth lowers its token in place, so it gets a writable copy and not the string
    // literal.
    std::snprintf(token, sizeof token, "%s", c.token);
    char out[3] = {};
    const bool ok = MaskCheckMonth(token, out, c.form, nullptr);
    EXPECT_EQ(ok ? std::string(out, 2) : "-", c.month) << c.token << " form " << int{c.form};
  }
  char name[] = "MaR";
  char out[3] = {};
  EXPECT_TRUE(MaskCheckMonth(name, out, MonthForm::kShortName, nullptr));
  EXPECT_STREQ(name, "mar");  // lowered in place

  // "3?" can still be 30 or 31, but "4?" can't be a day. Form 1 demands two characters and form 2
  // doesn't exist for days.
  const struct {
    const char* token;
    uint8_t form;
    const char* day;
  } days[] = {
      {"5", 0, "05"}, {"31", 0, "31"}, {"32", 0, "-"}, {"0", 0, "-"},
      {"?", 0, "??"}, {"3?", 0, "3?"}, {"4?", 0, "-"}, {"05", 1, "05"},
      {"5", 1, "-"},  {"?5", 1, "?5"}, {"5", 2, "-"},
  };
  for (const auto& c : days) {
    char day[3] = {};
    const bool ok = MaskCheckDay(c.token, day, c.form, nullptr);
    EXPECT_EQ(ok ? std::string(day, 2) : "-", c.day) << c.token << " form " << int{c.form};
  }
}

TEST(MaskGetToken, TrimsTheRestAndKeepsBlanksBeforeTheSeparator) {
  char text[] = "  12 /34  ";
  char token[5];
  // The result is the token's length, including the blank before the separator. The text itself is
  // trimmed at both ends but not advanced past the token.
  EXPECT_EQ(MaskGetToken(text, token, sizeof token, '/'), 3);
  EXPECT_STREQ(token, "12 ");
  EXPECT_STREQ(text, "12 /34");
  char longer[] = "12345/6";
  // Five characters don't fit in five bytes with the terminator, so the call gives -1 and an empty
  // token, not a shortened one.
  EXPECT_EQ(MaskGetToken(longer, token, sizeof token, '/'), -1);
  EXPECT_STREQ(token, "");
  char whole[] = "2024";
  // With a null separator the whole text is the token.
  EXPECT_EQ(MaskGetToken(whole, token, sizeof token, '\0'), 4);
  EXPECT_STREQ(token, "2024");
}

TEST(DateRules, CheckTheCalendar) {
  EXPECT_TRUE(DateCheckYMD("20240229"));
  EXPECT_TRUE(DateCheckYMD("20000229"));
  EXPECT_TRUE(DateCheckYMD("19000101"));
  // The accepted years run from 1900 to 2099. 1900 is no leap year but 2000 is, since a century
  // year must divide by 400.
  for (const char* bad : {"19000229", "20230229", "20240431", "20241301", "20240100", "18991231",
                          "21000101", "2024022", "2024022x", "", "202402290"}) {
    EXPECT_FALSE(DateCheckYMD(bad)) << bad;
  }
  EXPECT_FALSE(DateCheckYMD(nullptr));

  int32_t month = 0, day = 0;
  ASSERT_TRUE(GetMonthDay(2024, 60, &month, &day));
  // Month and day are packed into one number so that a single comparison checks both: 2 * 100 + 29
  // = 229.
  EXPECT_EQ(month * 100 + day, 229);
  ASSERT_TRUE(GetMonthDay(2023, 60, &month, &day));
  EXPECT_EQ(month * 100 + day, 301);
  // Day 366 is accepted in a common year and gives 31 December, which is what "D366/2023" shows in
  // the mask test; 367 is refused.
  ASSERT_TRUE(GetMonthDay(2023, 366, &month, &day));
  EXPECT_EQ(month * 100 + day, 1231);
  EXPECT_FALSE(GetMonthDay(2024, 0, &month, &day));
  EXPECT_FALSE(GetMonthDay(2024, 367, &month, &day));

  EXPECT_EQ(DateCalculateWeek(1, 1, 2024), 1);  // a Monday
  // Arguments go day, month, year here but year, month, day in GetDayOfWeek. Both count from
  // Sunday as 0, so 2 is a Tuesday.
  EXPECT_EQ(DateCalculateWeek(29, 2, 2000), 2);
  EXPECT_EQ(GetDayOfWeek(2024, 12, 29), 0);
  EXPECT_EQ(GetDayOfWeek(1900, 1, 1), 1);
  // Months outside 1 to 12 roll into the neighbouring year: month 13 is the next January and month
  // 0 the previous December.
  EXPECT_EQ(GetDayOfWeek(2024, 13, 1), GetDayOfWeek(2025, 1, 1));
  EXPECT_EQ(GetDayOfWeek(2024, 0, 1), GetDayOfWeek(2023, 12, 1));
}

TEST(DateRules, ClassifyTokens) {
  // 1 means digits only, 2 digits with wildcards, and 0 anything else, including empty and null.
  // CheckAllDigit differs in that it accepts an empty text.
  EXPECT_EQ(CheckDateToken("2024"), 1);
  EXPECT_EQ(CheckDateToken("20?4"), 2);
  EXPECT_EQ(CheckDateToken(""), 0);
  EXPECT_EQ(CheckDateToken("20 4"), 0);
  EXPECT_EQ(CheckDateToken(nullptr), 0);
  EXPECT_TRUE(CheckAllDigit(""));
  EXPECT_FALSE(CheckAllDigit("1?"));
  // Passes when all characters are the same, which holds trivially for an empty text.
  EXPECT_TRUE(CheckUnitString("yyyy"));
  EXPECT_TRUE(CheckUnitString(""));
  EXPECT_TRUE(CheckUnitString(nullptr));
  EXPECT_FALSE(CheckUnitString("yyyM"));
  char text[] = "2?2?";
  ChangeAllQuestToSpecified(text, '0');
  EXPECT_STREQ(text, "2020");
}

TEST(MaskConvert, WritesEachPartForm) {
  const auto year = [](const char* digits, uint8_t form) {
    // Each output starts as "x", so an empty result proves that the function cleared the buffer
    // and didn't just leave it alone.
    char out[8] = "x";
    MaskConvertYear(digits, out, sizeof out, form);
    return std::string(out);
  };
  const auto month = [](const char* digits, uint8_t form) {
    char out[12] = "x";
    MaskConvertMonth(digits, out, sizeof out, form);
    return std::string(out);
  };
  const auto day = [](const char* digits, uint8_t form) {
    char out[4] = "x";
    MaskConvertDay(digits, out, sizeof out, form);
    return std::string(out);
  };
  EXPECT_EQ(year("2024", 0), "24");
  EXPECT_EQ(year("2024", 1), "2024");
  EXPECT_EQ(year("2024", 2), "113");
  // 1990 - 1911 = 79, padded here to three digits.
  EXPECT_EQ(year("1990", 2), "079");
  EXPECT_EQ(year("1905", 2), "");  // no era year before 1911
  EXPECT_EQ(year("2024", 3), "");
  EXPECT_EQ(month("03", 0), "3");
  EXPECT_EQ(month("11", 0), "11");
  EXPECT_EQ(month("03", 1), "03");
  EXPECT_EQ(month("03", 2), "Mar");
  EXPECT_EQ(month("09", 3), "September");
  EXPECT_EQ(month("13", 2), "");
  EXPECT_EQ(day("05", 0), "5");
  EXPECT_EQ(day("05", 1), "05");
  EXPECT_EQ(day("05", 2), "");
  char small[4] = "x";
  // "September" needs ten bytes; with four the output must be emptied, not cut to a partial name.
  MaskConvertMonth("09", small, sizeof small, MonthForm::kFullName);
  EXPECT_STREQ(small, "");  // does not fit
}

}  // namespace
}  // namespace merovane
