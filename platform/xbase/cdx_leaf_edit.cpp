#include "platform/xbase/cdx_leaf_edit.h"

#include <algorithm>
#include <cstring>

#include "platform/os/bytes.h"

namespace platform::xbase {
namespace {

uint32_t TrailOf(const uint8_t* key, uint32_t length, uint8_t pad) {
  uint32_t trail = 0;
  while (trail < length && key[length - 1 - trail] == pad) ++trail;
  return trail;
}

// The duplicate count of `key` after `previous`, which has `previous_trail` pad bytes.
uint32_t DupOf(const uint8_t* previous, uint32_t previous_trail, const uint8_t* key, uint32_t trail,
               uint32_t length) {
  const uint32_t limit = std::min(length - previous_trail, length - trail);
  uint32_t dup = 0;
  while (dup < limit && previous[dup] == key[dup]) ++dup;
  return dup;
}

uint64_t LoadEntry(const std::byte* entry, uint32_t w) {
  uint64_t value = 0;
  for (uint32_t b = 0; b < w; ++b) value |= uint64_t{static_cast<uint8_t>(entry[b])} << (8 * b);
  return value;
}

void StoreEntry(std::byte* entry, uint32_t w, uint64_t value) {
  for (uint32_t b = 0; b < w; ++b) entry[b] = static_cast<std::byte>(value >> (8 * b));
}

uint64_t Pack(uint32_t recno, uint32_t dup, uint32_t trail, uint32_t r, uint32_t d) {
  return uint64_t{recno} | uint64_t{dup} << r | uint64_t{trail} << (r + d);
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
  key_.assign(shape.key_length, shape.pad);
  if ((platform::os::LoadU16(block) & kLeafNode) == 0) return false;
  if (count_ == 0) return true;
  return w_ >= 1 && w_ <= 8 && r_ <= 32 && d_ <= 16 && t_ <= 16 && r_ + d_ + t_ <= 8 * w_ &&
         kLeafHeader + size_t{count_} * w_ <= shape.block_size;
}

bool LeafCursor::Next() {
  if (damaged_ || index_ + 1 >= count_) return false;
  ++index_;
  const uint64_t value = LoadEntry(block_ + kLeafHeader + index_ * w_, w_);
  const uint32_t length = shape_.key_length;
  recno_ = static_cast<uint32_t>(value & ((uint64_t{1} << r_) - 1));
  dup_ = static_cast<uint32_t>((value >> r_) & ((uint64_t{1} << d_) - 1));
  trail_ = static_cast<uint32_t>((value >> (r_ + d_)) & ((uint64_t{1} << t_) - 1));
  const size_t floor = kLeafHeader + size_t{count_} * w_;
  if (dup_ + trail_ > length || (index_ == 0 && dup_ != 0)) {
    damaged_ = true;
    return false;
  }
  stored_ = length - dup_ - trail_;
  const size_t begin = end_ - stored_;
  if (end_ < floor + stored_) {
    damaged_ = true;
    return false;
  }
  std::memcpy(key_.data() + dup_, block_ + begin, stored_);
  std::memset(key_.data() + dup_ + stored_, shape_.pad, trail_);
  end_ = begin;
  return true;
}

LeafEdit LeafInsert(std::byte* block, const NodeShape& shape, const uint8_t* key, uint32_t recno,
                    bool* last) {
  const uint32_t length = shape.key_length;
  LeafCursor cursor;
  if (!cursor.Open(block, shape)) return LeafEdit::kDamaged;
  const uint32_t count = cursor.count();
  if (count == 0) return LeafEdit::kNoRoom;  // an empty leaf is simply encoded anew
  const uint32_t r = cursor.r(), d = cursor.d(), w = cursor.w();
  if (r < 32 && (recno >> r) != 0) return LeafEdit::kNoRoom;  // wider entries needed
  // Find the first entry greater than the new one; keep the one before it.
  std::vector<uint8_t> previous(length);
  bool has_previous = false;
  uint32_t previous_trail = 0;
  size_t at = count;
  size_t at_end = 0;  // where the stored bytes of entry `at` end
  size_t bytes_floor = shape.block_size;
  std::vector<uint8_t> next_key;
  uint32_t next_dup = 0, next_trail = 0, next_recno = 0;
  while (cursor.Next()) {
    const int c = CompareEntry(cursor.key(), cursor.recno(), key, recno, length);
    if (c == 0) return LeafEdit::kDone;
    if (c > 0) {
      at = cursor.index();
      at_end = cursor.stored_end();
      next_key.assign(cursor.key(), cursor.key() + length);
      next_dup = cursor.dup();
      next_trail = cursor.trail();
      next_recno = cursor.recno();
      break;
    }
    std::memcpy(previous.data(), cursor.key(), length);
    has_previous = true;
    previous_trail = cursor.trail();
    bytes_floor = cursor.stored_begin();
  }
  if (cursor.damaged()) return LeafEdit::kDamaged;
  if (at == count) at_end = bytes_floor;
  const uint32_t trail = TrailOf(key, length, shape.pad);
  const uint32_t dup =
      has_previous ? DupOf(previous.data(), previous_trail, key, trail, length) : 0;
  const uint32_t stored = length - dup - trail;
  uint32_t next_new_dup = 0;
  int32_t shift = static_cast<int32_t>(stored);  // how far the later bytes move down
  if (at < count) {
    next_new_dup = DupOf(key, trail, next_key.data(), next_trail, length);
    shift -= static_cast<int32_t>(next_new_dup) - static_cast<int32_t>(next_dup);
  }
  // The lowest stored byte in use, from the free count, which must agree with what was seen.
  const size_t floor = kLeafHeader + size_t{count} * w;
  const size_t low = floor + platform::os::LoadU16(block + 12);
  if (low > (at == count ? bytes_floor : cursor.stored_begin()) || low > shape.block_size)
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
  return LeafEdit::kDone;
}

LeafEdit LeafRemove(std::byte* block, const NodeShape& shape, const uint8_t* key, uint32_t recno,
                    bool* last, std::vector<uint8_t>* new_last, uint32_t* new_last_recno) {
  const uint32_t length = shape.key_length;
  LeafCursor cursor;
  if (!cursor.Open(block, shape)) return LeafEdit::kDamaged;
  const uint32_t count = cursor.count();
  const uint32_t r = cursor.r(), d = cursor.d(), w = cursor.w();
  std::vector<uint8_t> previous(length);
  bool has_previous = false;
  uint32_t previous_trail = 0, previous_recno = 0;
  size_t at = count;
  uint32_t removed_stored = 0;
  size_t removed_end = 0;
  while (cursor.Next()) {
    const int c = CompareEntry(cursor.key(), cursor.recno(), key, recno, length);
    if (c == 0) {
      at = cursor.index();
      removed_stored = length - cursor.dup() - cursor.trail();
      removed_end = cursor.stored_end();
      break;
    }
    if (c > 0) return LeafEdit::kDamaged;
    std::memcpy(previous.data(), cursor.key(), length);
    has_previous = true;
    previous_trail = cursor.trail();
    previous_recno = cursor.recno();
  }
  if (at == count) return LeafEdit::kDamaged;
  std::vector<uint8_t> next_key;
  uint32_t next_dup = 0, next_trail = 0, next_recno = 0, next_new_dup = 0;
  const bool has_next = cursor.Next();
  if (has_next) {
    next_key.assign(cursor.key(), cursor.key() + length);
    next_dup = cursor.dup();
    next_trail = cursor.trail();
    next_recno = cursor.recno();
    next_new_dup = has_previous
                       ? DupOf(previous.data(), previous_trail, next_key.data(), next_trail, length)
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
  *last = !has_next;
  if (*last && has_previous) {
    *new_last = previous;
    *new_last_recno = previous_recno;
  }
  return LeafEdit::kDone;
}

}  // namespace platform::xbase
