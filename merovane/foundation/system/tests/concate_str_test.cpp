/*
 * Checks that ConcateStr appends one argument for each letter of its format to a pool string, and
 * that HRCounter reads zero before timing and after a reset.
 */
#include "foundation/system/concate_str.h"

#include <gtest/gtest.h>

#include "foundation/system/hr_counter.h"

namespace merovane {
namespace {

TEST(ConcateStr, AppendsOnePartPerLetter) {
  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 4096), 1);
  char* text = nullptr;
  ASSERT_EQ(ConcateStr(&pool, &text, "S I c", "abc", 42, 'x'), 1);  // a new pool string
  EXPECT_STREQ(text, "abc42x");
  char* before = text;
  EXPECT_EQ(ConcateStr(&pool, &text, "xyz"), 1);  // no letter: unchanged
  EXPECT_EQ(ConcateStr(&pool, &text, "s", static_cast<const char*>(nullptr)), 1);
  EXPECT_EQ(text, before);
  // 0x141 is appended as "A" (0x41): only its low byte counts.
  ASSERT_EQ(ConcateStr(&pool, &text, "iSC", -7, "-", 0x141), 1);
  EXPECT_STREQ(text, "abc42x-7-A");
  // Ten characters and the terminator make 11 bytes.
  MemFree(&pool, text, 11);
  EXPECT_EQ(pool.lUsage, 0);
  MemDestroy(pool);
}

TEST(HRCounter, TimesFromStartToEnd) {
  HRCounter counter;
  EXPECT_NE(counter.IsCountSupport(), 0);
  EXPECT_EQ(counter.Time(), 0.0);
  counter.Start();
  counter.End();
  EXPECT_GE(counter.Time(), 0.0);
  EXPECT_LT(counter.Time(), 1.0);
  counter.Reset();
  EXPECT_EQ(counter.Time(), 0.0);
}

}  // namespace
}  // namespace merovane
