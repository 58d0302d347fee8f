// Small .bmp and .ico files for tests, made from rows of colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/desktop/types.h"
#include "platform/os/bytes.h"

namespace platform::desktop::testing {

// A 24-bit bottom-up bitmap file of the given rows (top row first).
inline std::vector<std::byte> BmpFile(const std::vector<std::vector<COLORREF>>& rows) {
  const auto height = static_cast<uint32_t>(rows.size());
  // The first row sets the width, so all rows must be equally long.
  const auto width = static_cast<uint32_t>(rows.empty() ? 0 : rows[0].size());
  // Rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and are stored in 12.
  const uint32_t stride = (width * 3 + 3) / 4 * 4;
  os::ByteWriter out;
  out.U8('B');
  out.U8('M');
  // 54 is the 14-byte file header plus the 40-byte information header.
  out.U32(54 + stride * height);
  out.U32(0);
  out.U32(54);
  out.U32(40);
  out.U32(width);
  out.U32(height);
  out.U16(1);
  out.U16(24);
  out.Zeros(24);
  // Counts from height - 1 down to 0; an unsigned r >= 0 would never end.
  for (uint32_t r = height; r-- > 0;) {
    for (const COLORREF c : rows[r]) {
      // Blue goes first, and it is the highest of the three colour bytes in a COLORREF.
      out.U8(static_cast<uint8_t>(c >> 16));
      out.U8(static_cast<uint8_t>(c >> 8));
      out.U8(static_cast<uint8_t>(c));
    }
    out.Zeros(stride - width * 3);
  }
  return out.Take();
}

// A 24-bit icon file with a mask: `covered` rows of 0 and 1, 1 where the icon shows.
inline std::vector<std::byte> IcoFile(const std::vector<std::vector<COLORREF>>& rows,
                                      const std::vector<std::vector<int>>& covered) {
  // Needs at least one row, and `covered` in the same dimensions.
  const auto height = static_cast<uint32_t>(rows.size());
  const auto width = static_cast<uint32_t>(rows[0].size());
  const uint32_t stride = (width * 3 + 3) / 4 * 4, mask_stride = (width + 31) / 32 * 4;
  os::ByteWriter dib;
  dib.U32(40);
  dib.U32(width);
  // An icon's stored height counts the colour rows and the mask rows together.
  dib.U32(height * 2);
  dib.U16(1);
  dib.U16(24);
  dib.Zeros(24);
  for (uint32_t r = height; r-- > 0;) {
    for (const COLORREF c : rows[r]) {
      dib.U8(static_cast<uint8_t>(c >> 16));
      dib.U8(static_cast<uint8_t>(c >> 8));
      dib.U8(static_cast<uint8_t>(c));
    }
    dib.Zeros(stride - width * 3);
  }
  for (uint32_t r = height; r-- > 0;) {
    std::vector<uint8_t> line(mask_stride, 0);
    for (uint32_t x = 0; x < width; ++x) {
      // A set mask bit means transparent, hence the inverted test. The leftmost pixel has the top
      // bit: x = 9 sets 0x40 in byte 1.
      if (covered[r][x] == 0) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    dib.Bytes(line.data(), line.size());
  }
  os::ByteWriter out;
  out.U16(0);
  out.U16(1);
  out.U16(1);
  // Each side has a single byte here, so test icons must stay small.
  out.U8(static_cast<uint8_t>(width));
  out.U8(static_cast<uint8_t>(height));
  out.U16(0);
  out.U16(1);
  out.U16(24);
  out.U32(static_cast<uint32_t>(dib.size()));
  // The image follows the 6-byte header and one 16-byte entry.
  out.U32(22);
  out.Bytes(dib.bytes().data(), dib.size());
  return out.Take();
}

}  // namespace platform::desktop::testing
