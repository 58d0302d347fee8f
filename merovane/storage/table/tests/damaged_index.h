// Damage for the tests: an index whose tags can be entered but not walked to their end.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace merovane::testing {

// Gives every leaf block of a 4096-byte-block index that is not the first leaf of its tag more
// entries than a block can hold, so that a walk fails where it leaves its tag's first leaf.
// The number of leaves so damaged.
inline int DamageLeavesAfterTheFirst(const std::string& path) {
  std::string cdx;
  {
    std::ifstream in(path, std::ios::binary);
    cdx.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int damaged = 0;
  for (size_t at = 4096; at + 4096 <= cdx.size(); at += 4096) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(cdx[at + i]); };
    // Attributes 2 (leaf) or 3 (root and leaf); a left neighbour of FFFFFFFF marks the first.
    const bool leaf = (byte(0) == 2 || byte(0) == 3) && byte(1) == 0;
    const bool first = byte(4) == 0xFF && byte(5) == 0xFF && byte(6) == 0xFF && byte(7) == 0xFF;
    if (!leaf || first || (byte(2) == 0 && byte(3) == 0)) continue;
    cdx[at + 2] = cdx[at + 3] = '\xFF';
    ++damaged;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(cdx.data(), cdx.size());
  return damaged;
}

}  // namespace merovane::testing
