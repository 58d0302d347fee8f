// Choosing a key order and moving the current row; a view skips the rows it does not pass.
#include "platform/xbase/engine.h"
#include "storage/table/codebase_tb.h"
#include "storage/table/table_text.h"

namespace merovane {

using namespace platform::xbase;

namespace {

// Key bytes as the engine takes them: a length that fits its 16 bits.
bool KeyUsable(const char* pKey, int32_t lKeyLen) {
  return pKey != nullptr && lKeyLen > 0 && lKeyLen <= INT16_MAX;
}

// A step off either end of the order is "no such row".
int OffTheOrder(int result) { return result == r4bof ? r4eof : result; }

}  // namespace

int32_t CodeBaseTB::Walk(int direction) {
  while (!Passes()) {
    if (const int result = Step(direction)) return OffTheOrder(result);
  }
  return 0;
}

void CodeBaseTB::ForgetFoundRows() {
  CodeBaseTB* table = this;
  while (table->viewed_ != nullptr) table = table->viewed_;
  table->ForgetFoundRowsFrom();
}

void CodeBaseTB::ForgetFoundRowsFrom() {
  found_recno_ = 0;
  for (CodeBaseTB* view : views_) view->ForgetFoundRowsFrom();
}

int32_t CodeBaseTB::SelectKeyIndex(int32_t k) {
  if (!open_ || key_count_ == 0) return 0;
  // A number outside the keys selects nothing: the order stays as it is.
  if (k < 1 || static_cast<uint32_t>(k) > key_count_) return 0;
  error4set(code_, 0);
  ForgetFoundRows();  // the key bytes found belong to the order left
  d4tagSelect(data_, tags_[k - 1]);
  return k;
}

int32_t CodeBaseTB::FindEnd(bool last) {
  if (!open_) return kTbNotOpen;
  found_recno_ = 0;
  error4set(code_, 0);
  const int result = last ? d4bottom(data_) : d4top(data_);
  return result != 0 ? result : Walk(last ? -1 : 1);
}

int32_t CodeBaseTB::FindStep(int direction) {
  if (!open_) return kTbNotOpen;
  found_recno_ = 0;
  error4set(code_, 0);
  const uint32_t from = d4recNoLow(data_);
  int result = Step(direction);
  while (result == 0 && !Passes()) result = Step(direction);
  // Off the start a view stays on the row it stood on, as a plain table stays on its first row:
  // left on a row it passed over, its next step on would give the row it stood on again.
  if (result == r4bof && d4recNoLow(data_) != from) d4go(data_, from);
  return OffTheOrder(result);
}

int32_t CodeBaseTB::FindFirst() { return FindEnd(false); }
int32_t CodeBaseTB::FindLast() { return FindEnd(true); }
int32_t CodeBaseTB::FindNext() { return FindStep(1); }
int32_t CodeBaseTB::FindPrev() { return FindStep(-1); }

int32_t CodeBaseTB::FindNext(const char* pKey, int32_t lKeyLen) {
  if (!open_ || !KeyUsable(pKey, lKeyLen)) return kTbFail;
  found_recno_ = 0;
  error4set(code_, 0);
  const int sought = d4seekN(data_, pKey, static_cast<int16_t>(lKeyLen));
  if (sought == r4found) {
    const int result = Step(1);
    return result != 0 ? result : Walk(1);
  }
  if (sought == r4after) return Walk(1);
  return sought;
}

int32_t CodeBaseTB::FindPrev(const char* pKey, int32_t lKeyLen) {
  if (!open_ || !KeyUsable(pKey, lKeyLen)) return kTbFail;
  found_recno_ = 0;
  error4set(code_, 0);
  const int sought = d4seekN(data_, pKey, static_cast<int16_t>(lKeyLen));
  if (sought == r4found || sought == r4after) {
    const int result = Step(-1);
    return result != 0 ? OffTheOrder(result) : Walk(-1);
  }
  if (sought != r4eof) return sought;
  const int result = d4bottom(data_);
  return result != 0 ? result : Walk(-1);
}

int32_t CodeBaseTB::FindRec(const char* pKey, int32_t lKeyLen) {
  if (!open_ || !KeyUsable(pKey, lKeyLen)) return kTbFail;
  error4set(code_, 0);
  found_recno_ = 0;
  const int sought = d4seekN(data_, pKey, static_cast<int16_t>(lKeyLen));
  // An engine failure, or a change that the seek could not write, is not a missing row.
  if (sought != r4found && sought != r4after && sought != r4eof) return sought;
  if (sought != r4found || !Passes()) return kTbNotFound;
  found_key_.assign(pKey, pKey + lKeyLen);
  found_recno_ = d4recNoLow(data_);
  return kTbOk;
}

bool CodeBaseTB::LockedRowStillFound() {
  if (d4deleted(data_)) return false;
  // The lock read the row again: one that another user has since taken out of the view's query
  // is no longer a row of the view, whatever its key.
  if (!Passes()) return false;
  const uint32_t recno = d4recNoLow(data_);
  if (found_recno_ == 0 || found_recno_ != recno) return true;
  // The row is locked now, so what the seek finds stays so until the lock goes.
  const int sought = d4seekN(data_, found_key_.data(), static_cast<int16_t>(found_key_.size()));
  if (sought == r4found && d4recNoLow(data_) == recno) return true;
  // The seek moved the table to whatever the key now leads to, a row nobody chose. It goes back
  // to the row found, which is refused again however often it is tried.
  if (d4eof(data_) || d4recNoLow(data_) != recno) d4go(data_, recno);
  return false;
}

int32_t CodeBaseTB::LockFoundRow(uint32_t recno) {
  // A row reached by a move is known only by what was read of it: its slot may since have been
  // deleted and given to a new row elsewhere, which the lock's re-read then shows. In an order
  // whose keys no two rows share, the key it was read with tells it, as for a row found by key.
  TAG4* order = d4tagSelected(data_);
  if (found_recno_ != recno && !d4eof(data_) && !d4deleted(data_) && order != nullptr &&
      t4unique(order) != 0) {
    found_key_.resize(t4keyLen(order));
    t4keyOfRecord(order, reinterpret_cast<uint8_t*>(found_key_.data()));
    found_recno_ = recno;
  }
  const int locked = d4lock(data_, recno);
  if (locked != 0) return locked == r4locked ? kTbLocked : locked;
  if (!LockedRowStillFound()) {
    d4unlockRecord(data_, recno);
    return kTbNotFound;
  }
  return kTbOk;
}

int32_t CodeBaseTB::GetRecordCount(uint32_t* pulCount) {
  if (pulCount == nullptr) return kTbFail;
  *pulCount = 0;
  if (!open_) return kTbNotOpen;
  error4set(code_, 0);
  int result = d4top(data_);
  uint32_t count = 0;
  for (; result == 0; result = Step(1)) {
    if (Passes()) ++count;
  }
  *pulCount = count;
  // Only the end of the order ends a count; a failing read does not pass for one.
  return result == r4eof ? kTbOk : result;
}

void CodeBaseTB::CopyVirtual(char16_t* pRec) {
  // Every field starts on a whole wide character: a 'Z' field of an odd width (only tables
  // made elsewhere have them) is followed by one zero byte.
  char16_t* at = pRec;
  for (FIELD4* field : fields_) {
    const uint32_t width = f4len(field);
    if (f4type(field) == 'Z') {
      if (width % 2 != 0) at[width / 2] = u'\0';
      std::memcpy(at, f4ptr(field), width);
      at += (width + 1) / 2;
    } else {
      table_text::WidenInto(f4ptr(field), width, at);
      at += width;
    }
  }
}

int32_t CodeBaseTB::ReadEnd(bool last, uint32_t k, char16_t* pRec, uint32_t ulRecLen) {
  if (k == 0 || k > key_count_ || pRec == nullptr) return kTbFail;
  if (ulRecLen < virtual_length_) return kTbShortBuffer;
  SelectKeyIndex(static_cast<int32_t>(k));
  int result = last ? d4bottom(data_) : d4top(data_);
  if (result == 0) result = Walk(last ? -1 : 1);
  if (result == 0) {
    CopyVirtual(pRec);
    return kTbOk;
  }
  return result == r4eof ? kTbNotFound : kTbFail;
}

int32_t CodeBaseTB::ReadFirst(uint32_t k, char16_t* pRec, uint32_t ulRecLen, DDFFmt* /*pDDF*/) {
  return ReadEnd(false, k, pRec, ulRecLen);
}

int32_t CodeBaseTB::ReadLast(uint32_t k, char16_t* pRec, uint32_t ulRecLen, DDFFmt* /*pDDF*/) {
  return ReadEnd(true, k, pRec, ulRecLen);
}

int32_t CodeBaseTB::ReadStep(int direction, char16_t* pRec, uint32_t ulRecLen, int32_t off) {
  if (!open_ || pRec == nullptr || ulRecLen < virtual_length_) return kTbFail;
  error4set(code_, 0);
  // Only the end of the order is "off"; a step that failed says why.
  const int stepped = d4skip(data_, direction);
  if (stepped == r4eof || stepped == r4bof) return off;
  if (stepped != 0) return stepped;
  CopyVirtual(pRec);
  return kTbOk;
}

int32_t CodeBaseTB::ReadNextWithoutSeek(char16_t* pRec, uint32_t ulRecLen) {
  return ReadStep(1, pRec, ulRecLen, kTbNotFound);
}

// Off the order, a step back gives 1 where a step forward gives 3.
int32_t CodeBaseTB::ReadPrevWithoutSeek(char16_t* pRec, uint32_t ulRecLen) {
  return ReadStep(-1, pRec, ulRecLen, kTbFail);
}

}  // namespace merovane
