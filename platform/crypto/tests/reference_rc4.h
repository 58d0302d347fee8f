// A textbook RC4, written apart from the library's, for tests to check its output against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace platform::crypto::testing {

inline std::vector<uint8_t> ReferenceRc4(std::span<const uint8_t> key, std::vector<uint8_t> data) {
  uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + key[i % key.size()]) & 255;
    std::swap(s[i], s[j]);
  }
  for (size_t n = 0, i = 0, j = 0; n < data.size(); ++n) {
    i = (i + 1) & 255;
    j = (j + s[i]) & 255;
    std::swap(s[i], s[j]);
    data[n] ^= s[(s[i] + s[j]) & 255];
  }
  return data;
}

}  // namespace platform::crypto::testing
