// Reading and editing a leaf in its packed form.
//
// LeafCursor walks the entries of a packed leaf, rebuilding each key in one buffer, without
// decoding the rest of the leaf. LeafInsert and LeafRemove change one entry in place: only the
// entry's neighbour gets a new duplicate count, the key bytes after it move by the difference,
// and nothing else of the block is touched. A leaf that has no room, or whose entry width
// would have to change, is left as it was for the caller to split or re-encode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/xbase/cdx_leaf_summary.h"
#include "platform/xbase/cdx_node.h"

namespace platform::xbase {

class LeafCursor {
 public:
  // False when the header does not describe a sound leaf of this shape.
  bool Open(const std::byte* block, const NodeShape& shape);
  uint32_t count() const { return count_; }
  // Moves to the next entry (the first after Open); false at the end or on damage.
  bool Next() { return Advance() && Materialize(); }
  // Right after Open: walks the whole leaf and adds every `spacing`-th entry, from the first,
  // to the summary's points; false on damage.
  bool CollectPoints(uint32_t spacing, LeafSummary* summary);
  // Moves to the first entry of the leaf at least (key, recno), walking from the leaf's start,
  // or from the nearest point of the leaf's summary when one is given; false when there is
  // none (or on damage). It follows the shared prefix of each key with the target through the
  // duplicate counts, so most entries cost no comparison at all. `point` is what the summary's
  // Before gives for (key, recno), when that was asked already.
  bool SeekAtLeast(const uint8_t* key, uint32_t recno, const LeafSummary* summary = nullptr,
                   ptrdiff_t point = LeafSummary::kNotAsked);
  // After SeekAtLeast: the prefix the entry found shares with the target, and what is known of
  // the entry before it.
  uint32_t match() const { return match_; }
  bool has_previous() const { return has_previous_; }
  uint32_t previous_match() const { return previous_match_; }
  uint32_t previous_trail() const { return previous_trail_; }
  uint32_t previous_recno() const { return previous_recno_; }
  size_t previous_begin() const { return previous_begin_; }
  bool damaged() const { return damaged_; }
  size_t index() const { return index_; }
  const uint8_t* key() const { return key_.data(); }
  uint32_t recno() const { return recno_; }
  uint32_t dup() const { return dup_; }
  uint32_t trail() const { return trail_; }
  size_t stored_end() const { return end_ + stored_; }  // where this entry's bytes end
  size_t stored_begin() const { return end_; }

  uint32_t r() const { return r_; }
  uint32_t d() const { return d_; }
  uint32_t w() const { return w_; }

 private:
  // Entry `index`'s packed number and counts, with the bits above them left in: the counts lie
  // below 8 * w bits, and each is masked where it is taken.
  uint64_t Entry(size_t index) const;
  bool Advance();      // reads the next entry's counts and finds its bytes
  bool Materialize();  // rebuilds its key in the buffer
  // Asks for the lines that a walk from entry `index`, whose bytes end at `end`, reads first.
  void PrefetchFrom(size_t index, size_t end) const;

  const std::byte* block_ = nullptr;
  NodeShape shape_{};
  uint32_t count_ = 0, r_ = 0, d_ = 0, t_ = 0, w_ = 0;
  uint64_t r_mask_ = 0, d_mask_ = 0, t_mask_ = 0;
  size_t floor_ = 0;  // the first byte after the entries
  size_t index_ = static_cast<size_t>(-1);
  size_t end_ = 0;  // start of the current entry's stored bytes
  uint32_t stored_ = 0;
  std::array<uint8_t, kMaxKeyLength> key_;  // written whole by each step
  uint32_t recno_ = 0, dup_ = 0, trail_ = 0;
  bool damaged_ = false;
  uint32_t match_ = 0;
  bool has_previous_ = false;
  uint32_t previous_match_ = 0, previous_trail_ = 0, previous_recno_ = 0;
  size_t previous_begin_ = 0;
};

// The walk is the inner loop of every seek and edit: it stays in line.
inline uint64_t LeafCursor::Entry(size_t index) const {
  const size_t at = kLeafHeader + index * w_;
  uint64_t value = 0;
  if (at + 8 <= shape_.block_size) {
    std::memcpy(&value, block_ + at, 8);  // little-endian, as the entries are
  } else {
    for (uint32_t b = 0; b < w_; ++b)
      value |= uint64_t{static_cast<uint8_t>(block_[at + b])} << (8 * b);
  }
  return value;
}

inline bool LeafCursor::Advance() {
  if (damaged_ || index_ + 1 >= count_) return false;
  ++index_;
  const uint64_t value = Entry(index_);
  const uint32_t length = shape_.key_length;
  recno_ = static_cast<uint32_t>(value & r_mask_);
  dup_ = static_cast<uint32_t>((value >> r_) & d_mask_);
  trail_ = static_cast<uint32_t>((value >> (r_ + d_)) & t_mask_);
  if (dup_ + trail_ > length || (index_ == 0 && dup_ != 0)) {
    damaged_ = true;
    return false;
  }
  stored_ = length - dup_ - trail_;
  if (end_ < floor_ + stored_) {
    damaged_ = true;
    return false;
  }
  end_ -= stored_;
  return true;
}

inline void LeafCursor::PrefetchFrom(size_t index, size_t end) const {
  constexpr size_t kLines = 3;
  const size_t entries = kLeafHeader + index * w_;
  for (size_t line = 0; line < kLines; ++line) {
    if (entries + 64 * line < shape_.block_size) __builtin_prefetch(block_ + entries + 64 * line);
    if (end >= 64 * (line + 1)) __builtin_prefetch(block_ + end - 64 * (line + 1));
  }
}

inline bool LeafCursor::Materialize() {
  std::memcpy(key_.data() + dup_, block_ + end_, stored_);
  std::memset(key_.data() + dup_ + stored_, shape_.pad, trail_);
  return true;
}

enum class LeafEdit { kDone, kNoRoom, kDamaged, kDuplicate };

// Both edits take the leaf's summary, or null, and keep it in step when they change the leaf;
// any other result leaves the block and the summary as they were.
//
// Inserts (key, recno) in order. *last tells whether it became the leaf's last entry. With
// `unique`, another entry of the same key gives kDuplicate and changes nothing; the caller has
// descended to the leaf for (key, 0), where such an entry would be.
LeafEdit LeafInsert(std::byte* block, const NodeShape& shape, const uint8_t* key, uint32_t recno,
                    bool unique, bool* last, LeafSummary* summary = nullptr);
// Removes (key, recno). kDamaged when it is not there. *last tells whether the last entry was
// removed; then `new_last` gets the new last key and recno (when any remain).
LeafEdit LeafRemove(std::byte* block, const NodeShape& shape, const uint8_t* key, uint32_t recno,
                    bool* last, std::vector<uint8_t>* new_last, uint32_t* new_last_recno,
                    LeafSummary* summary = nullptr);

}  // namespace platform::xbase
