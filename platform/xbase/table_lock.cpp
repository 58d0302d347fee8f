// Record and table locks, and the writers' latch.
#include <chrono>
#include <thread>

#include "platform/xbase/table.h"

namespace platform::xbase {
namespace {

using platform::os::LockKind;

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

}  // namespace

int Release(DATA4St* data, uint64_t offset, uint64_t length) {
  // An unlock that fails would leave others waiting for ever: it is tried again.
  int error = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    error = data->dbf.file().Unlock(offset, length);
    if (error == 0) return 0;
  }
  return e4lock;
}

Latch::Latch(DATA4St* data) : data_(data) {
  held_ = data->dbf.file().Lock(kLatchByte, 1, LockKind::kExclusive) == 0;
}

Latch::~Latch() {
  if (held_) Release(data_, kLatchByte, 1);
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
  const int result = LockRecord(data, recno, true);
  if (result < 0) return Fail(data->code, result);
  if (result != 0) return result;
  // The row as it is now that nobody else can change it.
  if (recno == data->recno && !data->changed && !data->eof)
    return ReadStable(data, [&](uint32_t) { return ReadRecord(data, recno, data->record.data()); });
  return 0;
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

int d4unlockRecord(DATA4* data, uint32_t recno) {
  if (data == nullptr) return e4parm;
  if (recno == data->recno) {
    if (const int error = Flush(data)) return error;
  }
  if (data->locks.erase(recno) == 0) return 0;
  return Release(data, kRecordLocks + recno, 1) == 0 ? 0 : Fail(data->code, e4lock);
}

int d4unlock(DATA4* data) {
  if (data == nullptr) return e4parm;
  const int flushed = Flush(data);
  const int unlocked = UnlockAll(data);
  return flushed != 0 ? flushed : unlocked;
}

}  // namespace platform::xbase
