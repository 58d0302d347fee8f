// The lock's counts change only under its critical section. A waiter counts itself into
// waiting_readers or waiting_writers and sleeps on its semaphore; whoever frees the lock moves
// waiters from that count into the active count and only then wakes as many of them. Waiters of
// one kind cannot be told apart, so the counts stay true whichever of them wakes: a waiter whose
// time runs out leaves the waiting count when one is still there to take, and otherwise knows
// that it was counted into a grant already on its way, which it then takes.
//
// SpecialDestroyLockInDirect sends waiters away the same way, moving them from the waiting
// counts into dismissed_readers or dismissed_writers; a woken waiter takes a dismissal before a
// grant.
#include "foundation/system/rwlock.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "platform/os/clock.h"
#include "platform/os/named.h"

namespace merovane {
namespace {

using platform::os::NamedEvent;
using platform::os::NamedSemaphore;
using platform::os::WaitResult;

constexpr int32_t kBatch = 20;  // the most readers woken at once, and each semaphore's maximum
constexpr int kGranted = 1, kTimedOut = -1, kRefused = -4;

struct RWLOCK {
  NamedSemaphore reader;
  NamedSemaphore writer;
  std::atomic<int32_t> waiting_readers{0};
  std::atomic<int32_t> waiting_writers{0};
  std::atomic<int32_t> active{0};  // n readers, -1 a writer, 0 free
  std::mutex section;
  std::atomic<std::thread::id> owner{};  // of the resource lock; no thread when none
  NamedEvent resource;                   // set while no thread owns the resource lock
  std::atomic<int32_t> in_use{0};        // requests granted or under way
  std::atomic<int32_t> destroying{0};
  // Waiters sent away by SpecialDestroyLockInDirect that have not woken yet.
  std::atomic<int32_t> dismissed_readers{0};
  std::atomic<int32_t> dismissed_writers{0};
};

std::atomic<void (*)()> timeout_seam{nullptr};

RWLOCK* LockOf(void* handle) { return static_cast<RWLOCK*>(handle); }

// No lock, or one being destroyed.
bool RWLOCK_IsBlocking(const RWLOCK* lock) {
  return lock == nullptr || lock->destroying.load() != 0;
}

// Another thread owns the resource lock.
bool IsLockResource(const RWLOCK* lock) {
  const std::thread::id owner = lock->owner.load();
  return owner != std::thread::id() && owner != std::this_thread::get_id();
}

void Yield(int* looks) { platform::os::SleepMilliseconds(++*looks < 1000 ? 0 : 1); }

// Wakes `count` sleepers of a semaphore, in steps that its maximum allows.
bool Wake(NamedSemaphore& semaphore, int32_t count) {
  int looks = 0;
  while (count > 0) {
    const int32_t step = std::min(count, kBatch);
    if (semaphore.Release(step) == 0) {
      count -= step;
    } else if (++looks > 10000) {
      return false;
    } else {
      platform::os::SleepMilliseconds(1);  // earlier sleepers have yet to take theirs
    }
  }
  return true;
}

// The lock, just come free, goes to one waiting writer; called under the section.
void PrepareToReleaseWriter(RWLOCK* lock) {
  lock->active = -1;
  lock->waiting_writers -= 1;
}

// The lock, just come free, goes to a batch of the waiting readers, at most kBatch; called
// under the section. The batch's size, which the reader semaphore is to be woken by.
int32_t PrepareToReleaseReader(RWLOCK* lock) {
  const int32_t count = std::min(lock->waiting_readers.load(), kBatch);
  lock->active = count;
  lock->waiting_readers -= count;
  return count;
}

// A writer has stopped waiting while readers hold the lock: the readers that queued behind it
// have nothing left to wait for and join the holders, a batch of at most kBatch. Called under
// the section; the count to wake the reader semaphore by.
int32_t ReleaseQueuedReaders(RWLOCK* lock) {
  if (lock->waiting_writers.load() > 0 || lock->active.load() <= 0) return 0;
  const int32_t count = std::min(lock->waiting_readers.load(), kBatch);
  lock->active += count;
  lock->waiting_readers -= count;
  return count;
}

// One holder leaves; when the lock comes free it goes to the next waiters: after readers to a
// writer first, after a writer to readers first. 1, or -1 when nothing held the lock or the
// waking failed.
int HandOver(RWLOCK* lock) {
  NamedSemaphore* wake = nullptr;
  int32_t count = 0;
  {
    const std::lock_guard guard(lock->section);
    const int32_t active = lock->active.load();
    if (active == 0) return -1;
    const bool reader_left = active > 0;
    lock->active = reader_left ? active - 1 : 0;
    if (lock->active.load() == 0) {
      const bool writers = lock->waiting_writers.load() > 0;
      const bool readers = lock->waiting_readers.load() > 0;
      if (reader_left ? writers : writers && !readers) {
        PrepareToReleaseWriter(lock);
        wake = &lock->writer;
        count = 1;
      } else if (readers) {
        count = PrepareToReleaseReader(lock);
        wake = &lock->reader;
      }
    }
  }
  if (wake != nullptr && !Wake(*wake, count)) return -1;
  return 1;
}

// What WaitToRead and WaitToWrite share: granted at once when the lock allows it, else a sleep
// on the side's semaphore of at most `milliseconds`.
int WaitOn(RWLOCK* lock, bool read, uint32_t milliseconds) {
  std::atomic<int32_t>& waiting = read ? lock->waiting_readers : lock->waiting_writers;
  std::atomic<int32_t>& dismissed = read ? lock->dismissed_readers : lock->dismissed_writers;
  NamedSemaphore& semaphore = read ? lock->reader : lock->writer;
  {
    const std::lock_guard guard(lock->section);
    const int32_t active = lock->active.load();
    const bool must_wait = read ? active < 0 || lock->waiting_writers.load() > 0 : active != 0;
    if (!must_wait) {
      lock->active = read ? active + 1 : -1;
      return kGranted;
    }
    waiting += 1;
  }

  WaitResult woken = semaphore.Wait(milliseconds);
  int result = woken == WaitResult::kTimedOut ? kTimedOut : kRefused;
  if (woken != WaitResult::kSignalled) {
    if (auto* seam = timeout_seam.load(std::memory_order_relaxed)) seam();
    bool counted_out = false;
    int32_t readers = 0;  // let in beside the holders once this writer is gone
    {
      const std::lock_guard guard(lock->section);
      if (waiting.load() > 0) {
        waiting -= 1;
        counted_out = true;
        if (!read) readers = ReleaseQueuedReaders(lock);
      }
    }
    if (counted_out) {
      Wake(lock->reader, readers);
      return result;
    }
    // Counted into a grant or a dismissal already: its wake-up is owed to us.
    woken = semaphore.Wait(platform::os::kWaitForever);
    if (woken != WaitResult::kSignalled) return kRefused;
  }
  {
    const std::lock_guard guard(lock->section);
    if (dismissed.load() > 0) {
      dismissed -= 1;
      return kRefused;
    }
  }
  // Granted. A lock being destroyed turns the grant down and hands it on, so that the lock
  // still comes free.
  if (lock->destroying.load() != 0) {
    HandOver(lock);
    return kRefused;
  }
  return kGranted;
}

// A reader waits while a writer holds the lock or any writer waits.
int WaitToRead(RWLOCK* lock, uint32_t milliseconds) { return WaitOn(lock, true, milliseconds); }

// A writer waits while anyone holds the lock.
int WaitToWrite(RWLOCK* lock, uint32_t milliseconds) { return WaitOn(lock, false, milliseconds); }

std::string ObjectName(const char* prefix, const char* name) { return std::string(prefix) + name; }

}  // namespace

void* InitLock(LPMEM* lpMem, const char* pIDName) {
  if (lpMem == nullptr || pIDName == nullptr) return nullptr;
  const size_t length = std::strlen(pIDName);
  if (length == 0 || length >= 100) return nullptr;
  void* memory = MemAlloc(lpMem, sizeof(RWLOCK));
  if (memory == nullptr) return nullptr;
  auto* lock = new (memory) RWLOCK();

  // An object of one of these names that exists already belongs to another lock.
  bool existed = false;
  bool made = NamedEvent::Create(ObjectName("event_object_rwlock_lock_resource_", pIDName), true,
                                 true, &lock->resource, &existed) == 0 &&
              !existed;
  if (made) lock->resource.Reset();
  made = made &&
         NamedSemaphore::Create(ObjectName("event_object_rwlock_reader_name_", pIDName), 0, kBatch,
                                &lock->reader, &existed) == 0 &&
         !existed;
  made = made &&
         NamedSemaphore::Create(ObjectName("event_object_rwlock_writer_name_", pIDName), 0, kBatch,
                                &lock->writer, &existed) == 0 &&
         !existed;
  if (!made) {
    // A handle on another lock's object is closed without touching that object's state.
    DestroyLock(lpMem, lock);
    return nullptr;
  }
  return lock;
}

int GetLock(void* hLockInfo, uint8_t byLockType, uint32_t WTNum) {
  RWLOCK* lock = LockOf(hLockInfo);
  if (RWLOCK_IsBlocking(lock)) return kRefused;
  lock->in_use += 1;
  // Looked at again once counted, so that DestroyLock, which waits for the count, cannot miss
  // this request.
  if (lock->destroying.load() != 0 || IsLockResource(lock)) {
    lock->in_use -= 1;
    return kRefused;
  }
  const uint32_t limit = WTNum == 0 ? platform::os::kWaitForever : WTNum;
  const int result = byLockType == kReadLock ? WaitToRead(lock, limit) : WaitToWrite(lock, limit);
  if (result != kGranted) lock->in_use -= 1;
  return result;
}

int ReleaseLock(void* hLockInfo, uint8_t byLockType, uint32_t WTNum) {
  RWLOCK* lock = LockOf(hLockInfo);
  if (lock == nullptr) return -1;
  const int result = HandOver(lock);
  if (result == 1) lock->in_use -= 1;
  return result;
}

void SetTimeoutSeamForTesting(void (*seam)()) { timeout_seam = seam; }

RwLockCounts CountsForTesting(void* hLockInfo) {
  RWLOCK* lock = LockOf(hLockInfo);
  const std::lock_guard guard(lock->section);
  return {lock->waiting_readers.load(), lock->waiting_writers.load(), lock->active.load()};
}

int DestroyLock(LPMEM* lpMem, void* hID) {
  RWLOCK* lock = LockOf(hID);
  if (lock == nullptr) return 1;
  lock->destroying = 1;
  int looks = 0;
  while (lock->active.load() != 0 || lock->in_use.load() != 0) Yield(&looks);
  lock->~RWLOCK();
  MemFree(lpMem, lock, sizeof(RWLOCK));
  return 1;
}

int SpecialDestroyLockInDirect(LPMEM* lpMem, void* hID) {
  RWLOCK* lock = LockOf(hID);
  if (lock == nullptr) return 1;
  lock->destroying = 1;
  lock->resource.Set();
  int32_t readers = 0, writers = 0;
  {
    const std::lock_guard guard(lock->section);
    readers = lock->waiting_readers.exchange(0);
    writers = lock->waiting_writers.exchange(0);
    lock->dismissed_readers += readers;
    lock->dismissed_writers += writers;
  }
  Wake(lock->reader, readers);
  Wake(lock->writer, writers);
  while (lock->dismissed_readers.load() != 0 || lock->dismissed_writers.load() != 0) {
    platform::os::SleepMilliseconds(1);
  }
  // No grant was lost to a dismissal, so the active count is still true: DestroyLock waits
  // for the holders that are left.
  return DestroyLock(lpMem, lock);
}

int LockResourceByThread(void* hID) {
  RWLOCK* lock = LockOf(hID);
  if (lock == nullptr) return 0;
  // Another thread's resource lock is waited for, never taken over: the event is set again
  // when its owner gives it up.
  for (;;) {
    {
      const std::lock_guard guard(lock->section);
      if (!IsLockResource(lock)) {
        lock->owner = std::this_thread::get_id();
        lock->resource.Reset();
        break;
      }
    }
    if (lock->destroying.load() != 0) return 0;
    if (lock->resource.Wait(platform::os::kWaitForever) == WaitResult::kFailed) return 0;
  }
  int looks = 0;
  while (lock->in_use.load() != 0 || lock->waiting_readers.load() != 0 ||
         lock->waiting_writers.load() != 0 || lock->active.load() != 0) {
    Yield(&looks);
  }
  return 1;
}

int UnlockResourceByThread(void* hID) {
  RWLOCK* lock = LockOf(hID);
  if (lock == nullptr) return 0;
  const std::lock_guard guard(lock->section);
  if (lock->owner.load() != std::this_thread::get_id()) return 0;
  lock->owner = std::thread::id();
  lock->resource.Set();
  return 1;
}

}  // namespace merovane
