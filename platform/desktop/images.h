// Bitmaps and icons: read from .bmp and .ico files, or from the resources that a module adds.
//
// Bitmaps of 1, 4, 8, 24 and 32 bits a pixel, uncompressed, are read; icons whose images are
// such bitmaps with their masks (the first image of the file is taken). Every offset and size
// in a file is checked before use: a damaged file loads as nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/desktop/types.h"

namespace platform::desktop {

HBITMAP DecodeBitmap(std::span<const std::byte> file);

// Resources by ordinal: the bytes of a .bmp or .ico file, kept by the module. False when the
// bytes do not decode.
bool AddBitmapResource(HINSTANCE instance, int32_t ordinal, std::span<const std::byte> file);
bool AddIconResource(HINSTANCE instance, int32_t ordinal, std::span<const std::byte> file);

struct LoadOptions {
  int32_t width = 0, height = 0;  // 0 and 0: the image's own size
  // The colour of the top-left pixel becomes the window colour.
  bool transparent = false;
  // The three shades of grey of 3-D borders become the system's border colours.
  bool map_3d_colours = false;
};

// From the file when a path is given, else the module's resource; null when there is none.
// What these return is the caller's, freed with DeleteBitmap or DeleteIcon.
HBITMAP LoadBitmapImage(HINSTANCE instance, int32_t ordinal, const std::string* path,
                        const LoadOptions& options);
HICON LoadIconImage(HINSTANCE instance, int32_t ordinal, const std::string* path,
                    const LoadOptions& options);

}  // namespace platform::desktop
