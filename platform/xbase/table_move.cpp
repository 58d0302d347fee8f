// Moving through a table: record order, or the selected tag.
//
// A tag position is kept with the counter under which it was read. While the counter stands
// still a step is an index in the decoded leaf; once it has moved, the step starts again from
// the remembered key and record number, so a row that left the tag meanwhile neither stops the
// walk nor makes it skip or repeat a row.
#include <cstring>

#include "platform/os/bytes.h"
#include "platform/xbase/table.h"

namespace platform::xbase {
namespace {

void SetEof(DATA4St* data) {
  data->eof = true;
  data->recno = RecordCount(data) + 1;
  std::fill(data->record.begin(), data->record.end(), ' ');
}

// Asks for the lines of row `recno` while the work before its read goes on.
void PrefetchRow(const DATA4St* data, uint32_t recno) {
  if (recno == 0) return;
  const uint64_t offset = data->layout.RecordOffset(recno);
  const uint32_t length = data->layout.record_length;
  if (offset + length > data->dbf.known_length()) return;
  const std::byte* row = data->dbf.data() + offset;
  for (uint32_t at = 0; at < length; at += 64) __builtin_prefetch(row + at);
  __builtin_prefetch(row + length - 1);
}

// A position copied; one that holds only the entry found copies no leaf.
void CopyPosition(const TreePosition& from, TreePosition* to) {
  if (from.decoded) {
    *to = from;
    return;
  }
  to->leaf = from.leaf;
  to->index = from.index;
  to->node.Clear();
  to->decoded = false;
  to->found_key.assign(from.found_key.begin(), from.found_key.end());
  to->found_recno = from.found_recno;
}

// Asks for the rows that the next steps will read, as the leaf names them: those of the
// entries up to a window past the current one, in the direction of the walk, but for the ones
// that the screen refuses and so are passed over unread. `tag->ahead` marks how far the asking
// has gone in this leaf, so that each entry is asked for once.
void PrefetchAhead(DATA4St* data, TAG4St* tag, bool ascending, const KeyScreen* screen) {
  const TreePosition& at = tag->position;
  if (!at.decoded) return;
  // A screened walk passes over some entries unread: a wider window keeps as many rows coming.
  const size_t window = screen != nullptr ? 8 : 4;
  const size_t count = at.node.count();
  const size_t index = at.index;
  // The mark counts only while it lies within the window, as a walk leaves it.
  const bool same_run = tag->ahead_leaf == at.leaf && tag->ahead_ascending == ascending;
  size_t from = 0, to = 0;
  if (ascending) {
    from = index + 1;
    to = std::min(count, index + 1 + window);
    if (same_run && tag->ahead > from && tag->ahead <= to) from = tag->ahead;
  } else {
    from = index > window ? index - window : 0;
    to = std::min(count, index);
    if (same_run && tag->ahead >= from && tag->ahead < to) to = tag->ahead;
  }
  const uint32_t length = tag->header.key_length;
  const uint64_t known = data->dbf.known_length();
  for (size_t i = from; i < to; ++i) {
    const uint32_t recno = at.node.recnos[i];
    const uint64_t offset = data->layout.RecordOffset(recno);
    if (recno == 0 || offset + data->layout.record_length > known) continue;
    if (screen == nullptr || screen->accepts(screen->owner, at.node.key(i, length)))
      __builtin_prefetch(data->dbf.data() + offset);
  }
  tag->ahead_leaf = at.leaf;
  tag->ahead_ascending = ascending;
  if (from < to) tag->ahead = ascending ? to : from;
}

// Takes the tag's current entry as the table's row, within a stable read. An entry that names
// no row of the table is damage, and the table stays where it was: a change written next must
// not go to a row past the count, which would append it there behind a run of blank rows.
int TakeEntry(DATA4St* data, TAG4St* tag, uint32_t counter, bool ascending = true,
              const KeyScreen* screen = nullptr) {
  const uint32_t recno = tag->position.recno();
  if (recno == 0 || recno > RecordCount(data)) return e4index;
  PrefetchAhead(data, tag, ascending, screen);
  if (const int error = ReadRecord(data, recno, data->record.data())) return error;
  const uint32_t length = tag->header.key_length;
  const uint8_t* key = tag->position.key(length);
  tag->current_key.assign(key, key + length);
  tag->current_recno = recno;
  tag->counter = counter;
  tag->position_valid = true;
  data->recno = recno;
  data->eof = data->bof = false;
  return 0;
}

// Top or bottom of a tag, with the tag's own direction.
int TagEdge(DATA4St* data, TAG4St* tag, bool last) {
  return ReadStable(data, [&](uint32_t counter) {
    TagTree tree = tag->Tree();
    const int result =
        last != tag->header.descending ? tree.Last(&tag->position) : tree.First(&tag->position);
    if (result != 0) return result;
    return TakeEntry(data, tag, counter, last == tag->header.descending);
  });
}

// The most entries that one screened step passes over within a read. After them it stops on
// the next entry whatever its key, and the caller's row test refuses that row: a writer that
// comes between then costs a short read again, never a long one.
constexpr int kScreenRun = 256;

int TagStep(DATA4St* data, TAG4St* tag, bool forward, const KeyScreen* screen) {
  const bool ascending = forward != tag->header.descending;
  // Where the step starts, taken before the read: an attempt that the counter undoes may
  // already have moved the position and the record buffer.
  const bool was_valid = tag->position_valid;
  const uint32_t was_counter = tag->counter;
  std::vector<uint8_t>& from_key = tag->step_from_key;
  uint32_t from_recno = tag->current_recno;
  if (was_valid) {
    from_key.assign(tag->current_key.begin(), tag->current_key.end());
  } else {
    from_key.resize(tag->key.length());
    tag->key.Evaluate(data->record.data(), data->recno, from_key.data());
    from_recno = data->recno;
  }
  bool first = true;
  const int stepped = ReadStable(data, [&](uint32_t counter) {
    TagTree tree = tag->Tree();
    int result = 0;
    if (first && was_valid && was_counter == counter) {
      result = ascending ? tree.Next(&tag->position) : tree.Prev(&tag->position);
    } else if (ascending) {
      result = from_recno == 0xFFFFFFFF
                   ? r4eof
                   : tree.SeekAtLeast(from_key.data(), from_recno + 1, &tag->position);
    } else {
      result = tree.SeekAtLeast(from_key.data(), from_recno, &tag->position);
      if (result == r4eof)
        result = tree.Last(&tag->position);
      else if (result == 0)
        result = tree.Prev(&tag->position);
      if (result == r4eof) result = r4bof;
    }
    first = false;
    // The key and the row it names are read under the same counter, so the key shows the row's
    // fields as they stand.
    const uint32_t length = tag->header.key_length;
    for (int passed = 0; result == 0 && screen != nullptr && passed < kScreenRun &&
                         !screen->accepts(screen->owner, tag->position.key(length));
         ++passed)
      result = ascending ? tree.Next(&tag->position) : tree.Prev(&tag->position);
    if (result == r4eof || result == r4bof) return forward ? r4eof : r4bof;
    if (result != 0) return result;
    return TakeEntry(data, tag, counter, ascending, screen);
  });
  // A step back off the beginning leaves the table on its row, but the position past it: at
  // the far end of the last leaf in a tag read backwards, or on an entry that a screen passed
  // over. A step that failed leaves it wherever the failure met it, in a leaf half read. The
  // next step starts again from the row.
  if (stepped != 0) tag->position_valid = false;
  return stepped;
}

int RecordStep(DATA4St* data, bool forward) {
  const uint32_t from = data->recno;
  return ReadStable(data, [&](uint32_t) {
    const uint32_t count = RecordCount(data);
    uint32_t recno = 0;
    if (forward) {
      if (from >= count) return r4eof;
      recno = from + 1;
    } else {
      if (from <= 1 || count == 0) return r4bof;
      recno = std::min(from - 1, count);
    }
    data->recno = recno;
    data->eof = data->bof = false;
    return ReadRecord(data, recno, data->record.data());
  });
}

int Go(DATA4St* data, uint32_t recno) {
  return ReadStable(data, [&](uint32_t) {
    if (recno == 0 || recno > RecordCount(data)) return r4entry;
    data->recno = recno;
    data->eof = data->bof = false;
    return ReadRecord(data, recno, data->record.data());
  });
}

}  // namespace

void ForgetPositions(DATA4St* data) {
  for (auto& tag : data->tags) tag->position_valid = false;
}

int d4top(DATA4* data) {
  if (data == nullptr) return e4parm;
  if (const int error = Flush(data)) return error;
  ForgetPositions(data);
  data->bof = false;
  int result = data->selected != nullptr ? TagEdge(data, data->selected, false) : Go(data, 1);
  if (result == r4entry || result == r4eof) {
    SetEof(data);
    data->bof = true;
    return r4eof;
  }
  return result < 0 ? Fail(data->code, result) : result;
}

int d4bottom(DATA4* data) {
  if (data == nullptr) return e4parm;
  if (const int error = Flush(data)) return error;
  ForgetPositions(data);
  data->bof = false;
  int result =
      data->selected != nullptr ? TagEdge(data, data->selected, true) : Go(data, RecordCount(data));
  if (result == r4entry || result == r4eof) {
    SetEof(data);
    data->bof = true;
    return r4eof;
  }
  return result < 0 ? Fail(data->code, result) : result;
}

namespace {

int Skip(DATA4St* data, int32_t steps, const KeyScreen* screen) {
  if (const int error = Flush(data)) return error;
  for (; steps != 0; steps += steps > 0 ? -1 : 1) {
    const bool forward = steps > 0;
    int result = 0;
    if (data->eof) {
      if (forward) return r4eof;
      result = d4bottom(data);
      if (result == r4eof) return r4bof;
      if (result != 0) return result;
      continue;
    }
    if (!forward) data->bof = false;
    result = data->selected != nullptr ? TagStep(data, data->selected, forward, screen)
                                       : RecordStep(data, forward);
    if (data->selected == nullptr) ForgetPositions(data);
    if (result == r4eof) {
      SetEof(data);
      return r4eof;
    }
    if (result == r4bof) {
      data->bof = true;
      return r4bof;
    }
    if (result != 0) return Fail(data->code, result);
  }
  return 0;
}

}  // namespace

int d4skip(DATA4* data, int32_t steps) {
  if (data == nullptr) return e4parm;
  return Skip(data, steps, nullptr);
}

int d4skipScreened(DATA4* data, int32_t direction, const KeyScreen* screen) {
  if (data == nullptr || (direction != 1 && direction != -1)) return e4parm;
  return Skip(data, direction, screen);
}

int d4go(DATA4* data, uint32_t recno) {
  if (data == nullptr) return e4parm;
  if (const int error = Flush(data)) return error;
  ForgetPositions(data);
  const int result = Go(data, recno);
  return result < 0 ? Fail(data->code, result) : result;
}

namespace {

// Whether the tag's position is on the row the table stands on. A screened step that ran off
// the start leaves the table on its row but the position on an entry it passed over.
bool PositionOnRow(const TAG4St& tag) {
  const TreePosition& at = tag.position;
  return at.decoded ? at.index < at.node.count() && at.node.recnos[at.index] == tag.current_recno
                    : at.found_recno == tag.current_recno;
}

// Seeks in `tag`: 0 exact, r4after, r4eof. With `position` false the table does not move;
// with it true, the table stands on what the seek finds, in `tag` alone.
int Seek(DATA4St* data, TAG4St* tag, const char* key, int16_t length, bool position) {
  if (key == nullptr || length <= 0) return e4parm;
  // Where the table stood in `tag`, for a seek that finds that very entry again.
  const bool stood = position && tag->position_valid && !data->eof && PositionOnRow(*tag);
  if (position) ForgetPositions(data);
  const uint32_t key_length = tag->header.key_length;
  const uint32_t compared = std::min<uint32_t>(static_cast<uint32_t>(length), key_length);
  std::vector<uint8_t>& target = tag->seek_wanted;
  target.assign(key_length, 0);
  std::memcpy(target.data(), key, compared);
  return ReadStable(data, [&](uint32_t counter) {
    // A check and a write after a seek often seek the same key again: the answer is kept. Only
    // an answer read under an even counter that then stood still is used again, and a counter
    // that moved on never comes back: a torn read is never found again.
    if (!tag->seek_valid || tag->seek_counter != counter || tag->seek_target != target) {
      tag->seek_valid = false;
      TagTree tree = tag->Tree();
      const int result = tree.SeekAtLeast(target.data(), 0, &tag->seek_found);
      if (result != 0 && result != r4eof) return result;
      tag->seek_valid = true;
      tag->seek_counter = counter;
      tag->seek_target.assign(target.begin(), target.end());
      tag->seek_result = result;
    }
    if (tag->seek_result != 0) return tag->seek_result;
    const TreePosition& found = tag->seek_found;
    const bool exact = std::memcmp(found.key(key_length), target.data(), compared) == 0;
    if (position) {
      const uint32_t recno = found.recno();
      if (stood && tag->counter == counter && tag->current_recno == recno && data->recno == recno) {
        // A row lock's check, say, seeks the row just found: under the same counter the
        // entry, the row and the record buffer are all as they were read.
        tag->position_valid = true;
        data->bof = false;
      } else {
        PrefetchRow(data, recno);
        CopyPosition(found, &tag->position);
        if (const int error = TakeEntry(data, tag, counter)) return error;
      }
    }
    return exact ? 0 : r4after;
  });
}

}  // namespace

int d4seekN(DATA4* data, const char* key, int16_t length) {
  if (data == nullptr) return e4parm;
  if (data->selected == nullptr) return Fail(data->code, e4info);
  if (const int error = Flush(data)) return error;
  const int result = Seek(data, data->selected, key, length, true);
  if (result == r4eof) {
    SetEof(data);
    return r4eof;
  }
  return result < 0 ? Fail(data->code, result) : result;
}

int t4seekN(TAG4* tag, const char* key, int16_t length, int16_t doDataPosition) {
  if (tag == nullptr) return e4parm;
  DATA4St* data = tag->data;
  if (doDataPosition != 0) {
    if (const int error = Flush(data)) return error;
  }
  const int result = Seek(data, tag, key, length, doDataPosition != 0);
  if (result == r4eof && doDataPosition != 0) SetEof(data);
  return result < 0 ? Fail(data->code, result) : result;
}

int d4eof(DATA4* data) { return data == nullptr || data->eof ? 1 : 0; }
int d4bof(DATA4* data) { return data == nullptr || data->bof ? 1 : 0; }
uint32_t d4recNoLow(DATA4* data) { return data == nullptr ? 0 : data->recno; }
int d4deleted(DATA4* data) {
  return data != nullptr && !data->eof && data->record[0] == '*' ? 1 : 0;
}

}  // namespace platform::xbase
