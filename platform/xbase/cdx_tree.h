// One tag's B+ tree in an index file: positions, seeks, steps, insertion and removal, and the
// bottom-up build.
//
// Interior entries hold the last key and record number under their child. A split keeps the
// right half in the old block and moves the left half to a new one, so the parent's entry for
// the old block stays right. An emptied node leaves the tree and goes on the free list; a root
// with a single child hands the root over to it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/xbase/cdx_file.h"
#include "platform/xbase/cdx_node.h"

namespace platform::xbase {

// A place in a tag. After a seek only the entry found is known (`decoded` false); a step
// decodes its leaf, which then serves the steps that follow.
struct TreePosition {
  uint32_t leaf = 0;
  size_t index = 0;  // == node.count() past the end
  Node node;
  bool decoded = false;
  std::vector<uint8_t> found_key;
  uint32_t found_recno = 0;

  const uint8_t* key(uint32_t key_length) const {
    return decoded ? node.key(index, key_length) : found_key.data();
  }
  uint32_t recno() const { return decoded ? node.recnos[index] : found_recno; }
};

class TagTree {
 public:
  TagTree(IndexFile* file, const TagHeader* header, uint8_t pad)
      : file_(file), header_(header), shape_{file->block_size(), header->key_length, pad} {}

  const NodeShape& shape() const { return shape_; }

  // 0 on an entry, r4eof when the tree is empty or nothing is at least the target, e4index
  // for a damaged tree.
  int First(TreePosition* at);
  int Last(TreePosition* at);
  int SeekAtLeast(const uint8_t* key, uint32_t recno, TreePosition* at);
  int Next(TreePosition* at);  // r4eof at the end
  int Prev(TreePosition* at);  // r4bof at the beginning
  // The record numbers of the first `limit` entries (fewer in a smaller tree), read from the
  // packed leaves without decoding them; e4index for a damaged tree.
  int FirstRecnos(size_t limit, std::vector<uint32_t>* recnos);

  // Changes; the caller holds the latch with the counter odd and has reserved blocks.
  // With `unique`, an entry of the same key and another record number gives r4unique and
  // nothing changes.
  int Insert(const uint8_t* key, uint32_t recno, bool unique = false);
  int Remove(const uint8_t* key, uint32_t recno);
  // The most blocks one insertion into the tree as it stands may take: its depth and one.
  uint32_t BlocksForInsert();
  // Asks for the blocks of the leaf where (key, recno) belongs, for an edit to come. It may run
  // without the latch, and so relies on nothing that it reads.
  void PrefetchLeafOf(const uint8_t* key, uint32_t recno);

 private:
  struct Step {
    uint32_t offset;
    size_t index;
  };
  // Deeper than any sound tree: fan-out is at least two.
  static constexpr size_t kMaxDepth = 40;
  // The interior nodes passed on the way down to a leaf, root first, held in place.
  class Path {
   public:
    void clear() { size_ = 0; }
    void push_back(Step step) { steps_[size_++] = step; }  // at most kMaxDepth
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    const Step& operator[](size_t level) const { return steps_[level]; }

   private:
    std::array<Step, kMaxDepth> steps_;
    size_t size_ = 0;
  };
  int Load(uint32_t offset, Node* node);
  int Store(uint32_t offset, const Node& node);
  // Follows the interior nodes in place down to the leaf for (key, recno).
  int DescendToLeaf(const uint8_t* key, uint32_t recno, Path* path, uint32_t* leaf_offset);
  int Decode(TreePosition* at);
  int Edge(bool last, TreePosition* at);
  // Puts (key, recno) -> child into the parent at path level `level` before its entry `index`.
  int InsertInParent(Path& path, size_t level, const uint8_t* key, uint32_t recno, uint32_t child);
  int SetParentKeys(const Path& path, size_t level, const uint8_t* key, uint32_t recno);
  int RemoveFromParent(Path& path, size_t level);
  int Split(Node& node, uint32_t offset, bool at_end, Node* left, uint32_t* left_offset);
  void SetNeighbour(uint32_t offset, bool right_side, uint32_t value);

  IndexFile* file_;
  const TagHeader* header_;
  NodeShape shape_;
};

// Builds a tree bottom-up from entries already in order and gives its root. Blocks come from
// IndexFile::AllocateForRebuild.
int BuildTree(IndexFile* file, const NodeShape& shape, const std::vector<uint8_t>& keys,
              const std::vector<uint32_t>& recnos, uint32_t* root);

}  // namespace platform::xbase
