#include "foundation/memory/lpmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace merovane {
namespace {

class Pool : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(MemCreate(&pool_, 4096), 1); }
  void TearDown() override { EXPECT_EQ(MemDestroy(pool_), 1); }
  LPMEM pool_;
};

TEST(MemRoundedSize, IsTheNextMultipleOfTwentyAbove) {
  const struct {
    uint32_t asked, rounded;
  } cases[] = {
      {0, 20},  {1, 20},  {19, 20},     {20, 40},
      {39, 40}, {40, 60}, {4095, 4100}, {UINT32_MAX - 15, 0},  // would wrap around to a few bytes
  };
  for (const auto& c : cases) EXPECT_EQ(MemRoundedSize(c.asked), c.rounded) << c.asked;
}

TEST_F(Pool, BlocksAreZeroedAndCountedByRoundedSize) {
  auto* a = static_cast<unsigned char*>(MemAlloc(&pool_, 0));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pool_.lUsage, 20);
  auto* b = static_cast<unsigned char*>(MemAlloc(&pool_, 20));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pool_.lUsage, 60);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(b[i], 0) << i;  // the whole rounded block
  std::memset(b, 0xAB, 40);
  EXPECT_EQ(MemFree(&pool_, b, 20), 1);
  EXPECT_EQ(pool_.lUsage, 20);
  EXPECT_EQ(MemFree(&pool_, a, 0), 1);
  EXPECT_EQ(pool_.lUsage, 0);
}

TEST_F(Pool, FreeNeverTakesTheCounterBelowZero) {
  void* block = MemAlloc(&pool_, 10);
  EXPECT_EQ(MemFree(&pool_, block, 500), 1);  // a wrong size frees the block all the same
  EXPECT_EQ(pool_.lUsage, 0);
  MemAlloc(&pool_, 5);
  EXPECT_EQ(MemFree(&pool_, nullptr, 100), 1);
  EXPECT_EQ(pool_.lUsage, 20);
}

TEST_F(Pool, RefusesWhatItCannotServe) {
  EXPECT_EQ(MemAlloc(&pool_, UINT32_MAX), nullptr);
  EXPECT_EQ(pool_.lUsage, 0);
  LPMEM other;
  ASSERT_EQ(MemCreate(&other, 0), 1);
  void* foreign = MemAlloc(&other, 8);
  EXPECT_EQ(MemFree(&pool_, foreign, 8), 0);  // not this heap's block: left where it is
  EXPECT_EQ(MemFree(&other, foreign, 8), 1);
  EXPECT_EQ(MemDestroy(other), 1);
  LPMEM none;
  EXPECT_EQ(MemAlloc(&none, 8), nullptr);
  EXPECT_EQ(MemDestroy(none), 0);
}

TEST_F(Pool, CopyIsASecondHandleWithItsOwnCounter) {
  MemAlloc(&pool_, 30);
  LPMEM copy = pool_;
  void* block = MemAlloc(&copy, 30);
  EXPECT_EQ(copy.lUsage, 80);
  EXPECT_EQ(pool_.lUsage, 40);
  EXPECT_EQ(MemFree(&pool_, block, 30), 1);  // same heap
  EXPECT_EQ(pool_.lUsage, 0);
}

TEST(MemDestroy, ReleasesEveryBlockStillOutstanding) {
  // The leak checker of the sanitized build fails this test if a block survives.
  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 4096), 1);
  for (uint32_t size = 0; size < 2000; size += 7) ASSERT_NE(MemAlloc(&pool, size), nullptr);
  EXPECT_EQ(MemDestroy(pool), 1);
}

TEST(MemAlloc, ServesThreadsSharingOneHeap) {
  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 4096), 1);
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&pool] {
      for (int i = 0; i < 2000; ++i) {
        void* block = MemAlloc(&pool, i % 100);
        ASSERT_NE(block, nullptr);
        if (i % 3 != 0) {
          ASSERT_EQ(MemFree(&pool, block, i % 100), 1);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_GT(pool.lUsage, 0);
  EXPECT_EQ(MemDestroy(pool), 1);
}

}  // namespace
}  // namespace merovane
