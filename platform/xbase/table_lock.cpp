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
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <thread>

#include "platform/os/clock.h"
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

// Tries a lock as often as the context says, waiting a little between tries.
int TryOften(DATA4St* data, uint64_t offset, uint64_t length) {
  const int32_t attempts = data->code->lockAttempts;
  for (int32_t attempt = 1;; ++attempt) {
    const int error = data->dbf.file().TryLock(offset, length, LockKind::kExclusive);
    if (error == 0) return 0;
    if (error != EAGAIN) return e4lock;
    if (attempts > 0 && attempt >= attempts) return r4locked;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// How many repairs one shared open waits out before it gives up on a table held alone.
constexpr int kRepairWaits = 8;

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

Latch::Latch(DATA4St* data) : data_(data) {
  if (data->cdx != nullptr) {
    TakeLatchWord(data);
    held_ = true;
  } else {
    held_ = data->dbf.file().Lock(kLatchByte, 1, LockKind::kExclusive) == 0;
  }
}

Latch::~Latch() {
  if (!held_) return;
  if (data_->cdx != nullptr)
    GiveBackLatchWord(data_);
  else
    Release(data_, kLatchByte, 1);
}

bool HoldsRecord(DATA4St* data, uint32_t recno) {
  return data->table_locked || data->locks.count(recno) != 0;
}

int UnlockAll(DATA4St* data) {
  int result = 0;
  if (data->table_locked) {
    result = Release(data, kRecordLocks, kTableLockLength);
    data->table_locked = false;
  }
  for (const uint32_t recno : data->locks) {
    if (Release(data, kRecordLocks + recno, 1) != 0) result = e4lock;
  }
  data->locks.clear();
  return result;
}

int LockRecord(DATA4St* data, uint32_t recno, bool release_others) {
  if (HoldsRecord(data, recno)) return 0;
  if (release_others && data->code->state->unlock_auto) {
    if (const int error = Flush(data)) return error;
    UnlockAll(data);
  }
  if (const int result = TryOften(data, kRecordLocks + recno, 1)) return result;
  data->locks.insert(recno);
  return 0;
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
  if (!held_before) {
    data->locks.erase(recno);
    Release(data, kRecordLocks + recno, 1);
  }
  return read < 0 ? Fail(data->code, read) : read;
}

int d4lockAll(DATA4* data) {
  if (data == nullptr) return e4parm;
  if (data->table_locked) return 0;
  if (data->code->state->unlock_auto) {
    if (const int error = Flush(data)) return error;
    UnlockAll(data);
  }
  const int result = TryOften(data, kRecordLocks, kTableLockLength);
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
  if (data->locks.erase(recno) == 0) return flushed;
  // The table lock covers the row's byte: releasing it would open a hole in the table's range.
  if (data->table_locked) return flushed;
  const int released = Release(data, kRecordLocks + recno, 1) == 0 ? 0 : Fail(data->code, e4lock);
  return flushed != 0 ? flushed : released;
}

int d4unlock(DATA4* data) {
  if (data == nullptr) return e4parm;
  const int flushed = Flush(data);
  const int unlocked = UnlockAll(data);
  return flushed != 0 ? flushed : unlocked;
}

}  // namespace platform::xbase
