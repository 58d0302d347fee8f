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

}  // namespace
}  // namespace platform::os
