// Record and table locks, and the writers' latch.
//
// The latch of a table with an index is a word of the index header (bytes 56-59): 0 when
// free, else the slot of the table that holds it, with kWaiters set while someone may sleep on
// it. Taking a free latch and giving it back are one atomic operation each, without a system
// call; a writer that finds it taken watches it a little while, then sleeps on the word, a
// futex in the shared mapping.
//
// A slot is a lock byte that a table holds for as long as it is open: the first free one from
// kLatchSlots + 1. A latch whose holder's slot nobody holds was left by a writer that died. A
// waiter that has slept a while without the word changing locks that slot itself, so that
// nobody can take the latch in the dead writer's name meanwhile, and takes the latch over; a
// table that opens in a slot which the word names clears the word. The counter then tells the
// next holder that a change needs repair, as with any latch.
//
// A table without an index latches with an exclusive lock on kLatchByte.
//
// Row and table locks of a table with an index are counted in its header (bytes 60-63): each
// is taken and counted, or given back and uncounted, under the latch. So a holder of the latch
// that finds the count at its own locks knows that nobody else holds or is taking one, nor can
// until it lets the latch go, and a short lock (d4shortLocks) holds its row through the latch
// alone, with no system call. A process that dies holding locks leaves the count too high,
// which only costs the short locks their speed: now and then a holder asks the locks
// themselves and puts the count right.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <thread>

#include "platform/os/clock.h"
#include "platform/os/faults.h"
#include "platform/xbase/table.h"

namespace platform::xbase {
namespace {

using platform::os::LockKind;

constexpr uint32_t kWaiters = 0x80000000u;
constexpr uint32_t kSlotMask = ~kWaiters;
constexpr uint32_t kMaxSlots = 1u << 16;
// How long a waiter sleeps before it asks whether the holder still lives.
constexpr long kWaitNs = 20'000'000;
// A writer holds the latch for some microseconds, and a few writers may be ahead of a waiter:
// it watches the word for about as long as they take before it sleeps, since falling asleep on
// a busy latch and being woken cost more than the wait.
constexpr int64_t kSpinNs = 60'000;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

bool Exchange(uint32_t* word, uint32_t expected, uint32_t desired) {
  return __atomic_compare_exchange_n(word, &expected, desired, false, __ATOMIC_ACQUIRE,
                                     __ATOMIC_RELAXED);
}

// Sleeps while the word holds `seen`; false when the sleep ran its full time.
bool Sleep(uint32_t* word, uint32_t seen) {
  timespec timeout{0, kWaitNs};
  const long result = syscall(SYS_futex, word, FUTEX_WAIT, seen, &timeout, nullptr, 0);
  return result == 0 || errno != ETIMEDOUT;
}

void Wake(uint32_t* word, int count) {
  syscall(SYS_futex, word, FUTEX_WAKE, count, nullptr, nullptr, 0);
}

// Takes the latch from a holder that is gone; false while it lives.
bool TakeOverFromTheDead(DATA4St* data, uint32_t seen) {
  const uint32_t holder = seen & kSlotMask;
  const uint32_t me = data->latch_slot;
  // This table's own slot in the word is a leftover: the latch is never taken twice.
  if (holder == me) return Exchange(data->cdx->LatchWord(), seen, me | kWaiters);
  if (data->dbf.file().TryLock(kLatchSlots + holder, 1, LockKind::kExclusive) != 0) return false;
  const bool taken = Exchange(data->cdx->LatchWord(), seen, me | kWaiters);
  Release(data, kLatchSlots + holder, 1);
  return taken;
}

// Watches a held latch for up to kSpinNs and takes it once free; false if it stayed held. The
// word is read only between pauses, since the holder writes the header beside it. The latch is
// taken here without kWaiters: the release that freed it woke a sleeper, if there was one, and
// that one marks the word again before it sleeps.
bool Spin(uint32_t* word, uint32_t me) {
  const int64_t until = platform::os::HighResolutionCount() + kSpinNs;
  do {
    if (__atomic_load_n(word, __ATOMIC_RELAXED) == 0 && Exchange(word, 0, me)) return true;
    for (int i = 0; i < 16; ++i) Pause();
  } while (platform::os::HighResolutionCount() < until);
  return false;
}

void TakeLatchWord(DATA4St* data) {
  const uint32_t me = data->latch_slot;
  if (Exchange(data->cdx->LatchWord(), 0, me)) return;
  if (Spin(data->cdx->LatchWord(), me)) return;
  for (;;) {
    uint32_t* word = data->cdx->LatchWord();
    uint32_t seen = __atomic_load_n(word, __ATOMIC_RELAXED);
    if ((seen & kSlotMask) == 0) {
      // Free: taken with kWaiters, since others may still sleep on it.
      if (Exchange(word, seen, me | kWaiters)) return;
      continue;
    }
    if ((seen & kWaiters) == 0) {
      if (!Exchange(word, seen, seen | kWaiters)) continue;
      seen |= kWaiters;
    }
    if (!Sleep(word, seen) && TakeOverFromTheDead(data, seen)) return;
  }
}

void GiveBackLatchWord(DATA4St* data) {
  uint32_t* word = data->cdx->LatchWord();
  if ((__atomic_exchange_n(word, 0, __ATOMIC_RELEASE) & kWaiters) != 0) Wake(word, 1);
}

// How many repairs one shared open waits out before it gives up on a table held alone.
constexpr int kRepairWaits = 8;

// How long a table waits before it asks again whether a lock count above its own is stale.
constexpr int64_t kCountCheckNs = 100'000'000;

bool EnterLatch(DATA4St* data) {
  if (data->latch_depth > 0) {
    ++data->latch_depth;
    return true;
  }
  if (data->cdx != nullptr)
    TakeLatchWord(data);
  else if (data->dbf.file().Lock(kLatchByte, 1, LockKind::kExclusive) != 0)
    return false;
  data->latch_depth = 1;
  return true;
}

void LeaveLatch(DATA4St* data) {
  if (--data->latch_depth > 0) return;
  if (data->cdx != nullptr)
    GiveBackLatchWord(data);
  else
    Release(data, kLatchByte, 1);
}

// The locks this table holds by system call.
uint32_t OwnLocks(const DATA4St* data) {
  return static_cast<uint32_t>(data->locks.size() - data->latched_rows.size()) +
         (data->table_locked ? 1 : 0);
}

// Under the latch: whether nobody but this table holds a row or table lock. A count above its
// own may have been left by a process that died; the locks are asked at most every
// kCountCheckNs, since a live holder keeps the count up for as long as it holds.
bool NobodyElseLocks(DATA4St* data) {
  uint32_t* count = data->cdx->LockCountWord();
  const uint32_t own = OwnLocks(data);
  if (__atomic_load_n(count, __ATOMIC_RELAXED) == own) return true;
  const int64_t now = platform::os::HighResolutionCount();
  if (now < data->lock_count_check_due) return false;
  data->lock_count_check_due =
      now + kCountCheckNs * platform::os::HighResolutionFrequency() / 1'000'000'000;
  bool held = true;
  if (data->dbf.file().HeldByAnother(kRecordLocks, kTableLockLength, &held) != 0 || held)
    return false;
  __atomic_store_n(count, own, __ATOMIC_RELAXED);
  return true;
}

void Count(DATA4St* data, bool up) {
  uint32_t* count = data->cdx->LockCountWord();
  const uint32_t now = __atomic_load_n(count, __ATOMIC_RELAXED);
  if (up || now > 0) __atomic_store_n(count, up ? now + 1 : now - 1, __ATOMIC_RELAXED);
}

void Uncount(DATA4St* data) {
  if (data->cdx == nullptr) return;
  Latch latch(data);
  Count(data, false);
}

// One try at a row or table lock by system call, counted: 0, or the errno value.
int TryLockCounted(DATA4St* data, uint64_t offset, uint64_t length) {
  if (data->cdx == nullptr) return data->dbf.file().TryLock(offset, length, LockKind::kExclusive);
  Latch latch(data);
  const int error = data->dbf.file().TryLock(offset, length, LockKind::kExclusive);
  if (error == 0) Count(data, true);
  return error;
}

int ReleaseCounted(DATA4St* data, uint64_t offset, uint64_t length) {
  if (data->cdx == nullptr) return Release(data, offset, length);
  Latch latch(data);
  const int error = Release(data, offset, length);
  if (error == 0) Count(data, false);
  return error;
}

// A short lock of row `recno` through the latch, when nobody else holds a lock; false, with
// nothing changed, otherwise.
bool LatchRow(DATA4St* data, uint32_t recno) {
  if (!data->short_locks || data->cdx == nullptr) return false;
  // Where the lock's system call would be, so that a test can stop the change there.
  platform::os::faults::Step();
  EnterLatch(data);
  if (!NobodyElseLocks(data)) {
    LeaveLatch(data);
    return false;
  }
  data->latched_rows.push_back(recno);
  data->locks.insert(recno);
  return true;
}

// Gives back a row held through the latch; false when it is not so held.
bool UnlatchRow(DATA4St* data, uint32_t recno) {
  std::vector<uint32_t>& rows = data->latched_rows;
  const auto at = std::find(rows.begin(), rows.end(), recno);
  if (at == rows.end()) return false;
  rows.erase(at);
  platform::os::faults::Step();
  LeaveLatch(data);
  return true;
}

// Tries a lock as often as the context says, waiting a little between tries: `recno`'s, or
// with 0 the table's.
int TryOften(DATA4St* data, uint32_t recno) {
  const int32_t attempts = data->code->lockAttempts;
  for (int32_t attempt = 1;; ++attempt) {
    const int error =
        recno != 0 ? TryRecord(data, recno) : TryLockCounted(data, kRecordLocks, kTableLockLength);
    if (error == 0) return 0;
    if (error != EAGAIN) return e4lock;
    if (attempts > 0 && attempt >= attempts) return r4locked;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

int TakeOpenMark(platform::os::File& file, bool alone) {
  const LockKind kind = alone ? LockKind::kExclusive : LockKind::kShared;
  int error = file.TryLock(kOpenByte, 1, kind);
  // A header repair holds the table alone only while it mends it: a user that meets it waits for
  // the repair's mark and tries again, rather than report a table that cannot be opened. A table
  // held alone for another reason leaves that mark free, and the open fails after a few quick
  // tries.
  for (int wait = 0; error == EAGAIN && !alone && wait < kRepairWaits; ++wait) {
    if (file.Lock(kRepairByte, 1, LockKind::kShared) != 0) break;
    file.Unlock(kRepairByte, 1);
    error = file.TryLock(kOpenByte, 1, kind);
  }
  return error;
}

int Release(DATA4St* data, uint64_t offset, uint64_t length) {
  // An unlock that fails would leave others waiting for ever: it is tried again.
  int error = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    error = data->dbf.file().Unlock(offset, length);
    if (error == 0) return 0;
  }
  return e4lock;
}

int TakeLatchSlot(DATA4St* data) {
  for (uint32_t slot = 1; slot < kMaxSlots; ++slot) {
    const int error = data->dbf.file().TryLock(kLatchSlots + slot, 1, LockKind::kExclusive);
    if (error == EAGAIN) continue;
    if (error != 0) return e4open;
    data->latch_slot = slot;
    // Only the table in this slot writes it into the word: a word that names it is a leftover.
    uint32_t* word = data->cdx->LatchWord();
    for (uint32_t seen = __atomic_load_n(word, __ATOMIC_RELAXED); (seen & kSlotMask) == slot;
         seen = __atomic_load_n(word, __ATOMIC_RELAXED)) {
      if (Exchange(word, seen, 0)) {
        Wake(word, INT_MAX);
        break;
      }
    }
    return 0;
  }
  return e4open;
}

bool LatchBusy(DATA4St* data) {
  return data->cdx != nullptr &&
         (__atomic_load_n(data->cdx->LatchWord(), __ATOMIC_RELAXED) & kSlotMask) != 0;
}

Latch::Latch(DATA4St* data) : data_(data), held_(EnterLatch(data)) {}

Latch::~Latch() {
  if (held_) LeaveLatch(data_);
}

bool HoldsRecord(DATA4St* data, uint32_t recno) {
  return data->table_locked || data->locks.count(recno) != 0;
}

int TryRecord(DATA4St* data, uint32_t recno) {
  if (LatchRow(data, recno)) return 0;
  const int error = TryLockCounted(data, kRecordLocks + recno, 1);
  if (error == 0) data->locks.insert(recno);
  return error;
}

int ReleaseRecord(DATA4St* data, uint32_t recno) {
  data->locks.erase(recno);
  if (UnlatchRow(data, recno)) return 0;
  return ReleaseCounted(data, kRecordLocks + recno, 1);
}

int UnlockAll(DATA4St* data) {
  int result = 0;
  if (data->table_locked) {
    result = ReleaseCounted(data, kRecordLocks, kTableLockLength);
    data->table_locked = false;
  }
  while (!data->locks.empty()) {
    if (ReleaseRecord(data, *data->locks.begin()) != 0) result = e4lock;
  }
  return result;
}

int LockRecord(DATA4St* data, uint32_t recno, bool release_others) {
  if (HoldsRecord(data, recno)) return 0;
  if (release_others && data->code->state->unlock_auto) {
    if (const int error = Flush(data)) return error;
    UnlockAll(data);
  }
  return TryOften(data, recno);
}

int d4lock(DATA4* data, uint32_t recno) {
  if (data == nullptr || recno == 0) return e4parm;
  const bool held_before = HoldsRecord(data, recno);
  const int result = LockRecord(data, recno, true);
  if (result < 0) return Fail(data->code, result);
  if (result != 0) return result;
  // The row as it is now that nobody else can change it.
  if (recno != data->recno || data->changed || data->eof) return 0;
  const int read =
      ReadStable(data, [&](uint32_t) { return ReadRecord(data, recno, data->record.data()); });
  if (read == 0) return 0;
  // A lock call that fails leaves nothing held: a lock taken for it goes back.
  if (!held_before) ReleaseRecord(data, recno);
  return read < 0 ? Fail(data->code, read) : read;
}

int d4lockAll(DATA4* data) {
  if (data == nullptr) return e4parm;
  if (data->table_locked) return 0;
  if (data->code->state->unlock_auto) {
    if (const int error = Flush(data)) return error;
    UnlockAll(data);
  }
  const int result = TryOften(data, 0);
  if (result < 0) return Fail(data->code, result);
  if (result == 0) data->table_locked = true;
  return result;
}

int d4lockTest(DATA4* data, uint32_t recno) {
  if (data == nullptr || recno == 0) return e4parm;
  return HoldsRecord(data, recno) ? 1 : 0;
}

int d4unlockRecord(DATA4* data, uint32_t recno) {
  if (data == nullptr) return e4parm;
  // A change that cannot be written is dropped by the write, so the row goes all the same: kept,
  // it would keep every other user of the row waiting.
  const int flushed = recno == data->recno ? Flush(data) : 0;
  if (data->locks.count(recno) == 0) return flushed;
  if (data->table_locked) {
    // The table lock covers the row's byte: releasing it would open a hole in the table's range.
    // The row's lock goes on as part of the table's, and is counted so.
    data->locks.erase(recno);
    if (!UnlatchRow(data, recno)) Uncount(data);
    return flushed;
  }
  const int released = ReleaseRecord(data, recno) == 0 ? 0 : Fail(data->code, e4lock);
  return flushed != 0 ? flushed : released;
}

int d4shortLocks(DATA4* data, int on) {
  if (data == nullptr) return e4parm;
  const int before = data->short_locks ? 1 : 0;
  data->short_locks = on != 0;
  if (on != 0) return before;
  // A row still held through the latch: its change is written, and the latch given back.
  while (!data->latched_rows.empty()) {
    const uint32_t recno = data->latched_rows.back();
    if (recno == data->recno) Flush(data);
    ReleaseRecord(data, recno);
  }
  return before;
}

int d4unlock(DATA4* data) {
  if (data == nullptr) return e4parm;
  const int flushed = Flush(data);
  const int unlocked = UnlockAll(data);
  return flushed != 0 ? flushed : unlocked;
}

}  // namespace platform::xbase
