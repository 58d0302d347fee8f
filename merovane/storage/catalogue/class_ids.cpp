// The class IDs of YELT: walks in key order, using counts and layout locks.
#include <algorithm>

#include "storage/catalogue/catalogue_internal.h"
#include "storage/catalogue/codebase_db.h"
#include "storage/table/lock_settings.h"

namespace merovane {

using namespace platform::xbase;
using catalogue::ExclusiveSection;
using catalogue::NumberOf;
using catalogue::ViewOf;
namespace field = catalogue_field;

namespace {

constexpr int32_t kWaitForever = -1;

// The walks' results: one buffer per thread, so that a caller copies its class ID before any
// other call of its own can change it.
thread_local char16_t walk_result[kMaxClassID + 1];

const char16_t* CurrentClassID(DATA4* yelt) {
  const std::u16string text = catalogue::TextOf(yelt, field::kRecordID);
  const size_t length = text.size() < kMaxClassID ? text.size() : kMaxClassID;
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), walk_result);
  walk_result[length] = 0;
  return walk_result;
}

}  // namespace

const char16_t* CodeBaseDB::Walk(const char16_t* pFrom, int32_t step, bool exact, const char* enter,
                                 const char* leave) {
  DATA4* yelt = Table(CatalogueTable::kYelt);
  if (yelt == nullptr) return nullptr;
  const std::u16string_view from = ViewOf(pFrom);
  if (pFrom != nullptr && !IsClassIDText(from)) return nullptr;
  ExclusiveSection section(*this, enter, leave);
  error4set(code_, 0);
  int moved = 0;
  if (pFrom == nullptr) {
    moved = step > 0 ? d4top(yelt) : d4bottom(yelt);
  } else {
    moved = catalogue::Seek(yelt, catalogue::ClassKey(kKeyYelt, from));
    if (moved == 0) {
      moved = d4skip(yelt, step);
    } else if (moved == r4after && step > 0 && !exact) {
      moved = 0;  // pFrom is gone: the seek stopped on the row after it
    }
  }
  return moved == 0 && !d4eof(yelt) ? CurrentClassID(yelt) : nullptr;
}

const char16_t* CodeBaseDB::GetFirstClassID() {
  return Walk(nullptr, 1, true, "GetFirstClassID--Enter\n", "GetFirstClassID--Leave\n");
}
const char16_t* CodeBaseDB::GetLastClassID() {
  return Walk(nullptr, -1, true, "GetLastClassID--Enter\n", "GetLastClassID--Leave\n");
}
const char16_t* CodeBaseDB::GetNextClassID(const char16_t* pClassID) {
  if (pClassID == nullptr) return nullptr;
  return Walk(pClassID, 1, true, "GetNextClassID--Enter\n", "GetNextClassID--Leave\n");
}
const char16_t* CodeBaseDB::GetPrevClassID(const char16_t* pClassID) {
  if (pClassID == nullptr) return nullptr;
  return Walk(pClassID, -1, true, "GetPrevClassID--Enter\n", "GetPrevClassID--Leave\n");
}

const char16_t* CodeBaseDB::GetClassIDAfter(const char16_t* pClassID) {
  if (pClassID == nullptr) return nullptr;
  return Walk(pClassID, 1, false, "GetClassIDAfter--Enter\n", "GetClassIDAfter--Leave\n");
}

int32_t CodeBaseDB::GetUsingCount(const char16_t* pClassID, int32_t* plValue) {
  if (plValue != nullptr) *plValue = -1;
  DATA4* yelt = Table(CatalogueTable::kYelt);
  const std::u16string_view class_id = ViewOf(pClassID);
  if (code_ == nullptr || yelt == nullptr || plValue == nullptr || !IsClassIDText(class_id))
    return kDbFail;
  ExclusiveSection section(*this, "GetUsingCount--Enter\n", "GetUsingCount--Leave\n");
  error4set(code_, 0);
  if (catalogue::Seek(yelt, catalogue::ClassKey(kKeyYelt, class_id)) != 0) return kDbFail;
  int64_t users = 0;
  if (!NumberOf(yelt, field::kUsingCnt, &users)) users = 0;
  *plValue = static_cast<int32_t>(users < 0 ? 0 : users > INT32_MAX ? INT32_MAX : users);
  return kDbOk;
}

int32_t CodeBaseDB::ChangeUsingCount(std::u16string_view class_id, bool decrement, int32_t lValue) {
  DATA4* yelt = Table(CatalogueTable::kYelt);
  uint32_t recno = 0;
  const int32_t locked = LockHeader(class_id, &recno);
  if (locked == kDbNotFound) return kDbFail;
  // Without the lock the count stays as it is.
  if (locked != kDbOk) return locked;
  int64_t users = lValue;
  if (decrement) {
    if (!NumberOf(yelt, field::kUsingCnt, &users) || users < 0) users = 0;
    if (users > 0) --users;
  }
  catalogue::AssignNumber(yelt, field::kUsingCnt, users < 0 ? 0 : users);
  return UnlockRow(yelt, recno);
}

int32_t CodeBaseDB::SetUsingCount(const char16_t* pClassID, int32_t lValue) {
  DATA4* yelt = Table(CatalogueTable::kYelt);
  if (code_ == nullptr || yelt == nullptr) return kDbFail;
  if (pClassID != nullptr) {
    const std::u16string_view class_id = ViewOf(pClassID);
    if (!IsClassIDText(class_id)) return kDbFail;
    ExclusiveSection section(*this, "SetUsingCount--Enter\n", "SetUsingCount--Leave\n");
    error4set(code_, 0);
    return ChangeUsingCount(class_id, false, lValue);
  }

  ExclusiveSection section(*this, "SetUsingCount--Enter\n", "SetUsingCount--Leave\n");
  error4set(code_, 0);
  // Releasing the whole table would release a layout lock of this catalogue as well.
  if (!held_rows_.empty()) return kDbFail;
  // The context's settings come back as they were, also when the table could not be locked.
  const LockAttempts attempts(code_, 1);
  const AutoUnlock unlock(code_, false);
  int32_t result = d4lockAll(yelt) == 0 ? kDbOk : kDbFail;
  if (result == kDbOk) {
    int step = d4top(yelt);
    for (; step == 0; step = d4skip(yelt, 1))
      catalogue::AssignNumber(yelt, field::kUsingCnt, lValue < 0 ? 0 : lValue);
    const int unlocked = d4unlock(yelt);
    result = step != r4eof ? step : unlocked;
  }
  return result;
}

int32_t CodeBaseDB::DecrementUsingCount(const char16_t* pClassID) {
  const std::u16string_view class_id = ViewOf(pClassID);
  if (code_ == nullptr || Table(CatalogueTable::kYelt) == nullptr || !IsClassIDText(class_id))
    return kDbFail;
  ExclusiveSection section(*this, "DecrementUsingCount--Enter\n", "DecrementUsingCount--Leave\n");
  error4set(code_, 0);
  return ChangeUsingCount(class_id, true, 0);
}

int32_t CodeBaseDB::LockClassID(const char16_t* pClassID, int32_t lAttempts,
                                bool bTurnOffAutoUnlock) {
  DATA4* yelt = Table(CatalogueTable::kYelt);
  const std::u16string_view class_id = ViewOf(pClassID);
  if (code_ == nullptr || yelt == nullptr || !IsClassIDText(class_id)) return kDbFail;
  ExclusiveSection section(*this, "LockClassID--Enter\n", "LockClassID--Leave\n");
  error4set(code_, 0);
  LockAttempts attempts(code_, lAttempts > 0 ? lAttempts : code_->lockAttempts);
  AutoUnlock unlock(code_, !bTurnOffAutoUnlock && code4unlockAuto(code_) == 1);
  uint32_t recno = 0;
  const int32_t result = LockHeader(class_id, &recno);
  if (result == kDbOk) {
    // Kept, with the settings asked for, until UnlockClassID.
    NoteHeld(recno);
    attempts.Keep();
    unlock.Keep();
    return kDbOk;
  }
  return result == kDbNotFound ? kDbFail : result;
}

int32_t CodeBaseDB::UnlockClassID() {
  DATA4* yelt = Table(CatalogueTable::kYelt);
  if (code_ == nullptr || yelt == nullptr) return kDbFail;
  ExclusiveSection section(*this, "UnlockClassID--Enter\n", "UnlockClassID--Leave\n");
  error4set(code_, 0);
  const std::thread::id me = std::this_thread::get_id();
  const bool layout_elsewhere = layout_active_.load() && layout_owner_ != me;
  const bool held_elsewhere = std::any_of(held_rows_.begin(), held_rows_.end(),
                                          [&](const HeldRow& row) { return row.thread != me; });
  if (layout_elsewhere || held_elsewhere) {
    // Other threads hold rows of their own (a layout lock, a definition they are writing):
    // only this thread's are released. Released as well, another's header would let readers
    // elsewhere in while its definition is half-written.
    int32_t result = kDbOk;
    std::vector<uint32_t> released;
    for (const HeldRow& row : held_rows_) {
      if (row.thread != me) continue;
      const int unlocked = d4unlockRecord(yelt, row.recno);
      if (result == kDbOk) result = unlocked;
      released.push_back(row.recno);
    }
    std::erase_if(held_rows_, [&](const HeldRow& row) { return row.thread == me; });
    std::erase_if(writing_rows_, [&](uint32_t recno) {
      return std::find(released.begin(), released.end(), recno) != released.end();
    });
    // The context's settings stay as a layout change elsewhere set them; this thread's own
    // layout lock, if it had one, is over.
    if (!layout_elsewhere) {
      code_->lockAttempts = kWaitForever;
      code4unlockAutoSetDo(code_, 1);
      layout_rows_.clear();
    }
    return result;
  }
  code_->lockAttempts = kWaitForever;
  code4unlockAutoSetDo(code_, 1);
  held_rows_.clear();
  writing_rows_.clear();
  layout_rows_.clear();
  return d4unlock(yelt);
}

}  // namespace merovane
