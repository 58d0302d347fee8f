/*
 * Checks the conversion of moments to calendar parts, the running clocks, date patterns taken from
 * the locale, and comparison without regard to case. The tests set TZ and LC_ALL for the whole
 * process and do not restore them.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os/clock.h"
#include "platform/os/locale.h"

namespace platform::os {
namespace {

TEST(Clock, BreaksMomentsIntoTheirParts) {
  setenv("TZ", "Asia/Taipei", 1);  // UTC+8, no daylight saving since 1979
  tzset();
  const SystemTime utc = UtcTimeOf(1704502800, 123456789);  // 2024-01-06 01:00:00.123 UTC
  EXPECT_EQ(utc, (SystemTime{{2024, 1, 6}, 1, 0, 0, 123, 6}));
  // Eight hours ahead of UTC, 01:00 becomes 09:00. The nanoseconds are cut to 999 milliseconds,
  // not rounded up into the next second.
  const SystemTime local = LocalTimeOf(1704502800, 999999999);
  EXPECT_EQ(local, (SystemTime{{2024, 1, 6}, 9, 0, 0, 999, 6}));
  // One nanosecond before the epoch belongs to the previous second, so the parts round down to the
  // last millisecond of 1969.
  EXPECT_EQ(UtcTimeOf(0, -1), (SystemTime{{1969, 12, 31}, 23, 59, 59, 999, 3}));

  const SystemTime now = UtcNow();
  EXPECT_GE(now.date.year, 2024);
  EXPECT_EQ(now.day_of_week, DayOfWeek(DaysFromCivil(now.date)));
  const uint64_t tick = TickMilliseconds();
  const int64_t count = HighResolutionCount();
  SleepMilliseconds(5);
  EXPECT_GE(TickMilliseconds() - tick, 5u);
  // A 200th of the frequency is the number of counts in 5 milliseconds.
  EXPECT_GE(HighResolutionCount() - count, HighResolutionFrequency() / 200);
}

TEST(Locale, DatePatternsFromStrftimeFormats) {
  const struct {
    const char16_t *format, *pattern;
  } cases[] = {
      {u"%m/%d/%y", u"MM/dd/yy"},   {u"%Y年%m月%d日", u"yyyy年MM月dd日"},
      {u"%d.%m.%Y", u"dd.MM.yyyy"}, {u"%e %B %Ey", u"d MMMM yy"},
      {u"%F", u"yyyy-MM-dd"},
  };
  for (const auto& c : cases) EXPECT_EQ(locale::PatternFromStrftime(c.format), c.pattern);

  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(locale::ShortDatePattern(), u"MM/dd/yy");
  EXPECT_EQ(locale::DateSeparator(), u"/");
  // A locale that does not exist gives the same pattern as "C".
  setenv("LC_ALL", "no_SUCH.locale", 1);
  EXPECT_EQ(locale::ShortDatePattern(), u"MM/dd/yy");
}

TEST(Locale, ComparesIgnoringCaseCharacterByCharacter) {
  const struct {
    std::string a, b;
    int sign;
  } cases[] = {
      {"Column", "COLUMN", 0},
      {"abc", "abd", -1},
      {"ab", "abc", -1},
      {"\xA2\xCF", "\xA2\xE9", 0},  // full-width A and a
      {"\xA4\x61", "\xA4\x41", 1},  // two characters whose second bytes are 'a' and 'A'
      {"\xA3\x44", "\xA3\x5C", 0},  // Greek alpha, capital and small
      {"\xFF", "\xFF", 0},          // bytes that are no character equal only themselves
      {"\xFF", "?", 1},
  };
  for (const auto& c : cases) {
    const int order = locale::CompareIgnoringCase(c.a, c.b);
    // Reduces the result to -1, 0 or 1, since only its sign matters here.
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " " << c.b;
  }
  EXPECT_EQ(locale::CompareIgnoringCase(u"Straße", u"STRASSE"), 1);  // folding is one to one
  // Capital sigma matches both small forms, the one that ends a word included.
  EXPECT_EQ(locale::CompareIgnoringCase(u"ΣΟΦΟΣ", u"σοφος"), 0);
}

}  // namespace
}  // namespace platform::os
