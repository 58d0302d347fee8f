#include "foundation/system/rwlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/process.h"

namespace merovane {
namespace {

constexpr uint8_t kWrite = 2;

class RwLockTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(MemCreate(&pool_, 4096), 1); }
  void TearDown() override { MemDestroy(pool_); }

  // Lock names are machine-wide: a test's carry the process id.
  std::string Name(const char* what) const {
    return what + std::to_string(platform::os::ProcessId());
  }

  void* Make(const char* what) {
    void* lock = InitLock(&pool_, Name(what).c_str());
    EXPECT_NE(lock, nullptr);
    return lock;
  }

  static void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  // Waits (5 s at most) until the lock's counts satisfy `done`.
  template <typename Done>
  static bool AwaitCounts(void* lock, Done done) {
    for (int i = 0; i < 5000; ++i) {
      if (done(CountsForTesting(lock))) return true;
      SleepMs(1);
    }
    return false;
  }

  LPMEM pool_;
};

TEST_F(RwLockTest, RefusesBadAndTakenNames) {
  EXPECT_EQ(InitLock(&pool_, nullptr), nullptr);
  EXPECT_EQ(InitLock(&pool_, ""), nullptr);
  EXPECT_EQ(InitLock(&pool_, std::string(100, 'n').c_str()), nullptr);
  EXPECT_EQ(InitLock(nullptr, "x"), nullptr);
  void* lock =
      InitLock(&pool_, (std::string(90, 'n') + std::to_string(platform::os::ProcessId())).c_str());
  ASSERT_NE(lock, nullptr);
  void* first = Make("taken");
  EXPECT_EQ(InitLock(&pool_, Name("taken").c_str()), nullptr);
  EXPECT_EQ(GetLock(first, kReadLock, 10), 1);  // the failed attempt left the first one whole
  EXPECT_EQ(ReleaseLock(first, kReadLock, 0), 1);
  EXPECT_EQ(DestroyLock(&pool_, first), 1);
  void* again = Make("taken");  // the name is free once its lock is gone
  EXPECT_EQ(DestroyLock(&pool_, again), 1);
  EXPECT_EQ(DestroyLock(&pool_, lock), 1);
  EXPECT_EQ(pool_.lUsage, 0);
  EXPECT_EQ(GetLock(nullptr, kReadLock, 0), -4);
}

TEST_F(RwLockTest, ReadersShareAndQueueBehindAWaitingWriter) {
  void* lock = Make("share");
  ASSERT_EQ(GetLock(lock, kReadLock, 0), 1);
  ASSERT_EQ(GetLock(lock, kReadLock, 0), 1);  // a second reader at once

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(GetLock(lock, kWrite, 50), -1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

  std::atomic<int> writer{0};
  std::thread waiting_writer([&] {
    writer = GetLock(lock, kWrite, 5000);
    SleepMs(30);
    writer = ReleaseLock(lock, kWrite, 0) == 1 ? 2 : -2;
  });
  ASSERT_TRUE(AwaitCounts(lock, [](RwLockCounts c) { return c.waiting_writers == 1; }));
  EXPECT_EQ(GetLock(lock, kReadLock, 30), -1);  // behind the writer, not beside the readers
  EXPECT_EQ(ReleaseLock(lock, kReadLock, 0), 1);
  EXPECT_EQ(writer.load(), 0);
  EXPECT_EQ(ReleaseLock(lock, kReadLock, 0), 1);
  EXPECT_EQ(GetLock(lock, kReadLock, 5000), 1);  // after the writer
  waiting_writer.join();
  EXPECT_EQ(writer.load(), 2);
  EXPECT_EQ(ReleaseLock(lock, kReadLock, 0), 1);
  EXPECT_EQ(ReleaseLock(lock, kReadLock, 0), -1);  // nothing held
  EXPECT_EQ(DestroyLock(&pool_, lock), 1);
}

// Readers that queued behind a waiting writer join the readers holding the lock once that
// writer gives up: nothing is left for them to wait for.
TEST_F(RwLockTest, ReadersQueuedBehindAWriterThatGivesUpJoinTheHolders) {
  void* lock = Make("gaveup");
  ASSERT_EQ(GetLock(lock, kReadLock, 0), 1);
  std::atomic<int> writer{0};
  std::thread waiting_writer([&] { writer = GetLock(lock, kWrite, 100); });
  ASSERT_TRUE(AwaitCounts(lock, [](RwLockCounts c) { return c.waiting_writers == 1; }));
  std::atomic<int> reader{0};
  std::thread queued_reader([&] { reader = GetLock(lock, kReadLock, 0); });
  ASSERT_TRUE(AwaitCounts(lock, [](RwLockCounts c) { return c.waiting_readers == 1; }));
  waiting_writer.join();
  EXPECT_EQ(writer.load(), -1);
  // The first reader still holds the lock; the queued one is let in beside it.
  for (int i = 0; i < 2000 && reader.load() == 0; ++i) SleepMs(1);
  EXPECT_EQ(reader.load(), 1);
  EXPECT_EQ(ReleaseLock(lock, kReadLock, 0), 1);
  queued_reader.join();
  EXPECT_EQ(reader.load(), 1);
  EXPECT_EQ(ReleaseLock(lock, kReadLock, 0), 1);
  EXPECT_EQ(ReleaseLock(lock, kReadLock, 0), -1);  // nothing held
  EXPECT_EQ(DestroyLock(&pool_, lock), 1);
}

TEST_F(RwLockTest, AWriterHandsOverToTwentyReadersAtATime) {
  void* lock = Make("batch");
  ASSERT_EQ(GetLock(lock, kWrite, 0), 1);
  std::atomic<int> holding{0}, most{0};
  std::atomic<bool> leave{false};
  std::vector<std::thread> readers;
  readers.reserve(25);
  for (int i = 0; i < 25; ++i) {
    readers.emplace_back([&] {
      if (GetLock(lock, kReadLock, 5000) != 1) return;
      const int now = ++holding;
      for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      while (!leave.load()) SleepMs(1);
      --holding;
      ReleaseLock(lock, kReadLock, 0);
    });
  }
  ASSERT_TRUE(AwaitCounts(lock, [](RwLockCounts c) { return c.waiting_readers == 25; }));
  EXPECT_EQ(ReleaseLock(lock, kWrite, 0), 1);
  const RwLockCounts handed = CountsForTesting(lock);
  EXPECT_EQ(handed.active, 20);
  EXPECT_EQ(handed.waiting_readers, 5);
  for (int i = 0; i < 5000 && holding.load() < 20; ++i) SleepMs(1);
  SleepMs(20);
  EXPECT_EQ(holding.load(), 20);
  leave = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(most.load(), 20);
  EXPECT_EQ(GetLock(lock, kWrite, 10), 1);
  EXPECT_EQ(ReleaseLock(lock, kWrite, 0), 1);
  EXPECT_EQ(DestroyLock(&pool_, lock), 1);
}

// Waits that time out while the lock is handed over lose no grant and leave the counts true:
// writers are alone, readers never meet a writer, and the lock is free at the end.
TEST_F(RwLockTest, HoldsUnderThreadsWithWaitsThatTimeOut) {
  void* lock = Make("stress");
  std::atomic<int> readers_in{0}, writers_in{0}, violations{0}, grants{0}, timeouts{0};
  std::vector<std::thread> threads;
  threads.reserve(12);
  for (int t = 0; t < 12; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        const bool write = (t + i) % 3 == 0;
        const int result = GetLock(lock, write ? kWrite : kReadLock, 1);
        if (result == -1) {
          ++timeouts;
          continue;
        }
        if (result != 1) {
          ++violations;
          continue;
        }
        ++grants;
        if (write) {
          if (++writers_in != 1 || readers_in.load() != 0) ++violations;
          std::this_thread::sleep_for(std::chrono::microseconds(300 + 100 * (i % 7)));
          --writers_in;
        } else {
          ++readers_in;
          if (writers_in.load() != 0) ++violations;
          std::this_thread::sleep_for(std::chrono::microseconds(300 + 100 * (i % 5)));
          --readers_in;
        }
        if (ReleaseLock(lock, 0, 0) != 1) ++violations;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(violations.load(), 0);
  EXPECT_GT(grants.load(), 0);
  EXPECT_EQ(GetLock(lock, kWrite, 100), 1);  // free again
  EXPECT_EQ(ReleaseLock(lock, kWrite, 0), 1);
  EXPECT_EQ(LockResourceByThread(lock), 1);  // returns only once nothing is held or waiting
  EXPECT_EQ(UnlockResourceByThread(lock), 1);
  EXPECT_EQ(DestroyLock(&pool_, lock), 1);
}

// A reader whose time runs out while the writer hands it the lock takes the lock.
TEST_F(RwLockTest, AWaitThatTimesOutAsItIsGrantedTakesTheGrant) {
  void* lock = Make("race");
  ASSERT_EQ(GetLock(lock, kWrite, 0), 1);
  static std::atomic<int> stage;
  stage = 0;
  SetTimeoutSeamForTesting([] {
    stage = 1;  // timed out, not yet counted out
    while (stage.load() != 2) std::this_thread::yield();
  });
  int result = 0;
  std::thread reader([&] { result = GetLock(lock, kReadLock, 5); });
  while (stage.load() != 1) std::this_thread::yield();
  ASSERT_EQ(ReleaseLock(lock, kWrite, 0), 1);  // hands the lock to the reader
  stage = 2;
  reader.join();
  SetTimeoutSeamForTesting(nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(GetLock(lock, kWrite, 20), -1);  // the reader holds it
  EXPECT_EQ(ReleaseLock(lock, kReadLock, 0), 1);
  EXPECT_EQ(GetLock(lock, kWrite, 20), 1);
  EXPECT_EQ(ReleaseLock(lock, kWrite, 0), 1);

  // One that times out before any hand-over leaves without a trace.
  ASSERT_EQ(GetLock(lock, kWrite, 0), 1);
  EXPECT_EQ(GetLock(lock, kReadLock, 5), -1);
  EXPECT_EQ(ReleaseLock(lock, kWrite, 0), 1);
  EXPECT_EQ(GetLock(lock, kWrite, 20), 1);
  EXPECT_EQ(ReleaseLock(lock, kWrite, 0), 1);
  EXPECT_EQ(DestroyLock(&pool_, lock), 1);
}

TEST_F(RwLockTest, DestroyingRefusesNewRequestsAndWaitsForHolders) {
  void* lock = Make("destroy");
  ASSERT_EQ(GetLock(lock, kReadLock, 0), 1);
  std::atomic<bool> destroyed{false};
  std::thread destroyer([&] {
    DestroyLock(&pool_, lock);
    destroyed = true;
  });
  int refused = 1;
  for (int i = 0; i < 5000 && refused == 1; ++i) {
    refused = GetLock(lock, kReadLock, 0);
    if (refused == 1) {  // the destroyer has yet to start
      ReleaseLock(lock, kReadLock, 0);
      SleepMs(1);
    }
  }
  EXPECT_EQ(refused, -4);
  SleepMs(10);
  EXPECT_FALSE(destroyed.load());  // waits for the holder
  EXPECT_EQ(ReleaseLock(lock, kReadLock, 0), 1);
  destroyer.join();
  EXPECT_TRUE(destroyed.load());
}

TEST_F(RwLockTest, SpecialDestroySendsWaitersAway) {
  void* lock = Make("special");
  ASSERT_EQ(GetLock(lock, kWrite, 0), 1);
  std::atomic<int> refused{0};
  std::vector<std::thread> waiters;
  waiters.reserve(24);
  for (int i = 0; i < 24; ++i) {
    waiters.emplace_back([&, i] {
      if (GetLock(lock, i % 4 == 0 ? kWrite : kReadLock, 0) == -4) ++refused;
    });
  }
  ASSERT_TRUE(AwaitCounts(
      lock, [](RwLockCounts c) { return c.waiting_readers + c.waiting_writers == 24; }));
  std::thread destroyer([&] { SpecialDestroyLockInDirect(&pool_, lock); });
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(refused.load(), 24);
  EXPECT_EQ(ReleaseLock(lock, kWrite, 0), 1);  // the holder lets go; then the lock is freed
  destroyer.join();
  EXPECT_EQ(pool_.lUsage, 0);
}

TEST_F(RwLockTest, TheResourceLockShutsOutOtherThreads) {
  void* lock = Make("resource");
  ASSERT_EQ(LockResourceByThread(lock), 1);
  std::thread other([&] {
    EXPECT_EQ(GetLock(lock, kReadLock, 0), -4);
    EXPECT_EQ(UnlockResourceByThread(lock), 0);
  });
  other.join();
  EXPECT_EQ(GetLock(lock, kWrite, 0), 1);  // the owner still gets locks
  EXPECT_EQ(ReleaseLock(lock, kWrite, 0), 1);
  EXPECT_EQ(UnlockResourceByThread(lock), 1);
  EXPECT_EQ(UnlockResourceByThread(lock), 0);
  std::thread after([&] {
    EXPECT_EQ(GetLock(lock, kReadLock, 0), 1);
    EXPECT_EQ(ReleaseLock(lock, kReadLock, 0), 1);
  });
  after.join();
  EXPECT_EQ(DestroyLock(&pool_, lock), 1);
}

// A second thread that asks for the resource lock waits until its owner gives it up, rather than
// taking it from under the owner: both would then go on as if they had the lock alone.
TEST_F(RwLockTest, AThreadAskingForTheResourceLockWaitsForItsOwner) {
  void* lock = Make("resource_wait");
  ASSERT_EQ(LockResourceByThread(lock), 1);
  std::atomic<bool> taken{false};
  std::thread other([&] {
    EXPECT_EQ(LockResourceByThread(lock), 1);
    taken = true;
    EXPECT_EQ(GetLock(lock, kReadLock, 0), 1);
    EXPECT_EQ(ReleaseLock(lock, kReadLock, 0), 1);
    EXPECT_EQ(UnlockResourceByThread(lock), 1);
  });
  SleepMs(50);
  EXPECT_FALSE(taken);
  EXPECT_EQ(GetLock(lock, kWrite, 0), 1);  // the owner still has it
  EXPECT_EQ(ReleaseLock(lock, kWrite, 0), 1);
  EXPECT_EQ(UnlockResourceByThread(lock), 1);
  other.join();
  EXPECT_TRUE(taken);
  EXPECT_EQ(DestroyLock(&pool_, lock), 1);
}

}  // namespace
}  // namespace merovane
