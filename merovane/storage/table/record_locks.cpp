// Changing and deleting rows under their locks, and locking the current row.
//
// Automatic unlocking is switched off around an explicit record lock, so that the engine does
// not release it when it places the next one, and on again once the row is unlocked.
#include <algorithm>
#include <cstring>

#include "platform/xbase/engine.h"
#include "storage/table/codebase_tb.h"
#include "storage/table/lock_settings.h"
#include "storage/table/table_text.h"

namespace merovane {

using namespace platform::xbase;

int32_t CodeBaseTB::ChangeCurrentRowBy(const void* change, void (*make)(const void*)) {
  if (d4eof(data_)) return kTbNotFound;
  const uint32_t recno = d4recNoLow(data_);
  const ShortLocks short_locks(data_);
  code4unlockAutoSetDo(code_, 0);
  // A row that this table already holds was checked when its lock was granted, and nobody else
  // can have changed it since; only one deleted meanwhile goes through the lock again.
  if (d4lockTest(data_, recno) != 1 || d4deleted(data_)) {
    if (const int32_t locked = LockFoundRow(recno)) {
      code4unlockAutoSetDo(code_, 1);
      return locked;
    }
  }
  make(change);
  // A step of zero rows writes the change; a refused change leaves the row as it was.
  const int written = d4skip(data_, 0);
  code4unlockAutoSetDo(code_, 1);
  const int unlocked = d4unlockRecord(data_, recno);
  if (written != 0) return table_text::IsDuplicate(written) ? kTbDuplicate : written;
  // The row may now have another key than the one it was found by: from here on it is the row
  // this table, and every view sharing its handle, stands on, checked when locked again as a
  // row reached by a move is.
  ForgetFoundRows();
  return unlocked;
}

int32_t CodeBaseTB::DeleteCurrentRec() {
  if (!open_) return kTbFail;
  error4set(code_, 0);
  return ChangeCurrentRow([this] { d4delete(data_); });
}

int32_t CodeBaseTB::DeleteAll() {
  if (!open_) return kTbFail;
  error4set(code_, 0);
  const int locked = d4lockAll(data_);
  if (locked != 0) return locked == r4locked ? kTbLocked : locked;
  int result = d4top(data_);
  while (result == 0 && !d4eof(data_)) {
    if (Passes()) d4delete(data_);
    // The step writes the deletion; one that cannot be written ends the walk.
    result = d4skip(data_, 1);
  }
  const int unlocked = d4unlock(data_);
  if (result != 0 && result != r4eof) return result;
  return unlocked;
}

bool CodeBaseTB::StandsOnRowFound(const char* pKey, int32_t lKeyLen) {
  return open_ && !view_ && found_recno_ != 0 && !d4eof(data_) &&
         found_recno_ == d4recNoLow(data_) && pKey != nullptr &&
         found_key_.size() == static_cast<size_t>(std::max(lKeyLen, 0)) &&
         std::memcmp(found_key_.data(), pKey, found_key_.size()) == 0;
}

int32_t CodeBaseTB::LockCurrentRecord(bool bTurnOffAutoUnlock) {
  if (!open_) return kTbFail;
  if (bTurnOffAutoUnlock) code4unlockAutoSetDo(code_, 0);
  if (d4eof(data_)) return kTbNotFound;
  const LockAttempts attempts(code_, 3);
  return LockFoundRow(d4recNoLow(data_));
}

int32_t CodeBaseTB::UnlockCurrentRecord(bool bTurnOnAutoUnlock) {
  if (!open_) return kTbFail;
  if (bTurnOnAutoUnlock) code4unlockAutoSetDo(code_, 1);
  return d4unlockRecord(data_, d4recNoLow(data_));
}

}  // namespace merovane
