// What a reader keeps of a packed leaf so that a seek need not walk it from its first entry.
//
// A leaf's keys are packed against their neighbours, so the only way into one is a walk from
// its start. A summary notes, every kPointSpacing entries, where an entry's stored bytes begin
// and its whole key: a seek searches these points by halves and walks on from the last one
// before its target. A summary lives beside the mapping, never in the file, and holds only
// while the block stays as it was (IndexFile::Summary watches the change counter for that).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/xbase/cdx_node.h"

namespace platform::xbase {

struct LeafSummary {
  static constexpr uint32_t kPointSpacing = 16;

  struct Point {
    uint32_t index;  // the entry's number in the leaf
    uint32_t begin;  // where its stored bytes begin in the block
    uint32_t recno;
  };
  uint32_t key_length = 0;
  uint32_t entry_width = 0;   // the leaf's bytes per entry, which an edit in place keeps
  std::vector<Point> points;  // in entry order
  std::vector<uint8_t> keys;  // one whole key per point

  const uint8_t* key(size_t point) const { return keys.data() + point * key_length; }
  // Memory held, for the budget of a file's summaries.
  size_t bytes() const { return points.capacity() * sizeof(Point) + keys.capacity(); }

  // From a packed leaf; false when it is no sound leaf of this shape.
  bool Build(const std::byte* block, const NodeShape& shape);
  // The last point that comes before (key, recno); -1 when none does.
  ptrdiff_t Before(const uint8_t* key, uint32_t recno) const;

  // Keeping step with an edit in place. After an insertion at entry `at`, the entries after it
  // have moved down by `shift` bytes; the new entry, whose bytes begin at `begin`, becomes a
  // point when the points around it have grown too far apart.
  void Inserted(size_t at, int32_t shift, const uint8_t* key, uint32_t recno, uint32_t begin);
  // After the removal of entry `at`: the entries after it have moved up by `shift` bytes.
  void Removed(size_t at, int32_t shift);
};

}  // namespace platform::xbase
