#include "platform/xbase/cdx_leaf_edit.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/os/bytes.h"

namespace platform::xbase {
namespace {

uint32_t TrailOf(const uint8_t* key, uint32_t length, uint8_t pad) {
  uint32_t trail = 0;
  while (trail < length && key[length - 1 - trail] == pad) ++trail;
  return trail;
}

void StoreEntry(std::byte* entry, uint32_t w, uint64_t value) {
  for (uint32_t b = 0; b < w; ++b) entry[b] = static_cast<std::byte>(value >> (8 * b));
}

uint64_t Pack(uint32_t recno, uint32_t dup, uint32_t trail, uint32_t r, uint32_t d) {
  return uint64_t{recno} | uint64_t{dup} << r | uint64_t{trail} << (r + d);
}

// How many first bytes of `a` and `b` agree, of at most `count`: eight at a time, and the
// first that differ found from the lowest set bit of their difference (loads are
// little-endian).
uint32_t SharedPrefix(const uint8_t* a, const uint8_t* b, uint32_t count) {
  uint32_t m = 0;
  for (; m + 8 <= count; m += 8) {
    uint64_t x = 0, y = 0;
    std::memcpy(&x, a + m, 8);
    std::memcpy(&y, b + m, 8);
    if (x != y) return m + static_cast<uint32_t>(__builtin_ctzll(x ^ y)) / 8;
  }
  while (m < count && a[m] == b[m]) ++m;
  return m;
}

}  // namespace

bool LeafCursor::Open(const std::byte* block, const NodeShape& shape) {
  block_ = block;
  shape_ = shape;
  count_ = platform::os::LoadU16(block + 2);
  r_ = static_cast<uint8_t>(block[20]);
  d_ = static_cast<uint8_t>(block[21]);
  t_ = static_cast<uint8_t>(block[22]);
  w_ = static_cast<uint8_t>(block[23]);
  index_ = static_cast<size_t>(-1);
  end_ = shape.block_size;
  stored_ = 0;
  damaged_ = false;
  if ((platform::os::LoadU16(block) & kLeafNode) == 0 || shape.key_length > kMaxKeyLength)
    return false;
  if (count_ == 0) return true;
  // The entry layout is checked before any mask is made from it.
  if (w_ < 1 || w_ > 8 || r_ > 32 || d_ > 16 || t_ > 16 || r_ + d_ + t_ > 8 * w_ ||
      kLeafHeader + size_t{count_} * w_ > shape.block_size) {
    damaged_ = true;
    return false;
  }
  r_mask_ = (uint64_t{1} << r_) - 1;
  d_mask_ = (uint64_t{1} << d_) - 1;
  t_mask_ = (uint64_t{1} << t_) - 1;
  floor_ = kLeafHeader + size_t{count_} * w_;
  return true;
}

bool LeafCursor::SeekAtLeast(const uint8_t* key, uint32_t recno, const LeafSummary* summary,
                             ptrdiff_t point) {
  // The walk starts at the leaf's first entry, or just after the summary's last point before
  // the target, and runs on locals that it leaves in the cursor when it stops.
  if (damaged_) return false;
  const uint32_t length = shape_.key_length;
  const uint8_t pad = shape_.pad;
  const auto* block = reinterpret_cast<const uint8_t*>(block_);
  const size_t count = count_;
  const uint32_t r = r_, d = d_;
  const auto d_mask = static_cast<uint32_t>(d_mask_), t_mask = static_cast<uint32_t>(t_mask_);
  // Where the current entry's bytes end; signed, so that damaged counts cannot wrap it.
  int64_t end = shape_.block_size;
  const auto floor = static_cast<int64_t>(floor_);
  uint32_t match = 0;  // what the entry before the current one shares with the target
  size_t index = 0;
  const auto damaged = [&] {
    index_ = index;
    damaged_ = true;
    return false;
  };
  // The entries that share more with their predecessor than that one shares with the target
  // are smaller still: they cost a load, two shifts and the check of their counts. Their bytes
  // must lie above the entries; that is checked where the walk next reads bytes.
  const auto skip_smaller = [&] {
    for (++index; index < count; ++index) {
      const uint64_t next = Entry(index);
      const auto next_dup = static_cast<uint32_t>(next >> r) & d_mask;
      if (next_dup <= match) break;
      const uint32_t kept = next_dup + (static_cast<uint32_t>(next >> (r + d)) & t_mask);
      if (kept > length) return false;
      end -= length - kept;
    }
    return end >= floor;
  };
  if (summary != nullptr && summary->key_length == length && count > 0) {
    if (point == LeafSummary::kNotAsked) point = summary->Before(key, recno);
    if (point >= 0) {
      // The point's entry is smaller than the target: the walk goes on from it, knowing what
      // it shares with the target.
      const LeafSummary::Point from = summary->point(static_cast<size_t>(point));
      if (from.index >= count || from.begin < floor_ || from.begin > shape_.block_size)
        return damaged();
      index = from.index;
      end = from.begin;
      match = SharedPrefix(summary->key(static_cast<size_t>(point)), key, length);
      PrefetchFrom(index, end);
      if (!skip_smaller()) return damaged();
    }
  }
  while (index < count) {
    // This entry shares its first `dup` bytes with the target (the first entry shares none): its
    // stored bytes and trailing pad are compared in place, and the key is rebuilt only for the
    // entry found.
    const uint64_t value = Entry(index);
    const auto dup = static_cast<uint32_t>(value >> r) & d_mask;
    const auto trail = static_cast<uint32_t>(value >> (r + d)) & t_mask;
    if (dup + trail > length || end - floor < length - dup - trail || (index == 0 && dup != 0))
      return damaged();
    const uint32_t stored = length - dup - trail;
    const int64_t begin = end - stored;
    const uint8_t* bytes = block + begin;
    const uint32_t text_end = dup + stored;
    uint32_t m = dup + SharedPrefix(bytes, key + dup, stored);
    if (m == text_end) {
      while (m < length && key[m] == pad) ++m;
    }
    const uint8_t byte = m < text_end ? bytes[m - dup] : pad;
    const auto here_recno = static_cast<uint32_t>(value & r_mask_);
    if (m == length ? here_recno >= recno : byte > key[m]) {
      has_previous_ = index > 0;
      if (has_previous_) {
        const uint64_t previous = Entry(index - 1);
        previous_trail_ = static_cast<uint32_t>(previous >> (r + d)) & t_mask;
        previous_recno_ = static_cast<uint32_t>(previous & r_mask_);
      }
      previous_match_ = match;
      previous_begin_ = static_cast<size_t>(end);
      index_ = index;
      end_ = static_cast<size_t>(begin);
      recno_ = here_recno;
      dup_ = dup;
      trail_ = trail;
      stored_ = stored;
      match_ = m;
      std::memcpy(key_.data(), key, dup);
      Materialize();
      return true;
    }
    match = m;
    end = begin;
    if (!skip_smaller()) return damaged();
  }
  // Past the last entry: that one is the "previous" of an entry added at the end.
  has_previous_ = count > 0;
  if (has_previous_) {
    const uint64_t previous = Entry(count - 1);
    previous_trail_ = static_cast<uint32_t>(previous >> (r + d)) & t_mask;
    previous_recno_ = static_cast<uint32_t>(previous & r_mask_);
  }
  previous_match_ = match;
  previous_begin_ = static_cast<size_t>(end);
  index_ = count == 0 ? static_cast<size_t>(-1) : count - 1;
  end_ = static_cast<size_t>(end);
  return false;
}

bool LeafCursor::CollectPoints(uint32_t spacing, LeafSummary* summary) {
  // A walk on locals, as in SeekAtLeast. The key of the entry at hand is kept in `key`: its
  // first `valid` bytes; past them, whatever, until a point or a later entry's shared prefix
  // needs pad bytes there. Eight bytes are copied at a time, so `key` has room for seven more.
  if (damaged_ || index_ != static_cast<size_t>(-1)) return false;
  const uint32_t length = shape_.key_length;
  const uint8_t pad = shape_.pad;
  const auto* block = reinterpret_cast<const uint8_t*>(block_);
  const uint32_t r = r_, d = d_;
  const auto d_mask = static_cast<uint32_t>(d_mask_), t_mask = static_cast<uint32_t>(t_mask_);
  const auto floor = static_cast<int64_t>(floor_);
  const int64_t block_size = shape_.block_size;
  std::array<uint8_t, kMaxKeyLength + 8> key;
  int64_t end = block_size;
  uint32_t valid = 0;
  const size_t count = count_;
  uint32_t until_point = 0;  // entries before the next point
  for (size_t index = 0; index < count; ++index) {
    const uint64_t value = Entry(index);
    const auto dup = static_cast<uint32_t>(value >> r) & d_mask;
    const auto trail = static_cast<uint32_t>(value >> (r + d)) & t_mask;
    if (dup + trail > length || end - floor < length - dup - trail || (index == 0 && dup != 0)) {
      damaged_ = true;
      return false;
    }
    const uint32_t stored = length - dup - trail;
    end -= stored;
    if (dup > valid) std::fill(key.begin() + valid, key.begin() + dup, pad);
    const uint8_t* from = block + end;
    uint8_t* to = key.data() + dup;
    if (end + stored + 8 <= block_size) {
      for (uint32_t k = 0; k < stored; k += 8) std::memcpy(to + k, from + k, 8);
    } else {
      std::memcpy(to, from, stored);  // the bytes at the block's end
    }
    valid = dup + stored;
    if (until_point-- != 0) continue;
    until_point = spacing - 1;
    std::fill(key.begin() + valid, key.begin() + length, pad);
    summary->Append({static_cast<uint32_t>(index), static_cast<uint32_t>(end),
                     static_cast<uint32_t>(value & r_mask_)},
                    key.data());
  }
  return true;
}

LeafEdit LeafInsert(std::byte* block, const NodeShape& shape, const uint8_t* key, uint32_t recno,
                    bool unique, bool* last, LeafSummary* summary) {
  const uint32_t length = shape.key_length;
  LeafCursor cursor;
  if (!cursor.Open(block, shape)) return LeafEdit::kDamaged;
  const uint32_t count = cursor.count();
  if (count == 0) return LeafEdit::kNoRoom;  // an empty leaf is simply encoded anew
  const uint32_t r = cursor.r(), d = cursor.d(), w = cursor.w();
  if (r < 32 && (recno >> r) != 0) return LeafEdit::kNoRoom;  // wider entries needed
  // The first entry greater than the new one, and what is known of the one before it.
  const bool found = cursor.SeekAtLeast(key, unique ? 0 : recno, summary);
  if (cursor.damaged()) return LeafEdit::kDamaged;
  if (found && cursor.match() == length) {
    if (cursor.recno() == recno) return LeafEdit::kDone;
    if (unique) return LeafEdit::kDuplicate;
  }
  const size_t at = found ? cursor.index() : count;
  const size_t at_end = cursor.previous_begin();  // where the bytes of entry `at` end
  const size_t bytes_floor = at_end;
  std::array<uint8_t, kMaxKeyLength> next_key;  // the entry after the new one, whole
  uint32_t next_dup = 0, next_trail = 0, next_recno = 0, next_match = 0;
  if (found) {
    std::memcpy(next_key.data(), cursor.key(), length);
    next_dup = cursor.dup();
    next_trail = cursor.trail();
    next_recno = cursor.recno();
    next_match = cursor.match();
  }
  const bool has_previous = cursor.has_previous();
  const uint32_t previous_trail = cursor.previous_trail();
  const uint32_t trail = TrailOf(key, length, shape.pad);
  const uint32_t dup =
      has_previous ? std::min({cursor.previous_match(), length - previous_trail, length - trail})
                   : 0;
  const uint32_t stored = length - dup - trail;
  uint32_t next_new_dup = 0;
  int32_t shift = static_cast<int32_t>(stored);  // how far the later bytes move down
  if (at < count) {
    next_new_dup = std::min({next_match, length - trail, length - next_trail});
    shift -= static_cast<int32_t>(next_new_dup) - static_cast<int32_t>(next_dup);
  }
  // The lowest stored byte in use, from the free count, which must agree with what was seen.
  const size_t floor = kLeafHeader + size_t{count} * w;
  const size_t low = floor + platform::os::LoadU16(block + 12);
  if (low > (at == count ? bytes_floor : at_end - (length - next_dup - next_trail)) ||
      low > shape.block_size)
    return LeafEdit::kDamaged;
  if (at == count && low != bytes_floor) return LeafEdit::kDamaged;
  const size_t free_bytes = low - floor;
  if (static_cast<int64_t>(free_bytes) < int64_t{w} + shift) return LeafEdit::kNoRoom;
  // Key bytes: the new entry's, then the next entry's (shortened by its longer dup), then the
  // rest moved as a whole.
  if (at < count) {
    const uint32_t next_stored_old = length - next_dup - next_trail;
    const size_t next_begin = at_end - next_stored_old;
    const uint32_t next_stored_new = length - next_new_dup - next_trail;
    // Everything below the next entry's old bytes moves by `shift`.
    std::memmove(block + low - shift, block + low, next_begin - low);
    std::memcpy(block + at_end - stored - next_stored_new, next_key.data() + next_new_dup,
                next_stored_new);
  }
  std::memcpy(block + at_end - stored, key + dup, stored);
  // Entries: shift up by one from `at`, write the new one and the next one's dup.
  std::byte* entries = block + kLeafHeader;
  std::memmove(entries + (at + 1) * w, entries + at * w, (count - at) * w);
  StoreEntry(entries + at * w, w, Pack(recno, dup, trail, r, d));
  if (at < count)
    StoreEntry(entries + (at + 1) * w, w, Pack(next_recno, next_new_dup, next_trail, r, d));
  platform::os::StoreU16(block + 2, static_cast<uint16_t>(count + 1));
  platform::os::StoreU16(block + 12, static_cast<uint16_t>(free_bytes - w - shift));
  *last = at == count;
  if (summary != nullptr)
    summary->Inserted(at, shift, key, recno, static_cast<uint32_t>(at_end - stored));
  return LeafEdit::kDone;
}

LeafEdit LeafRemove(std::byte* block, const NodeShape& shape, const uint8_t* key, uint32_t recno,
                    bool* last, std::vector<uint8_t>* new_last, uint32_t* new_last_recno,
                    LeafSummary* summary) {
  const uint32_t length = shape.key_length;
  LeafCursor cursor;
  if (!cursor.Open(block, shape)) return LeafEdit::kDamaged;
  const uint32_t count = cursor.count();
  const uint32_t r = cursor.r(), d = cursor.d(), w = cursor.w();
  if (!cursor.SeekAtLeast(key, recno, summary) || cursor.match() != length ||
      cursor.recno() != recno)
    return LeafEdit::kDamaged;
  const size_t at = cursor.index();
  const uint32_t removed_stored = length - cursor.dup() - cursor.trail();
  const size_t removed_end = cursor.stored_end();
  const bool has_previous = cursor.has_previous();
  const uint32_t previous_match = cursor.previous_match();
  const uint32_t previous_trail = cursor.previous_trail();
  const uint32_t previous_recno = cursor.previous_recno();
  std::array<uint8_t, kMaxKeyLength> next_key;  // the entry after the removed one, whole
  uint32_t next_dup = 0, next_trail = 0, next_recno = 0, next_new_dup = 0;
  const bool has_next = cursor.Next();
  if (has_next) {
    std::memcpy(next_key.data(), cursor.key(), length);
    next_dup = cursor.dup();
    next_trail = cursor.trail();
    next_recno = cursor.recno();
    // The prefix of the previous and the next key: the lesser of what each shares with the
    // removed one.
    uint32_t shared = next_dup;
    while (shared < length && next_key[shared] == key[shared]) ++shared;
    next_new_dup =
        has_previous
            ? std::min({previous_match, shared, length - previous_trail, length - next_trail})
            : 0;
  }
  if (cursor.damaged()) return LeafEdit::kDamaged;
  // The lowest stored byte in use, from the free count, which must agree with what was seen.
  const size_t low = kLeafHeader + size_t{count} * w + platform::os::LoadU16(block + 12);
  if (low > cursor.stored_begin() || (!has_next && low != cursor.stored_begin()))
    return LeafEdit::kDamaged;
  // Bytes freed: the removed entry's, less what its next entry now stores more.
  int32_t shift = static_cast<int32_t>(removed_stored);
  if (has_next) shift -= static_cast<int32_t>(next_dup) - static_cast<int32_t>(next_new_dup);
  *last = !has_next;
  if (*last && has_previous) {
    // The new last key, for the parents.
    LeafCursor again;
    again.Open(block, shape);
    while (again.index() + 1 < at && again.Next()) {
    }
    if (again.index() + 1 != at) return LeafEdit::kDamaged;
    new_last->assign(again.key(), again.key() + length);
    *new_last_recno = previous_recno;
  }
  const size_t removed_begin = removed_end - removed_stored;
  if (has_next) {
    const uint32_t next_stored_old = length - next_dup - next_trail;
    const size_t next_begin = removed_begin - next_stored_old;
    const uint32_t next_stored_new = length - next_new_dup - next_trail;
    // The rest below the next entry moves up by `shift`, then the next entry's new bytes go
    // right below the removed entry's end.
    std::memmove(block + low + shift, block + low, next_begin - low);
    std::memcpy(block + removed_end - next_stored_new, next_key.data() + next_new_dup,
                next_stored_new);
  }
  std::byte* entries = block + kLeafHeader;
  std::memmove(entries + at * w, entries + (at + 1) * w, (count - at - 1) * w);
  if (has_next) StoreEntry(entries + at * w, w, Pack(next_recno, next_new_dup, next_trail, r, d));
  std::memset(entries + (count - 1) * w, 0, w);
  platform::os::StoreU16(block + 2, static_cast<uint16_t>(count - 1));
  const size_t new_low = has_next ? low + shift : removed_end;
  platform::os::StoreU16(block + 12,
                         static_cast<uint16_t>(new_low - (kLeafHeader + size_t{count - 1} * w)));
  if (summary != nullptr) summary->Removed(at, shift);
  return LeafEdit::kDone;
}

}  // namespace platform::xbase
