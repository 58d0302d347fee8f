/*
 * Checks how date, period and time texts of a query turn into stored digit strings. The condition
 * tests go through Read, which hands a writable copy of the text to TimeParser and gathers the
 * output buffers into one DateResult, so a case row is compared field by field. The ValueForm
 * tests call the parser's pack methods for single values, and the helper tests call free functions
 * directly. Most cases sit in tables whose loops use EXPECT, so one failing row does not hide the
 * rows after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "parser_fixture.h"
#include "query/statement_parts.h"
#include "query/time_parser.h"

namespace merovane {
namespace {

struct DateResult {
  int32_t result;
  std::string from, to, include, exclude;
  uint8_t comparison;
  uint16_t kind;
};

// The strings of the result copy the local buffers, which are gone after the return. The four
// arrays start without a value, so building the strings relies on TimeParser ending each of them
// with a NUL, also when it refuses the text. A text longer than 63 characters would be cut by
// snprintf.
DateResult Read(const char* text, int32_t kind) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%s", text);
  char from[20], to[20], include[20], exclude[20];
  bool range = false;
  uint16_t date_kind = 0;
  uint8_t comparison = 0;
  const int32_t result = TimeParser(buffer, kind, from, 20, to, 20, include, 20, exclude, 20,
                                    &range, &date_kind, true, &comparison, &kTableDateMask);
  return {result, from, to, include, exclude, comparison, date_kind};
}

TEST(DateCondition, ResultCodesTellWhatWentWrong) {
  // Each negative code marks one kind of error: -1 a comparison sign at an end of a range, -2 a
  // wildcard outside a mask, -3 parts in the wrong order, -4 a quarter, week or half year as a
  // mask, -5 range ends of different kinds, -6 an end before its start. 0 is text that does not
  // parse at all. D010 passes as a mask because it names a single day.
  const struct {
    const char* text;
    int32_t result;
  } cases[] = {
      {"05/03/2024", 1},
      {">03/2024..04/2024", -1},
      {"03/2024..>04/2024", -1},
      {"?5/03/2024", -2},
      {"2024/03/05", -3},
      {":Q1/2024", -4},
      {":W2/2024", -4},
      {":H1/2024", -4},
      {":D010/2024", 1},
      {"2024..Q1/2024", -5},
      {"31/03/2024..01/03/2024", -6},
      {"5.3.2024", 0},
      {"2024..2025..2026", 0},
      {":2024:2025:2026", 0},
      {"1..2", -3},
      {"2024 . . 2025", 0},
      {"12345678901234567890/2024", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.text, kTypeDate).result, c.result) << c.text;
}

TEST(DateCondition, PeriodsGiveTheirFirstAndLastDays) {
  // Comparison 2 goes with a pair of days, 1 with a single day and an empty end. Weeks run from
  // Sunday to Saturday and are cut at the year's edges: 1 January 2024 was a Monday, so W1 has six
  // days, and W53 holds only 29 to 31 December. D366 exists because 2024 is a leap year.
  const struct {
    const char* text;
    const char *from, *to;
    uint8_t comparison;
    uint16_t kind;
  } cases[] = {
      {"2024", "20240101", "20241231", 2, 100},
      {"Feb/2024", "20240201", "20240229", 2, 101},
      {"Q2/2024", "20240401", "20240630", 2, 111},
      {"W1/2024", "20240101", "20240106", 2, 112},
      {"W53/2024", "20241229", "20241231", 2, 112},
      {"H1/2023", "20230101", "20230630", 2, 113},
      {"D366/2024", "20241231", "", 1, 114},
      {"24", "20240101", "20241231", 2, 100},
      {"5/3/24", "20240305", "", 1, 103},
      {"05/Mar/2024", "20240305", "", 1, 103},
      {" 05/03/2024 .. 06/03/2024 ", "20240305", "20240306", 2, 103},
  };
  for (const auto& c : cases) {
    const DateResult r = Read(c.text, kTypeDate);
    EXPECT_EQ(r.result, 1) << c.text;
    EXPECT_EQ(r.from, c.from) << c.text;
    EXPECT_EQ(r.to, c.to) << c.text;
    EXPECT_EQ(r.comparison, c.comparison) << c.text;
    EXPECT_EQ(r.kind, c.kind) << c.text;
  }
}

TEST(DateCondition, MasksLeaveWildcards) {
  const DateResult r = Read(
      "01/01/2024..31/12/2024:?"
      "?/03/2024:05/03/????",
      kTypeDate);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.include, "202403??");
  EXPECT_EQ(r.exclude, "????0305");
}

TEST(TimeCondition, TimesOfDayAndTheirMasks) {
  // Times are stored on the 24-hour clock, so 8:30PM becomes 2030 and 12:00AM becomes 0000. A
  // wildcard at the start of a range is judged by its latest reading: ?9:00 can be 19:00, which
  // lies before 20:00 but after 10:00.
  const struct {
    const char* text;
    int32_t kind;
    int32_t result;
    const char *from, *to, *include;
  } cases[] = {
      {"8:30", kTime4, 1, "0830", "", ""},
      {"8:30PM..21:00", kTime4, 1, "2030", "2100", ""},
      {"12:00AM..1:00", kTime4, 1, "0000", "0100", ""},
      {"12:30PM", kTime4, 0, "", "", ""},  // a time that ends the text ends with a digit
      {"8:30..", kTime4, 1, "0830", "", ""},
      {"..8:30", kTime4, 1, "", "0830", ""},
      {":?9:00", kTime4, 1, "", "", "?900"},
      {"17:00..8:30", kTime4, 0, "", "", ""},
      {"?9:00..20:00", kTime4, 1, "?900", "2000", ""},
      {"?9:00..10:00", kTime4, 0, "", "", ""},  // ?9 may stand for 19
      {"8:30:15..9:00:00", kTime6, 1, "083015", "090000", ""},
      {"8:30", kTime6, 0, "", "", ""},
      {"24:00", kTime4, 0, "", "", ""},
      {"8:3x", kTime4, 0, "", "", ""},
      {"8:30..>9:00", kTime4, 0, "", "", ""},
  };
  for (const auto& c : cases) {
    const DateResult r = Read(c.text, c.kind);
    EXPECT_EQ(r.result, c.result) << c.text;
    // Refused rows hold empty placeholders, so only their result code is compared.
    if (c.result != 1) continue;
    EXPECT_EQ(r.from, c.from) << c.text;
    EXPECT_EQ(r.to, c.to) << c.text;
    EXPECT_EQ(r.include, c.include) << c.text;
  }
}

// Leading blanks are skipped and a token ends at a blank or after nine characters, so ten digits
// give the first nine. Text of blanks alone yields 0.
TEST(DateCondition, TokensAreSeparatorsOrRunsOfNine) {
  char text[] = "  Q1 / 2024";
  char token[16];
  int32_t length = 0;
  EXPECT_EQ(DateGetToken(text, &length, token, sizeof(token)), 1);
  EXPECT_STREQ(token, "Q1");
  char rest[] = "1234567890";
  EXPECT_EQ(DateGetToken(rest, &length, token, sizeof(token)), 1);
  EXPECT_STREQ(token, "123456789");
  char blank[] = "   ";
  EXPECT_EQ(DateGetToken(blank, &length, token, sizeof(token)), 0);
}

class ValueForm : public ParserTest {};

TEST_F(ValueForm, DatesAreWrittenDayMonthYear) {
  const struct {
    const char* text;
    uint8_t mode;
    const char* stored;  // null: refused
  } cases[] = {
      {"2024", 1, "20240101"},    {"2024", 2, "20241231"},    {"2024", 3, "2024????"},
      {"02/2024", 2, "20240229"}, {"02/2023", 2, "20230228"}, {"5/3/2024", 1, "20240305"},
      {"03/2024", 4, "202403??"}, {"31/02/2024", 1, nullptr}, {"2024/03/05", 1, nullptr},
      {"5.3.2024", 1, nullptr},   {"1899", 1, nullptr},       {"13/2024", 1, nullptr},
      {"/2024", 1, nullptr},      {"", 1, nullptr},
  };
  for (const auto& c : cases) {
    char out[16] = "";
    const int16_t result = parser_->FFParserPackDateFormat(c.text, out, sizeof(out), c.mode);
    EXPECT_EQ(result, c.stored != nullptr ? 1 : 0) << c.text;
    if (c.stored != nullptr) {
      EXPECT_STREQ(out, c.stored) << c.text;
    }
  }
}

TEST_F(ValueForm, PeriodsAreYearAndPeriodNumber) {
  // Mode 1 fills a missing period with 01, mode 2 with 99 and mode 3 with wildcards. A lone ?
  // covers both period digits, while 1? fixes the first. A year mask must have two or four
  // characters, and mode 1 takes no wildcard.
  const struct {
    const char* text;
    uint8_t mode;
    const char* stored;
  } cases[] = {
      {"2024", 1, "202401"},    {"2024", 2, "202499"},    {"2024", 3, "2024??"},
      {"3/2024", 1, "202403"},  {"?/2024", 3, "2024??"},  {"1?/2024", 3, "20241?"},
      {"03/??", 3, "????03"},   {"03/20??", 3, "20??03"}, {"03/19??", 4, "19??03"},
      {"03/3???", 3, nullptr},  {"03/20?", 3, nullptr},   {"?/2024", 1, nullptr},
      {"100/2024", 1, nullptr}, {"0/2024", 1, nullptr},   {"03/2100", 1, nullptr},
  };
  for (const auto& c : cases) {
    char out[16] = "";
    const int16_t result = parser_->FFParserPackPeriodFormat(c.text, out, sizeof(out), c.mode);
    EXPECT_EQ(result, c.stored != nullptr ? 1 : 0) << c.text;
    if (c.stored != nullptr) {
      EXPECT_STREQ(out, c.stored) << c.text;
    }
  }
}

TEST_F(ValueForm, MaskSegments) {
  SegmentTable table{};
  // A run of stars collapses to one segment of length 1, and later positions count the collapsed
  // form: d is at index 8 of the text but at position 7 here.
  EXPECT_EQ(parser_->ffpPackInEx(&table, "ab??*c**d"), 6);
  const QRYINEX expected[] = {{1, 0, 2}, {2, 2, 2}, {3, 4, 1}, {1, 5, 1}, {3, 6, 1}, {1, 7, 1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(table.segments[i].kind, expected[i].kind) << i;
    EXPECT_EQ(table.segments[i].position, expected[i].position) << i;
    EXPECT_EQ(table.segments[i].length, expected[i].length) << i;
  }
}

TEST(ValueHelpers, DaysOfMonthsAndLetterDates) {
  EXPECT_EQ(GetMaxDay_by_YearMonth(2024, 2), 29);
  EXPECT_EQ(GetMaxDay_by_YearMonth(1900, 2), 28);
  EXPECT_EQ(GetMaxDay_by_YearMonth(2000, 2), 29);
  EXPECT_EQ(GetMaxDay_by_YearMonth(2024, 4), 30);
  // A year or month out of range gives 0, not a guess; January 2100 is refused for its year alone.
  EXPECT_EQ(GetMaxDay_by_YearMonth(2100, 1), 0);
  EXPECT_EQ(GetMaxDay_by_YearMonth(2024, 13), 0);
  int32_t number = 0;
  EXPECT_TRUE(FFP_IsSpecialDateFormat_2(" y2024m03d05 ", &number));
  EXPECT_EQ(number, 20240305);
  EXPECT_FALSE(FFP_IsSpecialDateFormat_2("2024m03d05", &number));
  EXPECT_FALSE(FFP_IsSpecialDateFormat_2("Y2024M03Dxx", &number));
}

}  // namespace
}  // namespace merovane
