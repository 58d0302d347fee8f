// One node of a tag's B+ tree, between its packed block form and a decoded form.
//
// A decoded node holds every key at full length. Decoding checks each count and offset against
// the block, since a reader may see a block that a writer is changing, or a damaged file; it
// never reads outside the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::xbase {

inline constexpr uint16_t kRootNode = 1;
inline constexpr uint16_t kLeafNode = 2;
inline constexpr uint32_t kNoBlock = 0xFFFFFFFF;
inline constexpr size_t kLeafHeader = 24;
inline constexpr size_t kInteriorHeader = 12;
inline constexpr uint32_t kMaxKeyLength = 1022;

struct NodeShape {
  uint32_t block_size;
  uint32_t key_length;
  uint8_t pad;  // the byte that pads keys, so that trails can be cut
};

struct Node {
  uint16_t attributes = kLeafNode;
  uint32_t left = kNoBlock;
  uint32_t right = kNoBlock;
  std::vector<uint8_t> keys;  // count x key length
  std::vector<uint32_t> recnos;
  std::vector<uint32_t> children;  // interior nodes only

  bool leaf() const { return (attributes & kLeafNode) != 0; }
  size_t count() const { return recnos.size(); }
  const uint8_t* key(size_t i, uint32_t key_length) const { return keys.data() + i * key_length; }
  void Insert(size_t at, const uint8_t* key, uint32_t key_length, uint32_t recno, uint32_t child);
  void Erase(size_t at, uint32_t key_length);
  void Clear() {
    keys.clear();
    recnos.clear();
    children.clear();
  }
  // Moves entries [from, count) into `tail`.
  void SplitOff(size_t from, uint32_t key_length, Node* tail);
};

// Compares two (key, record number) entries as the tree orders them.
inline int CompareEntry(const uint8_t* a, uint32_t a_recno, const uint8_t* b, uint32_t b_recno,
                        uint32_t key_length) {
  if (const int c = std::memcmp(a, b, key_length)) return c;
  return a_recno < b_recno ? -1 : a_recno > b_recno ? 1 : 0;
}

// Decodes a block; false when it is not a sound node of this shape.
bool DecodeNode(const std::byte* block, const NodeShape& shape, Node* node);
// The bytes a leaf with these entries needs, header included; or with entries [from, to) alone.
size_t LeafSize(const Node& node, const NodeShape& shape);
size_t LeafSize(const Node& node, const NodeShape& shape, size_t from, size_t to);
// Encodes a node into a block; a leaf that does not fit gives false and leaves the block as it
// was. An interior node always fits when it has no more entries than InteriorCapacity.
bool EncodeNode(const Node& node, const NodeShape& shape, std::byte* block);
size_t InteriorCapacity(const NodeShape& shape);
// For building leaves an entry at a time: the key bytes an entry stores after `previous` (null
// for a leaf's first), and the bytes per entry for a leaf whose largest record number is given.
uint32_t StoredBytes(const uint8_t* previous, const uint8_t* key, const NodeShape& shape);
uint32_t EntryWidth(uint32_t key_length, uint32_t largest_recno);

}  // namespace platform::xbase
