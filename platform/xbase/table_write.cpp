// Writing rows: the record buffer to the file and every tag, in one change or none.
//
// Under the latch a writer first makes room in both files, then makes the counter odd and edits
// the unique tags with the row note void: a duplicate undoes those edits and refuses the
// change. An accepted change writes an appended row past the count, notes the row, writes it
// into the mapped table, edits the other tags and makes the counter even. A writer killed
// before the note leaves only tags to rebuild; after it, the note for the next one to finish
// (Recover).
#include <cerrno>
#include <cstring>

#include "platform/os/bytes.h"
#include "platform/xbase/table.h"

namespace platform::xbase {
namespace {

uint32_t* CountWord(DATA4St* data) { return reinterpret_cast<uint32_t*>(data->dbf.data() + 4); }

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
      if (!data->table_locked && data->dbf.file().TryLock(kRecordLocks + recno, 1,
                                                          platform::os::LockKind::kExclusive) != 0)
        continue;
      uint8_t mark = 0;
      if (ReadRecord(data, recno, nullptr) == 0) {
        mark = static_cast<uint8_t>(data->dbf.data()[data->layout.RecordOffset(recno)]);
      }
      if (mark == '*') {
        if (!data->table_locked) data->locks.insert(recno);
        return recno;
      }
      if (!data->table_locked) Release(data, kRecordLocks + recno, 1);
    }
    if (candidates.size() < limit) break;  // the tag holds no more
  }
  return 0;
}

int Commit(DATA4St* data, bool append, uint32_t* recno_out) {
  Latch latch(data);
  if (!latch.held()) return e4lock;
  IndexFile* cdx = data->cdx.get();
  if (cdx != nullptr && (cdx->Counter() & 1) != 0) {
    if (const int error = Recover(data)) return error;
  }
  const uint32_t count = RecordCount(data);
  const uint32_t length = data->layout.record_length;
  // A count whose rows are not all in the file is damage: a row appended after them would be
  // written far past the file's end.
  if (append && data->dbf.Reach(data->layout.FileLength(count) - 1) != 0) return e4data;
  const uint8_t* image = data->record.data();
  // A count that the file cannot hold is damage: nothing is written, least of all far away.
  if (data->dbf.Reach(data->layout.FileLength(count) - 1) != 0) return e4data;
  uint32_t recno = *recno_out;
  bool took_lock = false;
  if (append) {
    recno = data->reuse != nullptr ? ReusableRow(data, count) : 0;
    took_lock = recno != 0 && !data->table_locked;
    if (recno == 0) {
      recno = count + 1;
      if (recno == 0) return e4data;  // 2^32 - 1 rows
      if (!HoldsRecord(data, recno)) {
        const int error =
            data->dbf.file().TryLock(kRecordLocks + recno, 1, platform::os::LockKind::kExclusive);
        if (error != 0) return error == EAGAIN ? r4locked : e4lock;
        data->locks.insert(recno);
        took_lock = true;
      }
    }
  }
  const auto give_back = [&] {
    if (took_lock) {
      Release(data, kRecordLocks + recno, 1);
      data->locks.erase(recno);
    }
  };
  std::vector<uint8_t>& old_image = data->scratch.old_image;
  old_image.clear();
  if (recno <= count) {
    old_image.resize(length);
    if (const int error = ReadRecord(data, recno, old_image.data())) {
      give_back();
      return error;
    }
  }
  std::vector<TagChange>& changes = data->scratch.changes;
  changes.resize(data->tags.size());
  for (size_t i = 0; i < data->tags.size(); ++i) {
    TAG4St& tag = *data->tags[i];
    TagChange& change = changes[i];
    change.old_key.clear();
    change.new_key.clear();
    change.old_in = !old_image.empty() && tag.filter.Accepts(old_image.data());
    change.new_in = tag.filter.Accepts(image);
    const bool same = change.old_in && tag.key.SameSource(old_image.data(), image);
    // A row that stays in a tag with the same bytes under its key needs no edit there, and so
    // no key; most changes leave most keys so.
    if (same && change.new_in) continue;
    if (change.old_in) {
      change.old_key.resize(tag.key.length());
      tag.key.Evaluate(old_image.data(), recno, change.old_key.data());
    }
    if (same) {
      change.new_key = change.old_key;
    } else if (change.new_in) {
      change.new_key.resize(tag.key.length());
      tag.key.Evaluate(image, recno, change.new_key.data());
    }
  }
  // Room in both files first: nothing after this point needs more.
  if (cdx != nullptr) {
    // A tag that takes the new key needs one insertion's blocks; a unique tag may also have to
    // put the old key back when another refuses the row, into a tree one level deeper.
    uint32_t blocks = 0;
    for (size_t i = 0; i < data->tags.size(); ++i) {
      if (!changes[i].Differs()) continue;
      const uint32_t insert = data->tags[i]->Tree().BlocksForInsert();
      if (changes[i].new_in) blocks += insert;
      if (changes[i].old_in && data->tags[i]->unique != 0) blocks += insert + 1;
    }
    if (cdx->PrepareNote(length) != 0 || cdx->Reserve(blocks) != 0) {
      give_back();
      return e4write;
    }
  }
  const auto undo_append = [&] {
    // The new row began where the end mark was: cut it off and put the mark back.
    if (recno <= count) return;
    const uint8_t mark = 0x1A;
    if (data->dbf.Truncate(data->layout.FileLength(count)) == 0)
      data->dbf.WriteGrow(data->layout.FileLength(count) - 1, &mark, 1);
  };
  // An appended row goes to the file before it counts, with the end mark after it.
  const auto write_appended = [&] {
    if (recno <= count) return true;
    std::vector<uint8_t>& bytes = data->scratch.appended;
    bytes.assign(image, image + length);
    bytes.push_back(0x1A);
    return data->dbf.WriteGrow(data->layout.RecordOffset(recno), bytes.data(), bytes.size()) == 0;
  };
  if (cdx == nullptr) {
    if (!write_appended()) {
      undo_append();
      give_back();
      return e4write;
    }
    if (recno <= count)
      std::memcpy(data->dbf.data() + data->layout.RecordOffset(recno), image, length);
    else
      SetRecordCount(data, recno);
    StampDate(data->dbf.data());
    *recno_out = recno;
    return 0;
  }

  // The unique tags are edited first, while the note is void: a duplicate in any of them undoes
  // those edits and refuses the change, and a writer that dies meanwhile leaves only tags to
  // rebuild.
  cdx->ClearNote();
  cdx->BeginChange();
  bool rebuild = false;
  int refused = 0;
  std::vector<size_t>& edited = data->scratch.edited;
  edited.clear();
  for (size_t i = 0; i < data->tags.size() && !rebuild && refused == 0; ++i) {
    const TagChange& change = changes[i];
    if (data->tags[i]->unique == 0 || !change.Differs()) continue;
    TagTree tree = data->tags[i]->Tree();
    if (change.old_in && tree.Remove(change.old_key.data(), recno) != 0) {
      rebuild = true;
      break;
    }
    const int inserted = change.new_in ? tree.Insert(change.new_key.data(), recno, true) : 0;
    if (inserted == r4unique) {
      refused = data->tags[i]->unique;
      if (change.old_in && tree.Insert(change.old_key.data(), recno) != 0) rebuild = true;
    } else if (inserted != 0) {
      rebuild = true;
    } else {
      edited.push_back(i);
    }
  }
  // Only an accepted row reaches the file, so that a row cut off by a kill is never a duplicate.
  if (refused == 0 && !rebuild && !write_appended()) refused = e4write;
  if (refused != 0) {
    for (size_t k = edited.size(); k-- > 0 && !rebuild;) {
      const TagChange& change = changes[edited[k]];
      TagTree tree = data->tags[edited[k]]->Tree();
      if (change.new_in && tree.Remove(change.new_key.data(), recno) != 0) rebuild = true;
      if (change.old_in && !rebuild && tree.Insert(change.old_key.data(), recno) != 0)
        rebuild = true;
    }
    const int error = rebuild ? RebuildTags(data) : 0;
    if (error == 0) cdx->EndChange();
    undo_append();
    give_back();
    return error != 0 ? error : refused;
  }
  if (rebuild && !write_appended()) {
    undo_append();
    give_back();
    if (const int error = RebuildTags(data)) return error;  // the counter stays odd
    cdx->EndChange();
    return e4write;
  }
  // Accepted: from here on the note makes the change whole whatever happens.
  cdx->WriteNote(cdx->Counter(), recno, image, length);
  if (recno <= count) {
    std::memcpy(data->dbf.data() + data->layout.RecordOffset(recno), image, length);
  } else {
    SetRecordCount(data, recno);
  }
  StampDate(data->dbf.data());
  for (size_t i = 0; i < data->tags.size() && !rebuild; ++i) {
    const TagChange& change = changes[i];
    if (data->tags[i]->unique != 0 || !change.Differs()) continue;
    TagTree tree = data->tags[i]->Tree();
    if (change.old_in && tree.Remove(change.old_key.data(), recno) != 0) rebuild = true;
    if (change.new_in && !rebuild && tree.Insert(change.new_key.data(), recno) != 0) rebuild = true;
  }
  // A tag found unsound is made again from the rows, within the same change.
  if (rebuild) {
    if (const int error = RebuildTags(data)) return error;
  }
  cdx->EndChange();
  *recno_out = recno;
  return 0;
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
    // A lock taken here only for this write is released here too.
    if (const int result = LockRecord(data, recno, false)) {
      ReadStable(data, [&](uint32_t) { return ReadRecord(data, recno, data->record.data()); });
      return result < 0 ? Fail(data->code, result) : result;
    }
  }
  uint32_t written = recno;
  const int result = Commit(data, false, &written);
  if (self_locked) {
    Release(data, kRecordLocks + recno, 1);
    data->locks.erase(recno);
  }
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
