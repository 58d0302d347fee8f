/*
 * Feeds stored dates, periods and text to the conversion functions and compares the query text
 * they write. Dates and quoted values run through tables with a fresh buffer per row. The two
 * period calls share one buffer, so the second has to replace what the first wrote.
 */
#include "query/normalize_values.h"

#include <gtest/gtest.h>

#include <string>

namespace merovane {
namespace {

TEST(NormalizeValues, DatesByKind) {
  const DATEFORMAT dmy{'/', 1, 1, 1, 1, 0, 0};
  const DATEFORMAT padded{'-', 1, 1, 2, 0, 1, 1};
  // Day 61 is 31 + 29 + 1 in the leap year 2024. Week 1 ends on Saturday 6 January, so Sunday the
  // 7th already falls in week 2.
  const struct {
    const char* date;
    uint8_t kind;
    const DATEFORMAT* mask;
    int16_t result;
    const char* text;
  } cases[] = {
      {"19000815", 111, &dmy, 1, "Q3/1900"},
      {"20241231", 111, &dmy, 1, "Q4/2024"},
      {"20240701", 113, &dmy, 1, "H2/2024"},
      {"20240301", 114, &dmy, 1, "D61/2024"},
      {"20240301", 114, &padded, 1, "D061-2024"},
      {"20240106", 112, &dmy, 1, "W1/2024"},
      {"20240107", 112, &padded, 1, "W02-2024"},
      {"20240305", 103, &dmy, 1, "05/03/2024"},
      {"20240305", 103, &padded, 1, "5-Mar-2024"},
      {"20240305", 101, &dmy, 1, "03/2024"},
      {"20240305", 100, &dmy, 1, "2024"},
      {"00000000", 103, &dmy, 1, "''"},
      {"2024\?\?\?\?", 103, &padded, 1, "?\?-?-2024"},
      {"2024\?\?\?\?", 111, &dmy, 1, "Q?/2024"},
      {"20240305", 104, &dmy, -1, ""},
  };
  for (const auto& c : cases) {
    char buffer[20] = {};
    DATEFORMAT mask = *c.mask;
    EXPECT_EQ(ConvertDate(c.date, buffer, sizeof buffer, c.kind, &mask), c.result) << c.date;
    if (c.result == 1) {
      EXPECT_STREQ(buffer, c.text) << c.date << " " << int{c.kind};
    }
  }
}

TEST(NormalizeValues, PeriodsAndQuotedText) {
  char buffer[10];
  ConvertPeriod("190001", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "01/1900");
  ConvertPeriod("19001", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");

  const struct {
    const char* value;
    uint32_t width;
    const char* text;
  } cases[] = {
      {"O'NEIL", 8, "O\\'NEIL  "},
      {"AB", 5, "AB   "},
      {"\xB3\x5C\xA5\x5C", 3, "\xB3\x5C\xA5\x5C "},  // two characters of width 3
      {"''", 2, "\\'\\'"},
      {"a\\@b\\#\\", 3, "a\\\\@b\\\\#\\"},  // '@' and '#' after a backslash are escaped
  };
  for (const auto& c : cases) {
    char text[64];
    // The width counts characters, not bytes, and is a minimum: two double-byte characters at
    // width 3 gain one blank, while seven characters at width 3 stay whole.
    EXPECT_EQ(AddEscapeCharToQuotation(c.value, text, sizeof text, c.width), 1);
    EXPECT_STREQ(text, c.text) << c.value;
  }
  // Three bytes fit before the terminator, too few for the second two-byte character.
  char small[4];
  AddEscapeCharToQuotation("\xB3\x5C\xA5\x5C", small, sizeof small, 0);
  EXPECT_STREQ(small, "\xB3\x5C");  // cut at a character boundary
}

}  // namespace
}  // namespace merovane
