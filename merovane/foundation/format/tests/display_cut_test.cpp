/*
 * Checks the functions that turn shown text back into stored text: dates, times, periods, years,
 * numbers and accounts. Most tests walk a table of shown text, form and type, cut each row into a
 * local buffer and compare that with the expected stored text, or with a refusal marker when the
 * call returns false. One test instead lets TranDate produce the shown text and feeds it to
 * CutDate, so the two must agree on what a form and type mean. Buffer sizes passed here include
 * the terminating null.
 */
#include "foundation/format/display_cut.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "foundation/format/date_display.h"
#include "platform/os/calendar.h"

namespace merovane {
namespace {

// Stands for a call that returned false, so one string comparison covers both outcomes. No
// expected result in these tables is a lone dash, so the marker cannot be mistaken for stored
// text.
constexpr const char* kRefused = "-";

// The form picks the layout and the type the order of its parts: in form 1, type 1 reads
// "06/11/2007" day first and type 2 reads "11/06/2007" month first, both giving 20071106. Types 3
// and 4 count years from 1911, so 96 becomes 1911 + 96 = 2007. A layout without a year stores 0000
// in its place, and a year part longer than four digits is carried over whole: "06/11/200712"
// gives 200712, then 11, then 06.
TEST(CutDate, ReadsEachLayoutBack) {
  const struct {
    const char* shown;
    int32_t form, type;
    const char* stored;
  } cases[] = {
      {"06/11/2007", 1, 1, "20071106"},
      {"11/06/2007", 1, 2, "20071106"},
      {"06/Nov/2007", 2, 1, "20071106"},
      {"Nov-06-2007", 4, 2, "20071106"},
      {"2007/06/11", 15, 1, "20071106"},
      {"2007-Nov-06", 18, 2, "20071106"},
      {"96/11/06", 7, 3, "20071106"},
      {"96/06/11", 8, 4, "20071106"},
      {"2007/H2", 23, 1, "2007/H2"},
      {"Q4/2007", 10, 2, "Q4/2007"},
      {"06/11", 5, 1, "00001106"},
      {"06/11/200712", 1, 1, "2007121106"},
      // An unknown month name refuses the date rather than drop its month.
      {"06/NOV/2007", 2, 1, kRefused},
      {"06/Nev/2007", 2, 1, kRefused},
      {"//", 1, 1, kRefused},
      {"xx/11/2007", 7, 3, kRefused},
      {"06/11/2007", 0, 1, kRefused},
      {"06/11/2007", 1, 0, kRefused},
      {"06/11/2007", 1, 5, kRefused},
  };
  for (const auto& c : cases) {
    char buffer[16];
    const bool ok = CutDate(c.shown, buffer, sizeof buffer, c.form, c.type);
    // The buffer is read only after success, because a refused call need not have left a string in
    // it.
    EXPECT_EQ(ok ? std::string(buffer) : kRefused, c.stored)
        << c.shown << " form " << c.form << " type " << c.type;
  }
  char small[8];
  // Eight digits need a ninth byte for the terminating null, so this size must be refused.
  EXPECT_FALSE(CutDate("06/11/2007", small, sizeof small, 1, 1));
}

// Every full-date display form reads back into the date it shows.
TEST(CutDate, ReadsBackWhatTranDateShows) {
  const struct {
    int32_t type;
    std::initializer_list<int32_t> forms;
  } layouts[] = {
      {1, {1, 2, 3, 4, 15, 16, 17, 18}},
      {2, {1, 2, 3, 4, 15, 16, 17, 18}},
      {3, {7, 8}},
      {4, {7, 8}},
  };
  // 1912 is year 1 in the count that types 3 and 4 use (1912 - 1911), the first they can show as a
  // positive number. Steps of 29 days up to the end of 2099 give about 2,400 dates spread over
  // different days and months.
  const int64_t first = platform::os::DaysFromCivil({1912, 1, 1});
  const int64_t last = platform::os::DaysFromCivil({2099, 12, 31});
  for (int64_t days = first; days <= last; days += 29) {
    const platform::os::CivilDate d = platform::os::CivilFromDays(days);
    char stored[40];
    std::snprintf(stored, sizeof stored, "%04d%02d%02d", d.year, d.month, d.day);
    for (const auto& layout : layouts) {
      for (int32_t form : layout.forms) {
        char shown[32];
        char back[16];
        // Both directions must be given the same form and type. The fatal assertions end the test
        // at the first failure, before a buffer that was not filled is read by the next step.
        ASSERT_TRUE(TranDate(stored, shown, sizeof shown, form, layout.type)) << stored;
        ASSERT_TRUE(CutDate(shown, back, sizeof back, form, layout.type)) << shown;
        ASSERT_STREQ(back, stored) << shown << " form " << form << " type " << layout.type;
      }
    }
  }
}

// A day, month, hour, minute or second typed with one digit is the same number as with two:
// it must not shift the parts after it, as "16/1/2007" would, stored as 2007116 and read back
// as 6 November.
TEST(CutDateAndTime, OneDigitPartsReadBackAsTheSameValue) {
  const struct {
    const char* shown;
    int32_t form, type;
    const char* stored;
  } dates[] = {
      {"16/1/2007", 1, 1, "20070116"}, {"6/11/2007", 1, 1, "20071106"},
      {"1/6/2007", 3, 2, "20070106"},  {"2007/6/1", 15, 1, "20070106"},
      {"2007-1-6", 17, 2, "20070106"}, {"6/Nov/2007", 2, 1, "20071106"},
      {"96/1/6", 7, 3, "20070106"},    {"96/6/1", 8, 4, "20070106"},
      {"29/2/2024", 1, 1, "20240229"}, {"31/12/1999", 1, 1, "19991231"},
  };
  for (const auto& c : dates) {
    char buffer[16];
    const bool ok = CutDate(c.shown, buffer, sizeof buffer, c.form, c.type);
    EXPECT_EQ(ok ? std::string(buffer) : kRefused, c.stored)
        << c.shown << " form " << c.form << " type " << c.type;
  }
  const struct {
    const char* shown;
    int32_t form;
    const char* stored;
  } times[] = {
      {"2:05 AM", 3, "020500"}, {"2:05:07 AM", 1, "020507"}, {"2:05 PM", 3, "140500"},
      {"9:5", 4, "090500"},     {"14:5:7", 2, "140507"},     {"0:00:00", 2, "000000"},
  };
  // A stored time has six digits whatever the form: parts are padded to two digits and missing
  // seconds become 00. So "9:5" in form 4 gives 090500, and "2:05 PM" gives hour 2 + 12 = 14 and
  // then 0500.
  for (const auto& c : times) {
    char buffer[16];
    const bool ok = CutTime(c.shown, buffer, sizeof buffer, c.form);
    EXPECT_EQ(ok ? std::string(buffer) : kRefused, c.stored) << c.shown << " form " << c.form;
  }
}

// Forms 1 and 3 are twelve-hour times. PM adds 12 except to 12 itself, so 02:05 PM is 1405 but
// 12:05 PM stays 1205, while 12:30 AM becomes 0030. Forms 2 and 4 take the hour as typed and need
// no AM or PM.
TEST(CutTime, NeedsTheMeridiemOfATwelveHourTime) {
  const struct {
    const char* shown;
    int32_t form;
    const char* stored;
  } cases[] = {
      {"02:05:00 PM", 1, "140500"},
      {"12:05:00 PM", 1, "120500"},
      {"12:30:15 AM", 1, "003015"},
      {"09:30:15 am", 1, "093015"},
      {"12:30 AM", 3, "003000"},
      {"02:30 PM", 3, "143000"},
      {"14:05", 4, "140500"},
      {"14:05:30", 2, "140530"},
      // Neither AM nor PM refuses the time rather than drop its hour.
      {"02:05:00", 1, kRefused},
      {"02:05 XM", 3, kRefused},
      // An afternoon hour past 12 would be a time that does not exist, 25:00.
      {"13:00:00 PM", 1, kRefused},
      {"13:30 PM", 3, kRefused},
      {"", 2, kRefused},
      {"14:05:300000", 2, kRefused},
      {"14:05", 0, kRefused},
  };
  for (const auto& c : cases) {
    char buffer[16];
    const bool ok = CutTime(c.shown, buffer, sizeof buffer, c.form);
    EXPECT_EQ(ok ? std::string(buffer) : kRefused, c.stored) << c.shown << " form " << c.form;
  }
}

TEST(CutOthers, ReadDateTimesPeriodsYearsAndNumbers) {
  char buffer[32];
  // The argument, and with it the Cut call, is evaluated before this body runs, so the shared
  // buffer already holds that call's result when it is copied.
  const auto cut = [&](bool ok) { return ok ? std::string(buffer) : kRefused; };
  const int32_t size = sizeof buffer;
  EXPECT_EQ(cut(CutDateTime("2007/11/06 14:05", buffer, size)), "200711061405");
  EXPECT_EQ(cut(CutDateTime("2007/11/06 14:05:30", buffer, size)), "20071106140530");
  EXPECT_EQ(cut(CutDateTime("2007/11/06 14:05:30.123", buffer, size)), "20071106140530123");
  EXPECT_EQ(cut(CutDateTime("2007/11/06", buffer, size)), "20071106");
  EXPECT_EQ(cut(CutDateTime("2007/11", buffer, size)), kRefused);
  // Parts typed with fewer digits are the same date and time, not cut at the wrong places.
  EXPECT_EQ(cut(CutDateTime("2007/11/6 14:05", buffer, size)), "200711061405");
  EXPECT_EQ(cut(CutDateTime("2007/1/6", buffer, size)), "20070106");
  EXPECT_EQ(cut(CutDateTime("2007/11/06 9:05", buffer, size)), "200711060905");
  EXPECT_EQ(cut(CutDateTime("2007/11/06 9:5:7", buffer, size)), "20071106090507");
  // The fraction is filled up on the right to three digits: .1 is 100 thousandths, not 001.
  EXPECT_EQ(cut(CutDateTime("2007/11/06 14:05:30.1", buffer, size)), "20071106140530100");
  EXPECT_EQ(cut(CutDateTime("", buffer, size)), kRefused);

  EXPECT_EQ(cut(CutPeriod("01/2007", buffer, size, 1)), "012007");
  EXPECT_EQ(cut(CutPeriod("01/96", buffer, size, 3)), "012007");
  EXPECT_EQ(cut(CutPeriod("012007", buffer, size, 1)), kRefused);
  EXPECT_EQ(cut(CutPeriod("01/x", buffer, size, 4)), kRefused);
  // A period typed with one digit is the same period: the year keeps its place.
  EXPECT_EQ(cut(CutPeriod("1/2007", buffer, size, 1)), "012007");
  EXPECT_EQ(cut(CutPeriod("9/96", buffer, size, 3)), "092007");

  EXPECT_EQ(cut(CutOnlyYear("96", buffer, size, 2)), "2007");
  // 189 + 1911 = 2100, the same year that is refused below when typed with four digits.
  EXPECT_EQ(cut(CutOnlyYear("189", buffer, size, 2)), kRefused);
  EXPECT_EQ(cut(CutOnlyYear("2007", buffer, size, 1)), "2007");
  EXPECT_EQ(cut(CutOnlyYear("2100", buffer, size, 1)), kRefused);

  EXPECT_EQ(cut(CutPercentage("12.50%", buffer, size)), "12.50");
  EXPECT_EQ(cut(CutPercentage("12", buffer, size)), "12");  // typed without its sign
  // An empty percentage succeeds with empty text, unlike an empty time or date-time, which is
  // refused.
  EXPECT_EQ(cut(CutPercentage("", buffer, size)), "");
  // A negative amount stays negative.
  EXPECT_EQ(cut(CutCurrency("-$1,234.50", buffer, size)), "-1234.50");
  EXPECT_EQ(cut(CutCurrency("$-1,234.50", buffer, size)), "-1234.50");
  EXPECT_EQ(cut(CutCurrency("$1,234.50", buffer, size)), "1234.50");
  EXPECT_EQ(cut(CutSeparator("1,234,567", buffer, size)), "1234567");
  // Not all commas go: the leading one and one of the adjacent pair stay.
  EXPECT_EQ(cut(CutSeparator(",1,,2", buffer, size)), ",1,2");

  EXPECT_EQ(cut(CutAccount("1234-567-890", buffer, size, nullptr, 1)), "1234567890");
  EXPECT_EQ(cut(CutAccount("ab12-cd", buffer, size, nullptr, 2)), "AB12CD");
  // Text past the last group of the default mask is kept, so all twelve digits survive.
  EXPECT_EQ(cut(CutAccount("1234-567-89012", buffer, size, nullptr, 1)), "123456789012");
  EXPECT_EQ(cut(CutAccount("12(34)", buffer, size, "xx(xx)", 1)), "1234");
  // A literal passes over a whole character of the text, one or two bytes, as an 'x' takes one.
  EXPECT_EQ(cut(CutAccount("ab\xA4\x61\xA4\x41-wx", buffer, size, nullptr, 1)),
            "ab\xA4\x61\xA4\x41wx");
  // The mask's dash takes the place of the two-byte character, which is dropped without being
  // compared, and the text past the end of the mask, yz, is kept. A digit or a letter from a to f
  // right after \x61 would be read as part of the escape.
  EXPECT_EQ(cut(CutAccount("ab\xA4\x61wxyz", buffer, size, "xx-xx", 1)), "abwxyz");
  char small[6];
  // Ten characters remain without the dashes, and with the terminating null they need 11 bytes.
  EXPECT_FALSE(OutAC_Mask("1234-567-890", small, sizeof small, "xxxx-xxx-xxx"));
}

}  // namespace
}  // namespace merovane
