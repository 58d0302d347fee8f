/*
 * Holds the text helpers, the blank test and the growing value arrays to their results on plain
 * and edge input. The pool-based tests run on a pool that the fixture opens before each test and
 * checks for leftover blocks afterwards, so a test that keeps a block fails even when its own
 * checks pass.
 */
#include "query/query_strings.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/memory/lpmem.h"

namespace merovane {
namespace {

class PoolTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs on a pool that was not
  // created.
  void SetUp() override { ASSERT_EQ(MemCreate(&pool_, 4096), 1); }
  void TearDown() override {
    EXPECT_EQ(pool_.lUsage, 0) << "a block was not given back";
    MemDestroy(pool_);
  }
  LPMEM pool_;
};

using QueryStrings = PoolTest;

TEST_F(QueryStrings, PoolTextsComeBackWithTheirLength) {
  char* text = nullptr;
  ASSERT_EQ(CreateStr(&pool_, "NAME", &text), 1);
  EXPECT_STREQ(text, "NAME");
  char* kept = text;
  EXPECT_EQ(CreateStr(&pool_, "", &kept), 0);  // nothing allocated, pointer as it was
  EXPECT_EQ(kept, text);
  EXPECT_EQ(CreateStr(nullptr, "x", &kept), -1);
  EXPECT_EQ(FreeStr(&pool_, &text), 1);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(FreeStr(&pool_, &text), -1);

  char* joined = nullptr;
  ASSERT_EQ(ConcateStr(&pool_, "C:\\data\\", "file.dbf", &joined), 1);
  EXPECT_STREQ(joined, "C:\\data\\file.dbf");
  FreeStr(&pool_, &joined);
  // A null part counts as empty as long as the other one is there; two nulls give -1.
  ASSERT_EQ(ConcateStr(&pool_, nullptr, "b", &joined), 1);
  EXPECT_STREQ(joined, "b");
  FreeStr(&pool_, &joined);
  joined = text;
  EXPECT_EQ(ConcateStr(&pool_, nullptr, nullptr, &joined), -1);
  EXPECT_EQ(joined, nullptr);

  char* heap = nullptr;
  // The forms without a pool belong together: a text joined this way goes back through the FreeStr
  // that takes no pool.
  ASSERT_EQ(ConcateStr("a", "bc", &heap), 1);
  EXPECT_STREQ(heap, "abc");
  EXPECT_EQ(FreeStr(&heap), 1);
  EXPECT_EQ(heap, nullptr);
}

TEST(QueryStringsBlank, BlankTexts) {
  EXPECT_TRUE(IsStringEmpty("   "));
  EXPECT_TRUE(IsStringEmpty(""));
  EXPECT_FALSE(IsStringEmpty(" a "));
  // The second argument limits how far the test looks: two characters are both blank, the third is
  // the x.
  EXPECT_TRUE(IsStringEmpty("  x", 2));
  EXPECT_FALSE(IsStringEmpty("  x", 3));
  EXPECT_TRUE(IsStringEmpty("x", 0));
}

TEST_F(QueryStrings, ValueArraysGrowAndShrink) {
  uint32_t* array = nullptr;
  uint32_t at = 0;
  // The caller keeps the count and passes the current one on each call, followed by the value and
  // its position.
  ASSERT_EQ(InsertDataArray(&array, 0, 10, 0, &pool_, &at), 1);
  ASSERT_EQ(InsertDataArray(&array, 1, 30, 99, &pool_, &at), 1);  // beyond the end: appended
  EXPECT_EQ(at, 1u);
  // Inserting at position 1 moves 30 up to position 2.
  ASSERT_EQ(InsertDataArray(&array, 2, 20, 1, &pool_, nullptr), 1);
  EXPECT_EQ(std::vector<uint32_t>(array, array + 3), (std::vector<uint32_t>{10, 20, 30}));

  uint32_t removed = 0;
  ASSERT_EQ(DeleteDataArray(&array, 3, 7, &pool_, &removed), 1);  // beyond the end: the last
  EXPECT_EQ(removed, 30u);
  ASSERT_EQ(DeleteDataArray(&array, 2, 0, &pool_, &removed), 1);
  EXPECT_EQ(removed, 10u);
  EXPECT_EQ(array[0], 20u);
  // Removing the last value gives the array back and clears the pointer.
  ASSERT_EQ(DeleteDataArray(&array, 1, 0, &pool_, &removed), 1);
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(DeleteDataArray(&array, 0, 0, &pool_, &removed), -1);
}

}  // namespace
}  // namespace merovane
