#include "foundation/text/fstr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/os/utf.h"

namespace merovane {
namespace {

// Each case runs through both families: the wide text is the 8-bit one widened.
std::u16string Wide(const std::string& text) { return platform::os::Utf8ToUtf16(text); }
std::string Narrow(const std::u16string& text) { return platform::os::Utf16ToUtf8(text); }

TEST(Fstr, CopiesAppendsAndInsertsOnlyWhatFits) {
  const struct {
    const char *buffer, *string;
    int op, location, size;
    bool ok;
    const char* after;
  } cases[] = {
      // op 0 copy, 1 append, 2 insert
      {"xx", "abc", 0, 0, 4, true, "abc"},    {"xx", "abc", 0, 0, 3, false, "xx"},
      {"ab", "cd", 1, 0, 5, true, "abcd"},    {"ab", "cd", 1, 0, 4, false, "ab"},
      {"abc", "XY", 2, 99, 6, true, "abcXY"}, {"abc", "XY", 2, -4, 6, true, "XYabc"},
      {"abc", "XY", 2, 1, 6, true, "aXYbc"},  {"abc", "XY", 2, 1, 5, false, "abc"},
  };
  for (const auto& c : cases) {
    char narrow[16] = {};
    std::strcpy(narrow, c.buffer);
    char16_t wide[16] = {};
    const std::u16string wide_buffer = Wide(c.buffer), wide_string = Wide(c.string);
    wide_buffer.copy(wide, wide_buffer.size());
    bool ok_narrow = false, ok_wide = false;
    switch (c.op) {
      case 0:
        ok_narrow = Fstrcpy(narrow, c.string, c.size);
        ok_wide = FstrcpyU(wide, wide_string.c_str(), c.size);
        break;
      case 1:
        ok_narrow = Fstrcat(narrow, c.string, c.size);
        ok_wide = FstrcatU(wide, wide_string.c_str(), c.size);
        break;
      default:
        ok_narrow = Fstrins(narrow, c.string, c.location, c.size);
        ok_wide = FstrinsU(wide, wide_string.c_str(), c.location, c.size);
    }
    EXPECT_EQ(ok_narrow, c.ok) << c.buffer << " " << c.op;
    EXPECT_EQ(ok_wide, c.ok) << c.buffer << " " << c.op;
    EXPECT_STREQ(narrow, c.after);
    EXPECT_EQ(wide, Wide(c.after));
  }
  EXPECT_EQ(Fstrlen(nullptr), -1);
  EXPECT_EQ(FstrlenU(u"ab"), 2);
  EXPECT_FALSE(Fstrcpy(nullptr, "a", 5));
  EXPECT_FALSE(FstrinsU(nullptr, u"a", 0, 5));
  char self[16] = "abc";
  EXPECT_TRUE(Fstrins(self, self + 1, 0, sizeof self));  // the string may lie in the buffer
  EXPECT_STREQ(self, "bcabc");
}

TEST(Fstr, CutsAndCopiesClampedRanges) {
  const struct {
    const char* source;
    int head, tail, size;
    bool ok;
    const char *part, *left;
  } cases[] = {
      {"abcdef", 4, 2, 10, true, "cde", "abf"},
      {"abcdef", 2, 4, 10, true, "cde", "abf"},
      {"abcdef", 3, 99, 10, true, "def", "abc"},
      {"abcdef", -5, 1, 10, true, "ab", "cdef"},
      {"abcdef", 2, 4, 4, true, "cde", "abf"},
      {"abcdef", 2, 4, 3, false, "", "abcdef"},   // no room for the terminator
      {"abcdef", 6, 9, 10, true, "", "abcdef"},   // starts at the end: empty
      {"abcdef", 7, 9, 10, false, "", "abcdef"},  // starts past it
      {"abcdef", -5, -2, 10, false, "", "abcdef"},
      {"", 0, 0, 10, true, "", ""},
      {"", 0, 0, 0, false, "", ""},
  };
  for (const auto& c : cases) {
    char source[16] = {}, part[16] = {};
    std::strcpy(source, c.source);
    char16_t wide_source[16] = {}, wide_part[16] = {};
    Wide(c.source).copy(wide_source, 16);
    EXPECT_EQ(Fstrcut(source, part, c.head, c.tail, c.size), c.ok) << c.source << c.head;
    EXPECT_EQ(FstrcutU(wide_source, wide_part, c.head, c.tail, c.size), c.ok) << c.head;
    EXPECT_STREQ(part, c.part);
    EXPECT_STREQ(source, c.left);
    EXPECT_EQ(wide_part, Wide(c.part));
    EXPECT_EQ(wide_source, Wide(c.left));

    char copy[16] = {};
    EXPECT_EQ(Fstrpcpy(copy, c.source, c.head, c.tail, c.size), c.ok);
    EXPECT_STREQ(copy, c.part);
    char16_t wide_copy[16] = {};
    EXPECT_EQ(FstrpcpyU(wide_copy, Wide(c.source).c_str(), c.head, c.tail, c.size), c.ok);
    EXPECT_EQ(wide_copy, Wide(c.part));
  }
}

TEST(Fstr, FindsEveryOccurrenceForwardAndBackward) {
  const struct {
    const char *text, *pattern;
    int location, choice, found;
  } cases[] = {
      {"1.2.3", ".", 0, 1, 1},  {"1.2.3", ".", 5, 2, 3},  {"1.2.3", ".", 2, 1, 3},
      {"1.2.3", ".", 2, 2, 1},  {"1.2.3", ".", -7, 1, 1}, {"1.2.3", ".", 99, 2, 3},
      {"xab", "ab", 0, 1, 1},   {"aab", "ab", 0, 1, 1},   {"aab", "ab", 3, 2, 1},
      {"aaab", "aab", 0, 1, 1}, {"abab", "ab", 1, 1, 2},  {"abab", "ab", 2, 2, 0},
      {"abab", "ab", 3, 2, 2},  {"abc", "abc", 0, 1, 0},  {"abc", "abcd", 0, 1, -1},
      {"abc", "c", 3, 1, -1},   {"abc", "", 0, 1, -1},    {"abc", "a", 0, 3, -1},
      {"", "a", 0, 2, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Fstrtok(c.text, c.pattern, c.location, c.choice), c.found)
        << c.text << " " << c.pattern << " " << c.location << " " << c.choice;
    EXPECT_EQ(FstrtokU(Wide(c.text).c_str(), Wide(c.pattern).c_str(), c.location, c.choice),
              c.found);
  }
  EXPECT_EQ(Fstrtok(nullptr, "a", 0, 1), -1);
  EXPECT_EQ(FstrtokU(u"a", nullptr, 0, 1), -1);
}

TEST(Fstr, ComparesWithEmptyStringsAtTheirPlace) {
  const struct {
    const char *a, *b;
    int result;
  } cases[] = {
      {"", "", 0},      {"", "a", -1},     {"a", "", 1},      {"ab", "abc", -1},
      {"abc", "ab", 1}, {"abc", "abc", 0}, {"abd", "abc", 1}, {"B", "AB", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Fstrcmp(c.a, c.b), c.result) << c.a << "|" << c.b;
    EXPECT_EQ(FstrcmpU(Wide(c.a).c_str(), Wide(c.b).c_str()), c.result) << c.a << "|" << c.b;
  }
  EXPECT_EQ(Fstrcmp(nullptr, nullptr), -1);
  EXPECT_EQ(FstrcmpU(u"a", nullptr), -1);
  // 8-bit elements are signed, wide ones unsigned.
  EXPECT_EQ(Fstrcmp("\xA4", "a"), -1);
  EXPECT_EQ(Fstrcmp("ab", "ab\xA4"), 1);
  EXPECT_EQ(FstrcmpU(u"\u4E2D", u"a"), 1);
}

TEST(Fstr, ChangesCaseOfAsciiLettersOnly) {
  // "A4 41" and "A4 61" are two Big5 characters whose second bytes look like letters.
  char text[] = "ab\xA4\x41z\xA4\x61Z\x80";
  EXPECT_TRUE(Fstrupr(text));
  EXPECT_STREQ(text, "AB\xA4\x41Z\xA4\x61Z\x80");
  EXPECT_TRUE(Fstrlwr(text));
  EXPECT_STREQ(text, "ab\xA4\x41z\xA4\x61z\x80");
  char16_t wide[] = u"aZ\u00E9\u4E2D";
  EXPECT_TRUE(FstruprU(wide));
  EXPECT_EQ(std::u16string(wide), u"AZ\u00E9\u4E2D");
  EXPECT_TRUE(FstrlwrU(wide));
  EXPECT_EQ(std::u16string(wide), u"az\u00E9\u4E2D");
  EXPECT_FALSE(Fstrupr(nullptr));
  EXPECT_FALSE(FstrlwrU(nullptr));
}

TEST(Fstr, TrimsBlanksAndTabs) {
  const struct {
    const char* text;
    int op;
    const char *narrow, *wide;
  } cases[] = {
      // op 0 LTrim, 1 RTrim, 2 Trim
      {"   ", 1, "", " "},
      {"", 1, "", ""},
      {"\t a b \t", 1, "\t a b", "\t a b"},
      {"\t a b \t", 0, "a b \t", "a b \t"},
      {" a b ", 2, "a b", "a b"},
      {"   ", 2, "", ""},
      {"   ", 0, "", ""},
  };
  for (const auto& c : cases) {
    char narrow[16] = {};
    std::strcpy(narrow, c.text);
    char16_t wide[16] = {};
    Wide(c.text).copy(wide, 16);
    const bool ok = c.op == 0   ? LTrim(narrow) && LTrimU(wide)
                    : c.op == 1 ? RTrim(narrow) && RTrimU(wide)
                                : Trim(narrow) && TrimU(wide);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(narrow, c.narrow) << "[" << c.text << "] " << c.op;
    EXPECT_EQ(Narrow(wide), c.wide) << "[" << c.text << "] " << c.op;
  }
  EXPECT_FALSE(RTrimU(nullptr));
}

TEST(Fstr, ClearsAndReverses) {
  char text[] = "abcdef";
  EXPECT_TRUE(Fstrrev(text));
  EXPECT_STREQ(text, "fedcba");
  EXPECT_TRUE(Fstrclr(text, 3));
  EXPECT_EQ(std::memcmp(text, "\0\0\0cba", 7), 0);
  char16_t wide[] = u"ab";
  EXPECT_TRUE(FstrrevU(wide));
  EXPECT_EQ(std::u16string(wide), u"ba");
  EXPECT_TRUE(FstrclrU(wide, 0));
  EXPECT_EQ(std::u16string(wide), u"ba");
  EXPECT_FALSE(Fstrclr(nullptr, 3));
  EXPECT_FALSE(FstrrevU(nullptr));
}

}  // namespace
}  // namespace merovane
