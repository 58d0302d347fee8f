// Recovery after a writer that died, rebuilding tags, and checking them against the rows.
#include <algorithm>
#include <cstring>

#include "platform/xbase/entry_sort.h"
#include "platform/xbase/table.h"

namespace platform::xbase {
namespace {

// Every entry that `tag` must hold, in tree order.
int ExpectedEntries(DATA4St* data, TAG4St& tag, std::vector<uint8_t>* keys,
                    std::vector<uint32_t>* recnos) {
  const uint32_t count = RecordCount(data);
  if (count > 0 &&
      data->dbf.Reach(data->layout.RecordOffset(count) + data->layout.record_length) != 0)
    return e4data;
  EntryList entries(tag.key.length());
  entries.Reserve(count);
  for (uint32_t recno = 1; recno <= count; ++recno) {
    const auto* record =
        reinterpret_cast<const uint8_t*>(data->dbf.data() + data->layout.RecordOffset(recno));
    if (!tag.filter.Accepts(record)) continue;
    tag.key.Evaluate(record, recno, entries.Add(recno));
  }
  entries.Sort();
  entries.Split(keys, recnos);
  return 0;
}

// A node as its level's chain of neighbours sees it.
struct Linked {
  uint32_t offset, left, right;
};

// Whether the nodes of one level, in tree order, name each other as neighbours, with none
// before the first and none after the last: backward steps follow the left links, and splits
// and removals write into the blocks that both links name.
bool Chained(const std::vector<Linked>& level) {
  for (size_t i = 0; i < level.size(); ++i) {
    if (level[i].left != (i == 0 ? kNoBlock : level[i - 1].offset) ||
        level[i].right != (i + 1 == level.size() ? kNoBlock : level[i + 1].offset))
      return false;
  }
  return true;
}

// Walks a subtree: checks that each interior entry holds the last entry under its child and
// collects the leaves left to right, and the interior nodes of each depth.
bool CheckSubtree(IndexFile* cdx, const NodeShape& shape, uint32_t offset, size_t depth,
                  std::vector<Linked>* leaves, std::vector<std::vector<Linked>>* interior,
                  std::vector<uint8_t>* last_key, uint32_t* last_recno) {
  const std::byte* block = cdx->Block(offset);
  Node node;
  if (depth > 40 || block == nullptr || !DecodeNode(block, shape, &node)) return false;
  if (node.leaf()) {
    leaves->push_back({offset, node.left, node.right});
    if (node.count() > 0) {
      last_key->assign(node.key(node.count() - 1, shape.key_length),
                       node.key(node.count() - 1, shape.key_length) + shape.key_length);
      *last_recno = node.recnos.back();
    }
    return node.count() > 0 || depth == 0;
  }
  if (node.count() == 0) return false;
  if (interior->size() <= depth) interior->resize(depth + 1);
  (*interior)[depth].push_back({offset, node.left, node.right});
  for (size_t i = 0; i < node.count(); ++i) {
    if (!CheckSubtree(cdx, shape, node.children[i], depth + 1, leaves, interior, last_key,
                      last_recno))
      return false;
    if (std::memcmp(last_key->data(), node.key(i, shape.key_length), shape.key_length) != 0 ||
        *last_recno != node.recnos[i])
      return false;
  }
  return true;
}

int CheckTag(DATA4St* data, TAG4St& tag) {
  std::vector<uint8_t> keys;
  std::vector<uint32_t> recnos;
  if (const int error = ExpectedEntries(data, tag, &keys, &recnos)) return error;
  TagTree tree = tag.Tree();
  const uint32_t length = tag.key.length();
  // Each level's nodes in tree order must be its nodes in neighbour order, both ways.
  std::vector<Linked> leaves;
  std::vector<std::vector<Linked>> interior;
  std::vector<uint8_t> last_key(length);
  uint32_t last_recno = 0;
  if (!CheckSubtree(data->cdx.get(), tree.shape(), data->cdx->Root(tag.header), 0, &leaves,
                    &interior, &last_key, &last_recno) ||
      !Chained(leaves) || !std::all_of(interior.begin(), interior.end(), Chained))
    return e4index;
  TreePosition at;
  int result = tree.First(&at);
  size_t i = 0;
  size_t leaf = 0;
  uint32_t current_leaf = 0;
  for (; result == 0; result = tree.Next(&at), ++i) {
    if (at.leaf != current_leaf) {
      if (leaf >= leaves.size() || leaves[leaf].offset != at.leaf) return e4index;
      current_leaf = at.leaf;
      ++leaf;
    }
    if (i >= recnos.size() || at.node.recnos[at.index] != recnos[i] ||
        std::memcmp(at.node.key(at.index, length), keys.data() + i * length, length) != 0)
      return e4index;
  }
  if (result != r4eof || i != recnos.size()) return e4index;
  return 0;
}

}  // namespace

int RebuildTags(DATA4St* data) {
  IndexFile* cdx = data->cdx.get();
  if (cdx == nullptr) return 0;
  if (const int error = cdx->StartRebuild()) return error;
  for (auto& tag : data->tags) {
    std::vector<uint8_t> keys;
    std::vector<uint32_t> recnos;
    if (const int error = ExpectedEntries(data, *tag, &keys, &recnos)) return error;
    uint32_t root = 0;
    if (const int error = BuildTree(cdx, tag->Tree().shape(), keys, recnos, &root)) return error;
    cdx->SetRoot(tag->header, root);
  }
  cdx->FinishRebuild();
  ForgetPositions(data);
  return 0;
}

int Recover(DATA4St* data) {
  IndexFile* cdx = data->cdx.get();
  const uint32_t length = data->layout.record_length;
  RowNote note;
  if (cdx->ReadNote(length, &note) && note.sequence == cdx->Counter()) {
    // Finish the row that was in flight: its checks had all passed.
    const uint32_t count = RecordCount(data);
    if (note.recno <= count) {
      if (data->dbf.Reach(data->layout.RecordOffset(note.recno) + length) != 0) return e4data;
      std::memcpy(data->dbf.data() + data->layout.RecordOffset(note.recno), note.image.data(),
                  length);
    } else if (note.recno == count + 1) {
      std::vector<uint8_t> bytes = note.image;
      bytes.push_back(0x1A);
      if (data->dbf.WriteGrow(data->layout.RecordOffset(note.recno), bytes.data(), bytes.size()) !=
          0)
        return e4write;
      SetRecordCount(data, note.recno);
    }
  }
  // Up to one row's bytes past the count are a row that a writer appended and died before it
  // counted: it never happened, and it goes, so that the file is again as long as its count says
  // and no later check of the header takes it for a row. More is not this engine's doing and is
  // left to that check. Nobody reads past the count, which never falls.
  const uint32_t count = RecordCount(data);
  const uint64_t end = data->layout.FileLength(count);
  if (data->dbf.Refresh() != 0) return e4read;
  const uint64_t file_length = data->dbf.known_length();
  if (file_length > end && file_length <= data->layout.FileLength(count + 1)) {
    const uint8_t mark = 0x1A;
    if (data->dbf.Truncate(end) != 0 || data->dbf.WriteGrow(end - 1, &mark, 1) != 0) return e4write;
  }
  if (const int error = RebuildTags(data)) return error;
  cdx->EndChange();
  return 0;
}

int d4reindex(DATA4* data) {
  if (data == nullptr) return e4parm;
  if (const int error = Flush(data)) return error;
  if (data->cdx == nullptr) return 0;
  Latch latch(data);
  if (!latch.held()) return Fail(data->code, e4lock);
  if ((data->cdx->Counter() & 1) != 0) {
    const int error = Recover(data);
    return error < 0 ? Fail(data->code, error) : error;
  }
  data->cdx->BeginChange();
  const int error = RebuildTags(data);
  if (error != 0) return Fail(data->code, error);  // the counter stays odd: the next user repairs
  data->cdx->EndChange();
  return 0;
}

int d4reindexDue(DATA4* data) {
  if (data == nullptr) return e4parm;
  if (const int error = Flush(data)) return error;
  if (data->cdx == nullptr) return 0;
  Latch latch(data);
  if (!latch.held()) return Fail(data->code, e4lock);
  // An odd counter already has a recovery ahead of it, the noted row's included. A note left
  // by an earlier change names a counter below the new one and is not taken for a row in flight.
  if ((data->cdx->Counter() & 1) == 0) data->cdx->BeginChange();
  return 0;
}

int d4check(DATA4* data) {
  if (data == nullptr) return e4parm;
  if (const int error = Flush(data)) return error;
  if (data->cdx == nullptr) return 0;
  Latch latch(data);
  if (!latch.held()) return Fail(data->code, e4lock);
  if ((data->cdx->Counter() & 1) != 0) return Fail(data->code, e4index);
  for (auto& tag : data->tags) {
    if (const int error = CheckTag(data, *tag)) return Fail(data->code, error);
  }
  return 0;
}

}  // namespace platform::xbase
