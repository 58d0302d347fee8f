/*
 * Searches and changes the B+ tree of one tag, whose blocks come from the index file.
 * DescendToLeaf goes from the root to a leaf and can note the path it took; seeks then read the
 * leaf through a cursor, and Insert and Remove first try to edit it in place. Only when that will
 * not do is the leaf decoded, stored again, split or freed. Each interior entry repeats the
 * greatest entry of its child, so a change to the last entry of a node must be carried up the
 * noted path.
 */
#include "platform/xbase/cdx_tree.h"

#include <algorithm>

#include "platform/os/bytes.h"
#include "platform/xbase/cdx_leaf_edit.h"
#include "platform/xbase/engine.h"

namespace platform::xbase {
namespace {

// The first entry of `node` that is at least (key, recno); count() when none is.
size_t LowerBound(const Node& node, const uint8_t* key, uint32_t recno, uint32_t length) {
  size_t low = 0, high = node.count();
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (CompareEntry(node.key(middle, length), node.recnos[middle], key, recno, length) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

// A leaf is walked from both ends at once, entries from the front and key bytes from the
// back: ask for all of it before the walk waits on its first line.
void PrefetchLeaf(const std::byte* block, uint32_t block_size) {
  for (uint32_t line = 0; line < block_size; line += 64) __builtin_prefetch(block + line);
}

}  // namespace

int TagTree::Load(uint32_t offset, Node* node) {
  const std::byte* block = file_->Block(offset);
  if (block == nullptr || !DecodeNode(block, shape_, node)) return e4index;
  return 0;
}

int TagTree::Store(uint32_t offset, const Node& node) {
  std::byte* block = file_->WritableBlock(offset);
  if (block == nullptr || !EncodeNode(node, shape_, block)) return e4index;
  return 0;
}

int TagTree::DescendToLeaf(const uint8_t* key, uint32_t recno, Path* path, uint32_t* leaf_offset) {
  // The path gets one step for each interior node, root first. It stays empty when the root is
  // itself a leaf, and Insert and Remove tell that case by it.
  if (path != nullptr) path->clear();
  file_->ForgetPrefetchedPoint();  // what an earlier descent found is no guide to this one
  const uint32_t length = shape_.key_length;
  const size_t capacity = InteriorCapacity(shape_);
  uint32_t offset = file_->Root(*header_);
  for (size_t depth = 0;;) {
    const std::byte* block = file_->Block(offset);
    if (block == nullptr) return e4index;
    if ((platform::os::LoadU16(block) & kLeafNode) != 0) {
      *leaf_offset = offset;
      return 0;
    }
    const size_t count = platform::os::LoadU16(block + 2);
    // The count is checked before any entry is read, so the search stays inside the block, and the
    // depth limit ends a descent whose child offsets run in a circle.
    if (count == 0 || count > capacity || ++depth > kMaxDepth) return e4index;
    // The first entry at least (key, recno), or the last one.
    const std::byte* entries = block + kInteriorHeader;
    const size_t width = length + 8;
    size_t low = 0, high = count;
    while (low < high) {
      const size_t middle = (low + high) / 2;
      const auto* entry = reinterpret_cast<const uint8_t*>(entries + middle * width);
      const uint32_t entry_recno = platform::os::LoadU32BE(entries + middle * width + length);
      if (CompareEntry(entry, entry_recno, key, recno, length) < 0)
        low = middle + 1;
      else
        high = middle;
    }
    // With children ending at 10, 20 and 30, a target of 25 goes to the third. So does 35, which
    // is past them all: an insertion there makes a new last entry and raises the parent's key
    // afterwards.
    const size_t index = std::min(low, count - 1);
    if (path != nullptr) path->push_back({offset, index});
    offset = platform::os::LoadU32BE(entries + index * width + length + 4);
    // The child's header and the middle, where its first probe falls, before it is read; and
    // if it is a leaf with a summary, the lines that the seek reads first, while the header is
    // on its way.
    if (const std::byte* child = file_->Block(offset)) {
      __builtin_prefetch(child);
      __builtin_prefetch(child + shape_.block_size / 2);
      file_->PrefetchForSeek(offset, key, recno);
    }
  }
}

int TagTree::Decode(TreePosition* at) {
  if (at->decoded) return 0;
  if (const int error = Load(at->leaf, &at->node)) return error;
  // The leaf is read again here, later than the seek that set the index, so the index is checked
  // against what the leaf holds now.
  if (at->index >= at->node.count()) return e4index;
  at->decoded = true;
  return 0;
}

int TagTree::Edge(bool last, TreePosition* at) {
  uint32_t offset = file_->Root(*header_);
  for (size_t depth = 0;; ++depth) {
    if (const int error = Load(offset, &at->node)) return error;
    if (at->node.leaf()) break;
    if (at->node.count() == 0 || depth >= kMaxDepth) return e4index;
    offset = last ? at->node.children.back() : at->node.children.front();
  }
  at->leaf = offset;
  at->decoded = true;
  // An empty leaf gives r4eof from either end.
  if (at->node.count() == 0) {
    at->index = 0;
    return r4eof;
  }
  at->index = last ? at->node.count() - 1 : 0;
  return 0;
}

int TagTree::First(TreePosition* at) { return Edge(false, at); }
int TagTree::Last(TreePosition* at) { return Edge(true, at); }

int TagTree::SeekAtLeast(const uint8_t* key, uint32_t recno, TreePosition* at) {
  if (const int error = DescendToLeaf(key, recno, nullptr, &at->leaf)) return error;
  LeafCursor cursor;
  const std::byte* block = file_->Block(at->leaf);
  if (block == nullptr) return e4index;
  const LeafSummary* summary = file_->Summary(at->leaf, shape_);
  if (summary == nullptr || summary->empty()) PrefetchLeaf(block, shape_.block_size);
  const ptrdiff_t point = file_->TakePrefetchedPoint(at->leaf, summary);
  if (!cursor.Open(block, shape_)) return e4index;
  if (cursor.SeekAtLeast(key, recno, summary, point)) {
    // The entry found is copied out and the leaf stays packed; Decode loads it only if the caller
    // moves on from here.
    at->decoded = false;
    at->node.Clear();  // so that copying the position copies no leaf
    at->index = cursor.index();
    at->found_key.assign(cursor.key(), cursor.key() + shape_.key_length);
    at->found_recno = cursor.recno();
    return 0;
  }
  if (cursor.damaged()) return e4index;
  // Nothing here is at least the target: the first entry of a later leaf is.
  if (const int error = Load(at->leaf, &at->node)) return error;
  at->decoded = true;
  if (at->node.count() == 0) {
    at->index = 0;
    return at->node.right == kNoBlock ? r4eof : Next(at);
  }
  // Standing on the last entry makes Next cross into the leaf to the right, and pass over empty
  // ones on the way.
  at->index = at->node.count() - 1;
  return Next(at);
}

int TagTree::Next(TreePosition* at) {
  if (const int error = Decode(at)) return error;
  if (at->index + 1 < at->node.count()) {
    ++at->index;
    return 0;
  }
  for (size_t hops = 0; at->node.right != kNoBlock; ++hops) {
    // The limit ends the walk when damaged links lead round in a circle.
    if (hops > (uint64_t{1} << 24)) return e4index;
    const uint32_t next = at->node.right;
    if (const int error = Load(next, &at->node)) return error;
    at->leaf = next;
    if (at->node.count() > 0) {
      at->index = 0;
      return 0;
    }
  }
  // The end is one place past the last entry. From index 5 in a leaf of 5, Prev steps back to 4,
  // which is the last entry again.
  at->index = at->node.count();
  return r4eof;
}

int TagTree::Prev(TreePosition* at) {
  if (const int error = Decode(at)) return error;
  if (at->index > 0 && at->index <= at->node.count()) {
    --at->index;
    return 0;
  }
  for (size_t hops = 0; at->node.left != kNoBlock; ++hops) {
    if (hops > (uint64_t{1} << 24)) return e4index;
    const uint32_t previous = at->node.left;
    if (const int error = Load(previous, &at->node)) return error;
    at->leaf = previous;
    if (at->node.count() > 0) {
      at->index = at->node.count() - 1;
      return 0;
    }
  }
  // There is no place before the first entry, so the position stays at index 0.
  at->index = 0;
  return r4bof;
}

int TagTree::FirstRecnos(size_t limit, std::vector<uint32_t>* recnos) {
  recnos->clear();
  uint32_t offset = file_->Root(*header_);
  for (size_t depth = 0;; ++depth) {
    const std::byte* block = file_->Block(offset);
    if (block == nullptr || depth >= kMaxDepth) return e4index;
    if ((platform::os::LoadU16(block) & kLeafNode) != 0) break;
    // The first entry must lie wholly inside the block before its child offset is read.
    if (platform::os::LoadU16(block + 2) == 0 ||
        kInteriorHeader + shape_.key_length + 8 > shape_.block_size)
      return e4index;
    offset = platform::os::LoadU32BE(block + kInteriorHeader + shape_.key_length + 4);
  }
  LeafCursor cursor;
  // The leaves are read in their packed form through their right links, with no node decoded.
  // Running out of leaves before the limit is no error; the list is then just shorter.
  for (size_t hops = 0; recnos->size() < limit && offset != kNoBlock; ++hops) {
    const std::byte* block = file_->Block(offset);
    if (block == nullptr || hops > (uint64_t{1} << 24) || !cursor.Open(block, shape_))
      return e4index;
    while (recnos->size() < limit && cursor.Next()) recnos->push_back(cursor.recno());
    if (cursor.damaged()) return e4index;
    offset = platform::os::LoadU32(block + 8);
  }
  return 0;
}

void TagTree::PrefetchLeafOf(const uint8_t* key, uint32_t recno) {
  uint32_t offset = 0;
  // This is only a hint, so an error is dropped here.
  if (DescendToLeaf(key, recno, nullptr, &offset) != 0) return;
  if (const std::byte* block = file_->Block(offset)) PrefetchLeaf(block, shape_.block_size);
}

uint32_t TagTree::BlocksForInsert() {
  // One block for each level that may split and one for a new root. The walk follows the first
  // child of each interior node; a tree it cannot follow is given the most any tree may take.
  const size_t width = shape_.key_length + 8;
  uint32_t offset = file_->Root(*header_);
  for (uint32_t levels = 1; levels <= kMaxDepth; ++levels) {
    const std::byte* block = file_->Block(offset);
    if (block == nullptr) break;
    // A tree that is a single leaf gives 2: one block for the half split off and one for the new
    // root. Three levels give 4.
    if ((platform::os::LoadU16(block) & kLeafNode) != 0) return levels + 1;
    if (platform::os::LoadU16(block + 2) == 0 || kInteriorHeader + width > shape_.block_size) break;
    offset = platform::os::LoadU32BE(block + kInteriorHeader + shape_.key_length + 4);
  }
  return kMaxDepth + 1;
}

void TagTree::SetNeighbour(uint32_t offset, bool right_side, uint32_t value) {
  if (offset == kNoBlock) return;
  if (std::byte* block = file_->WritableBlock(offset))
    platform::os::StoreU32(block + (right_side ? 8 : 4), value);
}

// The upper entries stay in the old block and the lower ones go to a new one. The parent's entry
// for the old block thus still names the right child, and the caller has only to add an entry for
// the left half.
int TagTree::Split(Node& node, uint32_t offset, bool at_end, Node* left, uint32_t* left_offset) {
  const size_t n = node.count();
  // Splitting an even run of 41 entries leaves 20 and 21. At the right end of the tree the cut is
  // 40, so that keys added in rising order leave full nodes behind them.
  size_t cut = at_end ? n - 1 : n / 2;
  // Moving a node empties its vectors but only copies its plain fields, so the links in `node`
  // still hold when they are read below.
  Node whole = std::move(node);
  if (whole.leaf()) {
    // Move the cut until both halves fit; keys of very different stored lengths need it. The
    // left half only grows as the cut moves right and the right half only shrinks, so a walk
    // that has to turn back has passed every cut there is: no two halves fit, and the caller
    // makes the tag again from the rows, whose leaves are filled one by one.
    int moved = 0;
    for (;;) {
      const bool left_fits = LeafSize(whole, shape_, 0, cut) <= shape_.block_size;
      const bool right_fits = LeafSize(whole, shape_, cut, n) <= shape_.block_size;
      if (left_fits && right_fits) break;
      // The bounds on the cut keep at least one entry in each half, which the callers need in
      // order to read the last key of both.
      if (!left_fits && cut > 1 && moved <= 0) {
        --cut;
        moved = -1;
      } else if (left_fits && cut + 1 < n && moved >= 0) {
        ++cut;
        moved = 1;
      } else {
        return e4index;
      }
    }
  }
  whole.SplitOff(cut, shape_.key_length, &node);
  *left = std::move(whole);
  // Neither half is the root any more: when the root splits, the caller puts a new one above them.
  const uint16_t attributes = static_cast<uint16_t>(node.attributes & ~kRootNode);
  left->attributes = node.attributes = attributes;
  *left_offset = file_->Allocate();
  if (*left_offset == 0) return e4index;
  // Where A and the old block were neighbours, the chain becomes A, new block, old block. The link
  // from the right-hand neighbour needs no change, as the old block keeps its place.
  left->left = node.left;
  left->right = offset;
  node.left = *left_offset;
  SetNeighbour(left->left, true, *left_offset);
  if (const int error = Store(*left_offset, *left)) return error;
  return Store(offset, node);
}

// Writes a child's new greatest entry into its parent, in place, since interior entries have a
// fixed width.
int TagTree::SetParentKeys(const Path& path, size_t level, const uint8_t* key, uint32_t recno) {
  const uint32_t length = shape_.key_length;
  for (size_t l = level + 1; l-- > 0;) {
    std::byte* block = file_->WritableBlock(path[l].offset);
    if (block == nullptr) return e4index;
    const size_t count = platform::os::LoadU16(block + 2);
    if (path[l].index >= count) return e4index;
    std::byte* entry = block + kInteriorHeader + path[l].index * (length + 8);
    std::memcpy(entry, key, length);
    platform::os::StoreU32BE(entry + length, recno);
    // An entry that is not the last of its node leaves that node's greatest as it was, so nothing
    // above changes. At index 2 of 5 the climb stops; at index 4 of 5 it goes on.
    if (path[l].index + 1 != count) break;
  }
  return 0;
}

int TagTree::InsertInParent(Path& path, size_t level, const uint8_t* key, uint32_t recno,
                            uint32_t child) {
  const uint32_t offset = path[level].offset;
  Node node;
  if (const int error = Load(offset, &node)) return error;
  // The new child holds the lower half, so its entry goes just before that of the child that
  // split, which moves one place on.
  node.Insert(path[level].index, key, shape_.key_length, recno, child);
  if (node.count() <= InteriorCapacity(shape_)) return Store(offset, node);
  // Index + 2 equals the count when the child that split was the last one. With 28 entries after
  // the insertion, that is index 26.
  const bool at_end = path[level].index + 2 == node.count() && node.right == kNoBlock;
  Node left;
  uint32_t left_offset = 0;
  if (const int error = Split(node, offset, at_end, &left, &left_offset)) return error;
  const uint8_t* left_last = left.key(left.count() - 1, shape_.key_length);
  if (level == 0) {
    Node root;
    root.attributes = kRootNode;
    root.Insert(0, left_last, shape_.key_length, left.recnos.back(), left_offset);
    root.Insert(1, node.key(node.count() - 1, shape_.key_length), shape_.key_length,
                node.recnos.back(), offset);
    const uint32_t root_offset = file_->Allocate();
    if (root_offset == 0) return e4index;
    // The new root is complete in its block before the header names it.
    if (const int error = Store(root_offset, root)) return error;
    file_->SetRoot(*header_, root_offset);
    return 0;
  }
  return InsertInParent(path, level - 1, left_last, left.recnos.back(), left_offset);
}

int TagTree::Insert(const uint8_t* key, uint32_t recno, bool unique) {
  Path path;
  uint32_t offset = 0;
  // Record number 0 sorts before the others, so a unique insertion reaches the first entry with
  // this key, whichever record it belongs to.
  if (const int error = DescendToLeaf(key, unique ? 0 : recno, &path, &offset)) return error;
  {
    std::byte* block = file_->EditableLeaf(offset);
    if (block == nullptr) return e4index;
    PrefetchLeaf(block, shape_.block_size);  // an edit moves the bytes of half the leaf
    LeafSummary* summary = file_->Summary(offset, shape_);
    bool last = false;
    const LeafEdit edit = LeafInsert(block, shape_, key, recno, unique, &last, summary);
    if (edit == LeafEdit::kDamaged) return e4index;
    if (edit == LeafEdit::kDuplicate) return r4unique;
    if (edit == LeafEdit::kDone)
      return last && !path.empty() ? SetParentKeys(path, path.size() - 1, key, recno) : 0;
  }
  // No room in place: decode, insert and split.
  Node leaf;
  if (const int error = Load(offset, &leaf)) return error;
  const uint32_t length = shape_.key_length;
  const size_t at = LowerBound(leaf, key, unique ? 0 : recno, length);
  if (at < leaf.count() && std::memcmp(leaf.key(at, length), key, length) == 0) {
    // The very same entry is already there, which counts as success even in a unique tag.
    if (leaf.recnos[at] == recno) return 0;
    if (unique) return r4unique;
  }
  leaf.Insert(at, key, length, recno, 0);
  const bool new_last = at + 1 == leaf.count();
  // An edit in place keeps the leaf's bytes per entry, while storing it whole works them out anew.
  // With keys of 10 bytes, record 70000 needs 4 bytes per entry where record 1000 needs 3.
  if (LeafSize(leaf, shape_) <= shape_.block_size) {
    if (const int error = Store(offset, leaf)) return error;
    return new_last && !path.empty() ? SetParentKeys(path, path.size() - 1, key, recno) : 0;
  }
  Node left;
  uint32_t left_offset = 0;
  if (const int error =
          Split(leaf, offset, new_last && leaf.right == kNoBlock, &left, &left_offset))
    return error;
  const uint8_t* left_last = left.key(left.count() - 1, length);
  if (path.empty()) {
    Node root;
    root.attributes = kRootNode;
    root.Insert(0, left_last, length, left.recnos.back(), left_offset);
    root.Insert(1, leaf.key(leaf.count() - 1, length), length, leaf.recnos.back(), offset);
    const uint32_t root_offset = file_->Allocate();
    if (root_offset == 0) return e4index;
    if (const int error = Store(root_offset, root)) return error;
    file_->SetRoot(*header_, root_offset);
    return 0;
  }
  if (new_last) {
    // The upper half now ends with the new key, so the parents learn of it while the indexes in
    // the path still name the right entries; the insertion that follows shifts them.
    if (const int error = SetParentKeys(path, path.size() - 1, key, recno)) return error;
  }
  return InsertInParent(path, path.size() - 1, left_last, left.recnos.back(), left_offset);
}

// Takes out the entry of a child that has been freed. A node left with no entries is unlinked and
// freed in its turn, and the removal goes on one level up.
int TagTree::RemoveFromParent(Path& path, size_t level) {
  const uint32_t offset = path[level].offset;
  Node node;
  if (const int error = Load(offset, &node)) return error;
  node.Erase(path[level].index, shape_.key_length);
  if (node.count() == 0) {
    if (level == 0) {
      // The tag must keep a root, so a tree with nothing left becomes one empty leaf in the same
      // block.
      Node empty;
      empty.attributes = kRootNode | kLeafNode;
      return Store(offset, empty);
    }
    SetNeighbour(node.left, true, node.right);
    SetNeighbour(node.right, false, node.left);
    file_->Free(offset);
    return RemoveFromParent(path, level - 1);
  }
  if (const int error = Store(offset, node)) return error;
  // The index equals the new count only when the last entry was taken out, and then this node's
  // greatest entry has gone down.
  if (path[level].index == node.count() && level > 0)
    return SetParentKeys(path, level - 1, node.key(node.count() - 1, shape_.key_length),
                         node.recnos.back());
  return 0;
}

int TagTree::Remove(const uint8_t* key, uint32_t recno) {
  Path path;
  uint32_t offset = 0;
  if (const int error = DescendToLeaf(key, recno, &path, &offset)) return error;
  {
    std::byte* block = file_->EditableLeaf(offset);
    if (block == nullptr) return e4index;
    PrefetchLeaf(block, shape_.block_size);  // an edit moves the bytes of half the leaf
    LeafSummary* summary = file_->Summary(offset, shape_);
    const bool root = path.empty();
    const size_t count = platform::os::LoadU16(block + 2);
    // A leaf with a single entry would be left empty, and unless it is the root it has to leave
    // the tree, which an edit in place cannot do.
    if (count > 1 || root) {
      bool last = false;
      std::vector<uint8_t> new_last;
      uint32_t new_last_recno = 0;
      const LeafEdit edit =
          LeafRemove(block, shape_, key, recno, &last, &new_last, &new_last_recno, summary);
      if (edit != LeafEdit::kDone) return e4index;
      if (last && !root && !new_last.empty())
        return SetParentKeys(path, path.size() - 1, new_last.data(), new_last_recno);
      return 0;
    }
  }
  // The leaf empties: it leaves the tree.
  Node leaf;
  if (const int error = Load(offset, &leaf)) return error;
  const uint32_t length = shape_.key_length;
  const size_t at = LowerBound(leaf, key, recno, length);
  // The descent ends in some leaf for any target, so the entry must be matched exactly before it
  // is erased.
  if (at >= leaf.count() ||
      CompareEntry(leaf.key(at, length), leaf.recnos[at], key, recno, length) != 0)
    return e4index;
  leaf.Erase(at, length);
  if (leaf.count() == 0 && !path.empty()) {
    SetNeighbour(leaf.left, true, leaf.right);
    SetNeighbour(leaf.right, false, leaf.left);
    file_->Free(offset);
    if (const int error = RemoveFromParent(path, path.size() - 1)) return error;
  } else {
    if (const int error = Store(offset, leaf)) return error;
    if (at == leaf.count() && leaf.count() > 0 && !path.empty()) {
      if (const int error =
              SetParentKeys(path, path.size() - 1, leaf.key(at - 1, length), leaf.recnos.back()))
        return error;
    }
  }
  // A root with one child hands the root over.
  for (size_t depth = 0; depth < kMaxDepth; ++depth) {
    const uint32_t root_offset = file_->Root(*header_);
    Node root;
    if (const int error = Load(root_offset, &root)) return error;
    // The new root may itself have one child, hence the loop. A leaf ends it, even with a single
    // entry, as it has no child to take over.
    if (root.leaf() || root.count() != 1) break;
    Node child;
    if (const int error = Load(root.children[0], &child)) return error;
    child.attributes |= kRootNode;
    child.left = child.right = kNoBlock;
    if (const int error = Store(root.children[0], child)) return error;
    // The child is stored as a root first and the old root is freed last, so the header does not
    // name a freed block at any step.
    file_->SetRoot(*header_, root.children[0]);
    file_->Free(root_offset);
  }
  return 0;
}

}  // namespace platform::xbase
