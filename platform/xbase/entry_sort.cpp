#include "platform/xbase/entry_sort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace platform::xbase {
namespace {

// A bucket of at most this many records is sorted by comparison: its records sit in the
// cache, and a counting pass would spend more on its 256 buckets than it saves.
constexpr size_t kComparisonRun = 128;

struct Sorter {
  size_t stride;
  std::vector<uint8_t> scratch;  // room for every record
  std::vector<uint32_t> order;   // of one comparison run

  // Orders the `n` records at `data`, which agree on their bytes before `depth`; `spare` is
  // scratch space of the same size.
  void Sort(uint8_t* data, uint8_t* spare, size_t n, size_t depth) {
    while (n > kComparisonRun && depth < stride) {
      std::array<size_t, 256> count{};
      for (size_t i = 0; i < n; ++i) ++count[data[i * stride + depth]];
      if (count[data[depth]] == n) {  // one byte for all: nothing to move
        ++depth;
        continue;
      }
      std::array<size_t, 256> start{};
      std::exclusive_scan(count.begin(), count.end(), start.begin(), size_t{0});
      std::array<size_t, 256> next = start;
      for (size_t i = 0; i < n; ++i) {
        const uint8_t* record = data + i * stride;
        std::memcpy(spare + next[record[depth]]++ * stride, record, stride);
      }
      std::memcpy(data, spare, n * stride);
      for (size_t b = 0; b < 256; ++b) {
        if (count[b] > 1)
          Sort(data + start[b] * stride, spare + start[b] * stride, count[b], depth + 1);
      }
      return;
    }
    if (n > 1 && depth < stride) Compare(data, spare, n, depth);
  }

  void Compare(uint8_t* data, uint8_t* spare, size_t n, size_t depth) {
    order.resize(n);
    std::iota(order.begin(), order.end(), 0u);
    const size_t rest = stride - depth;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return std::memcmp(data + a * stride + depth, data + b * stride + depth, rest) < 0;
    });
    for (size_t i = 0; i < n; ++i)
      std::memcpy(spare + i * stride, data + order[i] * stride, stride);
    std::memcpy(data, spare, n * stride);
  }
};

}  // namespace

uint8_t* EntryList::Add(uint32_t recno) {
  const size_t at = records_.size();
  records_.resize(at + stride_);
  uint8_t* record = records_.data() + at;
  for (int i = 0; i < 4; ++i) record[key_length_ + i] = static_cast<uint8_t>(recno >> (24 - 8 * i));
  return record;
}

uint32_t EntryList::recno(size_t i) const {
  const uint8_t* bytes = key(i) + key_length_;
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

void EntryList::Sort() {
  Sorter sorter{stride_, std::vector<uint8_t>(records_.size()), {}};
  sorter.Sort(records_.data(), sorter.scratch.data(), size(), 0);
}

void EntryList::Split(std::vector<uint8_t>* keys, std::vector<uint32_t>* recnos) {
  const size_t n = size();
  keys->resize(n * key_length_);
  recnos->resize(n);
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(keys->data() + i * key_length_, key(i), key_length_);
    (*recnos)[i] = recno(i);
  }
  records_ = {};
}

}  // namespace platform::xbase
