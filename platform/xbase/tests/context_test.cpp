/*
 * Exercises the engine's contexts through the public calls: first the settings that each way of
 * making one leaves behind, then row locks contended between two contexts on one table, then an
 * append abandoned by a move. The last two build their own ledger in a fresh directory, so the
 * tests share no state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine_fixture.h"
#include "platform/xbase/table.h"

namespace platform::xbase {
namespace {

TEST(Context, SetUpAsTheStorageExpects) {
  const struct {
    bool exclusive, large;
    int32_t attempts;
    CODE4* (*make)(bool, bool, int32_t);
  } cases[] = {
      {false, true, 1, InitTBCode4},
      {true, false, 1, InitTBCode4},
      {false, true, -1, InitDBCode4},
  };
  for (const auto& c : cases) {
    // The 4096 passed is the cache size checked below; the equal block size comes from the `large`
    // flag alone, and is 512 without it.
    CODE4* code = c.make(c.exclusive, c.large, 4096);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->accessMode, c.exclusive ? OPEN4DENY_RW : OPEN4DENY_NONE);
    EXPECT_EQ(code->errOpen, 0);
    EXPECT_EQ(code->safety, 1);
    EXPECT_EQ(code->errDefaultUnique, r4unique);
    EXPECT_EQ(code->lockAttempts, c.attempts);
    EXPECT_EQ(code->memMaxCacheSize, 4096);
    EXPECT_EQ(code->state->block_size, c.large ? 4096u : 512u);
    UnInitCode4(code);
  }
  UnInitCode4(nullptr);
}

TEST(Context, UntilGrantedWaitsAndOneTryDoesNot) {
  TestDir dir;
  Context holder;
  CODE4* waiter = InitDBCode4(false, true, 0);
  DATA4* a = CreateLedger(holder.get(), dir / "t.dbf");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(AppendRow(a, "A", 1, "1.00"), 0);
  DATA4* b = d4open(waiter, (dir / "t.dbf").c_str());
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(d4lock(a, 1), 0);
  waiter->lockAttempts = 1;
  EXPECT_EQ(d4lock(b, 1), r4locked);
  waiter->lockAttempts = -1;
  // The holder unlocks from a second thread because this one is blocked in d4lock; `a` is not
  // touched here again until the join.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    d4unlock(a);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(d4lock(b, 1), 0);
  // The bound is half the 100 ms sleep, since the thread may begin sleeping before `start` is
  // read.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  release.join();
  UnInitCode4(waiter);  // closes b
  d4close(a);
}

TEST(Context, AMoveBeforeTheAppendDropsIt) {
  TestDir dir;
  Context code;
  DATA4* data = CreateLedger(code.get(), dir / "t.dbf");
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(AppendRow(data, "A", 1, "1.00"), 0);
  d4appendStart(data, 0);
  d4blank(data);
  Assign(data, "ACCT", "LOST");
  // Flush clears `changed` together with `appending`; otherwise the buffer with LOST could be
  // written over row 1, which is still the current row.
  ASSERT_EQ(d4go(data, 1), 0);
  EXPECT_EQ(Value(data, "ACCT"), "A           ");
  // A later change of the row is written as usual.
  Assign(data, "AMOUNT", "3.00");
  // A skip of 0 stays on the row but writes the pending change; a count still at 1 shows that
  // nothing was appended.
  ASSERT_EQ(d4skip(data, 0), 0);
  EXPECT_EQ(d4recCount(data), 1u);
  ASSERT_EQ(d4go(data, 1), 0);
  EXPECT_EQ(Value(data, "AMOUNT"), "3.00       ");
  // With lock enforcement, a row that is not locked keeps its fields.
  code->lockEnforce = 1;
  Assign(data, "AMOUNT", "4.00");
  EXPECT_EQ(code->errorCode, e4lock);
  EXPECT_EQ(Value(data, "AMOUNT"), "3.00       ");
  ASSERT_EQ(d4lock(data, 1), 0);
  Assign(data, "AMOUNT", "4.00");
  EXPECT_EQ(d4unlock(data), 0);
  EXPECT_EQ(Value(data, "AMOUNT"), "4.00       ");
  code->lockEnforce = 0;
  EXPECT_EQ(c4atol("  -42x", 6), -42);
  char text[] = "name   ";
  // The size given is 8: four letters, three blanks and the terminator.
  c4trimN(text, sizeof text);
  EXPECT_STREQ(text, "name");
  d4close(data);
}

}  // namespace
}  // namespace platform::xbase
