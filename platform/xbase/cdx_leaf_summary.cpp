/*
 * Lets a seek enter a packed leaf part way along. Build fills the points through a leaf cursor,
 * Before finds the one to walk on from, and Inserted and Removed renumber them as the leaf is
 * edited. The records lie in one run of equal strides in entry order, so adding or dropping a
 * point shifts those behind it.
 */
#include "platform/xbase/cdx_leaf_summary.h"

#include <algorithm>

#include "platform/xbase/cdx_leaf_edit.h"

namespace platform::xbase {

void LeafSummary::Prefetch() const {
  // Records held inside share cache lines with the fields, so the walk starts at the object
  // itself.
  const auto* from = spill_.empty() ? reinterpret_cast<const uint8_t*>(this) : Records();
  const uint8_t* end = Record(count_);
  for (const uint8_t* line = from; line < end; line += 64) __builtin_prefetch(line);
}

void LeafSummary::Reserve(size_t points) {
  const size_t needed = points * stride();
  // With keys of 10 bytes a record takes 22, so 9 points fit inside (198 of 216 bytes) and the
  // tenth moves them all to the heap.
  if (spill_.empty() ? needed <= kHeld : needed <= spill_.size()) return;
  std::vector<uint8_t> larger(std::max(needed, 2 * spill_.size()));
  std::memcpy(larger.data(), Records(), count_ * stride());
  spill_ = std::move(larger);
}

void LeafSummary::Insert(size_t at, const Point& point, const uint8_t* key) {
  // Room comes first, since making it may move the records and leave an earlier address dangling.
  Reserve(count_ + 1);
  uint8_t* record = Record(at);
  std::memmove(record + stride(), record, (count_ - at) * stride());
  std::memcpy(record, &point, sizeof point);
  std::memcpy(record + sizeof point, key, key_length);
  ++count_;
}

void LeafSummary::Erase(size_t at) {
  uint8_t* record = Record(at);
  std::memmove(record, record + stride(), (count_ - at - 1) * stride());
  --count_;
}

size_t LeafSummary::PointFrom(size_t entry) const {
  size_t low = 0, high = count_;
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (point(middle).index < entry)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

bool LeafSummary::Build(const std::byte* block, const NodeShape& shape) {
  key_length = shape.key_length;
  count_ = 0;
  spill_.clear();  // its memory stays for the next points that need it
  LeafCursor cursor;
  if (!cursor.Open(block, shape)) return false;
  entry_width = cursor.w();
  const uint32_t count = cursor.count();
  if (count <= kPointSpacing) return true;  // a walk from the start is as short
  Reserve(count / kPointSpacing + 1);
  return cursor.CollectPoints(kPointSpacing, this);
}

ptrdiff_t LeafSummary::Before(const uint8_t* key, uint32_t recno) const {
  size_t low = 0, high = count_;
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (CompareEntry(this->key(middle), point(middle).recno, key, recno, key_length) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return static_cast<ptrdiff_t>(low) - 1;
}

void LeafSummary::Inserted(size_t at, int32_t shift, const uint8_t* key, uint32_t recno,
                           uint32_t begin) {
  const size_t from = PointFrom(at);
  for (size_t p = from; p < count_; ++p) {
    Point moved = point(p);
    ++moved.index;
    moved.begin = static_cast<uint32_t>(int64_t{moved.begin} - shift);
    SetPoint(p, moved);
  }
  // Entries are added one at a time, so a gap is at most one entry over the limit.
  const size_t low = from > 0 ? point(from - 1).index : 0;
  // Points at 16 and 32 with 16 entries added between them stand 32 apart and need nothing; the
  // 17th makes it 33, and its entry becomes a point.
  if (from < count_ && point(from).index - low <= 2 * kPointSpacing) return;
  if (from == count_ && at - low < 2 * kPointSpacing) return;
  Insert(from, {static_cast<uint32_t>(at), begin, recno}, key);
}

void LeafSummary::Removed(size_t at, int32_t shift) {
  const size_t from = PointFrom(at);
  size_t p = from;
  // Erase closes the gap, so p already names the next point and must not step on.
  if (p < count_ && point(p).index == at) Erase(p);
  for (; p < count_; ++p) {
    Point moved = point(p);
    --moved.index;
    moved.begin = static_cast<uint32_t>(int64_t{moved.begin} + shift);
    SetPoint(p, moved);
  }
}

}  // namespace platform::xbase
