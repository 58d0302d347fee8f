/*
 * Checks that a date pattern and its separator become the order and part forms of a DATEFORMAT,
 * first with fixed patterns and then with the locale of the machine that runs the test. A pattern
 * needs a year, a month and a day with one separator between neighbours; otherwise the call
 * returns false and marks the order as none.
 */
#include "foundation/format/locale_format.h"

#include <gtest/gtest.h>

#include "foundation/format/date_mask.h"

namespace merovane {
namespace {

TEST(LocaleFormat, ReadsTheOrderAndFormsOfAPattern) {
  const struct {
    const char *separator, *pattern;
    DATEFORMAT mask;
    bool ok;
  } cases[] = {
      {"/", "yyyy/M/d", {'/', 0, 1, 0, 0, 7, 7}, true},
      {"/", "MM/dd/yy", {'/', 2, 0, 1, 1, 7, 7}, true},
      {"-", "dd-MMM-yyyy", {'-', 1, 1, 2, 1, 7, 7}, true},
      {".", "d. MMMM yyyy", {'.', 255, 1, 3, 0, 7, 7}, false},  // one separator
      {"/", "yyyy/M/d/", {'/', 255, 1, 0, 0, 7, 7}, false},
      {"/", "yyyy/Md/d", {'/', 255, 1, 0, 0, 7, 7}, false},
      {"/", "d/d/yyyy", {'/', 255, 1, 0, 0, 7, 7}, false},
  };
  for (const auto& c : cases) {
    // No expected form is 9, so a form left unwritten would show, even for a refused pattern.
    DATEFORMAT mask{0, 9, 9, 9, 9, 7, 7};
    EXPECT_EQ(MaskFromDatePattern(c.separator, c.pattern, &mask), c.ok) << c.pattern;
    EXPECT_EQ(mask.separator, c.mask.separator) << c.pattern;
    EXPECT_EQ(mask.order, c.mask.order) << c.pattern;
    EXPECT_EQ(mask.year_form, c.mask.year_form) << c.pattern;
    EXPECT_EQ(mask.month_form, c.mask.month_form) << c.pattern;
    EXPECT_EQ(mask.day_form, c.mask.day_form) << c.pattern;
    EXPECT_EQ(mask.week_pad, 7) << c.pattern;  // the pad flags are not touched
  }
  // Zeroed, the order reads as year-month-day, so a refusal has to write kNone itself.
  DATEFORMAT mask{};
  EXPECT_FALSE(MaskFromDatePattern("", "yyyy/M/d", &mask));
  EXPECT_EQ(mask.order, DateOrder::kNone);
}

TEST(LocaleFormat, ReadsTheUsersLocale) {
  DATEFORMAT mask{};
  // The machine's locale decides the answer; whatever it is, a mask that reads it comes back.
  if (GetLocaleFormat(&mask)) {
    EXPECT_LE(mask.order, DateOrder::kMonthDayYear);
    EXPECT_NE(mask.separator, 0);
  } else {
    EXPECT_EQ(mask.order, DateOrder::kNone);
  }
  EXPECT_FALSE(GetLocaleFormat(nullptr));
}

}  // namespace
}  // namespace merovane
