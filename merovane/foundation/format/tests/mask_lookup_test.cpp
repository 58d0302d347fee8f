/*
 * Checks the functions that work from a DATEFORMAT mask: writing a stored date under a mask,
 * finding the mask that fits a typed text, and mapping a mask to a numbered display form and type.
 * Fixed tables cover the orders, the part forms and the refusals. The last test ties writing and
 * reading together by sending many dates through YMDConvertMaskDate and back through
 * MaskDateConverter under the same mask.
 */
#include "foundation/format/mask_lookup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/format/date_mask.h"
#include "platform/os/calendar.h"

namespace merovane {
namespace {

// Year form 0 is two digits, 1 four digits and 2 the year minus 1911, so 2024 is 113. Month form 0
// is a plain number, 1 two digits, 2 a short name and 3 the full name. Day form 0 is plain and 1
// two digits.
constexpr DATEFORMAT Mask(char separator, uint8_t order, uint8_t year, uint8_t month, uint8_t day) {
  return {separator, order, year, month, day, 0, 0};
}

std::string Write(const char* date, const DATEFORMAT& mask, int32_t length = -1,
                  int32_t size = 32) {
  // The starting text exposes a call that returns true without writing anything. A length of -1
  // stands for the whole date text.
  char out[32] = "untouched";
  return YMDConvertMaskDate(date, out, size, &mask, length) ? out : "-";
}

TEST(YMDConvertMaskDate, WritesEachOrder) {
  EXPECT_EQ(Write("20240305", Mask('/', 1, 1, 2, 1)), "05/Mar/2024");
  EXPECT_EQ(Write("20240305", Mask('-', 0, 1, 1, 1)), "2024-03-05");
  EXPECT_EQ(Write("20240305", Mask('/', 2, 0, 0, 0)), "3/5/24");
  EXPECT_EQ(Write("20240305", Mask('/', 7, 2, 3, 0)), "March/113");
  EXPECT_EQ(Write("20240305", Mask('/', 8, 0, 0, 0)), "24");
  EXPECT_EQ(Write("20240305", Mask(0, 0, 1, 1, 1)), "20240305");
  EXPECT_EQ(Write("20240305", Mask('/', 3, 1, 1, 1)), "-");
  EXPECT_EQ(Write("20240305", Mask('/', 255, 1, 1, 1)), "-");
  EXPECT_EQ(Write("20240230", Mask('/', 1, 1, 1, 1)), "-");
  EXPECT_EQ(Write("2024030514", Mask('/', 1, 1, 1, 1)), "-");
  // The length of 8 leaves the time out; the ten digits above, taken whole, are refused.
  EXPECT_EQ(Write("202403051405", Mask('/', 1, 1, 1, 1), 8), "05/03/2024");
  EXPECT_EQ(Write("2024035x", Mask('/', 1, 1, 1, 1), 8), "-");
  EXPECT_EQ(Write("20240305", Mask('/', 1, 1, 1, 1), 7), "-");
  EXPECT_EQ(Write("19050305", Mask('/', 1, 2, 1, 1)), "-");  // no era year before 1911
  EXPECT_EQ(Write("20240305", Mask('/', 1, 1, 5, 1)), "-");  // no such month form
  EXPECT_EQ(Write("20240305", Mask('/', 1, 1, 2, 1), -1, 11), "-");
  // Eleven characters and the terminating null need exactly 12 bytes.
  EXPECT_EQ(Write("20240305", Mask('/', 1, 1, 2, 1), -1, 12), "05/Mar/2024");
}

// The mask found does not record padding: 5/3/24 and 05/03/24 both give month and day form 0. A
// date that does not exist, such as 31/2/2024, is refused even though its layout fits.
TEST(GetMaskingByMaskingDate, FindsTheFirstSlotThatReadsTheText) {
  const DATEFORMAT source = Mask('/', DateOrder::kDayMonthYear, 1, 1, 1);
  const struct {
    const char* text;
    DATEFORMAT found;
  } cases[] = {
      {"5/3/24", Mask('/', 1, 0, 0, 0)},      {"05/03/24", Mask('/', 1, 0, 0, 0)},
      {"05/Mar/2024", Mask('/', 1, 1, 2, 0)}, {"5/March/2024", Mask('/', 1, 1, 3, 0)},
      {"2024", Mask(0, 8, 1, 0, 0)},          {"3/24", Mask('/', 7, 0, 0, 0)},
      {"Mar/2024", Mask('/', 7, 1, 2, 0)},    {"Q1/2024", Mask('/', 3, 1, 0, 0)},
      {"H2/24", Mask('/', 4, 0, 0, 0)},       {"D060/2024", Mask('/', 5, 1, 0, 0)},
      {"W10/2024", Mask('/', 6, 1, 0, 0)},
  };
  for (const auto& c : cases) {
    DATEFORMAT found{};
    ASSERT_TRUE(GetMaskingByMaskingDate(c.text, &found, &source)) << c.text;
    EXPECT_TRUE(found == c.found) << c.text;
  }
  DATEFORMAT found{};
  EXPECT_FALSE(GetMaskingByMaskingDate("yesterday", &found, &source));
  EXPECT_FALSE(GetMaskingByMaskingDate("31/2/2024", &found, &source));
}

// Type 1 puts the day before the month and type 2 the month before the day. With '/', a two-digit
// year or an unpadded day has no display form; with '-', the rows for forms 17 and 4 map in spite
// of them.
TEST(ConvertDateFormatMode, MapsMasksToDisplayForms) {
  const struct {
    DATEFORMAT mask;
    int32_t form, type;  // form 0: none
  } cases[] = {
      {Mask('/', 0, 1, 1, 1), 15, 2}, {Mask('/', 2, 1, 1, 1), 1, 2},
      {Mask('/', 1, 1, 1, 1), 1, 1},  {Mask('/', 1, 1, 2, 1), 2, 1},
      {Mask('/', 0, 1, 2, 1), 16, 2}, {Mask('-', 0, 0, 1, 0), 17, 2},
      {Mask('-', 2, 1, 2, 1), 4, 2},  {Mask('-', 1, 0, 2, 0), 4, 1},
      {Mask('/', 1, 0, 1, 1), 0, 0},  {Mask('/', 1, 1, 1, 0), 0, 0},
      {Mask('/', 1, 1, 3, 1), 0, 0},  {Mask('/', 7, 1, 1, 1), 0, 0},
      {Mask('.', 1, 1, 1, 1), 0, 0},
  };
  for (const auto& c : cases) {
    int32_t form = 0, type = 0;
    EXPECT_EQ(ConvertDateFormatMode(&c.mask, &form, &type), c.form != 0);
    EXPECT_EQ(form, c.form);
    EXPECT_EQ(type, c.type);
  }
  EXPECT_TRUE(ChkSupportedDateFormat(&cases[0].mask));
  EXPECT_TRUE(ChkSupportedDateFormat(&cases[6].mask));
  // Having a display form is not enough: this mask maps to form 4, type 1 above and is still not
  // supported. Rows are picked by position here, so one inserted before them changes which masks
  // are tested.
  EXPECT_FALSE(ChkSupportedDateFormat(&cases[7].mask));
  const DATEFORMAT full_name = Mask('/', 1, 1, 3, 1);
  EXPECT_FALSE(ChkSupportedDateFormat(&full_name));
  char buffer[16];
  EXPECT_FALSE(FilterDate("20240305", &full_name, buffer, sizeof buffer));
}

}  // namespace
}  // namespace merovane

namespace merovane {
namespace {

// Every date written under a mask reads back under the same mask, for every order, form and
// separator that writes a whole date.
TEST(YMDConvertMaskDate, WhatItWritesReadsBack) {
  // The hundred years from 1951 to 2050 hold each two-digit year once, so year form 0 comes back
  // right only if 51 to 99 are read as 19xx and 00 to 50 as 20xx. Steps of 37 days give 988 dates,
  // each tried under 192 masks.
  const int64_t first = platform::os::DaysFromCivil({1951, 1, 1});
  const int64_t last = platform::os::DaysFromCivil({2050, 12, 31});
  for (int64_t days = first; days <= last; days += 37) {
    const platform::os::CivilDate d = platform::os::CivilFromDays(days);
    char stored[40];
    std::snprintf(stored, sizeof stored, "%04d%02d%02d", d.year, d.month, d.day);
    for (char separator : {'/', '-'}) {
      for (uint8_t order : {0, 1, 2, 7}) {
        for (uint8_t year = 0; year < 3; ++year) {
          for (uint8_t month = 0; month < 4; ++month) {
            for (uint8_t day = 0; day < 2; ++day) {
              const DATEFORMAT mask = Mask(separator, order, year, month, day);
              char written[32];
              char read[16];
              ASSERT_TRUE(YMDConvertMaskDate(stored, written, sizeof written, &mask, -1));
              ASSERT_TRUE(MaskDateConverter(written, read, sizeof read, 0, &mask, '?')) << written;
              // Order 7 writes no day, and reading fills in the first of the month: 20240305 comes
              // back as 20240301.
              const std::string expected =
                  order == DateOrder::kMonthYear ? std::string(stored, 6) + "01" : stored;
              ASSERT_EQ(read, expected) << written;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace merovane
