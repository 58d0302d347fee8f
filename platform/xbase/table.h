// The engine's own view of contexts, tables, fields and tags, shared by the files that
// implement the operations of engine.h.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/xbase/cdx_file.h"
#include "platform/xbase/cdx_tree.h"
#include "platform/xbase/engine.h"
#include "platform/xbase/key_expression.h"
#include "platform/xbase/shared_file.h"
#include "platform/xbase/table_layout.h"

namespace platform::xbase {

// Lock bytes, far past any data: the latch of a table without an index, the open mark, the
// mark of a header repair, one byte per record from kRecordLocks + 1 (a table lock covers every
// record byte), and the latch slots from kLatchSlots + 1.
inline constexpr uint64_t kRecordLocks = uint64_t{1} << 62;
inline constexpr uint64_t kLatchByte = kRecordLocks - 1;
inline constexpr uint64_t kOpenByte = kRecordLocks - 2;
inline constexpr uint64_t kRepairByte = kRecordLocks - 3;
inline constexpr uint64_t kLatchSlots = uint64_t{1} << 61;
inline constexpr uint64_t kTableLockLength = (uint64_t{1} << 32) + 1;

struct Code4State {
  std::vector<DATA4St*> tables;
  std::vector<char> text;  // f4str's buffer
  uint32_t block_size = 512;
  int32_t key_limit = 240;
  bool unlock_auto = true;
};

struct FIELD4St {
  DATA4St* data;
  FieldLayout layout;
};

struct TAG4St {
  DATA4St* data;
  TagHeader header;
  KeyExpression key;
  FilterExpression filter;
  int unique = 0;  // the result a duplicate gets, 0 when duplicates are allowed
  // Where the table stands in this tag: valid while the counter stays `counter`; else the
  // remembered key and record number say where to go on from.
  TreePosition position;
  bool position_valid = false;
  uint32_t counter = 0;
  std::vector<uint8_t> current_key;
  uint32_t current_recno = 0;
  std::vector<uint8_t> step_from_key;  // where a step started, kept here to spare an allocation
  // How far the rows of the leaf at `ahead_leaf` have been asked for, walking in one direction:
  // up to `ahead` (ascending) or down to it. Only a hint: a wrong one costs a cache miss.
  uint32_t ahead_leaf = 0;
  size_t ahead = 0;
  bool ahead_ascending = true;
  // The last seek in this tag and what it found: while the counter stays `seek_counter` the
  // tree is as it was, and the same seek finds the same entry.
  bool seek_valid = false;
  uint32_t seek_counter = 0;
  std::vector<uint8_t> seek_target;
  TreePosition seek_found;
  int seek_result = 0;
  std::vector<uint8_t> seek_wanted;  // the key of the seek at hand, kept to spare an allocation

  TagTree Tree() { return TagTree(cdx(), &header, key.pad()); }
  IndexFile* cdx();
};

// What one tag needs to do for a row: whether the old and new images are in it, and their keys.
struct TagChange {
  bool old_in = false;
  bool new_in = false;
  std::vector<uint8_t> old_key;
  std::vector<uint8_t> new_key;
  bool Differs() const { return old_in != new_in || (old_in && old_key != new_key); }
};

// The rows that a table holds locks on. Most changes lock one row and give it back: the node of
// the row given back last is kept for the next lock, so that the pair asks nothing of the
// allocator.
class RowLockSet {
 public:
  size_t count(uint32_t recno) const { return rows_.count(recno); }
  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  void insert(uint32_t recno) {
    if (spare_.empty()) {
      rows_.insert(recno);
      return;
    }
    spare_.value() = recno;
    auto result = rows_.insert(std::move(spare_));
    if (!result.inserted) spare_ = std::move(result.node);
  }
  size_t erase(uint32_t recno) {
    auto node = rows_.extract(recno);
    if (node.empty()) return 0;
    spare_ = std::move(node);
    return 1;
  }
  void clear() { rows_.clear(); }
  std::set<uint32_t>::const_iterator begin() const { return rows_.begin(); }
  std::set<uint32_t>::const_iterator end() const { return rows_.end(); }

 private:
  std::set<uint32_t> rows_;
  std::set<uint32_t>::node_type spare_;
};

// The work areas of a write, kept with the table so that a steady run of writes allocates
// nothing.
struct WriteScratch {
  std::vector<uint8_t> old_image;  // empty for an appended row
  std::vector<uint8_t> appended;   // an appended row and the end mark after it
  std::vector<TagChange> changes;  // one per tag
  std::vector<size_t> edited;      // the unique tags changed so far
  std::vector<uint32_t> reusable;  // deleted rows that an append may take
};

struct DATA4St {
  CODE4* code = nullptr;
  std::string dbf_path;
  std::string cdx_path;
  SharedFile dbf;
  std::unique_ptr<IndexFile> cdx;
  TableLayout layout;
  std::vector<std::unique_ptr<FIELD4St>> fields;
  std::vector<std::unique_ptr<TAG4St>> tags;  // in name order
  TAG4St* selected = nullptr;
  TAG4St* reuse = nullptr;  // the DEL4REUSE tag
  std::vector<uint8_t> record;
  uint32_t recno = 0;
  bool eof = true;
  bool bof = true;
  bool changed = false;
  bool appending = false;
  RowLockSet locks;  // every row held, by a lock of its own or through the latch
  bool table_locked = false;
  uint32_t latch_slot = 0;  // this table's slot for the latch of its index (TakeLatchSlot)
  // How many Latch objects and rows held through the latch hold it now; the word is taken by
  // the first and given back by the last.
  uint32_t latch_depth = 0;
  std::vector<uint32_t> latched_rows;  // rows held through the latch, without a lock of their own
  bool short_locks = false;            // d4shortLocks
  int64_t lock_count_check_due = 0;    // when a stale lock count may be checked again
  WriteScratch scratch;
};

inline IndexFile* TAG4St::cdx() { return data->cdx.get(); }

// Shared helpers of the table operations.
uint32_t RecordCount(DATA4St* data);
void SetRecordCount(DATA4St* data, uint32_t count);
int ReadRecord(DATA4St* data, uint32_t recno, uint8_t* out);  // from the mapping
int Fail(CODE4* code, int error);  // stores a negative or open error in the context
int Flush(DATA4St* data);          // writes a changed record buffer
int RebuildTags(DATA4St* data);    // under the latch, with the counter odd
int Recover(DATA4St* data);        // under the latch, when the counter is odd
void ForgetPositions(DATA4St* data);
std::string TablePath(const CODE4* code, const char* name, bool add_extension);
std::string IndexPathFor(const std::string& table_path);

// Marks `file` open, shared or alone; a shared mark waits for a header repair that holds the
// file alone (file4repairHold). 0, or the errno value of the last attempt.
int TakeOpenMark(platform::os::File& file, bool alone);

// Holds the writers' latch of a table while it lives.
int TakeLatchSlot(DATA4St* data);  // on opening a table with an index
// Whether a writer holds the latch of the table's index now: only a hint, for work that a
// writer can do while it would wait anyway.
bool LatchBusy(DATA4St* data);
class Latch {
 public:
  explicit Latch(DATA4St* data);
  ~Latch();
  Latch(const Latch&) = delete;
  Latch& operator=(const Latch&) = delete;
  bool held() const { return held_; }

 private:
  DATA4St* data_;
  bool held_ = false;
};

// Runs a read against a stable view: the counter even and unchanged from before to after.
// A counter left odd by a writer that died is repaired first, under the latch.
template <typename Read>
int ReadStable(DATA4St* data, Read read);

// Record locks.
int LockRecord(DATA4St* data, uint32_t recno, bool release_others);
int TryRecord(DATA4St* data, uint32_t recno);      // one try: 0, or the errno value
int ReleaseRecord(DATA4St* data, uint32_t recno);  // however it is held
int UnlockAll(DATA4St* data);
bool HoldsRecord(DATA4St* data, uint32_t recno);
int Release(DATA4St* data, uint64_t offset, uint64_t length);  // unlocks, trying again

// Marks the locks taken while it lives as short: held for the change under way only.
class ShortLockScope {
 public:
  explicit ShortLockScope(DATA4St* data) : data_(data), saved_(data->short_locks) {
    data->short_locks = true;
  }
  ~ShortLockScope() { data_->short_locks = saved_; }
  ShortLockScope(const ShortLockScope&) = delete;
  ShortLockScope& operator=(const ShortLockScope&) = delete;

 private:
  DATA4St* data_;
  bool saved_;
};

}  // namespace platform::xbase

#include "platform/xbase/read_stable.h"
