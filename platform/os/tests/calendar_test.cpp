/*
 * Checks calendar arithmetic by round trips and known dates, and the byte reader and writer across
 * both byte orders.
 */
#include "platform/os/calendar.h"

#include <gtest/gtest.h>

#include "platform/os/bytes.h"

namespace platform::os {
namespace {

TEST(Calendar, DaysRoundTripOverFourCenturies) {
  // The range takes in negative day numbers and the century years 1800, 1900 and 2100, which have
  // no leap day, beside 2000, which has one.
  for (int64_t days = DaysFromCivil({1800, 1, 1}); days < DaysFromCivil({2200, 1, 1}); ++days) {
    const CivilDate date = CivilFromDays(days);
    ASSERT_TRUE(IsValidDate(date.year, date.month, date.day)) << days;
    ASSERT_EQ(DaysFromCivil(date), days);
  }
  EXPECT_EQ(DaysFromCivil({1970, 1, 1}), 0);
  EXPECT_EQ(JulianDayNumber({2000, 1, 1}), 2451545);
  EXPECT_EQ(DayOfWeek(DaysFromCivil({2024, 2, 29})), 4);  // a Thursday
  // This Sunday is day -4, so the weekday must also come out right below zero.
  EXPECT_EQ(DayOfWeek(DaysFromCivil({1969, 12, 28})), 0);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

TEST(ByteReader, StopsAtTheEndAndStaysFailed) {
  const uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0x05};
  ByteReader reader(data, sizeof data);
  EXPECT_EQ(reader.U16(), 0x0201);
  EXPECT_EQ(reader.U16BE(), 0x0304);
  EXPECT_TRUE(reader.ok());
  // Four of five bytes are used, so a four-byte read fails and gives 0.
  EXPECT_EQ(reader.U32(), 0u);
  EXPECT_FALSE(reader.ok());
  EXPECT_EQ(reader.U8(), 0);  // nothing more once failed, though a byte remains
  ByteWriter writer;
  writer.U32BE(0x01020304);
  writer.U16(0xBEEF);
  ByteReader back(writer.bytes());
  EXPECT_EQ(back.U32(), 0x04030201u);
  EXPECT_EQ(back.U16(), 0xBEEF);
  EXPECT_TRUE(back.AtEnd());
}

}  // namespace
}  // namespace platform::os
