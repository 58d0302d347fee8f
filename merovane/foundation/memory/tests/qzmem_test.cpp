#include "foundation/memory/qzmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/os/file.h"
#include "test_dir.h"

namespace merovane {
namespace {

TEST(QzMem, TagsItselfAndServesAsItsPool) {
  const struct {
    const char16_t *given, *kept;
  } cases[] = {
      {nullptr, u"No Class ID"},
      {u"FMT", u"FMT"},
      {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", u"ABCDEFGHIJKLMNOPQRS"},  // cut to 19 and a terminator
  };
  for (const auto& c : cases) {
    auto pool = std::make_unique<QzMem>(4096, c.given);
    EXPECT_EQ(std::u16string(pool->ClassId()), c.kept);
    EXPECT_EQ(reinterpret_cast<LPMEM*>(pool.get()), pool->Pool());
    EXPECT_TRUE(pool->QzCreate(0, u"Other"));  // once only
    EXPECT_EQ(std::u16string(pool->ClassId()), c.kept);
  }
}

TEST(QzMem, CountsTheSizesAskedForBesideThePoolsRoundedOnes) {
  QzMem pool(4096, u"DDFFmt");
  EXPECT_EQ(pool.QzAlloc(0), nullptr);
  EXPECT_EQ(pool.QzAlloc(-5), nullptr);
  EXPECT_EQ(pool.QzMemUsage(), 0);
  void* block = pool.QzAlloc(10);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(pool.QzMemUsage(), 10);
  EXPECT_EQ(pool.Pool()->lUsage, 20);
  EXPECT_TRUE(pool.QzFree(block, 10));
  EXPECT_EQ(pool.QzMemUsage(), 0);
  EXPECT_EQ(pool.Pool()->lUsage, 0);
  EXPECT_TRUE(pool.QzFree(nullptr, 4));  // counted all the same
  EXPECT_EQ(pool.QzMemUsage(), -4);
}

TEST(QzMem, FreesAStringByItsCurrentLength) {
  QzMem pool(4096, u"FMT");
  char16_t* copy = pool.QzCharAlloc(u"abcdefghij");  // 22 bytes
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy), u"abcdefghij");
  EXPECT_EQ(pool.QzMemUsage(), 22);
  copy[3] = 0;
  EXPECT_TRUE(pool.QzCharFree(copy));
  EXPECT_EQ(pool.QzMemUsage(), 22 - 8);
  EXPECT_EQ(pool.QzCharAlloc(nullptr), nullptr);
  EXPECT_FALSE(pool.QzCharFree(nullptr));
}

TEST(QzMem, ConvertsBig5TextIntoThePool) {
  QzMem pool(4096, u"FMT");
  char16_t* wide = nullptr;
  int32_t bytes = -1;
  EXPECT_FALSE(pool.QzConvertT("abc", 0, &wide, &bytes));
  EXPECT_FALSE(pool.QzConvertT(nullptr, 3, &wide, &bytes));
  EXPECT_EQ(pool.QzMemUsage(), 0);
  EXPECT_EQ(bytes, -1);

  const char big5[] = "\xA4\xA4\xA4\xE5 A";  // two Chinese characters, a blank and a letter
  ASSERT_TRUE(pool.QzConvertT(big5, sizeof big5, &wide, &bytes));
  EXPECT_EQ(bytes, 10);  // four characters and the terminator
  EXPECT_EQ(std::u16string(wide), u"\u4E2D\u6587 A");
  EXPECT_TRUE(pool.QzFreeCnvt(wide, bytes));
  EXPECT_EQ(pool.QzMemUsage(), 0);

  char* narrow = nullptr;
  ASSERT_TRUE(pool.QzConvertC(u"\u4E2D\u6587", 3, &narrow, &bytes));
  EXPECT_EQ(bytes, 5);
  EXPECT_STREQ(narrow, "\xA4\xA4\xA4\xE5");
  delete[] narrow;  // from the general heap, not the pool
}

TEST(QzMem, DebugFileIsMadeInTheCurrentDirectory) {
  TestDir dir;
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  {
    QzMem pool(4096, u"FMT");
    pool.SetDebugFile(true);
    pool.SetDebugFile(false);
    pool.SetDebugFile(true);  // opened once more after the flag was cleared
    pool.QzFree(pool.QzAlloc(8), 8);
  }
  std::filesystem::current_path(here);
  EXPECT_TRUE(platform::os::Exists(dir / "QzMemDebug_FMT.txt"));
}

}  // namespace
}  // namespace merovane
