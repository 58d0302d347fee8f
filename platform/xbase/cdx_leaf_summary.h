// What a reader keeps of a packed leaf so that a seek need not walk it from its first entry.
//
// A leaf's keys are packed against their neighbours, so the only way into one is a walk from
// its start. A summary notes, every kPointSpacing entries, where an entry's stored bytes begin
// and its whole key: a seek searches these points by halves and walks on from the last one
// before its target. A summary lives beside the mapping, never in the file, and holds only
// while the block stays as it was (IndexFile::Summary watches the change counter for that).
//
// Each point is a record of its place and its key, one after another in entry order. A small
// summary keeps its records inside itself, so that a seek that has found the summary waits on
// no further memory; a larger one keeps them on the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/xbase/cdx_node.h"

namespace platform::xbase {

struct alignas(64) LeafSummary {
  static constexpr uint32_t kPointSpacing = 16;

  struct Point {
    uint32_t index;  // the entry's number in the leaf
    uint32_t begin;  // where its stored bytes begin in the block
    uint32_t recno;
  };
  uint32_t key_length = 0;
  uint32_t entry_width = 0;  // the leaf's bytes per entry, which an edit in place keeps

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Point point(size_t at) const {
    Point point;
    std::memcpy(&point, Record(at), sizeof point);
    return point;
  }
  const uint8_t* key(size_t at) const { return Record(at) + sizeof(Point); }
  // The lines that the records take, for a seek that is about to search them.
  void Prefetch() const;
  // Memory held beside the summary itself, for the budget of a file's summaries.
  size_t bytes() const { return spill_.capacity(); }

  // From a packed leaf; false when it is no sound leaf of this shape.
  bool Build(const std::byte* block, const NodeShape& shape);
  // A point after the last one, while the summary is made.
  void Append(const Point& point, const uint8_t* key) { Insert(count_, point, key); }
  // The last point that comes before (key, recno); -1 when none does.
  ptrdiff_t Before(const uint8_t* key, uint32_t recno) const;
  // Stands for a Before not yet asked.
  static constexpr ptrdiff_t kNotAsked = -2;

  // Keeping step with an edit in place. After an insertion at entry `at`, the entries after it
  // have moved down by `shift` bytes; the new entry, whose bytes begin at `begin`, becomes a
  // point when the points around it have grown too far apart.
  void Inserted(size_t at, int32_t shift, const uint8_t* key, uint32_t recno, uint32_t begin);
  // After the removal of entry `at`: the entries after it have moved up by `shift` bytes.
  void Removed(size_t at, int32_t shift);

 private:
  static constexpr size_t kHeld = 216;  // with the fields above, four cache lines in all

  size_t stride() const { return sizeof(Point) + key_length; }
  const uint8_t* Records() const { return spill_.empty() ? held_ : spill_.data(); }
  uint8_t* Records() { return spill_.empty() ? held_ : spill_.data(); }
  const uint8_t* Record(size_t at) const { return Records() + at * stride(); }
  uint8_t* Record(size_t at) { return Records() + at * stride(); }
  void SetPoint(size_t at, const Point& point) { std::memcpy(Record(at), &point, sizeof point); }
  void Reserve(size_t points);  // room for this many records, moving them to the heap if needed
  void Insert(size_t at, const Point& point, const uint8_t* key);
  void Erase(size_t at);
  size_t PointFrom(size_t entry) const;  // the first point at entry `entry` or after it

  uint32_t count_ = 0;
  std::vector<uint8_t> spill_;  // the records, when they do not fit in held_
  uint8_t held_[kHeld] = {};
};

static_assert(sizeof(LeafSummary) == 256);

}  // namespace platform::xbase
