// Short locks: a row held for one change through the writers' latch, without a system call,
// while nobody holds a lock on the table; and the lock count in the index header that tells.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "engine_fixture.h"
#include "platform/os/bytes.h"
#include "platform/os/child_process.h"
#include "platform/os/faults.h"
#include "platform/os/file.h"

namespace platform::xbase {
namespace {

namespace faults = platform::os::faults;
using os::ChildProcess;
using os::Pipe;

// The file operations that `action` makes.
template <typename Action>
uint64_t FileOperations(Action action) {
  faults::FailNthCall(uint64_t{1} << 62);
  action();
  const uint64_t calls = faults::CallCount();
  faults::Disarm();
  return calls;
}

class ShortLocks : public TwoContexts {
 protected:
  void SetUp() override {
    TwoContexts::SetUp();
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(AppendRow(a, "A", i, "1.00"), 0);
    one->lockAttempts = 1;
    two->lockAttempts = 1;
  }

  // Changes the amount of row `recno` through `data` without locking it first.
  static int WriteAmount(DATA4* data, uint32_t recno, const std::string& amount) {
    if (const int moved = d4go(data, recno)) return moved;
    Assign(data, "AMOUNT", amount);
    return d4skip(data, 0);
  }

  uint32_t LockCount() {
    platform::os::File index;
    std::byte bytes[4] = {};
    EXPECT_EQ(platform::os::File::Open(dir / "t.cdx", platform::os::OpenMode::kRead, &index), 0);
    EXPECT_EQ(index.ReadExactAt(60, bytes), 0);
    return platform::os::LoadU32(bytes);
  }
};

TEST_F(ShortLocks, AChangeOfARowNobodyHoldsMakesNoFileOperation) {
  ASSERT_EQ(d4go(a, 2), 0);
  EXPECT_EQ(FileOperations([&] {
              Assign(a, "AMOUNT", "2.50");
              EXPECT_EQ(d4skip(a, 0), 0);
            }),
            0u);
  ASSERT_EQ(d4go(a, 3), 0);
  EXPECT_EQ(FileOperations([&] {
              EXPECT_EQ(d4shortLocks(a, 1), 0);
              EXPECT_EQ(d4lock(a, 3), 0);
              EXPECT_EQ(d4lockTest(a, 3), 1);
              d4delete(a);
              EXPECT_EQ(d4unlockRecord(a, 3), 0);
              EXPECT_EQ(d4shortLocks(a, 0), 1);
            }),
            0u);
  ASSERT_EQ(d4go(b, 2), 0);
  EXPECT_EQ(Value(b, "AMOUNT"), "2.50       ");
  ASSERT_EQ(d4go(b, 3), 0);
  EXPECT_EQ(d4deleted(b), 1);
  EXPECT_EQ(LockCount(), 0u);
  EXPECT_EQ(d4check(b), 0);
}

// A lock that another table holds is counted: the change of its row is refused as locked, other
// rows are changed under locks of their own, and once it goes the changes need none again.
TEST_F(ShortLocks, ALockHeldElsewhereIsCountedAndHonoured) {
  ASSERT_EQ(d4lock(b, 2), 0);
  EXPECT_EQ(LockCount(), 1u);
  EXPECT_EQ(WriteAmount(a, 2, "7.00"), r4locked);
  EXPECT_GT(FileOperations([&] { EXPECT_EQ(WriteAmount(a, 1, "5.00"), 0); }), 0u);
  EXPECT_EQ(d4lock(a, 2), r4locked);
  EXPECT_EQ(LockCount(), 1u);
  ASSERT_EQ(d4unlock(b), 0);
  EXPECT_EQ(LockCount(), 0u);
  EXPECT_EQ(FileOperations([&] { EXPECT_EQ(WriteAmount(a, 2, "8.00"), 0); }), 0u);
  ASSERT_EQ(d4go(b, 1), 0);
  EXPECT_EQ(Value(b, "AMOUNT"), "5.00       ");
  ASSERT_EQ(d4go(b, 2), 0);
  EXPECT_EQ(Value(b, "AMOUNT"), "8.00       ");
}

// While a row is held short, a lock asked for elsewhere waits for it rather than being refused,
// and then sees the change it was held for.
TEST_F(ShortLocks, ARowHeldShortKeepsOtherLockersWaitingUntilItIsUnlocked) {
  ASSERT_EQ(d4shortLocks(a, 1), 0);
  ASSERT_EQ(d4go(a, 1), 0);
  ASSERT_EQ(d4lock(a, 1), 0);
  ASSERT_EQ(d4go(b, 1), 0);
  std::atomic<bool> locked{false};
  int result = -1;
  std::thread other([&] {
    result = d4lock(b, 1);
    locked = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(locked) << "the other lock waits for the row";
  Assign(a, "AMOUNT", "4.00");
  EXPECT_EQ(d4unlockRecord(a, 1), 0);
  other.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Value(b, "AMOUNT"), "4.00       ");
  EXPECT_EQ(d4shortLocks(a, 0), 1);
  EXPECT_EQ(d4lock(a, 1), r4locked);
  EXPECT_EQ(LockCount(), 1u);
}

// Switching short locks off gives back a row still held through the latch, with its change.
TEST_F(ShortLocks, SwitchingThemOffUnlocksTheRowsStillHeld) {
  ASSERT_EQ(d4shortLocks(a, 1), 0);
  ASSERT_EQ(d4go(a, 2), 0);
  ASSERT_EQ(d4lock(a, 2), 0);
  Assign(a, "AMOUNT", "6.00");
  EXPECT_EQ(d4shortLocks(a, 0), 1);
  EXPECT_EQ(d4lockTest(a, 2), 0);
  ASSERT_EQ(d4go(b, 2), 0);
  ASSERT_EQ(d4lock(b, 2), 0);
  EXPECT_EQ(Value(b, "AMOUNT"), "6.00       ");
}

// A row lock given back under the table lock goes on as part of it, and is counted so: once the
// table lock goes, nobody holds a lock and a change needs none.
TEST_F(ShortLocks, ARowUnlockedUnderTheTableLockCountsAsPartOfIt) {
  code4unlockAutoSetDo(two.get(), 0);
  ASSERT_EQ(d4lock(b, 1), 0);
  ASSERT_EQ(d4lockAll(b), 0);
  EXPECT_EQ(LockCount(), 2u);
  ASSERT_EQ(d4unlockRecord(b, 1), 0);
  EXPECT_EQ(LockCount(), 1u);
  EXPECT_EQ(WriteAmount(a, 1, "2.00"), r4locked);
  ASSERT_EQ(d4unlock(b), 0);
  EXPECT_EQ(LockCount(), 0u);
  EXPECT_EQ(FileOperations([&] { EXPECT_EQ(WriteAmount(a, 1, "2.00"), 0); }), 0u);
}

// A process that dies holding a lock leaves the count up; a while later a writer asks the locks
// themselves, finds none, and puts the count right.
TEST_F(ShortLocks, ACountLeftByAProcessThatDiedIsPutRight) {
  Pipe told;
  Pipe release;
  const std::string path = dir / "t.dbf";
  ChildProcess holder = ChildProcess::Fork([&]() -> int {
    told.CloseReading();
    release.CloseWriting();
    Context code;
    DATA4* data = d4open(code.get(), path.c_str());
    if (data == nullptr || d4lock(data, 3) != 0) return 1;
    if (told.Write("locked\n") != 0) return 2;
    release.ReadByte();  // killed meanwhile
    return 0;
  });
  told.CloseWriting();
  release.CloseReading();
  ASSERT_EQ(told.ReadLine(), "locked");
  EXPECT_EQ(LockCount(), 1u);
  EXPECT_EQ(WriteAmount(a, 1, "2.00"), 0) << "a live holder's count stands";
  EXPECT_EQ(LockCount(), 1u);
  EXPECT_EQ(WriteAmount(a, 3, "2.00"), r4locked);
  ASSERT_NE(holder.Kill().signal, 0);
  EXPECT_EQ(LockCount(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(WriteAmount(a, 3, "3.00"), 0);
  EXPECT_EQ(LockCount(), 0u);
  EXPECT_EQ(FileOperations([&] { EXPECT_EQ(WriteAmount(a, 2, "3.00"), 0); }), 0u);
  ASSERT_EQ(d4go(b, 3), 0);
  EXPECT_EQ(Value(b, "AMOUNT"), "3.00       ");
}

}  // namespace
}  // namespace platform::xbase
