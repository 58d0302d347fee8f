#include "platform/xbase/cdx_leaf_summary.h"

#include <algorithm>

#include "platform/xbase/cdx_leaf_edit.h"

namespace platform::xbase {
namespace {

// The first point at entry `at` or after it.
size_t PointFrom(const std::vector<LeafSummary::Point>& points, size_t at) {
  return static_cast<size_t>(
      std::partition_point(points.begin(), points.end(),
                           [at](const LeafSummary::Point& point) { return point.index < at; }) -
      points.begin());
}

}  // namespace

bool LeafSummary::Build(const std::byte* block, const NodeShape& shape) {
  key_length = shape.key_length;
  points.clear();
  keys.clear();
  LeafCursor cursor;
  if (!cursor.Open(block, shape)) return false;
  entry_width = cursor.w();
  const uint32_t count = cursor.count();
  if (count <= kPointSpacing) return true;  // a walk from the start is as short
  points.reserve(count / kPointSpacing + 1);
  keys.reserve(points.capacity() * key_length);
  return cursor.CollectPoints(kPointSpacing, this);
}

ptrdiff_t LeafSummary::Before(const uint8_t* key, uint32_t recno) const {
  size_t low = 0, high = points.size();
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (CompareEntry(this->key(middle), points[middle].recno, key, recno, key_length) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return static_cast<ptrdiff_t>(low) - 1;
}

void LeafSummary::Inserted(size_t at, int32_t shift, const uint8_t* key, uint32_t recno,
                           uint32_t begin) {
  const size_t from = PointFrom(points, at);
  for (size_t p = from; p < points.size(); ++p) {
    ++points[p].index;
    points[p].begin = static_cast<uint32_t>(int64_t{points[p].begin} - shift);
  }
  // Entries are added one at a time, so a gap is at most one entry over the limit.
  const size_t low = from > 0 ? points[from - 1].index : 0;
  if (from < points.size() && points[from].index - low <= 2 * kPointSpacing) return;
  if (from == points.size() && at - low < 2 * kPointSpacing) return;
  points.insert(points.begin() + static_cast<ptrdiff_t>(from),
                {static_cast<uint32_t>(at), begin, recno});
  keys.insert(keys.begin() + static_cast<ptrdiff_t>(from * key_length), key, key + key_length);
}

void LeafSummary::Removed(size_t at, int32_t shift) {
  size_t from = PointFrom(points, at);
  if (from < points.size() && points[from].index == at) {
    points.erase(points.begin() + static_cast<ptrdiff_t>(from));
    const auto first = keys.begin() + static_cast<ptrdiff_t>(from * key_length);
    keys.erase(first, first + key_length);
  }
  for (size_t p = from; p < points.size(); ++p) {
    --points[p].index;
    points[p].begin = static_cast<uint32_t>(int64_t{points[p].begin} + shift);
  }
}

}  // namespace platform::xbase
