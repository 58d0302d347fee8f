#include "platform/os/codepage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform::os::cp950 {
namespace {

std::string Code(unsigned code) {
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// Every two-byte code that decodes survives the way back, the user-defined areas included; the
// only ones that do not are the pairs of codes that share one character, and those come back as
// the same character.
TEST(CodePage950, EveryCodeRoundTrips) {
  int decoded = 0;
  std::set<unsigned> shared;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail > 0x7E && trail < 0xA1) continue;
      const std::string narrow = Code(lead << 8 | trail);
      bool lost = true;
      const std::u16string wide = ToWide(narrow, &lost);
      ASSERT_EQ(wide.size(), 1u) << std::hex << (lead << 8 | trail);
      if (lost) continue;
      ++decoded;
      const std::string back = ToNarrow(wide, &lost);
      EXPECT_FALSE(lost);
      if (back != narrow) {
        shared.insert(lead << 8 | trail);
        EXPECT_EQ(ToWide(back), wide);
      }
    }
  }
  EXPECT_GT(decoded, 13000 + 5809);  // the standard characters and the three user areas
  EXPECT_EQ(shared, (std::set<unsigned>{0xA2CC, 0xA2CE, 0xF9E9, 0xF9EA, 0xF9EB, 0xF9F9, 0xF9FA,
                                        0xF9FB, 0xF9FC, 0xF9FD}));
}

TEST(CodePage950, UserDefinedAreasRunOnFromTheirFirstCharacter) {
  const struct {
    unsigned code;
    char16_t wide;
  } cases[] = {
      {0xFA40, 0xE000}, {0xFAA1, 0xE03F}, {0xFEFE, 0xE310}, {0x8E40, 0xE311},
      {0xA0FE, 0xEEB7}, {0x8140, 0xEEB8}, {0x8DFE, 0xF6B0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToWide(Code(c.code)), std::u16string(1, c.wide)) << std::hex << c.code;
    EXPECT_EQ(ToNarrow(std::u16string(1, c.wide)), Code(c.code)) << std::hex << c.code;
  }
}

TEST(CodePage950, ConvertsTextAndReportsWhatItLost) {
  const struct {
    std::string narrow;
    std::u16string wide;
    bool lost;
  } to_wide[] = {
      {"\xA4\xA4\xA4\xE5 ledger", u"中文 ledger", false},
      {"\xA3\xE1", u"€", false},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3), false},
      {"\xA4", u"?", true},  // a lead byte at the end
      {"\xA4"
       "0",
       u"?0", true},  // a lead byte before a byte that cannot follow it
      {"\xFF", u"?", true},
  };
  for (const auto& c : to_wide) {
    bool lost = !c.lost;
    EXPECT_EQ(ToWide(c.narrow, &lost), c.wide) << c.narrow;
    EXPECT_EQ(lost, c.lost) << c.narrow;
    EXPECT_EQ(WideLength(c.narrow), c.wide.size()) << c.narrow;
  }

  const struct {
    std::u16string wide;
    std::string narrow;
    bool lost;
  } to_narrow[] = {
      {u"帳本 ok", "\xB1\x62\xA5\xBB ok", false},
      {u"é", "?", true},
      {u"a\U0001F600b", "a?b", true},  // a surrogate pair is one character
      {std::u16string(1, char16_t{0xD800}), "?", true},
  };
  for (const auto& c : to_narrow) {
    bool lost = !c.lost;
    EXPECT_EQ(ToNarrow(c.wide, &lost), c.narrow);
    EXPECT_EQ(lost, c.lost);
    EXPECT_EQ(NarrowLength(c.wide), c.narrow.size());
  }
}

}  // namespace
}  // namespace platform::os::cp950
