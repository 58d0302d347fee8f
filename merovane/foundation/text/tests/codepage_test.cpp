#include "foundation/text/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace merovane {
namespace {

constexpr char kBig5[] = "\xB1\x62\xA5\xBB A1 \xFA\x40";  // "帳本 A1 " and a user-defined code
constexpr char16_t kWide[] = u"帳本 A1 \uE000";

TEST(CodePageText, MeasuresBothWays) {
  const int narrow_size = static_cast<int>(sizeof kBig5);  // with the terminator
  const int wide_size = static_cast<int>(std::size(kWide));
  const struct {
    int length;
    int narrow, wide;
  } cases[] = {
      {-1, narrow_size, wide_size},
      {0, 0, 0},
      {-2, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetCLen(kWide, c.length, kCodePage950, WC_COMPOSITECHECK), c.narrow) << c.length;
    EXPECT_EQ(GetTLen(kBig5, c.length, kCodePage950, MB_PRECOMPOSED), c.wide) << c.length;
  }
  EXPECT_EQ(GetCLen(kWide, 2, kCodePage950, WC_COMPOSITECHECK), 4);
  EXPECT_EQ(GetTLen(kBig5, 4, kCodePage950, MB_PRECOMPOSED), 2);
  EXPECT_EQ(GetCLen(kWide, 2, CP_UTF8, 0), 6);
  EXPECT_EQ(GetCLen(kWide, 2, 1252, 0), 0);  // a code page this system does not speak
  EXPECT_EQ(GetCLen(nullptr, 3, kCodePage950, 0), 0);
}

TEST(CodePageText, ConvertsIntoPoolOrHeapAndBack) {
  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 4096), 1);
  for (LPMEM* from : {&pool, static_cast<LPMEM*>(nullptr)}) {
    char* narrow = nullptr;
    int used = 0;
    ASSERT_TRUE(TCHAR_To_Char(from, kWide, -1, &narrow, &used, kCodePage950, WC_COMPOSITECHECK));
    ASSERT_EQ(used, static_cast<int>(sizeof kBig5));
    EXPECT_EQ(std::memcmp(narrow, kBig5, sizeof kBig5), 0);

    char16_t wide[32];
    std::fill(std::begin(wide), std::end(wide), u'#');
    ASSERT_TRUE(Char_To_TCHAR(narrow, used, wide, 32, kCodePage950, MB_PRECOMPOSED));
    EXPECT_EQ(std::u16string(wide), kWide);
    EXPECT_EQ(wide[std::size(kWide)], u'#');  // nothing written past the converted text

    if (from != nullptr) {
      EXPECT_EQ(MemFree(from, narrow, static_cast<uint32_t>(used)), 1);
    } else {
      delete[] narrow;
    }
  }
  MemDestroy(pool);
}

TEST(CodePageText, FailsCleanly) {
  char* narrow = reinterpret_cast<char*>(1);
  int used = 7;
  EXPECT_FALSE(TCHAR_To_Char(nullptr, kWide, 0, &narrow, &used, kCodePage950, 0));
  EXPECT_EQ(narrow, nullptr);
  EXPECT_EQ(used, 0);
  EXPECT_FALSE(TCHAR_To_Char(nullptr, kWide, -1, &narrow, &used, 437, 0));

  char16_t wide[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_TRUE(Char_To_TCHAR(kBig5, 0, wide, 4, kCodePage950, 0));
  EXPECT_EQ(wide[0], u'x');
  EXPECT_FALSE(Char_To_TCHAR(kBig5, -1, wide, 4, kCodePage950, 0));  // needs 8
  EXPECT_TRUE(Char_To_TCHAR("ab", 2, wide, 2, CP_UTF8, 0));
  EXPECT_EQ(wide[1], u'b');
  EXPECT_FALSE(Char_To_TCHAR("ab", 2, wide, 4, 1252, 0));
}

TEST(CodePageText, ComparesByCountOrToTheTerminator) {
  const struct {
    const char16_t *a, *b;
    uint32_t size;
    int sign;
  } cases[] = {
      {u"AB", u"B", 0, -1},
      {u"AB", u"AB", 0, 0},
      {u"", u"A", 0, -1},
      {u"AB", u"AC", 2, -1},
      {u"ABx", u"ABy", 2, 0},  // agrees in the first two, whatever follows
      {u"B", u"AZ", 2, 1},
      {u"A\u0201", u"A\u0102", 2, -1},  // bytes as stored: 01 02 against 02 01
  };
  for (const auto& c : cases) {
    const int order = QzTstrcmp(c.a, c.b, c.size);
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.size;
  }
  EXPECT_EQ(QzTstrcmp(u"B", u"A", 1), 1);
}

TEST(CodePageText, WideStringHelpers) {
  char16_t text[32];
  QzTstrcpy(text, u"a,,b");
  QzTstrcat(text, u",c");
  EXPECT_EQ(QzTstrlen(text), 6u);
  std::u16string tokens;
  for (char16_t* t = QzTstrtok(text, u","); t != nullptr; t = QzTstrtok(nullptr, u",")) {
    tokens += t;
    tokens += u'|';
  }
  EXPECT_EQ(tokens, u"a|b|c|");
  EXPECT_EQ(QzTstrtok(nullptr, u","), nullptr);

  char16_t buffer[5] = {};
  QzTmemset(buffer, u'z', 4);
  EXPECT_EQ(std::u16string(buffer), u"zzzz");
  QzTmemcpy(buffer + 1, u"xy", 2);
  EXPECT_EQ(std::u16string(buffer), u"zxyz");
  EXPECT_LT(QzTmemcmp(u"\u0100", u"\u0200", 1), 0);
  EXPECT_EQ(QzTmemcmp(u"ab", u"ac", 1), 0);
}

}  // namespace
}  // namespace merovane
