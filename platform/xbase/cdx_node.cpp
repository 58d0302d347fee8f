/*
 * Turns tree nodes into blocks and back, and works out how much room packed keys take. Interior
 * nodes have entries of one fixed width, while a leaf grows from both ends: small entries upward
 * from the header, key bytes downward from the end of the block. PackingOf decides what each key
 * leaves out, and both LeafSize and EncodeNode go by it, so the size checked is the size written.
 * DecodeNode rebuilds each leaf key from the one before it, and so must go from front to back.
 */
#include "platform/xbase/cdx_node.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/os/bytes.h"

namespace platform::xbase {
namespace {

uint32_t BitLength(uint64_t value) { return static_cast<uint32_t>(std::bit_width(value)); }

// Bits for the record number, the dup count and the trail count of a leaf entry, and the bytes
// that hold all three.
struct Widths {
  uint32_t r, d, t, w;
};

Widths WidthsFor(uint32_t key_length, uint32_t largest_recno) {
  Widths widths{};
  widths.d = widths.t = BitLength(key_length);
  // Bits left over from rounding up to whole bytes go to the record number. With keys of 10 bytes
  // and a largest record of 1000, 10 + 4 + 4 bits need 3 bytes, and the record number gets 16 of
  // the 24 bits.
  const uint32_t needed = std::max<uint32_t>(BitLength(largest_recno), 1) + 2 * widths.d;
  widths.w = (needed + 7) / 8;
  widths.r = std::min<uint32_t>(32, 8 * widths.w - 2 * widths.d);
  return widths;
}

uint32_t TrailOf(const uint8_t* key, uint32_t length, uint8_t pad) {
  uint32_t trail = 0;
  while (trail < length && key[length - 1 - trail] == pad) ++trail;
  return trail;
}

// How many leading bytes `a` and `b` share, at most `limit`; eight bytes at a time, since keys
// next to each other in a leaf mostly share a long prefix.
uint32_t CommonPrefix(const uint8_t* a, const uint8_t* b, uint32_t limit) {
  uint32_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; n + 8 <= limit; n += 8) {
      uint64_t x = 0, y = 0;
      std::memcpy(&x, a + n, 8);
      std::memcpy(&y, b + n, 8);
      // On a little-endian machine the lowest set bit of the difference lies in the first byte
      // that differs, so dividing its place by 8 gives that byte.
      if (x != y) return n + static_cast<uint32_t>(std::countr_zero(x ^ y)) / 8;
    }
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// How a leaf keeps a key: the `dup` bytes it shares with the key before it (none for the first)
// are left out, and so are the `trail` pad bytes at its end.
struct Packing {
  uint32_t dup, trail;
};

// `previous_kept` is the previous key's length without its trail.
Packing PackingOf(const uint8_t* previous, uint32_t previous_kept, const uint8_t* key,
                  const NodeShape& shape) {
  const uint32_t length = shape.key_length;
  Packing packing{0, TrailOf(key, length, shape.pad)};
  if (previous == nullptr) return packing;
  // The limit keeps dup and trail from overlapping. With 6-byte keys padded by spaces, "ABC" after
  // "ABB" has a trail of 3 and a dup of 2 and stores one byte; a key equal to the one before it
  // stores none.
  packing.dup = CommonPrefix(previous, key, std::min(previous_kept, length - packing.trail));
  return packing;
}

uint32_t LargestRecno(const Node& node, size_t from, size_t to) {
  uint32_t largest = 0;
  for (size_t i = from; i < to; ++i) largest = std::max(largest, node.recnos[i]);
  return largest;
}

uint32_t LargestRecno(const Node& node) { return LargestRecno(node, 0, node.count()); }

}  // namespace

void Node::Insert(size_t at, const uint8_t* key, uint32_t key_length, uint32_t recno,
                  uint32_t child) {
  // The key must not point into this node's own keys, as the insertion may move them.
  keys.insert(keys.begin() + static_cast<ptrdiff_t>(at * key_length), key, key + key_length);
  recnos.insert(recnos.begin() + static_cast<ptrdiff_t>(at), recno);
  if (!leaf()) children.insert(children.begin() + static_cast<ptrdiff_t>(at), child);
}

void Node::Erase(size_t at, uint32_t key_length) {
  const auto from = keys.begin() + static_cast<ptrdiff_t>(at * key_length);
  keys.erase(from, from + key_length);
  recnos.erase(recnos.begin() + static_cast<ptrdiff_t>(at));
  if (!leaf()) children.erase(children.begin() + static_cast<ptrdiff_t>(at));
}

void Node::SplitOff(size_t from, uint32_t key_length, Node* tail) {
  // The neighbour links of the tail are left alone; the caller sets them.
  tail->attributes = attributes;
  tail->keys.assign(keys.begin() + static_cast<ptrdiff_t>(from * key_length), keys.end());
  tail->recnos.assign(recnos.begin() + static_cast<ptrdiff_t>(from), recnos.end());
  keys.resize(from * key_length);
  recnos.resize(from);
  if (!leaf()) {
    tail->children.assign(children.begin() + static_cast<ptrdiff_t>(from), children.end());
    children.resize(from);
  }
}

uint32_t StoredBytes(const uint8_t* previous, const uint8_t* key, const NodeShape& shape) {
  const uint32_t length = shape.key_length;
  const uint32_t previous_kept =
      previous == nullptr ? 0 : length - TrailOf(previous, length, shape.pad);
  const Packing packing = PackingOf(previous, previous_kept, key, shape);
  return length - packing.dup - packing.trail;
}

uint32_t EntryWidth(uint32_t key_length, uint32_t largest_recno) {
  return WidthsFor(key_length, largest_recno).w;
}

size_t InteriorCapacity(const NodeShape& shape) {
  // The 8 bytes beyond the key are the record number and the child's offset. A block of 512 bytes
  // with keys of 10 holds 500 / 18 = 27 entries.
  return (shape.block_size - kInteriorHeader) / (shape.key_length + 8);
}

size_t LeafSize(const Node& node, const NodeShape& shape) {
  return LeafSize(node, shape, 0, node.count());
}

size_t LeafSize(const Node& node, const NodeShape& shape, size_t from, size_t to) {
  const uint32_t length = shape.key_length;
  size_t size = kLeafHeader + (to - from) * WidthsFor(length, LargestRecno(node, from, to)).w;
  uint32_t previous_kept = 0;
  for (size_t i = from; i < to; ++i) {
    // The first entry of the range counts as the first of a leaf and shares nothing, so the sizes
    // of two halves can add up to more than the whole even without the second header.
    const uint8_t* previous = i > from ? node.key(i - 1, length) : nullptr;
    const Packing packing = PackingOf(previous, previous_kept, node.key(i, length), shape);
    size += length - packing.dup - packing.trail;
    previous_kept = length - packing.trail;
  }
  return size;
}

bool EncodeNode(const Node& node, const NodeShape& shape, std::byte* block) {
  const uint32_t length = shape.key_length;
  if (!node.leaf()) {
    if (node.count() > InteriorCapacity(shape)) return false;
    std::memset(block, 0, shape.block_size);
    platform::os::StoreU16(block, node.attributes);
    platform::os::StoreU16(block + 2, static_cast<uint16_t>(node.count()));
    platform::os::StoreU32(block + 4, node.left);
    platform::os::StoreU32(block + 8, node.right);
    std::byte* entry = block + kInteriorHeader;
    for (size_t i = 0; i < node.count(); ++i, entry += length + 8) {
      std::memcpy(entry, node.key(i, length), length);
      platform::os::StoreU32BE(entry + length, node.recnos[i]);
      platform::os::StoreU32BE(entry + length + 4, node.children[i]);
    }
    return true;
  }
  const size_t size = LeafSize(node, shape);
  // This comes before the block is touched, which is what leaves it as it was on failure.
  if (size > shape.block_size) return false;
  const Widths widths = WidthsFor(length, LargestRecno(node));
  std::memset(block, 0, shape.block_size);
  platform::os::StoreU16(block, node.attributes);
  platform::os::StoreU16(block + 2, static_cast<uint16_t>(node.count()));
  platform::os::StoreU32(block + 4, node.left);
  platform::os::StoreU32(block + 8, node.right);
  platform::os::StoreU16(block + 12, static_cast<uint16_t>(shape.block_size - size));
  // Shifting a 32-bit one by 32 is undefined, so the full width has a case of its own.
  const uint32_t recno_mask = widths.r >= 32 ? 0xFFFFFFFFu : (1u << widths.r) - 1;
  platform::os::StoreU32(block + 14, recno_mask);
  // One-byte masks cannot hold more than 8 bits: FF then, and readers go by the bit counts.
  const auto mask_byte = [](uint32_t bits) {
    return static_cast<std::byte>(bits >= 8 ? 0xFF : (1u << bits) - 1);
  };
  block[18] = mask_byte(widths.d);
  block[19] = mask_byte(widths.t);
  block[20] = static_cast<std::byte>(widths.r);
  block[21] = static_cast<std::byte>(widths.d);
  block[22] = static_cast<std::byte>(widths.t);
  block[23] = static_cast<std::byte>(widths.w);
  size_t end = shape.block_size;
  uint32_t previous_kept = 0;
  for (size_t i = 0; i < node.count(); ++i) {
    const uint8_t* key = node.key(i, length);
    const uint8_t* previous = i > 0 ? node.key(i - 1, length) : nullptr;
    const auto [dup, trail] = PackingOf(previous, previous_kept, key, shape);
    const uint32_t stored = length - dup - trail;
    end -= stored;
    std::memcpy(block + end, key + dup, stored);
    // Record 1000 with a dup of 2 and a trail of 3, at widths of 16, 4 and 4 bits, gives 0x3203E8,
    // written low byte first as E8 03 32.
    const uint64_t value = uint64_t{node.recnos[i]} | uint64_t{dup} << widths.r |
                           uint64_t{trail} << (widths.r + widths.d);
    std::byte* entry = block + kLeafHeader + i * widths.w;
    for (uint32_t b = 0; b < widths.w; ++b) entry[b] = static_cast<std::byte>(value >> (8 * b));
    previous_kept = length - trail;
  }
  return true;
}

bool DecodeNode(const std::byte* block, const NodeShape& shape, Node* node) {
  const uint32_t length = shape.key_length;
  node->attributes = platform::os::LoadU16(block);
  const uint32_t count = platform::os::LoadU16(block + 2);
  node->left = platform::os::LoadU32(block + 4);
  node->right = platform::os::LoadU32(block + 8);
  // The count is 16 bits wide, so even a damaged one asks for no more than 65535 entries here.
  // When decoding fails, the node is left partly filled and must not be used.
  node->keys.resize(size_t{count} * length);
  node->recnos.resize(count);
  node->children.clear();
  if (!node->leaf()) {
    if (count > InteriorCapacity(shape)) return false;
    node->children.resize(count);
    const std::byte* entry = block + kInteriorHeader;
    for (uint32_t i = 0; i < count; ++i, entry += length + 8) {
      std::memcpy(node->keys.data() + size_t{i} * length, entry, length);
      node->recnos[i] = platform::os::LoadU32BE(entry + length);
      node->children[i] = platform::os::LoadU32BE(entry + length + 4);
    }
    return true;
  }
  const uint32_t r = static_cast<uint8_t>(block[20]);
  const uint32_t d = static_cast<uint8_t>(block[21]);
  const uint32_t t = static_cast<uint8_t>(block[22]);
  const uint32_t w = static_cast<uint8_t>(block[23]);
  // The widths are taken from the block and not worked out again, so they are checked before use:
  // an entry must fit in the 64-bit value, and the shifts below must stay under 64.
  if (w < 1 || w > 8 || r > 32 || d > 16 || t > 16 || r + d + t > 8 * w) return false;
  if (kLeafHeader + size_t{count} * w > shape.block_size) return false;
  const uint64_t r_mask = (uint64_t{1} << r) - 1;
  const uint64_t d_mask = (uint64_t{1} << d) - 1;
  const uint64_t t_mask = (uint64_t{1} << t) - 1;
  // Key bytes may come down to the end of the entries but not into them.
  const size_t floor = kLeafHeader + size_t{count} * w;
  size_t end = shape.block_size;
  uint8_t* key = node->keys.data();
  for (uint32_t i = 0; i < count; ++i, key += length) {
    const std::byte* entry = block + kLeafHeader + size_t{i} * w;
    uint64_t value = 0;
    for (uint32_t b = 0; b < w; ++b) value |= uint64_t{static_cast<uint8_t>(entry[b])} << (8 * b);
    node->recnos[i] = static_cast<uint32_t>(value & r_mask);
    const uint32_t dup = static_cast<uint32_t>((value >> r) & d_mask);
    const uint32_t trail = static_cast<uint32_t>((value >> (r + d)) & t_mask);
    // A first key has nothing before it to copy from, and a sum above the key length would make
    // the stored count wrap around.
    if (dup + trail > length || (i == 0 && dup != 0)) return false;
    const uint32_t stored = length - dup - trail;
    // Adding on the right avoids a subtraction that could wrap below zero.
    if (end < floor + stored) return false;
    end -= stored;
    if (dup > 0) std::memcpy(key, key - length, dup);
    std::memcpy(key + dup, block + end, stored);
    std::memset(key + dup + stored, shape.pad, trail);
  }
  return true;
}

}  // namespace platform::xbase
