/*
 * Checks the conversions between stored and shown text that are chosen by a field's mode:
 * TranFilter for showing, FilterOutput for storing, and Filter, which guesses the mode of typed
 * text. A Field holds the settings of one call; Show and Store hand them on in the same parameter
 * order and turn a false return into a marker string. Some tables pin down one direction, others
 * send a value through Show and then Store with the same Field to see what comes back. Filter is
 * called directly, since it also reports a mode.
 */
#include "foundation/format/field_format.h"

#include <gtest/gtest.h>

#include <string>

namespace merovane {
namespace {

constexpr const char* kRefused = "-";

// A case names just the settings that differ from the defaults. Leaving out mode makes it 0, which
// TranFilter refuses. Designated initializers must follow the order of declaration, so moving a
// member can stop the tables from compiling.
struct Field {
  int32_t mode;
  int32_t display_form = 1;
  int32_t date_type = 1;
  int32_t number_type = 1;
  int32_t front = 0;
  int32_t back = 0;
  const char* mask = nullptr;
  const DATEFORMAT* date_mask = nullptr;
  const DATEFORMAT* input_mask = nullptr;
};

// The size is what the called function is told, not the real capacity: a case may pass less than
// 40 to provoke a refusal, but must not pass more.
std::string Show(const char* stored, const Field& f, int32_t size = 40) {
  char buffer[40];
  return TranFilter(stored, f.mode, f.display_form, f.date_type, f.number_type, buffer, size,
                    f.front, f.back, f.mask, f.date_mask, f.input_mask)
             ? buffer
             : kRefused;
}

std::string Store(const char* shown, const Field& f, int32_t size = 40) {
  char buffer[40];
  return FilterOutput(shown, f.mode, f.display_form, f.date_type, f.number_type, buffer, size,
                      f.front, f.back, f.mask, f.date_mask, f.input_mask)
             ? buffer
             : kRefused;
}

// For text, front is the number of bytes to keep, with 0 for no cut, and a front beyond the end
// changes nothing. Display form 1 keeps the case, 2 raises it and 3 lowers it.
TEST(TranFilter, TextIsCutAndCased) {
  EXPECT_EQ(Show("abcdef", {.mode = 1, .display_form = 2, .front = 3}, 10), "ABC");
  // Three letters and the terminating null need four bytes.
  EXPECT_EQ(Show("abcdef", {.mode = 1, .display_form = 2, .front = 3}, 3), kRefused);
  EXPECT_EQ(Show("AbC", {.mode = 1, .display_form = 3}), "abc");
  EXPECT_EQ(Show("AbC", {.mode = 1, .display_form = 1, .front = 5}), "AbC");
  // Code page 950 text: a two-byte character is not cut in half, and its second byte (here
  // 0x61 and 0x41, 'a' and 'A') is not case-changed.
  EXPECT_EQ(Show("a\xA4\x61\xA4\x41", {.mode = 1, .display_form = 2}), "A\xA4\x61\xA4\x41");
  EXPECT_EQ(Show("ab\xA4\x61", {.mode = 1, .display_form = 1, .front = 3}), "ab");
}

// For numbers, front limits the digits before the point and back fixes the decimals: back 2 fills
// 1234.5 up to 1234.50, and front 5 refuses 123456. Commas do not count, so 1,234,567 fits a front
// of 7. Display form 2 refuses a positive number and form 3 a negative one, while number_type 2
// shows zero as a single blank.
TEST(TranFilter, NumbersFollowTheirDigitsSignRuleAndBlankZero) {
  const struct {
    const char* stored;
    Field field;
    const char* shown;
  } cases[] = {
      {"1234.5", {.mode = 2, .front = 5, .back = 2}, "1234.50"},
      {"-1234.5", {.mode = 2, .display_form = 3, .front = 5, .back = 2}, kRefused},
      {"1234.5", {.mode = 2, .display_form = 2, .front = 5, .back = 2}, kRefused},
      {"-12", {.mode = 2, .display_form = 2, .front = 5}, "-12"},
      {"0", {.mode = 2, .number_type = 2, .front = 5, .back = 2}, " "},
      {"0", {.mode = 2, .front = 5, .back = 2}, "0.00"},
      {"123456", {.mode = 2, .front = 5}, kRefused},
      {"1234567", {.mode = 4, .front = 7}, "1,234,567"},
      {"1,234,567", {.mode = 4, .front = 7}, "1,234,567"},
      {"-1234.5", {.mode = 5, .front = 5, .back = 2}, "-$1,234.50"},
      {"$1,234.5", {.mode = 5, .front = 5, .back = 2}, "$1,234.50"},
      {"1e5", {.mode = 2, .front = 6}, kRefused},
      {"1e5", {.mode = 3, .front = 6}, kRefused},
      {"12.5", {.mode = 8, .front = 3, .back = 1}, "12.5%"},
      {"", {.mode = 8, .front = 3, .back = 1}, "0.0%"},
      {"12.5%", {.mode = 8, .front = 3, .back = 1}, kRefused},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(c.stored, c.field), c.shown) << c.stored;
}

// Display form 30 works through date_mask and is refused without one. Text that is not in stored
// form is read through input_mask if there is one, otherwise in the display mask's own order, so
// 5/3/24 is day 5 of month 3.
TEST(TranFilter, DatesTimesAndTheOtherModes) {
  const DATEFORMAT display{'/', DateOrder::kDayMonthYear, 1, 2, 1, 0, 0};
  const DATEFORMAT input{'-', DateOrder::kYearMonthDay, 1, 1, 1, 0, 0};
  // Mode 10 takes a single character, raises it to upper case and, given a mask, accepts just the
  // letters listed there; a blank passes in mode 11 but not in mode 10. In mode 12 a separator is
  // written only when a character follows it, so 1234 gets no trailing dash.
  const struct {
    const char* stored;
    Field field;
    const char* shown;
  } cases[] = {
      {"20071106", {.mode = 6, .display_form = 2}, "06/Nov/2007"},
      {"20071106", {.mode = 6, .display_form = 30, .date_mask = &display}, "06/Nov/2007"},
      {"5/3/24", {.mode = 6, .display_form = 30, .date_mask = &display}, "05/Mar/2024"},
      {"2024-03-05",
       {.mode = 6, .display_form = 30, .date_mask = &display, .input_mask = &input},
       "05/Mar/2024"},
      {"20071106", {.mode = 6, .display_form = 30}, kRefused},
      {"yesterday", {.mode = 6, .display_form = 30, .date_mask = &display}, kRefused},
      {"1405", {.mode = 7, .display_form = 1}, "02:05:00 PM"},
      {"012007", {.mode = 9, .date_type = 3}, "01/96"},
      {"01200", {.mode = 9}, kRefused},
      {"y", {.mode = 10}, "Y"},
      {" ", {.mode = 10}, kRefused},
      {" ", {.mode = 11}, " "},
      {"b", {.mode = 10, .mask = "abc"}, "B"},
      {"d", {.mode = 10, .mask = "abc"}, kRefused},
      {"yn", {.mode = 10}, kRefused},
      {"1234567890", {.mode = 12}, "1234-567-890"},
      {"12345", {.mode = 12}, "1234-5"},
      {"1234", {.mode = 12}, "1234"},
      {"123456789012", {.mode = 12}, "1234-567-89012"},
      {"ab12cd", {.mode = 12, .display_form = 2, .mask = "xx-xx-xx"}, "AB-12-CD"},
      {"7", {.mode = 13}, "2007"},
      {"2007", {.mode = 13, .date_type = 4}, "96"},
      {"200711061405", {.mode = 14}, "2007/11/06 14:05"},
      {"2007110", {.mode = 14}, kRefused},
      {"x", {.mode = 15}, kRefused},
      {"x", {.mode = 0}, kRefused},
      {"x", {.mode = 1, .display_form = 0}, kRefused},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(c.stored, c.field), c.shown) << c.stored << " mode " << c.field.mode;
  }
  char buffer[8];
  EXPECT_FALSE(TranFilter(nullptr, 1, 1, 1, 1, buffer, 8, 0, 0, nullptr, nullptr, nullptr));
  EXPECT_FALSE(TranFilter("x", 1, 1, 1, 1, nullptr, 8, 0, 0, nullptr, nullptr, nullptr));
  // The result is the number of bytes the literals of a mask take, not the length of the mask: two
  // dashes give 2.
  EXPECT_EQ(GetMaskLen("xxxx-xxx-xxx"), 2);
  EXPECT_EQ(GetMaskLen(nullptr), 0);
}

TEST(FilterOutput, StoresWhatTranFilterShows) {
  const DATEFORMAT display{'/', DateOrder::kDayMonthYear, 1, 2, 1, 0, 0};
  // Each stored value has to be in the exact form that FilterOutput writes, or an equal value
  // would fail the comparison: 1234.5 would come back as 1234.50. Display form 3 of a time shows
  // no seconds, so its stored time must end in 00.
  const struct {
    const char* stored;
    Field field;
  } cases[] = {
      {"Some text", {.mode = 1}},
      {"1234.50", {.mode = 2, .front = 5, .back = 2}},
      {"1234567", {.mode = 4, .front = 7}},
      {"-1234.50", {.mode = 5, .front = 5, .back = 2}},
      {"20071106", {.mode = 6, .display_form = 2}},
      {"20071106", {.mode = 6, .display_form = 17, .date_type = 2}},
      {"20071106", {.mode = 6, .display_form = 7, .date_type = 3}},
      {"20071106", {.mode = 6, .display_form = 30, .date_mask = &display}},
      {"140500", {.mode = 7, .display_form = 1}},
      {"003000", {.mode = 7, .display_form = 3}},
      {"12.5", {.mode = 8, .front = 3, .back = 1}},
      {"012007", {.mode = 9, .date_type = 4}},
      {"N", {.mode = 10}},
      {"1234567890", {.mode = 12}},
      {"2007", {.mode = 13, .date_type = 3}},
      {"20071106140530", {.mode = 14}},
  };
  for (const auto& c : cases) {
    const std::string shown = Show(c.stored, c.field);
    // Without this check a refused value would go on to Store as the text "-".
    ASSERT_NE(shown, kRefused) << c.stored << " mode " << c.field.mode;
    EXPECT_EQ(Store(shown.c_str(), c.field), c.stored) << shown << " mode " << c.field.mode;
  }
  // The blank shown for zero goes back to a zero with the field's decimals: back 2 gives 0.00.
  EXPECT_EQ(Store(" ", {.mode = 2, .number_type = 2, .front = 3, .back = 2}), "0.00");
  EXPECT_EQ(Store("   ", {.mode = 5, .number_type = 2, .front = 3, .back = 2}), "0.00");
  // Only a blank is the zero shown as a blank: a number typed after a blank keeps its value.
  EXPECT_EQ(Store(" 12", {.mode = 2, .number_type = 2, .front = 3, .back = 2}), " 12");
  EXPECT_EQ(Store(" 1,234", {.mode = 4, .number_type = 2, .front = 4}), " 1234");
  // Modes 2 and 4 leave the typed blank in the stored text, while mode 5 drops it along with the
  // dollar sign and the comma.
  EXPECT_EQ(Store(" -$1,234.50", {.mode = 5, .number_type = 2, .front = 4, .back = 2}), "-1234.50");
  EXPECT_EQ(Store("1e5", {.mode = 3}), kRefused);
  EXPECT_EQ(Store("20071106", {.mode = 6, .display_form = 30}), kRefused);
  EXPECT_EQ(Store("x", {.mode = 15}), kRefused);
}

// An account in code page 950: each 'x' of the mask takes a whole character, and a two-byte
// literal of the mask is one literal, even when its second byte reads as 'x' (0x78) or a
// letter. The shown account goes back to the value it came from.
TEST(TranFilter, AccountMaskKeepsTwoByteCharactersWhole) {
  // stored_back differs from stored where display form 2 has raised the letters: abc comes back as
  // ABC. In the second case a, b and two two-byte characters fill the first four places, six bytes
  // in all, before the dash. In the last, nothing follows ab, so the literal is not written.
  const struct {
    const char* stored;
    const char* mask;
    int32_t display_form;
    const char* shown;
    const char* stored_back;
  } cases[] = {
      {"abc\xA4\x61", nullptr, 2, "ABC\xA4\x61", "ABC\xA4\x61"},
      {"ab\xA4\x61\xA4\x41wxyz", nullptr, 1, "ab\xA4\x61\xA4\x41-wxy-z", "ab\xA4\x61\xA4\x41wxyz"},
      {"abmn", "xx\xA4\x78xx", 1, "ab\xA4\x78mn", "abmn"},
      {"ab", "xx\xA6\x7Exx", 1, "ab", "ab"},
  };
  for (const auto& c : cases) {
    const Field field{.mode = 12, .display_form = c.display_form, .mask = c.mask};
    const std::string shown = Show(c.stored, field);
    EXPECT_EQ(shown, c.shown) << c.stored;
    EXPECT_EQ(Store(shown.c_str(), field), c.stored_back) << c.stored;
  }
  EXPECT_EQ(GetMaskLen("xx\xA4\x78xx"), 2);
}

// Filter does not store dates and times the way FilterOutput does. A date becomes a day number
// with 1/1/1900 as 1, and a time becomes seconds since midnight: 14 * 3600 + 5 * 60 = 50700. A
// leading apostrophe marks text, so '007 keeps its zeros while 007 becomes 7.
TEST(Filter, GuessesTheFieldModeOfATypedText) {
  const struct {
    const char* typed;
    int32_t mode;  // 0: no mode
    const char* stored;
  } cases[] = {
      {"'007", 1, "007"},      {"-0.50", 2, "-0.5"},   {"007", 2, "7"},
      {"1.5e3", 3, "1.5E+03"}, {"12%", 8, "12"},       {"$1,234.50", 5, "1234.50"},
      {"-$12", 5, "-12"},      {"12,345", 4, "12345"}, {"1/1/1900", 6, "1"},
      {"14:05", 7, "50700"},   {"yesterday", 0, ""},   {"", 0, ""},
      {"-12.5%", 8, "-12.5"},  {"about 12%", 0, ""},   {"%", 0, ""},
  };
  for (const auto& c : cases) {
    char buffer[32] = "";
    uint8_t mode = 0;
    EXPECT_EQ(Filter(buffer, sizeof buffer, &mode, 1, c.typed), c.mode != 0) << c.typed;
    EXPECT_EQ(mode, c.mode) << c.typed;
    // After a refusal the mode must still be 0, but the content of the buffer is not checked.
    if (c.mode != 0) {
      EXPECT_STREQ(buffer, c.stored) << c.typed;
    }
  }
  char small[2];
  uint8_t mode = 0;
  // The result would be -0.5, which needs five bytes with its terminating null.
  EXPECT_FALSE(Filter(small, sizeof small, &mode, 1, "-0.50"));
}

}  // namespace
}  // namespace merovane
