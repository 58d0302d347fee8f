/*
 * Turns .bmp and .ico bytes into arrays of COLORREF, top row first. The two file decoders find the
 * bitmap inside its container and hand it to one shared decoder, which checks the sizes before it
 * touches a pixel. Loading fetches bytes from a path or the resource table, decodes them, then
 * recolours and scales. The table keeps undecoded file bytes under one mutex, so each load decodes
 * afresh and can apply its own options.
 */
#include "platform/desktop/images.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/desktop/surface.h"
#include "platform/os/bytes.h"
#include "platform/os/file.h"

namespace platform::desktop {
namespace {

// Bounds both sides, so an image has at most 16384 * 16384 = 2^28 pixels and the 32-bit arithmetic
// in Stride cannot overflow.
constexpr int32_t kMaxSide = 16384;
constexpr uint32_t kBiRgb = 0, kBiBitfields = 3;

// Both arrays run row by row from the top with the same index; `opaque` holds 1 where the icon
// shows and 0 where the background does, and is empty for a bitmap.
struct Image {
  Bitmap colour;
  std::vector<uint8_t> opaque;  // icons only
};

// Bytes in a row, padded to a multiple of four: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
// 3 words, so 12 bytes.
uint32_t Stride(int32_t width, int bits) {
  return (static_cast<uint32_t>(width) * static_cast<uint32_t>(bits) + 31) / 32 * 4;
}

// Decodes a device-independent bitmap: its header, palette and pixels (`pixels`; when empty,
// they follow the palette, as in an icon). An icon's height counts the mask as well.
bool DecodeDib(std::span<const std::byte> dib, std::span<const std::byte> pixels, bool icon,
               Image* image) {
  os::ByteReader header(dib);
  const uint32_t header_size = header.U32();
  const int32_t width = header.I32();
  int32_t height = header.I32();
  header.U16();  // planes
  const int bits = header.U16();
  const uint32_t compression = header.U32();
  header.Skip(12);  // image size and resolution
  uint32_t colours = header.U32();
  if (!header.ok() || header_size < 40 || header_size > dib.size()) return false;
  // The colour rows and the mask rows are counted together: a stored height of 64 means an icon of
  // 32 rows.
  if (icon) height /= 2;
  const bool bottom_up = height > 0;
  if (height < -kMaxSide) return false;  // -2^31 has no positive counterpart to take
  if (height < 0) height = -height;
  if (width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  if (compression != kBiRgb && !(compression == kBiBitfields && bits == 32)) return false;

  // With a 40-byte header, three 4-byte channel masks follow it and push the data from 40 to 52; a
  // longer header contains them.
  size_t table = header_size + (compression == kBiBitfields && header_size == 40 ? 12 : 0);
  std::vector<COLORREF> palette;
  if (bits <= 8) {
    // Zero stands for the full palette, 16 entries at 4 bits. A larger count is cut to that too,
    // which bounds the loop below.
    if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
    os::ByteReader entries(dib);
    entries.Seek(table);
    for (uint32_t i = 0; i < colours; ++i) {
      // Entries are stored blue, green, red and a spare byte; the declarators are evaluated left
      // to right, so their order must stay.
      const uint8_t blue = entries.U8(), green = entries.U8(), red = entries.U8();
      entries.U8();
      palette.push_back(RGB(red, green, blue));
    }
    if (!entries.ok()) return false;
    table += colours * 4;
  }
  if (pixels.empty()) {
    if (table > dib.size()) return false;
    pixels = dib.subspan(table);
  }
  const uint32_t stride = Stride(width, bits);
  // Widened to 64 bits before multiplying, so that the comparison with the real size cannot be
  // fooled by a wrapped product.
  const uint64_t colour_size = static_cast<uint64_t>(stride) * height;
  const uint32_t mask_stride = Stride(width, 1);
  const uint64_t mask_size = icon ? static_cast<uint64_t>(mask_stride) * height : 0;
  if (pixels.size() < colour_size) return false;
  // A mask that is cut short is no error: the icon then relies on its alpha, or stays fully
  // opaque.
  const bool has_mask = icon && pixels.size() >= colour_size + mask_size;

  image->colour = Bitmap();
  image->colour.width = width;
  image->colour.height = height;
  image->colour.pixels.resize(static_cast<size_t>(width) * height);
  image->opaque.assign(icon ? static_cast<size_t>(width) * height : 0, 1);
  bool any_alpha = false;
  std::vector<uint8_t> alpha(static_cast<size_t>(width) * height, 0);
  const auto* data = reinterpret_cast<const uint8_t*>(pixels.data());
  for (int32_t row = 0; row < height; ++row) {
    // Bottom-up files store the last row first: with 10 rows, output row 0 reads stored row 9.
    const uint8_t* line = data + static_cast<size_t>(bottom_up ? height - 1 - row : row) * stride;
    for (int32_t x = 0; x < width; ++x) {
      COLORREF colour = 0;
      const size_t at = static_cast<size_t>(row) * width + x;
      if (bits <= 8) {
        const uint32_t bit = static_cast<uint32_t>(x) * bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shift 8 - 4 - 4 = 0, so the low nibble.
        const uint32_t index = line[bit / 8] >> (8 - bits - bit % 8) & ((1u << bits) - 1);
        // A palette may hold fewer colours than the bits can index; an index past its end gives
        // black.
        colour = index < palette.size() ? palette[index] : 0;
      } else {
        const uint8_t* p = line + static_cast<size_t>(x) * (bits / 8);
        colour = RGB(p[2], p[1], p[0]);
        if (bits == 32) {
          alpha[at] = p[3];
          // Alpha counts only if some pixel has a non-zero value; an image with all zeros there
          // would otherwise vanish, so it falls back to the mask.
          any_alpha = any_alpha || p[3] != 0;
        }
      }
      image->colour.pixels[at] = colour;
    }
  }
  if (icon && (any_alpha || has_mask)) {
    for (int32_t row = 0; row < height; ++row) {
      const size_t line_at = static_cast<size_t>(bottom_up ? height - 1 - row : row) * mask_stride;
      for (int32_t x = 0; x < width; ++x) {
        const size_t at = static_cast<size_t>(row) * width + x;
        if (any_alpha) {
          // There are no partial values: an alpha of 1 shows as fully as 255.
          image->opaque[at] = alpha[at] != 0;
        } else {
          // The mask starts right after the colour rows, and a set bit means transparent. For x =
          // 10 it is byte 1, bit 7 - 2 = 5.
          const uint8_t bits_of_mask = data[colour_size + line_at + x / 8];
          image->opaque[at] = (bits_of_mask >> (7 - x % 8) & 1) == 0;
        }
      }
    }
  }
  return true;
}

bool DecodeBmpFile(std::span<const std::byte> file, Image* image) {
  os::ByteReader reader(file);
  if (reader.U8() != 'B' || reader.U8() != 'M') return false;
  reader.Skip(8);
  const uint32_t pixels = reader.U32();
  // An offset below 14 would make `pixels - 14` wrap around in the next line.
  if (!reader.ok() || pixels > file.size() || pixels < 14) return false;
  // The first span ends where the pixels begin, so the header and palette cannot be read out of
  // pixel data.
  return DecodeDib(file.subspan(14, pixels - 14), file.subspan(pixels), false, image);
}

bool DecodeIcoFile(std::span<const std::byte> file, Image* image) {
  os::ByteReader reader(file);
  const uint16_t reserved = reader.U16(), type = reader.U16(), count = reader.U16();
  // Type 1 is an icon and type 2 a cursor; both share this layout.
  if (!reader.ok() || reserved != 0 || (type != 1 && type != 2) || count == 0) return false;
  reader.Skip(8);  // size, colours, planes and bits of the first image
  const uint32_t size = reader.U32(), offset = reader.U32();
  // Compared with what is left after `offset`, since offset + size could overflow 32 bits.
  if (!reader.ok() || offset > file.size() || size > file.size() - offset) return false;
  const std::span<const std::byte> dib = file.subspan(offset, size);
  return DecodeDib(dib, {}, true, image);
}

// Applies the load options to a decoded image.
void Adjust(Image* image, const LoadOptions& options) {
  Bitmap& colour = image->colour;
  if (options.transparent && !colour.pixels.empty()) {
    // Copied rather than referenced: the loop overwrites pixel 0 first, and the later pixels must
    // still be compared with its old colour.
    const COLORREF key = colour.pixels[0];
    for (COLORREF& pixel : colour.pixels) {
      if (pixel == key) pixel = kWindowColour;
    }
  }
  if (options.map_3d_colours) {
    for (COLORREF& pixel : colour.pixels) {
      if (pixel == RGB(128, 128, 128))
        pixel = kButtonShadow;
      else if (pixel == RGB(192, 192, 192))
        pixel = kButtonFace;
      else if (pixel == RGB(223, 223, 223))
        pixel = kButtonLight;
    }
  }
  // Each side falls back on its own: 32 x 32 loaded with width 16 and height 0 becomes 16 x 32.
  const int32_t width = options.width > 0 ? options.width : colour.width;
  const int32_t height = options.height > 0 ? options.height : colour.height;
  if (width == colour.width && height == colour.height) return;
  Image scaled;
  scaled.colour.width = width;
  scaled.colour.height = height;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Takes the nearest source pixel without blending: from 32 rows to 16, row 5 reads row 10.
      // The mask uses the same index, so it stays aligned with the colours.
      const size_t from = static_cast<size_t>(Scaled(y, colour.height, height)) * colour.width +
                          Scaled(x, colour.width, width);
      scaled.colour.pixels.push_back(colour.pixels[from]);
      if (!image->opaque.empty()) scaled.opaque.push_back(image->opaque[from]);
    }
  }
  *image = std::move(scaled);
}

struct Resources {
  std::mutex mutex;
  std::map<std::pair<HINSTANCE, int32_t>, std::vector<std::byte>> bitmaps, icons;
};

Resources& TheResources() {
  // Never deleted, so that it can still be used while static objects are destroyed at exit.
  static auto* const resources = new Resources();
  return *resources;
}

// The bytes of the file, or of the resource.
bool Source(HINSTANCE instance, int32_t ordinal, const std::string* path, bool icon,
            std::vector<std::byte>* bytes) {
  if (path != nullptr) return os::ReadWholeFile(*path, bytes) == os::kOk;
  Resources& resources = TheResources();
  // Held only while the bytes are copied out; the callers decode their copy without it.
  const std::lock_guard lock(resources.mutex);
  auto& table = icon ? resources.icons : resources.bitmaps;
  const auto found = table.find({instance, ordinal});
  if (found == table.end()) return false;
  *bytes = found->second;
  return true;
}

}  // namespace

HBITMAP DecodeBitmap(std::span<const std::byte> file) {
  Image image;
  if (!DecodeBmpFile(file, &image)) return nullptr;
  return new Bitmap(std::move(image.colour));
}

bool AddBitmapResource(HINSTANCE instance, int32_t ordinal, std::span<const std::byte> file) {
  Image image;
  // Decoded only to prove that the bytes are usable, and before the lock is taken. Adding the same
  // ordinal again replaces its bytes.
  if (!DecodeBmpFile(file, &image)) return false;
  const std::lock_guard lock(TheResources().mutex);
  TheResources().bitmaps[{instance, ordinal}].assign(file.begin(), file.end());
  return true;
}

bool AddIconResource(HINSTANCE instance, int32_t ordinal, std::span<const std::byte> file) {
  Image image;
  if (!DecodeIcoFile(file, &image)) return false;
  const std::lock_guard lock(TheResources().mutex);
  TheResources().icons[{instance, ordinal}].assign(file.begin(), file.end());
  return true;
}

HBITMAP LoadBitmapImage(HINSTANCE instance, int32_t ordinal, const std::string* path,
                        const LoadOptions& options) {
  std::vector<std::byte> bytes;
  Image image;
  if (!Source(instance, ordinal, path, false, &bytes) || !DecodeBmpFile(bytes, &image)) {
    return nullptr;
  }
  Adjust(&image, options);
  return new Bitmap(std::move(image.colour));
}

HICON LoadIconImage(HINSTANCE instance, int32_t ordinal, const std::string* path,
                    const LoadOptions& options) {
  std::vector<std::byte> bytes;
  Image image;
  if (!Source(instance, ordinal, path, true, &bytes) || !DecodeIcoFile(bytes, &image)) {
    return nullptr;
  }
  Adjust(&image, options);
  return new Icon{image.colour.width, image.colour.height, std::move(image.colour.pixels),
                  std::move(image.opaque)};
}

}  // namespace platform::desktop
