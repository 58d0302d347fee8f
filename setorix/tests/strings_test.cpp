/*
 * Checks the byte-string routines one by one, mostly with tables of inputs and expected results.
 * Routines that edit their argument in place go through Applied, which gives them a copy to write
 * in; the others are called directly on small buffers, so that their size limits can be reached.
 * Sizes count the terminating zero, positions start at 0, and a call refused for lack of room must
 * leave its text as it was.
 */
#include "setorix/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace setorix {
namespace {

// Returning c_str() builds a new string that ends at the zero the routine wrote. Returning the
// string itself would keep the old length: " \t x y \t" trimmed to "x y" would still be 8 bytes
// long and compare unequal.
std::string Applied(bool (*routine)(char*), std::string text) {
  EXPECT_TRUE(routine(text.data()));
  return text.c_str();
}

// The Dbcs routines skip the byte after a lead byte: in A4 'a' 'b' only the 'b' is changed. 0x7F
// counts as a lead byte too. Plain StrUpper changes each letter it meets, the one after A4
// included.
TEST(StrCase, ChangesAsciiLettersAndSparesTrailBytes) {
  EXPECT_EQ(Applied(StrUpper,
                    "aa\xA4"
                    "a1z"),
            "AA\xA4"
            "A1Z");
  EXPECT_EQ(Applied(StrUpperDbcs, "aa"), "AA");
  EXPECT_EQ(Applied(StrUpperDbcs,
                    "\xA4"
                    "a"
                    "b"),
            "\xA4"
            "aB");
  EXPECT_EQ(Applied(StrUpperDbcs,
                    "a\x7F"
                    "b"),
            "A\x7F"
            "b");
  EXPECT_EQ(Applied(StrLowerDbcs,
                    "\xA5"
                    "A"
                    "B"),
            "\xA5"
            "Ab");
  EXPECT_EQ(Applied(StrLower, "MiXeD"), "mixed");
  EXPECT_FALSE(StrUpper(nullptr));
}

TEST(StrTrim, DropsBlanksAndTabsAtEitherEnd) {
  const struct {
    const char *text, *left, *right, *both;
  } cases[] = {
      {" \t x y \t", "x y \t", " \t x y", "x y"},
      {" \t \t", "", "", ""},
      {"", "", "", ""},
      {"abc", "abc", "abc", "abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Applied(StrTrimLeft, c.text), c.left) << c.text;
    EXPECT_EQ(Applied(StrTrimRight, c.text), c.right) << c.text;
    EXPECT_EQ(Applied(StrTrim, c.text), c.both) << c.text;
  }
}

// Each limit is tried one short and then exact: 5 characters need 6 bytes, 5 + 3 need 9, and 4 + 2
// need 7. Insert positions outside the text are moved to its nearest end.
TEST(StrSized, FailWithoutTouchingATooSmallDestination) {
  char out[16] = "keep";
  EXPECT_FALSE(StrCopyN(out, "12345", 5));
  EXPECT_STREQ(out, "keep");
  EXPECT_TRUE(StrCopyN(out, "12345", 6));
  EXPECT_STREQ(out, "12345");

  EXPECT_FALSE(StrCatN(out, "678", 8));
  EXPECT_TRUE(StrCatN(out, "678", 9));
  EXPECT_STREQ(out, "12345678");

  char text[16] = "abcd";
  EXPECT_FALSE(StrInsert(text, "XY", 2, 6));
  EXPECT_TRUE(StrInsert(text, "XY", 2, 7));
  EXPECT_STREQ(text, "abXYcd");
  EXPECT_TRUE(StrInsert(text, "<", -5, 16));
  EXPECT_TRUE(StrInsert(text, ">", 99, 16));
  EXPECT_STREQ(text, "<abXYcd>");
  EXPECT_FALSE(StrCopyN(nullptr, "x", 4));
}

TEST(StrMid, CopiesTheClampedRange) {
  // Both ends are included and may come in either order, so 1 and 3 give "bcd", which needs 4
  // bytes. A range wholly past the end succeeds with an empty text.
  const struct {
    int a, b, size;
    bool ok;
    const char* out;
  } cases[] = {
      {1, 3, 4, true, "bcd"}, {3, 1, 4, true, "bcd"}, {1, 3, 3, false, "keep"},
      {-4, 1, 8, true, "ab"}, {4, 99, 8, true, "ef"}, {9, 12, 8, true, ""},
  };
  for (const auto& c : cases) {
    char out[8] = "keep";
    EXPECT_EQ(StrMid(out, "abcdef", c.a, c.b, c.size), c.ok) << c.a << "," << c.b;
    EXPECT_STREQ(out, c.out) << c.a << "," << c.b;
  }
}

TEST(StrCut, RemovesWhatItCopied) {
  char source[] = "abcdef", out[8];
  ASSERT_TRUE(StrCut(source, out, 4, 1, sizeof out));
  EXPECT_STREQ(out, "bcde");
  EXPECT_STREQ(source, "af");
  // "af" and its zero need 3 bytes, so nothing may be cut from the source.
  char small[2];
  EXPECT_FALSE(StrCut(source, small, 0, 1, sizeof small));
  EXPECT_STREQ(source, "af");
}

TEST(StrReverse, ReversesInPlace) {
  EXPECT_EQ(Applied(StrReverse, "abc"), "cba");
  EXPECT_EQ(Applied(StrReverse, ""), "");
}

// The empty string sorts before null, and null before other text.
TEST(StrCompare, OrdersEmptyAndNullFirst) {
  const struct {
    const char *a, *b;
    int result;
  } cases[] = {
      {"", "", 0},       {"", nullptr, -1}, {nullptr, "x", -1}, {"", "x", -1},     {"x", "", 1},
      {"abc", "abc", 0}, {"abd", "abc", 1}, {"ab", "abc", -1},  {"\x80", "a", -1},  // signed bytes:
                                                                                    // 0x80 is below
                                                                                    // 'a'
  };
  for (const auto& c : cases)
    EXPECT_EQ(StrCompare(c.a, c.b), c.result)
        << (c.a ? c.a : "null") << "|" << (c.b ? c.b : "null");
}

// Searching backward, the start limits where a match may end: from 4 in "abcabc" the match at 3
// would end at 5, so the one at 0 is found. Starts outside the text are moved to its ends.
TEST(StrFind, FindsEveryMatchIncludingOnesInsidePartialMatches) {
  const struct {
    const char *text, *pattern;
    int start, direction, result;
  } cases[] = {
      {"aaab", "aab", 0, kFindForward, 1},     {"abcabc", "abc", 1, kFindForward, 3},
      {"abcabc", "abc", -7, kFindForward, 0},  {"abcabc", "abd", 0, kFindForward, -1},
      {"abcabc", "abc", 99, kFindBackward, 3}, {"abcabc", "abc", 4, kFindBackward, 0},
      {"baaa", "baa", 3, kFindBackward, 0},    {"abc", "c", 2, kFindBackward, 2},
      {"abc", "", 0, kFindForward, -1},        {"abc", "b", 0, 3, -1},
      {"ab", "abc", 0, kFindForward, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StrFind(c.text, c.pattern, c.start, c.direction), c.result)
        << c.text << " / " << c.pattern << " from " << c.start;
  EXPECT_EQ(StrFind(nullptr, "a", 0, kFindForward), -1);
}

TEST(StrLen, CountsBytesAndFlagsNull) {
  EXPECT_EQ(StrLen("ab\xA4\x40"), 4);
  EXPECT_EQ(StrLen(nullptr), -1);
}

}  // namespace
}  // namespace setorix
