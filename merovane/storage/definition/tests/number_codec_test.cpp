/*
 * Runs the static text codecs of DDFFmt over tables of literal cases: signed decimal text to
 * nibble-packed bytes and back, the BCDA byte forms, and date texts with an optional time part. A
 * table row holds the input, its digit or character counts and the exact output expected. Many
 * output buffers start with a filler and are compared over their full length, so a place left
 * unwritten shows as a difference. The tests share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "storage/definition/ddf_fmt.h"

namespace merovane {
namespace {

using Bytes = std::vector<uint8_t>;

// In the packed form the head byte has the sign in its high nibble (1 positive, 0 negative) and
// the number of decimals in its low one. The digits follow two to a byte without the point, an odd
// count getting a leading 0 nibble: +123.45 is head 0x12, then 01 23 45.
TEST(NumberCodec, PacksAndUnpacksNumbers) {
  const struct {
    const char16_t* text;
    uint32_t front, dec;
    Bytes packed;
  } cases[] = {
      {u"+123.45", 3, 2, {0x12, 0x01, 0x23, 0x45}},
      {u"-12.5", 2, 1, {0x01, 0x01, 0x25}},
      {u"+1.5", 1, 1, {0x11, 0x15}},
      {u"+0.5", 1, 1, {0x11, 0x05}},
      {u"+0000007", 7, 0, {0x10, 0x00, 0x00, 0x00, 0x07}},
      {u"-9876", 4, 0, {0x00, 0x98, 0x76}},
  };
  for (const auto& c : cases) {
    const std::u16string text(c.text);
    // The buffer is larger than any case needs; cutting it to the reported length makes a wrong
    // length fail the comparison too.
    Bytes packed(16, 0xEE);
    uint32_t length = 0;
    ASSERT_TRUE(DDFFmt::NumToBit(c.text, c.front, c.dec, packed.data(), &length));
    packed.resize(length);
    EXPECT_EQ(packed, c.packed) << std::string(text.begin(), text.end());
    std::u16string back(text.size(), u'?');
    ASSERT_TRUE(DDFFmt::BitToNum(packed.data(), length, back.data(), c.front, c.dec));
    EXPECT_EQ(back, text);
  }
  uint8_t one[1] = {0x10};
  char16_t out[4];
  // A head byte without digit bytes is refused, and so is a null text.
  EXPECT_FALSE(DDFFmt::BitToNum(one, 1, out, 1, 0));
  EXPECT_FALSE(DDFFmt::NumToBit(nullptr, 1, 0, one, nullptr));
  // A packet shorter than the field's digits leaves the missing places 0.
  const uint8_t short_packed[] = {0x12, 0x01};
  std::u16string cut(7, u'?');
  // Five digits are an odd count, so the 0 nibble of 0x01 is padding and the 1 lands in the
  // hundreds place.
  ASSERT_TRUE(DDFFmt::BitToNum(short_packed, 2, cut.data(), 3, 2));
  EXPECT_EQ(cut, u"+100.00");
}

TEST(NumberCodec, EmptyNumbersNibblesAndBCDA) {
  const struct {
    uint32_t front, dec;
    bool positive;
    const char16_t* text;
  } empties[] = {{3, 2, true, u"+000.00"}, {2, 0, false, u"-00"}, {4, 0, true, u"+0000"}};
  for (const auto& e : empties) {
    std::u16string text(std::u16string_view(e.text).size(), u'?');
    DDFFmt::PackDefNum(text.data(), e.front, e.dec, e.positive);
    EXPECT_EQ(text, e.text);
  }
  EXPECT_EQ(DDFFmt::PackNumByte(1, 2), 0x12);
  uint8_t high = 0, low = 0;
  DDFFmt::UnPackNumByte(0xA7, &high, &low);
  EXPECT_EQ(high, 0xA);
  EXPECT_EQ(low, 7);

  // BCDA to text gives a number text of the field's form: sign, f digits and, only with
  // decimals, the point and d digits; the pad nibble of an odd count is no digit.
  const struct {
    // The sign here runs opposite to the packed form: a head of 0x10 is negative and 0x00
    // positive.
    Bytes bcda;
    uint32_t front, dec;
    const char16_t* text;
  } bcdas[] = {
      {{0x10, 0x12, 0x34}, 3, 1, u"-123.4"},
      {{0x00, 0x01, 0x25}, 2, 1, u"+12.5"},
      {{0x00, 0x12}, 2, 0, u"+12"},
      {{0x10, 0x01, 0x23}, 3, 0, u"-123"},
  };
  for (const auto& b : bcdas) {
    std::u16string text(std::u16string_view(b.text).size(), u'?');
    ASSERT_TRUE(DDFFmt::BCDAToNum(b.bcda.data(), b.front, b.dec, text.data()));
    EXPECT_EQ(text, b.text);
  }

  // Taking 0x11 from each digit byte gives 0x12 to 0x01 and 0x45 to 0x34; the result's head 0x11
  // says positive with one decimal.
  uint8_t stored[] = {0x20, 0x12, 0x45};  // positive: each digit byte raised by 0x11
  uint8_t bcd[3] = {};
  ASSERT_TRUE(DDFFmt::BCDAToBCD(stored, 3, 1, bcd));
  EXPECT_EQ(Bytes(bcd, bcd + 3), (Bytes{0x11, 0x01, 0x34}));
  // Negative digit bytes are stored as complements: 0xFF - 0xFE = 0x01 and 0xFF - 0xDC = 0x23.
  uint8_t negative[] = {0x10, 0xFE, 0xDC};
  ASSERT_TRUE(DDFFmt::BCDAToBCD(negative, 3, 1, bcd));
  EXPECT_EQ(Bytes(bcd, bcd + 3), (Bytes{0x01, 0x01, 0x23}));
  uint8_t other_sign[] = {0x30, 0xFE, 0xDC};  // every sign but 2 is negative
  ASSERT_TRUE(DDFFmt::BCDAToBCD(other_sign, 3, 1, bcd));
  EXPECT_EQ(bcd[0], 0x01);
  EXPECT_FALSE(DDFFmt::NumToBCDA(u"+1", 2, bcd));
}

// A day of 00 becomes 01, while a blank, zero or year-1900 date becomes the empty date 19000101
// and takes its time to zeros with it. The text led by U+00F8 stands for the highest date and
// time.
TEST(DateCodec, NormalisesDatesAndTimes) {
  const struct {
    const char16_t* in;
    uint32_t txt, back;
    const char16_t* out;
  } cases[] = {
      {u"20240015", 8, 0, u"20240101"},
      {u"20240300", 8, 0, u"20240301"},
      {u"19000512", 8, 0, u"19000101"},
      {u"00000000", 8, 0, u"19000101"},
      {u"        ", 8, 0, u"19000101"},
      {u"20240315", 8, 0, u"20240315"},
      {u"20240315  1234", 8, 4, u"20240315  1234"},
      {u"19001231  1234", 8, 4, u"19000101  0000"},
      {u"\u00F8xxxxxx  123456", 8, 6, u"99991231  235959"},
      {u"20240315  123456789", 8, 9, u"20240315  123456789"},
      {u"1234", 6, 4, u"0000"},
  };
  for (const auto& c : cases) {
    // The filler equals the two blanks between date and time, so a case holds whether the codec
    // writes them or leaves them.
    std::u16string out(std::u16string_view(c.out).size(), u' ');
    ASSERT_TRUE(DDFFmt::ChkCopyDateFmt(c.in, c.txt, c.back, out.data()));
    EXPECT_EQ(out, c.out) << std::string(c.out, c.out + out.size());
  }
  char16_t out[8];
  EXPECT_FALSE(DDFFmt::ChkCopyDateFmt(u"20240101", 0, 0, out));

  // The length passed counts one character beyond the eight digits; a length of 8 is refused below
  // even for a real date.
  EXPECT_TRUE(DDFFmt::IsValidDate(u"20240229 ", 9));
  for (const char16_t* bad : {u"20230229 ", u"18991231 ", u"2024AB01 ", u"20241301 "}) {
    EXPECT_FALSE(DDFFmt::IsValidDate(bad, 9));
  }
  EXPECT_FALSE(DDFFmt::IsValidDate(u"20240101", 8));
}

TEST(DateCodec, ReadsNoCharacterPastItsDateAndTime) {
  // Each text in a block of exactly its characters, without a terminator, as a date stands in
  // a record; the time part begins at the eleventh character.
  const struct {
    const char16_t* in;
    uint32_t txt, back;
    const char16_t* out;
  } cases[] = {
      {u"20240315", 8, 0, u"20240315"},
      {u"20240300", 8, 3, u"20240301"},  // a time of 3 digits is not written
      {u"20240315  1234", 8, 4, u"20240315  1234"},
      {u"20240315  123456789", 8, 9, u"20240315  123456789"},
  };
  for (const auto& c : cases) {
    const std::u16string_view text(c.in);
    // With no terminator behind the text, a read one character too far leaves the allocation,
    // where a memory checker can see it; a literal would hide it.
    const auto block = std::make_unique<char16_t[]>(text.size());
    std::copy(text.begin(), text.end(), block.get());
    std::u16string out(std::u16string_view(c.out).size(), u' ');
    ASSERT_TRUE(DDFFmt::ChkCopyDateFmt(block.get(), c.txt, c.back, out.data()));
    EXPECT_EQ(out, c.out) << std::string(c.out, c.out + out.size());
  }
}

}  // namespace
}  // namespace merovane
