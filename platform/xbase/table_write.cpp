// Writing rows: the record buffer to the file and every tag, in one change or none.
//
// Under the latch a writer first makes room in both files, then makes the counter odd and edits
// the unique tags with the row note void: a duplicate undoes those edits and refuses the
// change, and a unique tag found unsound is first made again from the rows. An accepted change
// writes an appended row past the count, notes the row, writes it into the mapped table, edits the
// other tags and makes the counter even. A writer killed before the note leaves only tags to
// rebuild; after it, the note for the next one to finish (Recover).
#include <cerrno>
#include <cstring>

#include "platform/os/bytes.h"
#include "platform/xbase/table.h"

namespace platform::xbase {
namespace {

uint32_t* CountWord(DATA4St* data) { return reinterpret_cast<uint32_t*>(data->dbf.data() + 4); }

// Whether row `recno` is marked deleted; false for a row the file does not hold.
bool MarkedDeleted(DATA4St* data, uint32_t recno) {
  return ReadRecord(data, recno, nullptr) == 0 &&
         static_cast<uint8_t>(data->dbf.data()[data->layout.RecordOffset(recno)]) == '*';
}

// A deleted row that nobody holds, through DEL4REUSE; 0 when there is none. The row comes back
// locked (covered by the table lock, when the context holds one). Only the first entries are
// tried, read from the packed leaf: a few at first, since most appends take the first row
// offered, and more only when those are all held.
uint32_t ReusableRow(DATA4St* data, uint32_t count) {
  std::vector<uint32_t>& candidates = data->scratch.reusable;
  size_t tried = 0;
  for (const size_t limit : {size_t{4}, size_t{64}}) {
    if (data->reuse->Tree().FirstRecnos(limit, &candidates) != 0) return 0;
    for (; tried < candidates.size(); ++tried) {
      const uint32_t recno = candidates[tried];
      // A row this context holds on its own is in use here too; under a table lock the rest
      // are free to take.
      if (recno == 0 || recno > count || data->locks.count(recno) != 0) continue;
      if (!data->table_locked && TryRecord(data, recno) != 0) continue;
      if (MarkedDeleted(data, recno)) return recno;
      if (!data->table_locked) ReleaseRecord(data, recno);
    }
    if (candidates.size() < limit) break;  // the tag holds no more
  }
  return 0;
}

// One row change, in the steps that the comment at the top names. Run gives 0, a refusal (a
// duplicate key, r4locked) or an error; a refused change leaves both files as they were.
class RowCommit {
 public:
  RowCommit(DATA4St* data, bool append, uint32_t recno)
      : data_(data),
        cdx_(data->cdx.get()),
        scratch_(data->scratch),
        image_(data->record.data()),
        length_(data->layout.record_length),
        append_(append),
        recno_(recno) {}
  int Run(uint32_t* recno_out);

 private:
  // An appended row lies past the count, whether it is new or no row was reused.
  bool Appended() const { return recno_ > count_; }
  void PrepareOutsideLatch();
  void WarmLeaves();
  int ChooseRow();
  void GiveBackRow();
  int ReadOldImage();
  void PlanTags();
  int MakeRoom();
  bool WriteAppended();
  void UndoAppend();
  void StoreRow();
  int WithoutIndex();
  int WithIndex();
  int EditUniqueTags();
  int Refuse(int refused);
  int Accept();

  DATA4St* data_;
  IndexFile* cdx_;
  WriteScratch& scratch_;
  const uint8_t* image_;
  uint32_t length_;
  bool append_;
  uint32_t recno_;
  uint32_t count_ = 0;
  bool took_lock_ = false;  // the row's lock was taken for this change and is given back with it
  bool rebuild_ = false;    // a tag was found unsound: it is made again from the rows
};

int RowCommit::Run(uint32_t* recno_out) {
  PrepareOutsideLatch();
  Latch latch(data_);
  int error = latch.held() ? 0 : e4lock;
  if (error == 0 && cdx_ != nullptr && (cdx_->Counter() & 1) != 0) error = Recover(data_);
  count_ = RecordCount(data_);
  // A count whose rows are not all in the file is damage: nothing is written, least of all a
  // row appended far past the file's end.
  if (error == 0 && data_->dbf.Reach(data_->layout.FileLength(count_) - 1) != 0) error = e4data;
  if (error == 0) error = ChooseRow();
  if (error != 0) {
    GiveBackRow();
    return error;
  }
  if (const int error = ReadOldImage()) {
    GiveBackRow();
    return error;
  }
  PlanTags();
  if (const int error = MakeRoom()) {
    GiveBackRow();
    return error;
  }
  const int result = cdx_ == nullptr ? WithoutIndex() : WithIndex();
  if (result == 0) *recno_out = recno_;
  return result;
}

// While another writer holds the latch, this one does beforehand what it can without it, and
// so keeps the latch for a shorter time once it has it. It relies on nothing that it reads:
// the steps under the latch read it all again. A free latch is taken at once: the work would
// only be done twice.
void RowCommit::PrepareOutsideLatch() {
  if (data_->latch_depth > 0 || !LatchBusy(data_)) return;
  // Leaf summaries that other writers' changes have made stale are dropped now, not under the
  // latch.
  cdx_->DropStaleSummaries();
  WarmLeaves();
}

// The leaves that the change is going to edit are asked for, so that the edits under the latch
// find them in the cache. The images and keys are only a guess here (an append's row may not be
// chosen yet).
void RowCommit::WarmLeaves() {
  std::vector<uint8_t>& old_image = scratch_.old_image;
  old_image.clear();
  if (!append_) {
    old_image.resize(length_);
    if (ReadRecord(data_, recno_, old_image.data()) != 0) return;
  }
  PlanTags();
  for (size_t i = 0; i < data_->tags.size(); ++i) {
    const TagChange& change = scratch_.changes[i];
    if (!change.Differs()) continue;
    TagTree tree = data_->tags[i]->Tree();
    if (change.old_in) tree.PrefetchLeafOf(change.old_key.data(), recno_);
    if (change.new_in)
      tree.PrefetchLeafOf(change.new_key.data(), data_->tags[i]->unique != 0 ? 0 : recno_);
  }
}

// An append takes a deleted row, or the next one past the count, locked for the change.
int RowCommit::ChooseRow() {
  if (!append_) return 0;
  recno_ = data_->reuse != nullptr ? ReusableRow(data_, count_) : 0;
  took_lock_ = recno_ != 0 && !data_->table_locked;
  if (recno_ != 0) return 0;
  recno_ = count_ + 1;
  if (recno_ == 0) return e4data;  // 2^32 - 1 rows
  if (HoldsRecord(data_, recno_)) return 0;
  const int error = TryRecord(data_, recno_);
  if (error != 0) return error == EAGAIN ? r4locked : e4lock;
  took_lock_ = true;
  return 0;
}

void RowCommit::GiveBackRow() {
  if (took_lock_) ReleaseRecord(data_, recno_);
}

int RowCommit::ReadOldImage() {
  std::vector<uint8_t>& old_image = scratch_.old_image;
  if (Appended()) {
    old_image.clear();
    return 0;
  }
  old_image.resize(length_);  // the size of the last change's, mostly: nothing to clear
  return ReadRecord(data_, recno_, old_image.data());
}

// What each tag needs: whether the old and new images are in it, and their keys.
void RowCommit::PlanTags() {
  const std::vector<uint8_t>& old_image = scratch_.old_image;
  std::vector<TagChange>& changes = scratch_.changes;
  changes.resize(data_->tags.size());
  for (size_t i = 0; i < data_->tags.size(); ++i) {
    TAG4St& tag = *data_->tags[i];
    TagChange& change = changes[i];
    change.old_key.clear();
    change.new_key.clear();
    change.old_in = !old_image.empty() && tag.filter.Accepts(old_image.data());
    change.new_in = tag.filter.Accepts(image_);
    const bool same = change.old_in && tag.key.SameSource(old_image.data(), image_);
    // A row that stays in a tag with the same bytes under its key needs no edit there, and so
    // no key; most changes leave most keys so.
    if (same && change.new_in) continue;
    if (change.old_in) {
      change.old_key.resize(tag.key.length());
      tag.key.Evaluate(old_image.data(), recno_, change.old_key.data());
    }
    if (same) {
      change.new_key = change.old_key;
    } else if (change.new_in) {
      change.new_key.resize(tag.key.length());
      tag.key.Evaluate(image_, recno_, change.new_key.data());
    }
  }
}

// Room in both files first: nothing after this step needs more.
int RowCommit::MakeRoom() {
  if (cdx_ == nullptr) return 0;
  // A tag that takes the new key needs one insertion's blocks; a unique tag may also have to
  // put the old key back when another refuses the row, into a tree one level deeper.
  uint32_t blocks = 0;
  for (size_t i = 0; i < data_->tags.size(); ++i) {
    const TagChange& change = scratch_.changes[i];
    if (!change.Differs()) continue;
    const uint32_t insert = data_->tags[i]->Tree().BlocksForInsert();
    if (change.new_in) blocks += insert;
    if (change.old_in && data_->tags[i]->unique != 0) blocks += insert + 1;
  }
  if (cdx_->PrepareNote(length_) != 0 || cdx_->Reserve(blocks) != 0) return e4write;
  return 0;
}

// An appended row goes to the file before it counts, with the end mark after it.
bool RowCommit::WriteAppended() {
  if (!Appended()) return true;
  std::vector<uint8_t>& bytes = scratch_.appended;
  bytes.assign(image_, image_ + length_);
  bytes.push_back(0x1A);
  return data_->dbf.WriteGrow(data_->layout.RecordOffset(recno_), bytes.data(), bytes.size()) == 0;
}

// The new row began where the end mark was: cut it off and put the mark back.
void RowCommit::UndoAppend() {
  if (!Appended()) return;
  const uint8_t mark = 0x1A;
  if (data_->dbf.Truncate(data_->layout.FileLength(count_)) == 0)
    data_->dbf.WriteGrow(data_->layout.FileLength(count_) - 1, &mark, 1);
}

// The row into the mapped table, or an appended one counted, and the day of the change.
void RowCommit::StoreRow() {
  if (Appended()) {
    SetRecordCount(data_, recno_);
  } else {
    std::memcpy(data_->dbf.data() + data_->layout.RecordOffset(recno_), image_, length_);
  }
  StampDate(data_->dbf.data());
}

int RowCommit::WithoutIndex() {
  if (!WriteAppended()) {
    UndoAppend();
    GiveBackRow();
    return e4write;
  }
  StoreRow();
  return 0;
}

// The unique tags are edited first, while the note is void: a duplicate in any of them undoes
// those edits and refuses the change, and a writer that dies meanwhile leaves only tags to
// rebuild.
int RowCommit::WithIndex() {
  cdx_->ClearNote();
  cdx_->BeginChange();
  int refused = EditUniqueTags();
  if (refused == 0 && rebuild_) {
    // A unique tag found unsound is made again from the rows, which this change has not yet
    // reached, and the change is judged against the tags made so: accepted unjudged, it could
    // bring a duplicate that the rebuild would then take in.
    const int error = RebuildTags(data_);
    if (error == 0) rebuild_ = false;
    const int room = error == 0 ? MakeRoom() : 0;
    if (error != 0 || room != 0) {
      if (error == 0) cdx_->EndChange();  // else the counter stays odd: the next user repairs
      GiveBackRow();
      return error != 0 ? error : room;
    }
    refused = EditUniqueTags();
  }
  // Only an accepted row reaches the file, so that a row cut off by a kill is never a duplicate.
  if (refused == 0 && !rebuild_ && !WriteAppended()) refused = e4write;
  if (refused != 0) return Refuse(refused);
  if (rebuild_ && !WriteAppended()) {
    UndoAppend();
    GiveBackRow();
    if (const int error = RebuildTags(data_)) return error;  // the counter stays odd
    cdx_->EndChange();
    return e4write;
  }
  return Accept();
}

// 0, or the result that a duplicate gets in the unique tag that refuses the row. A tag found
// unsound stops the edits and sets rebuild_.
int RowCommit::EditUniqueTags() {
  std::vector<size_t>& edited = scratch_.edited;
  edited.clear();
  for (size_t i = 0; i < data_->tags.size(); ++i) {
    const TagChange& change = scratch_.changes[i];
    if (data_->tags[i]->unique == 0 || !change.Differs()) continue;
    TagTree tree = data_->tags[i]->Tree();
    if (change.old_in && tree.Remove(change.old_key.data(), recno_) != 0) {
      rebuild_ = true;
      return 0;
    }
    const int inserted = change.new_in ? tree.Insert(change.new_key.data(), recno_, true) : 0;
    if (inserted == r4unique) {
      if (change.old_in && tree.Insert(change.old_key.data(), recno_) != 0) rebuild_ = true;
      return data_->tags[i]->unique;
    }
    if (inserted != 0) {
      rebuild_ = true;
      return 0;
    }
    edited.push_back(i);
  }
  return 0;
}

// The unique tags edited so far get their old entries back, and an appended row goes.
int RowCommit::Refuse(int refused) {
  const std::vector<size_t>& edited = scratch_.edited;
  for (size_t k = edited.size(); k-- > 0 && !rebuild_;) {
    const TagChange& change = scratch_.changes[edited[k]];
    TagTree tree = data_->tags[edited[k]]->Tree();
    if (change.new_in && tree.Remove(change.new_key.data(), recno_) != 0) rebuild_ = true;
    if (change.old_in && !rebuild_ && tree.Insert(change.old_key.data(), recno_) != 0)
      rebuild_ = true;
  }
  const int error = rebuild_ ? RebuildTags(data_) : 0;
  if (error == 0) cdx_->EndChange();
  UndoAppend();
  GiveBackRow();
  return error != 0 ? error : refused;
}

// From the note on, the change is made whole whatever happens: the row, then the other tags.
int RowCommit::Accept() {
  cdx_->WriteNote(cdx_->Counter(), recno_, image_, length_);
  StoreRow();
  for (size_t i = 0; i < data_->tags.size() && !rebuild_; ++i) {
    const TagChange& change = scratch_.changes[i];
    if (data_->tags[i]->unique != 0 || !change.Differs()) continue;
    TagTree tree = data_->tags[i]->Tree();
    if (change.old_in && tree.Remove(change.old_key.data(), recno_) != 0) rebuild_ = true;
    if (change.new_in && !rebuild_ && tree.Insert(change.new_key.data(), recno_) != 0)
      rebuild_ = true;
  }
  // A tag found unsound is made again from the rows, within the same change. The row is in
  // from the note on: a rebuild that fails (a full disk) leaves the counter odd, and the next
  // user to take the latch makes the tags again, as after a writer that died, so the change is
  // still done.
  if (rebuild_ && RebuildTags(data_) != 0) return 0;
  cdx_->EndChange();
  return 0;
}

int Commit(DATA4St* data, bool append, uint32_t* recno_out) {
  return RowCommit(data, append, *recno_out).Run(recno_out);
}

}  // namespace

uint32_t RecordCount(DATA4St* data) { return __atomic_load_n(CountWord(data), __ATOMIC_ACQUIRE); }

void SetRecordCount(DATA4St* data, uint32_t count) {
  __atomic_store_n(CountWord(data), count, __ATOMIC_RELEASE);
}

int ReadRecord(DATA4St* data, uint32_t recno, uint8_t* out) {
  const uint64_t at = data->layout.RecordOffset(recno);
  const uint32_t length = data->layout.record_length;
  if (data->dbf.Reach(at + length) != 0) return e4data;
  if (out != nullptr) std::memcpy(out, data->dbf.data() + at, length);
  return 0;
}

int Flush(DATA4St* data) {
  if (data->appending) {
    // A move before d4append drops the append; the buffer shows the current row again.
    data->appending = false;
    data->changed = false;
    if (!data->eof && data->recno != 0)
      return ReadStable(
          data, [&](uint32_t) { return ReadRecord(data, data->recno, data->record.data()); });
    return 0;
  }
  if (!data->changed) return 0;
  data->changed = false;
  if (data->eof || data->recno == 0) return 0;
  const uint32_t recno = data->recno;
  const bool self_locked = !HoldsRecord(data, recno);
  if (self_locked) {
    // A lock taken here only for this write is released here too: a short one.
    const ShortLockScope short_lock(data);
    if (const int result = LockRecord(data, recno, false)) {
      ReadStable(data, [&](uint32_t) { return ReadRecord(data, recno, data->record.data()); });
      return result < 0 ? Fail(data->code, result) : result;
    }
  }
  uint32_t written = recno;
  const int result = Commit(data, false, &written);
  if (self_locked) ReleaseRecord(data, recno);
  if (result != 0) {
    // The change is dropped: the buffer shows the row as it stands.
    ReadStable(data, [&](uint32_t) { return ReadRecord(data, recno, data->record.data()); });
    return result < 0 ? Fail(data->code, result) : result;
  }
  return 0;
}

int d4appendStart(DATA4* data, int /*useMemoEntries*/) {
  if (data == nullptr) return e4parm;
  if (const int error = Flush(data)) return error;
  data->appending = true;
  return 0;
}

void d4blank(DATA4* data) {
  if (data == nullptr) return;
  std::fill(data->record.begin(), data->record.end(), ' ');
  data->changed = true;
}

int d4append(DATA4* data) {
  if (data == nullptr) return e4parm;
  if (!data->appending) return Fail(data->code, e4info);
  data->appending = false;
  data->changed = false;
  data->record[0] = ' ';
  // The new row's lock releases the others, as any new lock does; under a table lock none is
  // needed.
  if (data->code->state->unlock_auto && !data->table_locked) UnlockAll(data);
  uint32_t recno = 0;
  const int result = Commit(data, true, &recno);
  if (result != 0) {
    if (!data->eof && data->recno != 0)
      ReadStable(data,
                 [&](uint32_t) { return ReadRecord(data, data->recno, data->record.data()); });
    return result < 0 ? Fail(data->code, result) : result;
  }
  data->recno = recno;
  data->eof = data->bof = false;
  ForgetPositions(data);
  return 0;
}

void d4delete(DATA4* data) {
  if (data == nullptr || data->eof || data->record[0] == '*') return;
  data->record[0] = '*';
  data->changed = true;
}

}  // namespace platform::xbase
