// DataTable: keyed reads, writes and record locks.
#include "api/data_table_state.h"
#include "api/record_codec.h"
#include "storage/table/lock_settings.h"

namespace merovane {

using cursor::Log;
using cursor::LogOn;
namespace xb = platform::xbase;

namespace {

const char* KeyBytes(const DataTable::State& s) {
  return reinterpret_cast<const char*>(s.key.data());
}

enum class Op { kFirst, kLast, kNext, kPrevious, kRead };

const char16_t* OpName(Op op) {
  switch (op) {
    case Op::kFirst: return u"ReadFirst";
    case Op::kLast: return u"ReadLast";
    case Op::kNext: return u"ReadNext";
    case Op::kPrevious: return u"ReadPrevious";
    case Op::kRead: return u"Read";
  }
  return u"";
}

// The row at the storage position into the buffer, and the buffer into the record as read.
QzAccess LoadRecord(DataTable::State& s) {
  const uint32_t length = s.tb->GetRecLen();
  s.raw.resize(length + 2);
  char* raw = reinterpret_cast<char*>(s.raw.data());
  if (s.tb->ReadRec(&raw) != 0) return QzAccess::ConversionFailed;
  if (s.layout.Complete() && s.layout.length <= length) {
    s.TakeRow(&s.raw);  // decoded as the columns are asked for
    return QzAccess::Success;
  }
  // A row that cannot read whole fails now, its readable fields in the buffer.
  QzAccess result = record::ReadRecord(s.layout, s.raw.data(), length, &s.Buffer());
  return result == QzAccess::Failed ? QzAccess::ConversionFailed : result;
}

bool KeyInRange(const DataTable::State& s, int32_t keyIndex) {
  return keyIndex >= 1 && static_cast<uint32_t>(keyIndex) <= s.ddf->GetTotalKeyNum();
}

// Locks the current row and makes sure it is still the row of `key` in key `keyNo` (only that
// it is still there when `key` is null): it may have been deleted, or its slot reused, between
// the seek and the lock. Success with the row locked (automatic unlocking off), NotFound,
// Locked or Failed with nothing held.
QzAccess LockRowOfKey(DataTable::State& s, uint32_t keyNo, const std::vector<uint8_t>* key) {
  int code = s.tb->LockCurrentRecord(true);
  if (code == 31 || code == 3) {
    // 3: storage saw the row found change before the lock was granted.
    s.tb->UnlockCurrentRecord(true);
    return code == 31 ? QzAccess::Locked : QzAccess::NotFound;
  }
  if (code != 0) {
    s.tb->UnlockCurrentRecord(true);
    return QzAccess::Failed;
  }
  xb::DATA4* data = s.tb->GetDATA4();
  bool same = data && !xb::d4deleted(data);
  if (same && key) {
    s.raw.resize(s.tb->GetRecLen() + 2);
    char* raw = reinterpret_cast<char*>(s.raw.data());
    // The row's key as the buffer packs it for a row read and not changed: from its bytes.
    s.check_kept.assign(s.layout.fields.size(), 1);
    same = s.tb->ReadRec(&raw) == 0 &&
           record::ReadRecord(s.layout, s.raw.data(), s.tb->GetRecLen(), &s.scratch) ==
               QzAccess::Success &&
           record::PackKey(*s.ddf, keyNo, s.scratch, &s.check_key, &s.layout, s.raw.data(),
                           s.check_kept.data()) &&
           s.check_key == *key;
  }
  if (!same) {
    s.tb->UnlockCurrentRecord(true);
    return QzAccess::NotFound;
  }
  return QzAccess::Success;
}

// Finds the row of the buffer's key in key `keyNo` and locks it, seeking again when the row
// found changed before the lock was granted.
QzAccess FindAndLock(DataTable::State& s, uint32_t keyNo) {
  // A row just read by these key bytes, as before a rewrite, is locked without a seek; if it
  // has changed meanwhile, the seeks below find the row that holds the key now.
  if (s.tb->StandsOnRowFound(KeyBytes(s), static_cast<int32_t>(s.key.size()))) {
    const QzAccess locked = LockRowOfKey(s, keyNo, nullptr);
    if (locked != QzAccess::NotFound) return locked;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    int found = s.tb->FindRec(KeyBytes(s), static_cast<int32_t>(s.key.size()));
    if (found == 3) return QzAccess::NotFound;
    if (found != 0) return QzAccess::Failed;
    // Storage checks a row that FindRec found once its lock is granted: one deleted, or no
    // longer under these key bytes, fails the lock with 3. The row need not be read again.
    QzAccess locked = LockRowOfKey(s, keyNo, nullptr);
    if (locked != QzAccess::NotFound) return locked;
  }
  return QzAccess::NotFound;
}

}  // namespace

namespace cursor {
QzAccess FromWriteCode(int code) {
  switch (code) {
    case 0: return QzAccess::Success;
    case 31: return QzAccess::Locked;
    case 7: return QzAccess::Duplicate;
    case 3: return QzAccess::NotFound;  // the row changed before its lock was granted
    default: return QzAccess::Failed;
  }
}
}  // namespace cursor

// One body for the five reads: position, then load the row.
// `numbered`: the host gave the key number, which the log lines then name.
static QzAccess ReadBody(DataTable::State& s, Op op, int32_t keyIndex, bool numbered) {
  if (LogOn()) {
    std::u16string line = std::u16string(OpName(op)) + u" Start--";
    if (numbered && (op == Op::kFirst || op == Op::kLast))
      line += u"keyIndex:" + cursor::Number(keyIndex) + u" ; ";
    Log(line + u"DBName:" + cursor::Names(s));
  }
  s.status = QzAccess::Failed;
  if (!s.Ready()) {
    if (LogOn()) Log(u"The DDF is NULL or codebaseTB is NULL.");
  } else if (!KeyInRange(s, keyIndex)) {
    s.consecutive = false;
    if (LogOn()) {
      Log(numbered ? u"Pack Key Fail.May be can't find the keyIndex--" + cursor::Number(keyIndex)
                   : std::u16string(u"Pack Key Fail."));
    }
  } else {
    if (keyIndex != s.selected_key) {
      s.tb->SelectKeyIndex(keyIndex);
      s.selected_key = keyIndex;
      s.consecutive = false;
    }
    int code = -1;
    bool packed = true;
    if (op == Op::kFirst) {
      code = s.tb->FindFirst();
    } else if (op == Op::kLast) {
      code = s.tb->FindLast();
    } else if ((op == Op::kNext || op == Op::kPrevious) && s.consecutive) {
      code = op == Op::kNext ? s.tb->FindNext() : s.tb->FindPrev();
    } else if (!s.PackKey(static_cast<uint32_t>(keyIndex), &s.key)) {
      packed = false;
      if (LogOn()) {
        Log(numbered ? u"Pack Key Fail.May be can't find the keyIndex--" + cursor::Number(keyIndex)
                     : std::u16string(u"Pack Key Fail."));
      }
    } else {
      const int32_t length = static_cast<int32_t>(s.key.size());
      code = op == Op::kNext       ? s.tb->FindNext(KeyBytes(s), length)
             : op == Op::kPrevious ? s.tb->FindPrev(KeyBytes(s), length)
                                   : s.tb->FindRec(KeyBytes(s), length);
    }
    if (!packed) {
      s.consecutive = false;
    } else if (code == 0) {
      s.status = LoadRecord(s);
      s.consecutive = s.status == QzAccess::Success;
    } else {
      s.consecutive = false;
      if (code == 3) {
        s.status = QzAccess::NotFound;
      } else if (LogOn()) {
        Log((op == Op::kFirst ? u"Find Record Error. The result is "
                              : u"Find Record Error.The result is ") +
            cursor::Number(code));
      }
    }
  }
  if (LogOn()) {
    std::u16string line =
        std::u16string(OpName(op)) + u" End--Status:" + cursor::StatusName(s.status);
    if (s.status != QzAccess::Success && s.ddf &&
        (op == Op::kNext || op == Op::kPrevious || op == Op::kRead)) {
      std::u16string key = cursor::KeyStringDebug(s, keyIndex);
      line += op == Op::kRead && numbered ? u" ; KeyString is " + key
                                          : u" ; KeyString is (" + key + u")";
    }
    Log(line);
  }
  return s.status;
}

QzAccess DataTable::ReadFirst() { return ReadBody(*s_, Op::kFirst, 1, false); }
QzAccess DataTable::ReadFirst(int32_t keyIndex) {
  return ReadBody(*s_, Op::kFirst, keyIndex, true);
}
QzAccess DataTable::ReadLast() { return ReadBody(*s_, Op::kLast, 1, false); }
QzAccess DataTable::ReadLast(int32_t keyIndex) { return ReadBody(*s_, Op::kLast, keyIndex, true); }
QzAccess DataTable::ReadNext() { return ReadBody(*s_, Op::kNext, 1, false); }
QzAccess DataTable::ReadNext(int32_t keyIndex) { return ReadBody(*s_, Op::kNext, keyIndex, true); }
QzAccess DataTable::ReadPrevious() { return ReadBody(*s_, Op::kPrevious, 1, false); }
QzAccess DataTable::ReadPrevious(int32_t keyIndex) {
  return ReadBody(*s_, Op::kPrevious, keyIndex, true);
}
QzAccess DataTable::Read() { return ReadBody(*s_, Op::kRead, 1, false); }
QzAccess DataTable::Read(int32_t keyIndex) { return ReadBody(*s_, Op::kRead, keyIndex, true); }

QzAccess DataTable::Write() {
  State& s = *s_;
  if (LogOn()) Log(u"Write Start--DBName:" + cursor::Names(s));
  s.status = QzAccess::Failed;
  if (!s.Ready()) {
    if (LogOn()) Log(u"The DDF is NULL or codebaseTB is NULL.");
  } else {
    s.status = s.EncodeRecord(&s.raw);
    if (s.status == QzAccess::Success) {
      s.status = cursor::FromWriteCode(s.tb->WriteRec(reinterpret_cast<const char*>(s.raw.data()),
                                                      static_cast<uint32_t>(s.raw.size()), true));
    }
    s.consecutive = false;
  }
  if (LogOn()) Log(u"Write End--Status:" + cursor::StatusName(s.status));
  return s.status;
}

// Rewrite and Delete: find the record of key 1 in the buffer, lock it, and check it is still
// that record before changing it.
static QzAccess ChangeByKey1(DataTable::State& s, bool rewrite) {
  const char16_t* name = rewrite ? u"Rewrite" : u"Delete";
  if (LogOn()) Log(std::u16string(name) + u" Start--DBName:" + cursor::Names(s));
  s.status = QzAccess::Failed;
  if (!s.Ready()) {
    if (LogOn()) Log(u"The DDF is NULL or codebaseTB is NULL.");
  } else {
    if (s.selected_key != 1) {
      s.tb->SelectKeyIndex(1);
      s.selected_key = 1;
      s.consecutive = false;
    }
    // The key before the record: building it takes a column that the row holds in a form the
    // cursor does not write (a wide period's filler) from its value, while the key must stay the
    // one the index holds for the row read.
    const bool packed = s.PackKey(1, &s.key);
    QzAccess built = QzAccess::Success;
    if (packed && rewrite) built = s.EncodeRecord(&s.raw);
    if (!packed) {
      if (LogOn()) Log(u"Pack Key Fail.");
    } else if (built != QzAccess::Success) {
      s.status = built;
    } else {
      // The row is held for this change alone, and given back before the call returns.
      const ShortLocks short_locks(s.tb->GetDATA4());
      s.status = FindAndLock(s, 1);  // leaves the work area, and so the record built, alone
      if (s.status == QzAccess::Success) {
        int code = rewrite ? s.tb->WriteRec(reinterpret_cast<const char*>(s.raw.data()),
                                            static_cast<uint32_t>(s.raw.size()), false)
                           : s.tb->DeleteCurrentRec();
        s.tb->UnlockCurrentRecord(true);
        s.status = cursor::FromWriteCode(code);
        if (!rewrite && s.status == QzAccess::Duplicate) s.status = QzAccess::Failed;
      }
      s.consecutive = false;
    }
  }
  if (LogOn()) Log(std::u16string(name) + u" End--Status:" + cursor::StatusName(s.status));
  return s.status;
}

QzAccess DataTable::Rewrite() { return ChangeByKey1(*s_, true); }
QzAccess DataTable::Delete() { return ChangeByKey1(*s_, false); }

QzAccess DataTable::Lock() {
  State& s = *s_;
  s.locked_status = QzAccess::Failed;
  if (LogOn()) Log(u"Lock Start");
  if (s.Ready()) {
    const uint32_t keyNo = static_cast<uint32_t>(s.selected_key);
    const bool packed = s.PackKey(keyNo, &s.key);
    if (s.consecutive) {
      // The record read: lock it and check that it still holds the buffer's key, or (a key
      // with a binary column has no packed form) that it is still there.
      s.locked_status = LockRowOfKey(s, keyNo, packed ? &s.key : nullptr);
    } else if (!packed) {
      s.locked_status = QzAccess::Failed;  // no key to find the record by: nothing is locked
    } else {
      s.locked_status = FindAndLock(s, keyNo);
    }
  }
  if (LogOn()) Log(u"Lock End--Status:" + cursor::StatusName(s.locked_status));
  return s.locked_status;
}

QzAccess DataTable::UnLock() {
  State& s = *s_;
  s.locked_status = QzAccess::Failed;
  if (LogOn()) Log(u"UnLock Start");
  if (s.Ready()) {
    const auto keyNo = static_cast<uint32_t>(s.selected_key);
    const bool packed = s.PackKey(keyNo, &s.key);
    if (!packed && !s.consecutive) {
      s.locked_status = QzAccess::Failed;
    } else {
      bool on_row = s.consecutive;
      if (!on_row) {
        int found = s.tb->FindRec(KeyBytes(s), static_cast<int32_t>(s.key.size()));
        if (found == 3) s.locked_status = QzAccess::NotFound;
        on_row = found == 0;
      }
      if (on_row) {
        int code = s.tb->LockCurrentRecord(true);
        if (code == 0) {
          s.locked_status =
              s.tb->UnlockCurrentRecord(true) == 0 ? QzAccess::Success : QzAccess::Failed;
        } else {
          s.tb->UnlockCurrentRecord(true);
          s.locked_status = code == 31 ? QzAccess::Locked : QzAccess::Failed;
        }
      }
    }
  }
  if (LogOn()) Log(u"UnLock End--Status:" + cursor::StatusName(s.locked_status));
  return s.locked_status;
}

QzAccess DataTable::DeleteAllRecord() {
  State& s = *s_;
  if (LogOn()) Log(u"DeleteAllRecord Start");
  s.status = QzAccess::Failed;
  if (s.TableReady()) {
    s.status = s.tb->DeleteAll() == 0 ? QzAccess::Success : QzAccess::Failed;
    s.consecutive = false;  // the storage position has left the buffer's record
  }
  if (LogOn()) Log(u"DeleteAllRecord End");
  return s.status;
}

static QzAccess IndexResult(int code) {
  return code == 0 ? QzAccess::Success : code == 50 ? QzAccess::Locked : QzAccess::Failed;
}

QzAccess DataTable::ValidateIndex() {
  if (!s_->TableReady()) return QzAccess::Failed;
  return IndexResult(s_->tb->ValidateIndex());
}

QzAccess DataTable::RebuildIndex() {
  if (!s_->TableReady()) return QzAccess::Failed;
  s_->consecutive = false;
  return IndexResult(s_->tb->RebuildIndex());
}

int32_t DataTable::RecordCount() {
  State& s = *s_;
  s.consecutive = false;
  if (!s.TableReady()) return 0;
  uint32_t count = 0;
  s.tb->GetRecordCount(&count);
  return static_cast<int32_t>(count);
}

}  // namespace merovane
