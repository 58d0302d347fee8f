// The compound index file: its directory header, blocks, free list, change counter and the
// note that a writer leaves before it changes a row.
//
// Directory header fields of our own (zero in files from elsewhere):
//   36-39 block size (0: 512)       40-43 end of the blocks in use (0: the file's length)
//   44-47 blocks on the free list   48-51 offset of the row note, 52-55 its capacity
//   56-59 the writers' latch (table_lock.cpp)
// The free list starts at bytes 4-7 of the directory header (0 or FFFFFFFF: empty); a free
// block's first four bytes name the next one.
//
// The change counter (bytes 8-11, big-endian) is odd while a change is under way. Readers read
// it before and after they read, and trust what they read only when it stood still and even.
// What this file keeps of its leaves beside the mapping (their summaries) is trusted on the
// same terms: it goes when the counter moves, unless this file moved it itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/xbase/cdx_leaf_summary.h"
#include "platform/xbase/cdx_node.h"
#include "platform/xbase/shared_file.h"

namespace platform::xbase {

inline constexpr uint32_t kHeaderLength512 = 1024;

// A tag as its header describes it.
struct TagHeader {
  std::string name;
  uint32_t offset = 0;  // of the header
  uint32_t key_length = 0;
  uint8_t options = 0;
  bool descending = false;
  std::string expression;
  std::string filter;
};

// A row change as noted before it is made.
struct RowNote {
  uint32_t sequence = 0;  // the odd counter value under which it applies
  uint32_t recno = 0;
  std::vector<uint8_t> image;
};

class IndexFile {
 public:
  int Open(const std::string& path, bool writable);
  void Close() {
    ForgetSummaries();
    file_.Close();
  }
  // Writes a new index file with empty tags, synced; `header_space` bytes for the directory
  // header and each tag header, and a note area for records of `record_length` bytes.
  static int Create(const std::string& path, uint32_t block_size,
                    const std::vector<TagHeader>& tags, uint32_t record_length);

  uint32_t block_size() const { return block_size_; }
  uint32_t header_length() const { return block_size_ == 512 ? kHeaderLength512 : block_size_; }
  SharedFile& file() { return file_; }
  const std::vector<TagHeader>& tags() const { return tags_; }

  // The change counter, read with acquire order.
  uint32_t Counter() const;
  void BeginChange();  // makes the counter odd
  void EndChange();    // makes it even again
  // Drops the summaries if another writer has changed the file since they were made.
  void DropStaleSummaries();
  // The writers' latch word, in the mapped header; taken again after anything that may map
  // the file anew.
  uint32_t* LatchWord() { return reinterpret_cast<uint32_t*>(file_.data() + 56); }
  // The number of row and table locks held on the table, counted under the latch.
  uint32_t* LockCountWord() { return reinterpret_cast<uint32_t*>(file_.data() + 60); }

  // A block at a byte offset, or null when the offset is not a block of the file.
  const std::byte* Block(uint32_t offset) {
    if (offset == 0 || offset == kNoBlock || offset % 512 != 0) return nullptr;
    if (file_.Reach(uint64_t{offset} + block_size_) != 0) return nullptr;
    return file_.data() + offset;
  }
  // A block to change: its summary goes.
  std::byte* WritableBlock(uint32_t offset) {
    DropSummary(offset);
    return const_cast<std::byte*>(Block(offset));
  }
  // A leaf to change in place by an edit that keeps the leaf's summary in step.
  std::byte* EditableLeaf(uint32_t offset) { return const_cast<std::byte*>(Block(offset)); }
  // The summary of the leaf at `offset`, made on first use; null while another writer's change
  // is under way, or when the block is no sound leaf of this shape. It lasts until the next
  // Summary, WritableBlock, BeginChange or EndChange.
  LeafSummary* Summary(uint32_t offset, const NodeShape& shape);
  // When the block at `offset` has a summary that Summary would give now, asks for the lines of
  // the leaf that a seek for (key, recno) reads first, and changes nothing: for a seek that does
  // not yet know whether the block is a leaf.
  void PrefetchForSeek(uint32_t offset, const uint8_t* key, uint32_t recno);
  // What the last PrefetchForSeek found of the summary's points for the block at `offset`, when
  // `summary` is still the summary it used; else LeafSummary::kNotAsked. Either way, that is
  // forgotten.
  ptrdiff_t TakePrefetchedPoint(uint32_t offset, const LeafSummary* summary);
  void ForgetPrefetchedPoint() { prefetched_.summary = nullptr; }

  uint32_t Root(const TagHeader& tag);
  void SetRoot(const TagHeader& tag, uint32_t root);

  // Makes sure that `blocks` blocks can be taken without growing the file during a change.
  int Reserve(uint32_t blocks);
  uint32_t Allocate();  // a block from the free list or past the end in use; Reserve first
  void Free(uint32_t offset);

  // The note of the row in flight.
  int PrepareNote(uint32_t record_length);  // before a change: room for the note
  void ClearNote();                         // no row is in flight
  void WriteNote(uint32_t sequence, uint32_t recno, const uint8_t* image, uint32_t length);
  bool ReadNote(uint32_t record_length, RowNote* note);

  // A rebuild of every tag: all blocks but the headers, the note and the directory tree are
  // taken to be free and handed out from the lowest up; FinishRebuild puts the rest on the
  // free list.
  int StartRebuild();
  uint32_t AllocateForRebuild();  // 0 when the file cannot grow
  void FinishRebuild();

  int Sync() { return file_.Sync(); }

 private:
  // The summaries made under counter `from` hold under `to`: this file made that change, and
  // every block it changed went through WritableBlock or an edit that kept step.
  void CarrySummaries(uint32_t from, uint32_t to);
  void DropSummaries();     // they no longer hold; the pool keeps its memory
  void ReleaseSummaries();  // and the pool gives its memory back
  void ForgetSummaries();   // and the slots go too: for another file
  void DropSummary(uint32_t offset);
  uint32_t HeaderField(size_t at) const;
  void SetHeaderField(size_t at, uint32_t value);
  uint32_t EndInUse() const;
  int ReadDirectory();
  int FixedBlocks(std::vector<bool>* used);

  SharedFile file_;
  uint32_t block_size_ = 512;
  std::vector<TagHeader> tags_;
  std::vector<uint32_t> rebuild_free_;
  size_t rebuild_next_ = 0;
  // The summaries, found by block number (offset / block size), so that the slots of the
  // leaves a seek reaches lie close together: a slot names its summary's place in the pool and
  // holds only while its generation is the current one, so that dropping them all is a step of
  // the generation. Summaries keep their memory in the pool for the next ones.
  struct SummarySlot {
    uint32_t generation = 0;
    uint32_t place = 0;
  };
  static constexpr size_t kNoSlot = static_cast<size_t>(-1);
  size_t SlotOf(uint32_t offset) const;  // kNoSlot for an offset between blocks
  LeafSummary* FindSummary(uint32_t offset);
  void GivePlace(uint32_t offset);  // a place in the pool for the leaf, its summary not yet made
  std::vector<SummarySlot> summary_slots_;
  std::vector<LeafSummary> summary_pool_;
  std::vector<uint32_t> free_places_;  // places in the pool of summaries dropped one by one
  uint32_t summaries_in_pool_ = 0;     // places in use or on free_places_ this generation
  uint32_t summary_generation_ = 1;
  uint32_t summaries_counter_ = 0;  // the counter they hold under
  size_t summary_bytes_ = 0;
  // The point PrefetchForSeek found: LeafSummary::Before of a seek's key, which its walk in the
  // leaf then needs again.
  struct PrefetchedPoint {
    uint32_t offset = 0;
    const LeafSummary* summary = nullptr;
    uint32_t generation = 0;
    ptrdiff_t point = LeafSummary::kNotAsked;
  };
  PrefetchedPoint prefetched_;
};

// Reads a tag header block; false when it does not hold a sound one.
bool ParseTagHeader(const std::byte* header, size_t length, TagHeader* tag);

}  // namespace platform::xbase
