// The bottom-up build of a tag's tree from entries already in order.
//
// Leaves are filled as far as they go, then each interior level takes as many children as a
// node holds, until one node, the root, remains.
#include <algorithm>

#include "platform/xbase/cdx_tree.h"
#include "platform/xbase/engine.h"

namespace platform::xbase {
namespace {

// Writes `node` into the block at `offset`; false when the block is not the file's or the node
// does not fit, and the tree would be left with a block that says nothing of its entries.
bool Write(IndexFile* file, const NodeShape& shape, uint32_t offset, const Node& node) {
  std::byte* block = file->WritableBlock(offset);
  return block != nullptr && EncodeNode(node, shape, block);
}

}  // namespace

int BuildTree(IndexFile* file, const NodeShape& shape, const std::vector<uint8_t>& keys,
              const std::vector<uint32_t>& recnos, uint32_t* root) {
  const uint32_t length = shape.key_length;
  struct Upper {
    std::vector<uint8_t> keys;
    std::vector<uint32_t> recnos;
    std::vector<uint32_t> children;
  };
  Upper level;
  // Leaves, each filled as far as it goes.
  {
    Node leaf;
    uint32_t offset = file->AllocateForRebuild();
    if (offset == 0) return e4write;
    uint32_t previous_offset = kNoBlock;
    size_t stored = 0;
    uint32_t largest = 0;
    const auto flush = [&](uint32_t next_offset) {
      leaf.left = previous_offset;
      leaf.right = next_offset;
      if (!Write(file, shape, offset, leaf)) return false;
      level.keys.insert(level.keys.end(), leaf.keys.end() - length, leaf.keys.end());
      level.recnos.push_back(leaf.recnos.back());
      level.children.push_back(offset);
      previous_offset = offset;
      return true;
    };
    for (size_t i = 0; i < recnos.size(); ++i) {
      const uint8_t* key = keys.data() + i * length;
      const uint8_t* previous = leaf.count() == 0 ? nullptr : leaf.key(leaf.count() - 1, length);
      const uint32_t adds = StoredBytes(previous, key, shape);
      const uint32_t new_largest = std::max(largest, recnos[i]);
      const size_t size =
          kLeafHeader + (leaf.count() + 1) * EntryWidth(length, new_largest) + stored + adds;
      if (size > shape.block_size && leaf.count() > 0) {
        const uint32_t next = file->AllocateForRebuild();
        if (next == 0 || !flush(next)) return e4write;
        offset = next;
        leaf = Node();
        stored = StoredBytes(nullptr, key, shape);
        largest = recnos[i];
      } else {
        stored += adds;
        largest = new_largest;
      }
      leaf.keys.insert(leaf.keys.end(), key, key + length);
      leaf.recnos.push_back(recnos[i]);
    }
    if (level.children.empty()) {
      leaf.attributes = kLeafNode | kRootNode;
      leaf.left = leaf.right = kNoBlock;
      if (!Write(file, shape, offset, leaf)) return e4write;
      *root = offset;
      return 0;
    }
    if (!flush(kNoBlock)) return e4write;
  }
  // Interior levels until one node remains.
  const size_t capacity = InteriorCapacity(shape);
  while (level.children.size() > 1) {
    Upper next;
    uint32_t previous_offset = kNoBlock;
    const size_t count = level.children.size();
    std::vector<uint32_t> offsets;
    for (size_t start = 0; start < count; start += capacity)
      offsets.push_back(file->AllocateForRebuild());
    for (size_t n = 0; n < offsets.size(); ++n) {
      if (offsets[n] == 0) return e4write;
      Node node;
      node.attributes = 0;
      const size_t start = n * capacity, end = std::min(count, start + capacity);
      for (size_t i = start; i < end; ++i)
        node.Insert(i - start, level.keys.data() + i * length, length, level.recnos[i],
                    level.children[i]);
      node.left = previous_offset;
      node.right = n + 1 < offsets.size() ? offsets[n + 1] : kNoBlock;
      if (offsets.size() == 1) node.attributes = kRootNode;
      if (!Write(file, shape, offsets[n], node)) return e4write;
      next.keys.insert(next.keys.end(), node.keys.end() - length, node.keys.end());
      next.recnos.push_back(node.recnos.back());
      next.children.push_back(offsets[n]);
      previous_offset = offsets[n];
    }
    level = std::move(next);
  }
  *root = level.children.front();
  return 0;
}

}  // namespace platform::xbase
