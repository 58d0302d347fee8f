#include "platform/os/named.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/child_process.h"
#include "platform/os/clock.h"
#include "platform/os/process.h"
#include "platform/os/shared_memory.h"

namespace platform::os {
namespace {

// Names are machine-wide: each test's own carry the process id.
std::string UniqueName(const char* what) {
  return std::string("named-test-") + what + "-" + std::to_string(getpid());
}

TEST(NamedSemaphore, OneNameIsOneObjectWhileAHandleIsOpen) {
  const std::string name = UniqueName("sem");
  NamedSemaphore first, second;
  bool existed = true;
  ASSERT_EQ(NamedSemaphore::Create(name, 0, 2, &first, &existed), kOk);
  EXPECT_FALSE(existed);
  ASSERT_EQ(NamedSemaphore::Create(name, 2, 2, &second, &existed), kOk);
  EXPECT_TRUE(existed);  // opened as it is: still no count

  EXPECT_EQ(second.Wait(0), WaitResult::kTimedOut);
  int32_t previous = -1;
  EXPECT_EQ(first.Release(2, &previous), kOk);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(first.Release(1), EOVERFLOW);  // past the maximum, and nothing changed
  EXPECT_EQ(second.Wait(0), WaitResult::kSignalled);
  EXPECT_EQ(second.Wait(0), WaitResult::kSignalled);
  EXPECT_EQ(second.Wait(0), WaitResult::kTimedOut);

  NamedEvent event;
  EXPECT_EQ(NamedEvent::Create(name, true, false, &event), EINVAL);  // another kind's name

  first.Close();
  second.Close();
  ASSERT_EQ(NamedSemaphore::Create(name, 1, 1, &first, &existed), kOk);
  EXPECT_FALSE(existed);  // the last handle took the object with it
  EXPECT_EQ(first.Wait(0), WaitResult::kSignalled);
}

TEST(NamedSemaphore, WaitsForItsTimeAndWakesAsManyAsReleased) {
  NamedSemaphore semaphore;
  ASSERT_EQ(NamedSemaphore::Create(UniqueName("wake"), 0, 20, &semaphore), kOk);
  const uint64_t start = TickMilliseconds();
  EXPECT_EQ(semaphore.Wait(50), WaitResult::kTimedOut);
  EXPECT_GE(TickMilliseconds() - start, 50u);

  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  waiters.reserve(5);
  for (int i = 0; i < 5; ++i) {
    waiters.emplace_back([&] {
      if (semaphore.Wait(2000) == WaitResult::kSignalled) ++woken;
    });
  }
  SleepMilliseconds(20);
  ASSERT_EQ(semaphore.Release(3), kOk);
  SleepMilliseconds(100);
  EXPECT_EQ(woken.load(), 3);
  ASSERT_EQ(semaphore.Release(2), kOk);
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(woken.load(), 5);
}

TEST(NamedEvent, ManualStaysSetAutomaticLetsOneThrough) {
  NamedEvent manual, automatic;
  ASSERT_EQ(NamedEvent::Create(UniqueName("manual"), true, true, &manual), kOk);
  ASSERT_EQ(NamedEvent::Create("", false, false, &automatic), kOk);  // unnamed
  EXPECT_EQ(manual.Wait(0), WaitResult::kSignalled);
  EXPECT_EQ(manual.Wait(0), WaitResult::kSignalled);
  EXPECT_EQ(manual.Reset(), kOk);
  EXPECT_EQ(manual.Wait(10), WaitResult::kTimedOut);

  EXPECT_EQ(automatic.Wait(0), WaitResult::kTimedOut);
  EXPECT_EQ(automatic.Set(), kOk);
  EXPECT_EQ(automatic.Wait(0), WaitResult::kSignalled);
  EXPECT_EQ(automatic.Wait(0), WaitResult::kTimedOut);

  NamedEvent closed;
  EXPECT_EQ(closed.Set(), EBADF);
  EXPECT_EQ(closed.Wait(0), WaitResult::kFailed);
}

TEST(NamedEvent, ReachesAnotherProcessAndOutlivesNoDeadHolder) {
  const std::string name = UniqueName("process");
  NamedEvent event;
  ASSERT_EQ(NamedEvent::Create(name, true, false, &event), kOk);
  ChildProcess child = ChildProcess::Fork([&]() -> int {
    NamedEvent theirs;
    bool existed = false;
    const bool ok = NamedEvent::Create(name, true, false, &theirs, &existed) == kOk && existed &&
                    theirs.Set() == kOk;
    ExitAtOnce(ok ? 0 : 1);  // dies holding its handle
  });
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.Wait().code, 0);
  EXPECT_EQ(event.Wait(1000), WaitResult::kSignalled);

  event.Close();
  bool existed = true;
  ASSERT_EQ(NamedEvent::Create(name, true, false, &event, &existed), kOk);
  EXPECT_FALSE(existed);
}

// The shared-memory file system is often small (a container's is 64 MiB). When it is full, making
// an object is an error code: a block grown over a hole would raise SIGBUS when first touched.
// The file system is a tmpfs mounted over /dev/shm in a mount namespace of a child of its own.
TEST(NamedObject, AFullSharedMemoryFileSystemIsAnErrorNotASignal) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  constexpr int kCannotMount = 77;
  const struct {
    const char* what;
    Error (*make)(const std::string& name);
  } cases[] = {
      {"semaphore",
       [](const std::string& name) {
         NamedSemaphore semaphore;
         return NamedSemaphore::Create(name, 0, 1, &semaphore);
       }},
      {"event",
       [](const std::string& name) {
         NamedEvent event;
         return NamedEvent::Create(name, true, false, &event);
       }},
      {"cell",
       [](const std::string& name) {
         SharedCell cell;
         return SharedCell::Open(std::u16string(name.begin(), name.end()),
                                 CellOpening::kOpenOrCreate, &cell);
       }},
  };
  for (const auto& c : cases) {
    ChildProcess child = ChildProcess::Fork([&] {
      if (unshare(CLONE_NEWNS) != 0 ||
          mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", "/dev/shm", "tmpfs", 0, "size=256k") != 0)
        return kCannotMount;
      if (FillFileSystem("/dev/shm/filler", 0) != kOk) return 2;
      if (c.make(UniqueName(c.what)) != ENOSPC) return 3;
      // The failure left nothing behind, not even the name: once there is room, the name makes
      // a sound object.
      std::vector<std::string> names;
      if (ListDirectory("/dev/shm", &names) != kOk || names != std::vector<std::string>{"filler"})
        return 6;
      if (Remove("/dev/shm/filler") != kOk) return 4;
      return c.make(UniqueName(c.what)) == kOk ? 0 : 5;
    });
    const ExitStatus status = child.Wait();
    if (status.code == kCannotMount) GTEST_SKIP() << "no mount namespace here";
    EXPECT_TRUE(status.Succeeded()) << c.what << ": " << status.Describe();
  }
}

}  // namespace
}  // namespace platform::os
