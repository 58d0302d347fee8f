// The input of the table files target: a table's .dbf and .cdx in one byte string, the length
// of the .dbf first (32 bits, little-endian), then the .dbf, then the .cdx. An input whose
// length does not fit is all .dbf, without an index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

struct TableFiles {
  std::string_view dbf;
  std::string_view cdx;
  bool has_index = false;
};

inline TableFiles SplitTableFiles(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  if (size < 4) return {all, {}, false};
  const uint32_t length = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                          static_cast<uint32_t>(data[2]) << 16 |
                          static_cast<uint32_t>(data[3]) << 24;
  if (length > size - 4) return {all, {}, false};
  return {all.substr(4, length), all.substr(4 + length), true};
}

inline std::string JoinTableFiles(const std::string& dbf, const std::string& cdx) {
  std::string joined(4, '\0');
  const uint32_t length = static_cast<uint32_t>(dbf.size());
  for (int i = 0; i < 4; ++i) joined[i] = static_cast<char>(length >> (8 * i));
  return joined + dbf + cdx;
}

}  // namespace fuzz
