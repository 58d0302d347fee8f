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

  // Orders `n` records that agree on their bytes before `depth`. They lie at `home`, or at
  // `spare` when `in_spare`, and end at `home`; each pass moves them to the other range, so
  // that no pass copies them back.
  void Sort(uint8_t* home, uint8_t* spare, bool in_spare, size_t n, size_t depth) {
    uint8_t* const at = in_spare ? spare : home;
    uint8_t* const other = in_spare ? home : spare;
    if (n > kComparisonRun) depth += SharedBytes(at, n, depth);
    if (n <= kComparisonRun || depth == stride) {
      Finish(at, other, home, n, depth);
      return;
    }
    std::array<size_t, 256> count{};
    for (size_t i = 0; i < n; ++i) ++count[at[i * stride + depth]];
    std::array<size_t, 256> start{};
    std::exclusive_scan(count.begin(), count.end(), start.begin(), size_t{0});
    std::array<size_t, 256> next = start;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* record = at + i * stride;
      std::memcpy(other + next[record[depth]]++ * stride, record, stride);
    }
    for (size_t b = 0; b < 256; ++b) {
      if (count[b] > 0)
        Sort(home + start[b] * stride, spare + start[b] * stride, !in_spare, count[b], depth + 1);
    }
  }

  // How many bytes from `depth` on every record shares with the first: one pass over the
  // records, where counting would take a pass for each such byte.
  size_t SharedBytes(const uint8_t* data, size_t n, size_t depth) const {
    const uint8_t* first = data + depth;
    size_t shared = stride - depth;
    for (size_t i = 1; i < n && shared > 0; ++i) {
      const uint8_t* record = data + i * stride + depth;
      shared = static_cast<size_t>(std::mismatch(first, first + shared, record).first - first);
    }
    return shared;
  }

  // Puts a run that lies at `at` in order at `home`, by comparison, by way of `other` when
  // `at` is `home`.
  void Finish(uint8_t* at, uint8_t* other, uint8_t* home, size_t n, size_t depth) {
    if (n > 1 && depth < stride) {
      order.resize(n);
      std::iota(order.begin(), order.end(), 0u);
      const size_t rest = stride - depth;
      std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return std::memcmp(at + a * stride + depth, at + b * stride + depth, rest) < 0;
      });
      for (size_t i = 0; i < n; ++i)
        std::memcpy(other + i * stride, at + order[i] * stride, stride);
      at = other;
    }
    if (at != home) std::memcpy(home, at, n * stride);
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
  sorter.Sort(records_.data(), sorter.scratch.data(), false, size(), 0);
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
