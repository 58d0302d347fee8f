#include "platform/os/path.h"

#include <gtest/gtest.h>

#include "platform/os/file.h"
#include "platform/os/utf.h"
#include "test_dir.h"

namespace platform::os {
namespace {

TEST(NativePath, FindsNamesIgnoringAsciiCaseAndKeepsNewOnes) {
  TestDir dir;
  ASSERT_EQ(MakeDirectories(dir / "Master/Sub"), kOk);
  File file;
  ASSERT_EQ(File::Open(dir / "Master/Sub/YELT.dbf", OpenMode::kCreateNew, &file), kOk);
  const std::u16string root = Utf8ToUtf16(dir.path());
  EXPECT_EQ(NativePath(root + u"\\master\\SUB\\yelt.DBF"), dir / "Master/Sub/YELT.dbf");
  EXPECT_EQ(NativePath(root + u"/MASTER/new.cdx"), dir / "Master/new.cdx");
  EXPECT_EQ(NativePath(std::string_view("a\\b//c")), "a/b/c");
}

TEST(Utf, RoundTripsAndReportsLoss) {
  const std::u16string text = u"帳本 ledger \U0001F600";
  bool lost = true;
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text, &lost)), text);
  EXPECT_FALSE(lost);
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(Utf16ToUtf8(lone, &lost),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_TRUE(lost);
  EXPECT_EQ(Utf8ToUtf16("\xC0\x80", &lost), u"\uFFFD\uFFFD");
  EXPECT_TRUE(lost);
}

// Both directions write into room sized from the input: texts that fill it to the last byte.
TEST(Utf, FillsTheRoomThatTheWidestFormsNeed) {
  const struct {
    std::u16string wide;
    std::string narrow;
  } cases[] = {
      {u"帳帳帳", "\xE5\xB8\xB3\xE5\xB8\xB3\xE5\xB8\xB3"},
      {u"\U0001F600\U0001F600", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
      {u"a\u00E9", "a\xC3\xA9"},
      {u"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(c.wide), c.narrow);
    EXPECT_EQ(Utf8ToUtf16(c.narrow), c.wide);
  }
  bool lost = false;
  const char16_t high_at_end[] = {u'\xE9', 0xD83D, 0};
  EXPECT_EQ(Utf16ToUtf8(high_at_end, &lost), "\xC3\xA9\xEF\xBF\xBD");
  EXPECT_TRUE(lost);
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98", &lost), u"\uFFFD\uFFFD\uFFFD");
  EXPECT_TRUE(lost);
}

// ASCII is taken a word at a time: texts of up to two words and more, with one letter that is
// not ASCII at each place, or none.
TEST(Utf, ConvertsAsciiRunsOfEveryLengthAroundOtherLetters) {
  for (size_t length = 0; length <= 18; ++length) {
    for (size_t other = 0; other <= length; ++other) {  // `length`: none
      std::u16string wide;
      std::string narrow;
      for (size_t i = 0; i < length; ++i) {
        wide += i == other ? u'\xE9' : static_cast<char16_t>(u'a' + i);
        narrow += i == other ? "\xC3\xA9" : std::string(1, static_cast<char>('a' + i));
      }
      EXPECT_EQ(Utf16ToUtf8(wide), narrow) << length << " " << other;
      EXPECT_EQ(Utf8ToUtf16(narrow), wide) << length << " " << other;
    }
  }
}

}  // namespace
}  // namespace platform::os
