#include "platform/xbase/entry_sort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#include "platform/os/bytes.h"

namespace platform::xbase {
namespace {

// A bucket of at most this many records is sorted by comparison: its records sit in the
// cache, and a counting pass would spend more on its 256 buckets than it saves.
constexpr size_t kComparisonRun = 128;

struct Sorter {
  size_t stride;
  std::vector<uint8_t> scratch;  // room for every record
  std::vector<uint32_t> order;   // of one comparison run

  // Records [first, first + n) that agree on their bytes before `depth`, at `home` or, when
  // `in_spare`, at the same place in the scratch space.
  struct Run {
    size_t first, n, depth;
    bool in_spare;
  };

  // Orders the `n` records at `home`. Each pass moves a run's records to the other range, so
  // that no pass copies them back, and the runs still to sort wait on a list rather than on
  // the call stack, which keys of a thousand bytes could otherwise take a thousand frames deep.
  void Sort(uint8_t* home, size_t n) {
    uint8_t* const spare = scratch.data();
    std::vector<Run> runs = {{0, n, 0, false}};
    while (!runs.empty()) {
      Run run = runs.back();
      runs.pop_back();
      uint8_t* const to = home + run.first * stride;
      uint8_t* const at = (run.in_spare ? spare : home) + run.first * stride;
      uint8_t* const other = (run.in_spare ? home : spare) + run.first * stride;
      if (run.n > kComparisonRun) run.depth += SharedBytes(at, run.n, run.depth);
      if (run.n <= kComparisonRun || run.depth == stride) {
        Finish(at, other, to, run.n, run.depth);
        continue;
      }
      std::array<size_t, 256> count{};
      for (size_t i = 0; i < run.n; ++i) ++count[at[i * stride + run.depth]];
      // A pass that would leave nearly all of a large run in one bucket gains little, and runs
      // that shed a few records a byte (keys alike up to different lengths) would be moved
      // whole once for every byte: such a run is sorted by comparison instead.
      if (*std::max_element(count.begin(), count.end()) > run.n - run.n / 16) {
        Finish(at, other, to, run.n, run.depth);
        continue;
      }
      std::array<size_t, 256> next{};
      std::exclusive_scan(count.begin(), count.end(), next.begin(), size_t{0});
      for (size_t i = 0; i < run.n; ++i) {
        const uint8_t* record = at + i * stride;
        std::memcpy(other + next[record[run.depth]]++ * stride, record, stride);
      }
      for (size_t b = 0, start = 0; b < 256; start += count[b++]) {
        if (count[b] == 1 && run.in_spare) continue;  // moved home already
        if (count[b] == 1) std::memcpy(to + start * stride, other + start * stride, stride);
        if (count[b] > 1)
          runs.push_back({run.first + start, count[b], run.depth + 1, !run.in_spare});
      }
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
  platform::os::StoreU32BE(reinterpret_cast<std::byte*>(record + key_length_), recno);
  return record;
}

uint32_t EntryList::recno(size_t i) const {
  return platform::os::LoadU32BE(reinterpret_cast<const std::byte*>(key(i) + key_length_));
}

void EntryList::Sort() {
  Sorter sorter{stride_, std::vector<uint8_t>(records_.size()), {}};
  sorter.Sort(records_.data(), size());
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
