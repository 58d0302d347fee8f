/*
 * Pins the texts that the date, time, period and year conversions write and the inputs they
 * refuse. Most tests walk a table of source, form and expected text, with a refusal shown as "-",
 * and then probe buffer sizes around the required minimum. Conversions report failure through
 * their bool result, so output buffers are read after success only. The expected values also fix
 * two number systems: day numbers that count 1 January 1900 as 1, and short years counted from
 * 1911.
 */
#include "foundation/format/date_display.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/clock.h"

namespace merovane {
namespace {

// Stands for a false result in the tables; no expected text equals it, so a refusal can't be
// mistaken for output.
constexpr const char* kRefused = "-";

// `size` is the size reported to TranDate while the real buffer stays at 32 bytes, so a case may
// claim less room but must not claim more.
std::string Date(const char* source, int32_t form, int32_t type, int32_t size = 32) {
  char buffer[32];
  return TranDate(source, buffer, size, form, type) ? buffer : kRefused;
}

TEST(TranDate, WritesEachDisplayForm) {
  // Type 1 puts the day before the month and type 2 the month before the day, in reading and in
  // writing. Types 3 and 4 do the same in reverse for forms 7 and 8, with years counted from 1911:
  // 2007 - 1911 = 96. That is why 1905 is refused there and 1912 shows as 01. 6 November 2007 is
  // day 304 + 6 = 310.
  const struct {
    const char* source;
    int32_t form, type;
    const char* shown;
  } cases[] = {
      {"2007/11/6", 1, 1, "06/11/2007"},
      {"2007/11/6", 2, 1, "06/Nov/2007"},
      {"2007/11/6", 14, 1, "2007"},
      {"20071106", 1, 2, "11/06/2007"},
      {"20071106", 3, 1, "06-11-2007"},
      {"20071106", 4, 2, "Nov-06-2007"},
      {"20071106", 5, 1, "06/11"},
      {"20071106", 6, 2, "Nov-06"},
      {"20071106", 9, 1, "11/2007"},
      {"20071106", 9, 2, "11/2007"},
      {"20071106", 10, 1, "Q4/2007"},
      {"20071106", 11, 1, "H2/2007"},
      {"20071106", 12, 2, "D310/2007"},
      {"20070101", 13, 2, "W01/2007"},
      {"20071106", 13, 2, "W45/2007"},
      {"20071106", 15, 2, "2007/11/06"},
      {"20071106", 15, 1, "2007/06/11"},
      {"20071106", 16, 2, "2007/Nov/06"},
      {"20071106", 17, 2, "2007-11-06"},
      {"20071106", 18, 1, "2007-06-Nov"},
      {"20071106", 21, 2, "2007/11"},
      {"20071106", 22, 1, "2007/Q4"},
      {"20071106", 23, 2, "2007/H2"},
      {"20071106", 24, 1, "2007/D310"},
      {"20071106", 25, 1, "2007/W45"},
      {"20071106", 7, 1, kRefused},
      {"20071106", 19, 1, kRefused},
      {"20071106", 26, 1, kRefused},
      {"06112007", 1, 1, "06/11/2007"},
      {"20071106", 7, 3, "96/11/06"},
      {"20071106", 8, 4, "96/06/11"},
      {"19120101", 7, 3, "01/01/01"},
      {"19050101", 7, 3, kRefused},
      {"20071106", 1, 3, kRefused},
      {"2/30/2007", 1, 2, kRefused},
      {"2/29/2008", 1, 2, "02/29/2008"},
      {"29/2/2008", 1, 1, "29/02/2008"},
      {"6-Nov-2007", 2, 1, "06/Nov/2007"},
      {"6/november/07", 1, 1, "06/11/2007"},
      {"2007/11/6-1", 1, 1, kRefused},
      {"6-11/2007", 1, 1, "06/11/2007"},
      {"20071306", 1, 1, kRefused},
      {"2007116", 1, 1, kRefused},  // a stored date cut short is no date
      {"2007116 ", 1, 1, kRefused},
      {"20071106  ", 1, 1, "06/11/2007"},
      {"x", 1, 1, kRefused},
      {"20071106", 1, 5, kRefused},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Date(c.source, c.form, c.type), c.shown)
        << c.source << " form " << c.form << " type " << c.type;
  }
  EXPECT_EQ(Date("20071106", 12, 2, 9), kRefused);  // the day forms need ten bytes
  // "06/11/2007" has ten characters, so eleven bytes with the terminator is the smallest size that
  // works.
  EXPECT_EQ(Date("20071106", 1, 1, 10), kRefused);
  EXPECT_EQ(Date("20071106", 1, 1, 11), "06/11/2007");
}

TEST(CheckDate, FillsTheCurrentYearAndPlacesTwoDigitYears) {
  // The expected year is read from the clock because "6-11" has no year; a literal would fail once
  // the year changed.
  const int32_t year = platform::os::LocalNow().date.year;
  char y[8], m[12], d[8];
  ASSERT_TRUE(CheckDate(y, m, d, "6-11", sizeof y, sizeof m, sizeof d, 1));
  // Year, month and day are joined without padding, so 6 November ends in "11" and "6".
  EXPECT_EQ(std::string(y) + m + d, std::to_string(year) + "116");
  ASSERT_TRUE(CheckDate(y, m, d, "11/6/07", sizeof y, sizeof m, sizeof d, 2));
  EXPECT_EQ(std::string(y) + "/" + m + "/" + d, "2007/11/6");
  ASSERT_TRUE(CheckDate(y, m, d, "1/2/95", sizeof y, sizeof m, sizeof d, 1));
  EXPECT_STREQ(y, "1995");
  EXPECT_FALSE(CheckDate(y, m, d, "1/2/2100", sizeof y, sizeof m, sizeof d, 1));
  EXPECT_FALSE(CheckDate(y, m, d, "1.2.2007", sizeof y, sizeof m, sizeof d, 1));
  // Five bytes would hold "2007" and its terminator, yet the call must refuse: the size demanded
  // is larger than the text needs. The month size of 9 below is refused in the same way.
  EXPECT_FALSE(CheckDate(y, m, d, "1/2/2007", 5, sizeof m, sizeof d, 1));  // room for the year
  EXPECT_FALSE(CheckDate(y, m, d, "1/2/2007", sizeof y, 9, sizeof d, 1));
  // CheckYear wants four characters: "0007" is read as year 7 and placed in 2007, while "07" is
  // refused.
  EXPECT_TRUE(CheckYear(y, "0007", sizeof y, 1));
  EXPECT_STREQ(y, "2007");
  EXPECT_FALSE(CheckYear(y, "07", sizeof y, 1));

  char number[16];
  ASSERT_TRUE(CheckDateToNum(number, sizeof number, 1, "1/1/1900"));
  EXPECT_STREQ(number, "1");
  ASSERT_TRUE(CheckDateToNum(number, sizeof number, 2, "11/6/2007"));
  // The 107 years from 1900 to 2006 hold 39055 days plus 26 leap days, 1900 not being a leap year.
  // Day 310 of 2007 is therefore 39081 + 310 = 39391.
  EXPECT_STREQ(number, "39391");
  // Five digits and a terminator need six bytes.
  EXPECT_FALSE(CheckDateToNum(number, 5, 2, "11/6/2007"));
}

// The source may be a typed date, read in the order the type gives, or a whole day number; the
// form then picks the layout as in TranDate. Counting starts at 1, so "0" is refused, and so is a
// fraction.
TEST(DateConversion, WritesTypedDatesAndDayNumbers) {
  char buffer[16];
  ASSERT_TRUE(DateConversion(buffer, sizeof buffer, 2, 15, "11/6/2007"));
  EXPECT_STREQ(buffer, "2007/11/06");
  ASSERT_TRUE(DateConversion(buffer, sizeof buffer, 1, 2, "39391"));
  EXPECT_STREQ(buffer, "06/Nov/2007");
  ASSERT_TRUE(DateConversion(buffer, sizeof buffer, 1, 1, "1"));
  EXPECT_STREQ(buffer, "01/01/1900");
  EXPECT_FALSE(DateConversion(buffer, sizeof buffer, 1, 1, "0"));
  // The last day number is 31 December 9999; the next would be a year of five digits.
  ASSERT_TRUE(DateConversion(buffer, sizeof buffer, 1, 1, "2958464"));
  EXPECT_STREQ(buffer, "31/12/9999");
  EXPECT_FALSE(DateConversion(buffer, sizeof buffer, 1, 1, "2958465"));
  EXPECT_FALSE(DateConversion(buffer, sizeof buffer, 1, 1, "39391.5"));
  // Fourteen bytes are refused although "2007/11/06" needs eleven, so the bound doesn't follow the
  // length of this text.
  EXPECT_FALSE(DateConversion(buffer, 14, 2, 15, "11/6/2007"));
}

TEST(Times, ReadAndWriteEachTimeForm) {
  // Forms 1 and 3 use the twelve-hour clock, 2 and 4 the twenty-four-hour clock; 1 and 2 show
  // seconds. Hour 24 is shown as midnight only when minutes and seconds are zero, and a PM mark
  // with hour 13 is refused.
  const struct {
    const char* source;
    int32_t form;
    const char* shown;
  } cases[] = {
      {"14:05", 1, "02:05:00 PM"},
      {"00:00:00", 3, "12:00 AM"},
      {"24:00:00", 2, "00:00:00"},
      {"24:00:00", 1, "12:00:00 AM"},
      {"12:30", 3, "12:30 PM"},
      {"1405", 4, "14:05"},
      {"140530", 2, "14:05:30"},
      {"2:05:30 pm", 2, "14:05:30"},
      {"12:00 AM", 4, "00:00"},
      {"12:15AM", 2, "00:15:00"},
      {"11:59:59 PM", 1, "11:59:59 PM"},
      {"13:00 PM", 2, kRefused},
      {"24:30", 2, kRefused},
      {"14:60", 2, kRefused},
      {"14:05:61", 2, kRefused},
      {"14", 2, kRefused},
      {"a4:05", 2, kRefused},
      {"14:", 2, kRefused},
      {"14:05", 5, kRefused},
      {"14:05:00:00", 2, kRefused},
  };
  for (const auto& c : cases) {
    char buffer[16];
    const bool ok = TranTime(c.source, buffer, sizeof buffer, c.form);
    // `buffer` is uninitialised after a refusal, so it is read only when the call succeeded.
    EXPECT_EQ(ok ? std::string(buffer) : kRefused, c.shown) << c.source << " form " << c.form;
  }
  char seconds[8];
  ASSERT_TRUE(CheckTime(seconds, "24:30", sizeof seconds));  // read, but not shown
  // 24 * 3600 + 30 * 60 = 88200: CheckTime accepts what TranTime refuses in the table above.
  EXPECT_STREQ(seconds, "88200");
  // 14:05 is 50700 seconds, five digits that need six bytes.
  EXPECT_FALSE(CheckTime(seconds, "14:05", 5));
  char buffer[12];
  // The buffer is large enough for form 1, so these refusals come from the value: 90000 seconds is
  // 25:00:00, past the end of the day.
  EXPECT_FALSE(TimeConversion(buffer, sizeof buffer, 1, "90000"));
  EXPECT_FALSE(TimeConversion(buffer, sizeof buffer, 1, "123456"));
  EXPECT_FALSE(TimeConversion(buffer, 11, 1, "3600"));  // 01:00:00 AM and its terminator
}

TEST(DateTimesPeriodsAndYears, KeepTheirLayout) {
  char buffer[32];
  // The length of the digit string decides how much is shown: minutes, seconds or milliseconds. An
  // hour without minutes isn't shown, and only the blank after the date remains.
  const struct {
    const char* source;
    const char* shown;
  } date_times[] = {
      {"200711061405", "2007/11/06 14:05"},
      {"20071106140530", "2007/11/06 14:05:30"},
      {"20071106140530123", "2007/11/06 14:05:30.123"},
      {"20071106", "2007/11/06"},
      {"2007110614", "2007/11/06 "},
  };
  for (const auto& c : date_times) {
    ASSERT_TRUE(TranDateTime(c.source, buffer, sizeof buffer)) << c.source;
    EXPECT_STREQ(buffer, c.shown);
  }
  EXPECT_FALSE(TranDateTime("2007", buffer, sizeof buffer));

  // The month needs two digits and the slash is optional. Type 3 writes the year counted from
  // 1911, so 2007 gives 96 and 1905 is refused; 2100 is out of range.
  const struct {
    const char* source;
    int32_t type;
    const char* shown;
  } periods[] = {
      {"012007", 1, "01/2007"}, {"01/2007", 2, "01/2007"}, {"012007", 3, "01/96"},
      {"011905", 3, kRefused},  {"01/20/07", 1, kRefused}, {"1/2007", 1, kRefused},
      {"01200", 1, kRefused},   {"012100", 1, kRefused},   {"01a007", 1, kRefused},
  };
  for (const auto& c : periods) {
    const bool ok = TranPeriod(c.source, buffer, sizeof buffer, c.type);
    EXPECT_EQ(ok ? std::string(buffer) : kRefused, c.shown) << c.source;
  }

  // Form 1 completes short years, 7 to 2007 and 51 to 1951. Form 2 subtracts 1911 and pads to two
  // digits, so 1916 gives "05" and 2024 gives "113".
  const struct {
    const char* source;
    int32_t form;
    const char* shown;
  } years[] = {
      {"7", 1, "2007"},       {"51", 1, "1951"},   {"1905", 1, "1905"},   {"1905", 2, kRefused},
      {"2007", 2, "96"},      {"1916", 2, "05"},   {"2024", 2, "113"},    {"150", 1, kRefused},
      {"20071", 1, kRefused}, {"-7", 1, kRefused}, {"2007", 3, kRefused},
  };
  for (const auto& c : years) {
    const bool ok = TranOnlyYear(c.source, buffer, sizeof buffer, c.form);
    EXPECT_EQ(ok ? std::string(buffer) : kRefused, c.shown) << c.source << " " << c.form;
  }
  // Four digits need a fifth byte for the terminator.
  EXPECT_FALSE(TranOnlyYear("2007", buffer, 4, 1));
}

}  // namespace
}  // namespace merovane
