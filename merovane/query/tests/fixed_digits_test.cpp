/*
 * Checks the stored form of fixed-point numbers: front and back digits without a point, where a
 * negative value replaces its last digit by a letter from p for 0 to y for 9. The tests write
 * number text into that form, order stored values, turn them back into display text and convert
 * them to and from scaled 64-bit integers. Since neither point nor layout is stored, the caller
 * has to pass the same digit counts each time.
 */
#include "query/fixed_digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace merovane {
namespace {

TEST(FixedDigits, ConvertsPlainNumbers) {
  // Surplus fraction digits are cut: -12.345 with (3, 2) keeps 01234, and the last 4 becomes t.
  // Too many front digits still return 1 but fill the field with nines and set the flag. Written
  // digits are counted, not their value, so 000012 overflows five places. Minus zero keeps its
  // sign.
  const struct {
    const char* src;
    uint32_t front, back;
    const char* stored;
    bool overflow;
  } cases[] = {
      {"12.5", 5, 2, "0001250", false},   {"-12.5", 5, 2, "000125p", false},
      {"-0.07", 5, 2, "000000w", false},  {"12.345", 3, 2, "01234", false},
      {"-12.345", 3, 2, "0123t", false},  {"1234", 3, 2, "99999", true},
      {"-1234", 3, 2, "9999y", true},     {"-0", 3, 2, "0000p", false},
      {"+00012", 5, 0, "00012", false},   {"000012", 5, 0, "99999", true},
      {".5", 2, 1, "005", false},         {"7.", 2, 1, "070", false},
      {"+12.50", 5, 2, "0001250", false},
  };
  for (const auto& c : cases) {
    char dest[32];
    bool overflow = false;
    // ASSERT ends the test on failure, so an unwritten dest is not read below.
    ASSERT_EQ(Convert2NumberForSave(c.src, dest, sizeof dest, c.front, c.back, &overflow, false), 1)
        << c.src;
    EXPECT_STREQ(dest, c.stored) << c.src;
    EXPECT_EQ(overflow, c.overflow) << c.src;
  }
}

TEST(FixedDigits, RefusesWhatIsNoPlainNumber) {
  // An exponent form or a letter is never copied into the digits, whatever the caller says.
  for (const char* src : {"1E5", "1.5e-3", "12a", "", "-", ".", "1.2.3", "1,000", " 12"}) {
    for (bool sure : {false, true}) {
      char dest[16] = "untouched";
      EXPECT_EQ(Convert2NumberForSave(src, dest, sizeof dest, 5, 2, nullptr, sure), 0) << src;
    }
  }
  char dest[8];
  EXPECT_EQ(Convert2NumberForSave("1", dest, 5, 3, 2, nullptr, false), -1);  // no room for NUL
  // Three front digits, two back digits and the NUL take exactly six bytes.
  EXPECT_EQ(Convert2NumberForSave("1", dest, 6, 3, 2, nullptr, false), 1);
  EXPECT_EQ(Convert2NumberForSave(nullptr, dest, 6, 3, 2, nullptr, false), -1);
  EXPECT_EQ(Convert2NumberForSave("1", nullptr, 6, 3, 2, nullptr, false), -1);
}

TEST(FixedDigits, OrdersByValue) {
  // A plain string comparison would get negatives wrong: 000125p is -12.50 and ranks above
  // 000130p, which is -13.00. Minus zero sorts below zero.
  const struct {
    const char *left, *right;
    int sign;
  } cases[] = {
      {"000125p", "0000010", -1}, {"000125p", "000130p", 1}, {"0001250", "0001250", 0},
      {"0000p", "00000", -1},     {"0001300", "0001250", 1}, {"000000w", "000125p", 1},
  };
  for (const auto& c : cases) {
    const int order = CompareNumber(c.left, c.right, static_cast<uint32_t>(std::strlen(c.left)));
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.left << " " << c.right;
  }
}

TEST(FixedDigits, ExtractsDisplayText) {
  // The letter turns back into its digit and the sign moves to the front, so 0001p reads -00010.
  // With no front digits the text starts at the point.
  const struct {
    const char* stored;
    uint16_t front, back;
    const char* text;
  } cases[] = {
      {"000125p", 5, 2, "-00012.50"}, {"0001250", 5, 2, "00012.50"}, {"00012", 5, 0, "00012"},
      {"0001p", 5, 0, "-00010"},      {"00w", 0, 3, "-.007"},
  };
  for (const auto& c : cases) {
    char buf[32];
    std::strcpy(buf, c.stored);
    ExtractNumberString(buf, c.front, c.back, true);
    EXPECT_STREQ(buf, c.text) << c.stored;
  }
}

TEST(FixedDigits, ScaledIntegersRoundTrip) {
  for (int64_t v :
       {int64_t{0}, int64_t{1250}, int64_t{-1250}, int64_t{-7}, int64_t{99999}, INT64_MIN + 1}) {
    char buf[24];
    uint32_t used = 0;
    // The value is an integer that already includes the fraction digits, so 1250 stands for 12.50.
    // The 17 + 2 digits of the layout are what used reports.
    ASSERT_EQ(FloatToString(v, buf, sizeof buf, 17, 2, &used), 1);
    EXPECT_EQ(used, 19u);
    int64_t back = 0;
    EXPECT_EQ(StringToFloat(buf, &back, used), 1);
    EXPECT_EQ(back, v);
  }
  char small[4];
  EXPECT_EQ(FloatToString(5, small, sizeof small, 3, 2, nullptr), kNumberBufferShort);
  char most_negative[20];
  // INT64_MIN has no positive counterpart in 64 bits, so its digits cannot be had by plain
  // negation. The final 8 is stored as x.
  EXPECT_EQ(FloatToString(INT64_MIN, most_negative, sizeof most_negative, 19, 0, nullptr), 1);
  EXPECT_EQ(std::string(most_negative, 19), "922337203685477580x");

  int64_t out = 0;
  EXPECT_EQ(StringToFloat("12a", &out, 3), kNumberNotFixed);
  EXPECT_EQ(StringToFloat("99999999999999999999", &out, 20), kNumberOutOfRange);
}

TEST(FixedDigits, ReadsNumberTextWithItsCounts) {
  // The counts are checked for refused text too: they cover the digits read before the fault, so
  // 1.2.3 leaves one front and one back digit.
  const struct {
    const char* text;
    int16_t result;
    int64_t value;
    uint16_t front, back;
  } cases[] = {
      {"12.50", 1, 1250, 2, 2},
      {"-3.1", 1, -31, 1, 1},
      {".5", 1, 5, 0, 1},
      {"7", 1, 7, 1, 0},
      {"1.2.3", 0, 0, 1, 1},
      {"1x", 0, 0, 1, 0},
      {"12345678901234567890", kNumberOutOfRange, 0, 20, 0},
  };
  for (const auto& c : cases) {
    char text[32];
    std::strcpy(text, c.text);
    int64_t value = 0;
    uint16_t front = 0, back = 0;
    EXPECT_EQ(StringToFloat(text, &value, &front, &back), c.result) << c.text;
    if (c.result == 1) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(front, c.front) << c.text;
    EXPECT_EQ(back, c.back) << c.text;
  }
}

TEST(FixedDigits, DateKinds) {
  // The pair of counts alone picks the kind, and a pair that matches none, such as (8, 5), gives
  // -1.
  const struct {
    uint16_t front, back;
    int kind;
  } cases[] = {{0, 4, 108}, {0, 6, 109}, {0, 9, 110}, {8, 0, 103}, {8, 4, 104},
               {8, 6, 105}, {8, 9, 106}, {4, 0, 101}, {8, 5, -1},  {6, 0, -1}};
  for (const auto& c : cases) EXPECT_EQ(GetDateType(c.front, c.back), c.kind);
}

}  // namespace
}  // namespace merovane
