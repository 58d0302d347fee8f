/*
 * Runs the cf* text helpers against a fixture that gives each test its own 4096-byte pool. Some
 * tests walk one pointer through create, append and free calls; others loop over a table of inputs
 * and expected results, where a nullptr result in the token and format tables means the call must
 * fail. TearDown checks the pool's usage, so a test that leaves a string or buffer unfreed fails
 * even when its own expectations hold.
 */
#include "foundation/system/cf_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace merovane {
namespace {

class CfTextTest : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test body, so no test works on a pool that was
  // not created.
  void SetUp() override { ASSERT_EQ(MemCreate(&pool_, 4096), 1); }
  void TearDown() override {
    EXPECT_EQ(pool_.lUsage, 0);  // every test frees what it made
    MemDestroy(pool_);
  }
  LPMEM pool_;
};

TEST_F(CfTextTest, PoolStringsAndBuffers) {
  char* text = nullptr;
  ASSERT_TRUE(cfCreateStr(&pool_, &text, "abc"));
  ASSERT_TRUE(cfMemStrcat(&pool_, &text, "de"));
  EXPECT_STREQ(text, "abcde");
  EXPECT_FALSE(cfCreateStr(&pool_, &text, nullptr));  // frees the old one all the same
  EXPECT_EQ(text, nullptr);
  EXPECT_FALSE(cfFreeStr(&pool_, &text));
  // Appending to a null pointer starts a new string, so no create call has to come first.
  ASSERT_TRUE(cfMemStrcat(&pool_, &text, "new"));
  EXPECT_TRUE(cfFreeStr(&pool_, &text));

  char* buffer = nullptr;
  ASSERT_TRUE(cfCreateBuf(&pool_, &buffer, 8, "xy", 2));
  // Compares all 8 bytes, not just the text: the 6 bytes after "xy" must be zero.
  EXPECT_EQ(std::string(buffer, 8), std::string("xy\0\0\0\0\0\0", 8));
  EXPECT_FALSE(cfCreateBuf(&pool_, &buffer, 8, nullptr, 0));  // already holds one
  // The length goes in as 8 and comes out as 8 + 3 = 11; the new bytes land after the whole
  // buffer, not after "xy". The literal below is split so that "\0" does not take in the digits
  // "12" as one octal escape.
  uint32_t length = 8;
  ASSERT_TRUE(cfMemMemcpy(&pool_, &buffer, &length, "123", 3));
  EXPECT_EQ(length, 11u);
  EXPECT_EQ(std::string(buffer, 11), std::string("xy\0\0\0\0\0\0"
                                                 "123",
                                                 11));
  // Freeing also clears the pointer, so the next two calls are refused for their sizes and not
  // because a buffer is already held.
  EXPECT_TRUE(cfFreeBuf(&pool_, &buffer, length));
  EXPECT_EQ(buffer, nullptr);
  EXPECT_FALSE(cfCreateBuf(&pool_, &buffer, 2, "abc", 3));  // more data than room
  EXPECT_FALSE(cfCreateBuf(&pool_, &buffer, 0, nullptr, 0));
  EXPECT_EQ(cfMemAlloc(&pool_, 0), nullptr);
  EXPECT_EQ(cfMemAlloc(nullptr, 4), nullptr);
}

TEST_F(CfTextTest, CopiesTrimsAndCases) {
  char buffer[10];
  // Nine characters and the terminator need exactly 10 bytes, so a size of 9 is refused.
  EXPECT_TRUE(cfStrcpy("123456789", buffer, 10));
  EXPECT_FALSE(cfStrcpy("123456789", buffer, 9));
  EXPECT_FALSE(cfStrcpy(nullptr, buffer, 9));

  const struct {
    const char *in, *trim, *no_blanks, *upper;
  } cases[] = {
      {"\tab\r\n", "ab", "\tab\r\n", "\tAB\r\n"},
      {"   ", "", "", "   "},
      {" a b\t", "a b", "ab\t", " A B\t"},
      {"\xA4\x61x", "\xA4\x61x", "\xA4\x61x", "\xA4\x61X"},  // the 'a' is half a character
  };
  // The helpers edit in place, so the text is loaded afresh before each one. Trimming moves only
  // the terminator, not the std::string's size, hence the comparisons through c_str().
  for (const auto& c : cases) {
    std::string text = c.in;
    cfTrim(text.data());
    EXPECT_STREQ(text.c_str(), c.trim) << c.in;
    text = c.in;
    cfTrimAllSpace(text.data());
    EXPECT_STREQ(text.c_str(), c.no_blanks) << c.in;
    text = c.in;
    cfLowerToUpper(text.data());
    EXPECT_STREQ(text.c_str(), c.upper) << c.in;
    // Runs on the upper-cased text and must give back the input, since no row holds an upper-case
    // letter of its own.
    cfUpperToLower(text.data());
    std::string lower = c.in;
    for (char& ch : lower) ch = ch == 'X' ? 'x' : ch;
    EXPECT_EQ(text, lower) << c.in;
  }
  EXPECT_TRUE(cfInsensitiveStrcmp("Column", "cOLUMN"));
  // Alone, 0x61 and 0x41 are 'a' and 'A'; after the lead byte 0xA4 they belong to two different
  // characters, so they must not match.
  EXPECT_FALSE(cfInsensitiveStrcmp("\xA4\x61", "\xA4\x41"));
  EXPECT_FALSE(cfInsensitiveStrcmp(nullptr, "a"));
}

TEST_F(CfTextTest, NumberTexts) {
  // front and back limit the digits before and after the point: "$1,234.50" has 4 and 2, so 3 in
  // front or 1 behind is too few. Signs, "$", commas and blanks are not counted, and a text
  // without digits passes.
  const struct {
    const char* text;
    int front, back;
    bool numeric;
  } cases[] = {
      {"$1,234.50", 4, 2, true}, {"$1,234.50", 4, 1, false}, {"$1,234.50", 3, 2, false},
      {"1-2", 0, -1, false},     {"", 1, 1, true},           {"-", 1, 1, true},
      {".", 1, 1, true},         {"1.2.3", 0, -1, false},    {"+12", 2, 0, true},
      {"12a", 0, -1, false},     {"1 000", 4, -1, true},     {"1 000", 3, -1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cfIsNumeric(c.text, c.front, c.back), c.numeric) << c.text << " " << c.front;
  }
  EXPECT_FALSE(cfIsNumeric(nullptr, 0, 0));
}

TEST_F(CfTextTest, SearchesIgnoringCase) {
  EXPECT_EQ(cfCheckStr("xxabc", "ABC"), 2);
  EXPECT_EQ(cfCheckStr("abc", "bc"), 1);
  EXPECT_EQ(cfCheckStr("abc", "abcd"), -1);
  // The literal is split because "\x61a" would be read as a single hex escape.
  EXPECT_EQ(cfCheckStr("\xA4\x61"
                       "a",
                       "A"),
            2);  // not the second byte of the character
  EXPECT_EQ(cfCheckStr("abc", std::string(256, 'a').c_str()), -1);

  // A null start marker takes the text from its beginning, a null end marker up to its end.
  // Markers match in either case, but the token keeps the spelling of the data.
  const struct {
    const char *data, *start, *end;
    bool with_markers;
    const char* token;  // nullptr: fails
  } cases[] = {
      {"select <b>bold</B> text", "<b>", "</b>", false, "bold"},
      {"select <b>bold</B> text", "<B>", "</b>", true, "<b>bold</B>"},
      {"[a][b]", "[", "]", false, "a"},
      {"x'quoted'y", "'", "'", false, "quoted"},
      {"a<b<c>d", "<", ">", false, "c"},  // the last start before the end
      {"no end <b>here", "<b>", "</b>", false, nullptr},
      {"head:rest", nullptr, ":", false, "head"},
      {"key=value", "=", nullptr, false, "value"},
      {"no start", "<", nullptr, false, nullptr},
  };
  for (const auto& c : cases) {
    char* token = nullptr;
    const bool found = cfTokeStr(&pool_, c.data, c.start, c.end, &token, c.with_markers);
    EXPECT_EQ(found, c.token != nullptr) << c.data;
    if (found && c.token != nullptr) {
      EXPECT_STREQ(token, c.token) << c.data;
    }
    // The token takes its length plus a terminator, 5 bytes for "bold", and goes back before the
    // next row reuses the pointer.
    if (token != nullptr) cfFreeBuf(&pool_, &token, static_cast<uint32_t>(std::strlen(token) + 1));
  }
}

TEST_F(CfTextTest, DisplayAndStoredForms) {
  // size counts the terminator: "123,456" has 7 characters, so 8 fits and 7 fails. Form 0 groups
  // digits, 1 strips down to the plain number, 2 and 3 take the slashes out of a date and put them
  // in, 4 groups behind "$ "; form 9 is refused.
  const struct {
    const char* data;
    uint8_t type;
    int size;
    const char* out;  // nullptr: fails
  } cases[] = {
      {"123456", 0, 20, "123,456"},
      {"123", 0, 20, "123"},
      {"-1234567.25", 0, 20, "-1,234,567.25"},
      {"123456", 0, 7, nullptr},  // no room for the terminator
      {"123456", 0, 8, "123,456"},
      {"$ -1,2a34.5", 1, 20, "-1234.5"},
      {"2024/01/05", 2, 20, "20240105"},
      {"2024/1/5", 2, 20, nullptr},
      {"20240105", 3, 11, "2024/01/05"},
      {"20240105", 3, 10, nullptr},  // the date and its terminator need 11
      {"2024010", 3, 20, nullptr},
      {"1234.5", 4, 20, "$ 1,234.5"},
      {"1234.5", 4, 10, "$ 1,234.5"},
      {"1234.5", 4, 9, nullptr},
      {"1", 4, 2, nullptr},
      {"1", 9, 20, nullptr},
  };
  for (const auto& c : cases) {
    char buffer[32];
    // The '#' fill lets the last loop detect a write at or past c.size, on failing rows too.
    std::memset(buffer, '#', sizeof buffer);
    const bool done = cfFormatStr(c.data, buffer, c.size, c.type);
    EXPECT_EQ(done, c.out != nullptr) << c.data << " form " << int{c.type};
    if (done && c.out != nullptr) {
      EXPECT_STREQ(buffer, c.out);
    }
    for (int i = c.size; i < 32; ++i) ASSERT_EQ(buffer[i], '#') << c.data;  // nothing beyond
  }
}

TEST_F(CfTextTest, ScrambleRoundTrips) {
  // Holds a zero byte and values near 255, so the length must come from sizeof and not from a
  // terminator.
  unsigned char data[] = {13, 0, 1, 250, 255, 'a'};
  const std::string original(reinterpret_cast<char*>(data), sizeof data);
  ASSERT_TRUE(cfEnCodeBuf(data, sizeof data));
  EXPECT_EQ(data[0], 13);
  EXPECT_NE(std::string(reinterpret_cast<char*>(data), sizeof data), original);
  ASSERT_TRUE(cfDeCodeBuf(data, sizeof data));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), sizeof data), original);
  EXPECT_FALSE(cfEnCodeBuf(data, 0));
  EXPECT_FALSE(cfDeCodeBuf(nullptr, 3));
}

}  // namespace
}  // namespace merovane
