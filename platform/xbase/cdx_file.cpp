#include "platform/xbase/cdx_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/os/bytes.h"
#include "platform/xbase/cdx_tree.h"
#include "platform/xbase/engine.h"

namespace platform::xbase {
namespace {

constexpr size_t kCounterAt = 8;
constexpr size_t kFreeHeadAt = 4;
constexpr size_t kBlockSizeAt = 36;
constexpr size_t kEndInUseAt = 40;
constexpr size_t kFreeCountAt = 44;
constexpr size_t kNoteAt = 48;
constexpr size_t kNoteCapacityAt = 52;
constexpr size_t kNoteHeader = 24;
constexpr size_t kExpressionAt = 512;
constexpr uint32_t kDirectoryKeyLength = 10;
// The memory that one open file's leaf summaries may take; past it they are made anew. A tag of
// a million rows of the ledger takes about 2 MB.
constexpr size_t kSummaryBudget = size_t{8} << 20;
// What each place in the pool takes beside the records that a large summary keeps on the heap.
// The budget counts the memory that the pool holds, in use or kept for the next summaries, as
// each summary was made: an edit in place that adds a point may grow one a little past that.
constexpr size_t kSummaryNode = sizeof(LeafSummary);
// A slot for each block of the file: eight bytes a block, beside the budget, up to the highest
// block that has had a summary.

constexpr uint64_t kFnvBasis = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// FNV-1a taken eight bytes at a time (little-endian), then byte by byte over the rest. A
// multiplication carries a difference only upward, so without `fold` two images that differ only
// in the high bytes of their words leave only the hash's top bits apart and collide often; with
// it the hash's high half goes into its low half after each word, and a difference anywhere
// reaches every bit of what follows.
uint64_t WordCheck(const uint8_t* bytes, size_t count, bool fold) {
  uint64_t hash = kFnvBasis;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    hash =
        (hash ^ platform::os::LoadU64(reinterpret_cast<const std::byte*>(bytes + i))) * kFnvPrime;
    if (fold) hash ^= hash >> 32;
  }
  for (; i < count; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
  return hash;
}

// The note's check. A write notes every row, so the check runs on every write.
uint64_t NoteCheck(const uint8_t* bytes, size_t count) { return WordCheck(bytes, count, true); }

// The checks that earlier writers gave their notes, by words without the fold or byte by byte
// all through: a note that one of them left when it died still reads.
bool EarlierNoteCheck(const uint8_t* bytes, size_t count, uint64_t check) {
  if (WordCheck(bytes, count, false) == check) return true;
  uint64_t hash = kFnvBasis;
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
  return hash == check;
}

uint32_t* CounterWord(std::byte* data) { return reinterpret_cast<uint32_t*>(data + kCounterAt); }

void WriteTagHeader(std::byte* header, const TagHeader& tag, uint32_t root) {
  platform::os::StoreU32(header, root);
  platform::os::StoreU16(header + 12, static_cast<uint16_t>(tag.key_length));
  header[14] = static_cast<std::byte>(tag.options);
  header[15] = std::byte{1};
  platform::os::StoreU16(header + 502, tag.descending ? 1 : 0);
  const auto expression_length = static_cast<uint16_t>(tag.expression.size() + 1);
  platform::os::StoreU16(header + 504, expression_length);
  platform::os::StoreU16(header + 506, static_cast<uint16_t>(tag.filter.size() + 1));
  platform::os::StoreU16(header + 510, expression_length);
  std::memcpy(header + kExpressionAt, tag.expression.data(), tag.expression.size());
  std::memcpy(header + kExpressionAt + expression_length, tag.filter.data(), tag.filter.size());
}

}  // namespace

bool ParseTagHeader(const std::byte* header, size_t length, TagHeader* tag) {
  tag->key_length = platform::os::LoadU16(header + 12);
  tag->options = static_cast<uint8_t>(header[14]);
  tag->descending = platform::os::LoadU16(header + 502) != 0;
  const size_t expression_length = platform::os::LoadU16(header + 504);
  const size_t filter_length = platform::os::LoadU16(header + 506);
  if (tag->key_length == 0 || tag->key_length > kMaxKeyLength) return false;
  if (expression_length == 0 || filter_length == 0 ||
      kExpressionAt + expression_length + filter_length > length)
    return false;
  const char* text = reinterpret_cast<const char*>(header + kExpressionAt);
  tag->expression.assign(text, strnlen(text, expression_length));
  text += expression_length;
  tag->filter.assign(text, strnlen(text, filter_length));
  return true;
}

uint32_t IndexFile::HeaderField(size_t at) const {
  return platform::os::LoadU32(file_.data() + at);
}
void IndexFile::SetHeaderField(size_t at, uint32_t value) {
  platform::os::StoreU32(file_.data() + at, value);
}

uint32_t IndexFile::Counter() const {
  return __builtin_bswap32(__atomic_load_n(CounterWord(file_.data()), __ATOMIC_ACQUIRE));
}

void IndexFile::BeginChange() {
  const uint32_t before = Counter();
  const uint32_t odd = before | 1u;
  CarrySummaries(before, odd);
  __atomic_store_n(CounterWord(file_.data()), __builtin_bswap32(odd), __ATOMIC_RELAXED);
  __atomic_thread_fence(__ATOMIC_RELEASE);
}

void IndexFile::EndChange() {
  const uint32_t before = Counter();
  const uint32_t even = (before | 1u) + 1;
  CarrySummaries(before, even);
  __atomic_store_n(CounterWord(file_.data()), __builtin_bswap32(even), __ATOMIC_RELEASE);
}

void IndexFile::DropStaleSummaries() {
  if (Counter() != summaries_counter_) DropSummaries();
}

void IndexFile::CarrySummaries(uint32_t from, uint32_t to) {
  if (summaries_counter_ != from) DropSummaries();
  summaries_counter_ = to;
}

void IndexFile::DropSummaries() {
  if (summaries_in_pool_ == 0) return;
  summaries_in_pool_ = 0;
  free_places_.clear();
  if (++summary_generation_ == 0) {
    // Slots that old may carry any generation: after the wrap they are all cleared.
    std::fill(summary_slots_.begin(), summary_slots_.end(), SummarySlot{});
    summary_generation_ = 1;
  }
}

void IndexFile::ReleaseSummaries() {
  DropSummaries();
  summary_pool_ = {};
  summary_bytes_ = 0;
}

void IndexFile::ForgetSummaries() {
  ReleaseSummaries();
  summary_slots_ = {};
}

size_t IndexFile::SlotOf(uint32_t offset) const {
  if (offset % block_size_ != 0) return kNoSlot;
  return offset >> (block_size_ == 4096 ? 12 : 9);
}

LeafSummary* IndexFile::FindSummary(uint32_t offset) {
  const size_t slot = SlotOf(offset);
  if (slot >= summary_slots_.size()) return nullptr;
  const SummarySlot& found = summary_slots_[slot];
  return found.generation == summary_generation_ ? &summary_pool_[found.place] : nullptr;
}

void IndexFile::DropSummary(uint32_t offset) {
  if (FindSummary(offset) == nullptr) return;
  SummarySlot& slot = summary_slots_[SlotOf(offset)];
  free_places_.push_back(slot.place);
  slot.generation = 0;
}

void IndexFile::PrefetchForSeek(uint32_t offset, const uint8_t* key, uint32_t recno) {
  if (summaries_in_pool_ == 0 || Counter() != summaries_counter_) return;
  const LeafSummary* summary = FindSummary(offset);
  // A place in the pool that holds no summary made for this leaf yet has nothing to go by.
  if (summary == nullptr || summary->key_length == 0) return;
  summary->Prefetch();
  const ptrdiff_t point = summary->Before(key, recno);
  prefetched_ = {offset, summary, summary_generation_, point};
  if (point < 0) return;
  const LeafSummary::Point from = summary->point(static_cast<size_t>(point));
  // The entries from the point on, and the stored bytes below the point's own; a prefetch of a
  // wrong place costs nothing but the lines.
  const size_t entries = kLeafHeader + size_t{from.index} * summary->entry_width;
  const std::byte* block = Block(offset);
  if (block == nullptr) return;
  constexpr uint32_t kLines = 3;
  for (uint32_t line = 0; line < kLines; ++line) {
    if (entries + 64 * line < block_size_) __builtin_prefetch(block + entries + 64 * line);
    if (from.begin >= 64 * (line + 1) && from.begin <= block_size_)
      __builtin_prefetch(block + from.begin - 64 * (line + 1));
  }
}

ptrdiff_t IndexFile::TakePrefetchedPoint(uint32_t offset, const LeafSummary* summary) {
  // The summary's place may since have gone to another leaf, or all of them have been dropped.
  const bool same = summary != nullptr && prefetched_.summary == summary &&
                    prefetched_.offset == offset && prefetched_.generation == summary_generation_ &&
                    FindSummary(offset) == summary;
  const ptrdiff_t point = prefetched_.point;
  ForgetPrefetchedPoint();
  return same ? point : LeafSummary::kNotAsked;
}

void IndexFile::GivePlace(uint32_t offset) {
  // The slots grow by doubling to reach this block: never past the blocks sought, however
  // long a damaged file says it is or is with a hole. An offset between blocks, which only a
  // damaged file gives, gets no summary.
  const size_t slot = SlotOf(offset);
  if (slot == kNoSlot) return;
  if (slot >= summary_slots_.size()) {
    const size_t most = (uint64_t{1} << 32) / block_size_;  // block offsets are 32 bits
    summary_slots_.resize(std::min(std::max(slot + 1, 2 * summary_slots_.size()), most));
  }
  uint32_t place = summaries_in_pool_;
  if (!free_places_.empty()) {
    place = free_places_.back();
    free_places_.pop_back();
  } else {
    if (place == summary_pool_.size()) {
      if (summary_bytes_ + kSummaryNode > kSummaryBudget) {
        ReleaseSummaries();
        place = 0;
      }
      summary_pool_.emplace_back();
      summary_bytes_ += kSummaryNode;
    }
    ++summaries_in_pool_;
  }
  summary_pool_[place].key_length = 0;  // not yet made
  summary_slots_[slot] = {summary_generation_, place};
}

LeafSummary* IndexFile::Summary(uint32_t offset, const NodeShape& shape) {
  const uint32_t now = Counter();
  if (now != summaries_counter_) {
    DropSummaries();
    if ((now & 1) != 0) return nullptr;  // another writer is at work
    summaries_counter_ = now;
  }
  // A leaf gets its summary when it is wanted a second time under the same counter: while
  // other writers keep moving it, making summaries would cost more than it saves. The first
  // time it gets a place in the pool, with nothing made yet.
  LeafSummary* summary = FindSummary(offset);
  if (summary == nullptr) {
    if (Block(offset) != nullptr) GivePlace(offset);
    return nullptr;
  }
  if (summary->key_length == shape.key_length) return summary;
  const std::byte* block = Block(offset);
  const size_t had = summary->bytes();
  if (block == nullptr || !summary->Build(block, shape)) {
    DropSummary(offset);
    return nullptr;
  }
  summary_bytes_ += summary->bytes() - std::min(had, summary->bytes());
  // Made from what a writer may have been changing meanwhile: kept only if the counter stood
  // still.
  __atomic_thread_fence(__ATOMIC_ACQUIRE);
  if (Counter() != now) {
    DropSummary(offset);
    return nullptr;
  }
  if (summary_bytes_ > kSummaryBudget) {
    // The pool is given back, all but this summary, which starts it again.
    LeafSummary kept = std::move(*summary);
    ReleaseSummaries();
    summary_bytes_ = kSummaryNode + kept.bytes();
    summary_pool_.push_back(std::move(kept));
    summaries_in_pool_ = 1;
    summary_slots_[SlotOf(offset)] = {summary_generation_, 0};
    return &summary_pool_[0];
  }
  return summary;
}

uint32_t IndexFile::Root(const TagHeader& tag) {
  if (tag.offset == 0) return HeaderField(0);
  const std::byte* header = Block(tag.offset);
  return header == nullptr ? 0 : platform::os::LoadU32(header);
}

void IndexFile::SetRoot(const TagHeader& tag, uint32_t root) {
  if (tag.offset == 0) {
    SetHeaderField(0, root);
    return;
  }
  if (std::byte* header = WritableBlock(tag.offset)) platform::os::StoreU32(header, root);
}

uint32_t IndexFile::EndInUse() const {
  const uint32_t end = HeaderField(kEndInUseAt);
  if (end != 0) return end;
  return static_cast<uint32_t>(std::min<uint64_t>(file_.known_length(), 0xFFFFF000u) / block_size_ *
                               block_size_);
}

int IndexFile::Open(const std::string& path, bool writable) {
  tags_.clear();
  ForgetSummaries();
  if (const int error = file_.Open(path, writable)) return error == ENOENT ? e4fileFind : e4open;
  if (file_.Reach(kHeaderLength512) != 0) return e4index;
  const uint32_t size = HeaderField(kBlockSizeAt);
  block_size_ = size == 0 ? 512 : size;
  if (block_size_ != 512 && block_size_ != 4096) return e4index;
  if (file_.Reach(header_length()) != 0) return e4index;
  return ReadDirectory();
}

int IndexFile::ReadDirectory() {
  TagHeader directory;
  directory.key_length = kDirectoryKeyLength;
  TagTree tree(this, &directory, 0x20);
  TreePosition at;
  int result = tree.First(&at);
  while (result == 0) {
    TagHeader tag;
    const uint8_t* key = at.node.key(at.index, kDirectoryKeyLength);
    tag.name.assign(reinterpret_cast<const char*>(key), kDirectoryKeyLength);
    tag.name.erase(tag.name.find_last_not_of(' ') + 1);
    tag.offset = at.node.recnos[at.index];
    const std::byte* header = Block(tag.offset);
    if (header == nullptr || file_.Reach(uint64_t{tag.offset} + header_length()) != 0 ||
        !ParseTagHeader(header, header_length(), &tag))
      return e4index;
    // An interior node must hold two of the tag's entries, or no split could be stored and a
    // rebuild would stack nodes of one child for ever.
    if (InteriorCapacity(NodeShape{block_size_, tag.key_length, 0}) < 2) return e4index;
    tags_.push_back(std::move(tag));
    if (tags_.size() > 10000) return e4index;
    result = tree.Next(&at);
  }
  return result == r4eof ? 0 : e4index;
}

int IndexFile::Reserve(uint32_t blocks) {
  const uint64_t end = EndInUse();
  const auto available = [&] {
    return HeaderField(kFreeCountAt) +
           (file_.known_length() > end ? (file_.known_length() - end) / block_size_ : 0);
  };
  if (available() >= blocks) return 0;
  if (const int error = file_.Refresh()) return error;
  if (available() >= blocks) return 0;
  // A header that claims more than the file holds is damaged: growing the file up to its
  // claim could take gigabytes of disk for one change.
  if (end > file_.known_length()) return e4index;
  // The file grows by a chunk, so that the next changes need not grow it; on a nearly full
  // disk by just what this change lacks.
  const uint64_t needed = end + (uint64_t{blocks} - HeaderField(kFreeCountAt)) * block_size_;
  if (needed > 0xFFFFF000u) return ENOSPC;  // block offsets are 32 bits
  const uint64_t chunk = std::max<uint64_t>(64, end / block_size_ / 8) * block_size_;
  const int error = file_.AllocateTo(std::min<uint64_t>(needed + chunk, 0xFFFFF000u));
  if (error != ENOSPC) return error;
  return file_.AllocateTo(needed);
}

uint32_t IndexFile::Allocate() {
  const uint32_t end = EndInUse();
  const uint32_t head = HeaderField(kFreeHeadAt);
  if (head != 0 && head != kNoBlock) {
    const std::byte* block = head < end && head % block_size_ == 0 ? Block(head) : nullptr;
    if (block != nullptr) {
      SetHeaderField(kFreeHeadAt, platform::os::LoadU32(block));
      const uint32_t count = HeaderField(kFreeCountAt);
      SetHeaderField(kFreeCountAt, count > 0 ? count - 1 : 0);
      return head;
    }
    // A damaged list is dropped: its blocks stay dead until the next rebuild.
    SetHeaderField(kFreeHeadAt, 0);
    SetHeaderField(kFreeCountAt, 0);
  }
  if (uint64_t{end} + block_size_ > file_.known_length()) return 0;
  SetHeaderField(kEndInUseAt, end + block_size_);
  return end;
}

void IndexFile::Free(uint32_t offset) {
  std::byte* block = WritableBlock(offset);
  if (block == nullptr) return;
  platform::os::StoreU32(block, HeaderField(kFreeHeadAt));
  SetHeaderField(kFreeHeadAt, offset);
  SetHeaderField(kFreeCountAt, HeaderField(kFreeCountAt) + 1);
}

int IndexFile::PrepareNote(uint32_t record_length) {
  const uint32_t needed = static_cast<uint32_t>(kNoteHeader) + record_length;
  const uint32_t at = HeaderField(kNoteAt);
  if (at != 0 && HeaderField(kNoteCapacityAt) >= needed && file_.Reach(uint64_t{at} + needed) == 0)
    return 0;
  const uint32_t blocks = (needed + block_size_ - 1) / block_size_;
  const uint32_t end = EndInUse();
  if (file_.Reach(end) != 0) return e4index;  // a damaged claim, as in Reserve
  if (const int error = file_.AllocateTo(uint64_t{end} + blocks * block_size_)) return error;
  SetHeaderField(kEndInUseAt, end + blocks * block_size_);
  SetHeaderField(kNoteAt, end);
  SetHeaderField(kNoteCapacityAt, blocks * block_size_);
  return 0;
}

void IndexFile::ClearNote() {
  if (const uint32_t at = HeaderField(kNoteAt)) platform::os::StoreU32(file_.data() + at, 0);
}

void IndexFile::WriteNote(uint32_t sequence, uint32_t recno, const uint8_t* image,
                          uint32_t length) {
  std::byte* note = file_.data() + HeaderField(kNoteAt);
  platform::os::StoreU32(note, sequence);
  platform::os::StoreU32(note + 4, recno);
  platform::os::StoreU32(note + 8, length);
  const uint64_t hash = NoteCheck(image, length) ^ (uint64_t{sequence} << 32 | recno);
  platform::os::StoreU32(note + 16, static_cast<uint32_t>(hash));
  platform::os::StoreU32(note + 20, static_cast<uint32_t>(hash >> 32));
  std::memcpy(note + kNoteHeader, image, length);
}

bool IndexFile::ReadNote(uint32_t record_length, RowNote* note) {
  const uint32_t at = HeaderField(kNoteAt);
  if (at == 0 || HeaderField(kNoteCapacityAt) < kNoteHeader + record_length ||
      file_.Reach(uint64_t{at} + kNoteHeader + record_length) != 0)
    return false;
  const std::byte* bytes = file_.data() + at;
  note->sequence = platform::os::LoadU32(bytes);
  note->recno = platform::os::LoadU32(bytes + 4);
  if (platform::os::LoadU32(bytes + 8) != record_length || note->recno == 0) return false;
  const auto* image = reinterpret_cast<const uint8_t*>(bytes + kNoteHeader);
  const uint64_t salt = uint64_t{note->sequence} << 32 | note->recno;
  const uint64_t stored =
      platform::os::LoadU32(bytes + 16) | uint64_t{platform::os::LoadU32(bytes + 20)} << 32;
  if ((NoteCheck(image, record_length) ^ salt) != stored &&
      !EarlierNoteCheck(image, record_length, stored ^ salt))
    return false;
  note->image.assign(image, image + record_length);
  return true;
}

int IndexFile::FixedBlocks(std::vector<bool>* used) {
  const uint32_t end = EndInUse();
  used->assign(end / block_size_ + 1, false);
  const auto mark = [&](uint64_t from, uint64_t length) {
    for (uint64_t at = from; at < from + length && at / block_size_ < used->size();
         at += block_size_)
      (*used)[at / block_size_] = true;
  };
  mark(0, header_length());
  for (const TagHeader& tag : tags_) mark(tag.offset, header_length());
  if (HeaderField(kNoteAt) != 0) mark(HeaderField(kNoteAt), HeaderField(kNoteCapacityAt));
  // The directory tree, walked from its root.
  std::vector<uint32_t> pending = {HeaderField(0)};
  NodeShape shape{block_size_, kDirectoryKeyLength, 0x20};
  size_t visited = 0;
  while (!pending.empty()) {
    const uint32_t offset = pending.back();
    pending.pop_back();
    if (offset == 0 || offset == kNoBlock) continue;
    const std::byte* block = Block(offset);
    Node node;
    if (block == nullptr || !DecodeNode(block, shape, &node) || ++visited > 100000) return e4index;
    mark(offset, block_size_);
    if (!node.leaf()) pending.insert(pending.end(), node.children.begin(), node.children.end());
  }
  return 0;
}

int IndexFile::StartRebuild() {
  std::vector<bool> used;
  if (const int error = FixedBlocks(&used)) return error;
  rebuild_free_.clear();
  rebuild_next_ = 0;
  // Only blocks inside the file can be free: a damaged header may claim more in use. Such a
  // claim is cut back to the file's last whole block, where the rebuild then grows it.
  if (file_.Refresh() != 0) return e4read;
  if (EndInUse() > file_.known_length()) {
    const uint64_t whole = std::min<uint64_t>(file_.known_length(), 0xFFFFF000u);
    SetHeaderField(kEndInUseAt, static_cast<uint32_t>(whole / block_size_ * block_size_));
  }
  const uint64_t end = EndInUse();
  for (uint32_t at = header_length(); at + block_size_ <= end; at += block_size_) {
    if (!used[at / block_size_]) rebuild_free_.push_back(at);
  }
  SetHeaderField(kFreeHeadAt, 0);
  SetHeaderField(kFreeCountAt, 0);
  return 0;
}

uint32_t IndexFile::AllocateForRebuild() {
  if (rebuild_next_ < rebuild_free_.size()) return rebuild_free_[rebuild_next_++];
  const uint32_t end = EndInUse();
  if (uint64_t{end} + block_size_ > file_.known_length()) {
    const uint64_t chunk = std::max<uint64_t>(64, end / block_size_ / 8) * block_size_;
    if (uint64_t{end} + chunk > 0xFFFFF000u || file_.AllocateTo(uint64_t{end} + chunk) != 0)
      return 0;
  }
  SetHeaderField(kEndInUseAt, end + block_size_);
  return end;
}

void IndexFile::FinishRebuild() {
  // Chained from the highest down, so that the list hands out the lowest first.
  for (size_t i = rebuild_free_.size(); i-- > rebuild_next_;) Free(rebuild_free_[i]);
  rebuild_free_.clear();
  rebuild_next_ = 0;
}

int IndexFile::Create(const std::string& path, uint32_t block_size,
                      const std::vector<TagHeader>& tags, uint32_t record_length) {
  const uint32_t header = block_size == 512 ? kHeaderLength512 : block_size;
  std::vector<std::byte> bytes(header * (tags.size() + 1));
  TagHeader directory;
  directory.key_length = kDirectoryKeyLength;
  directory.options = 0xE0;
  WriteTagHeader(bytes.data(), directory, 0);
  platform::os::StoreU32(bytes.data() + kBlockSizeAt, block_size == 512 ? 0 : block_size);
  platform::os::StoreU32(bytes.data() + kEndInUseAt, static_cast<uint32_t>(bytes.size()));
  for (size_t i = 0; i < tags.size(); ++i)
    WriteTagHeader(bytes.data() + header * (i + 1), tags[i], 0);

  using platform::os::OpenMode;
  {
    platform::os::File file;
    if (platform::os::File::Open(path, OpenMode::kCreateAlways, &file) != 0) return e4create;
    if (file.WriteAt(0, bytes) != 0 || file.Allocate(0, bytes.size()) != 0) return e4write;
  }
  IndexFile index;
  if (const int error = index.file_.Open(path, true)) return error == ENOSPC ? e4write : e4create;
  index.block_size_ = block_size;
  if (index.PrepareNote(record_length) != 0) return e4write;
  for (size_t i = 0; i < tags.size(); ++i) {
    TagHeader tag = tags[i];
    tag.offset = static_cast<uint32_t>(header * (i + 1));
    index.tags_.push_back(tag);
  }
  if (index.StartRebuild() != 0) return e4create;
  for (const TagHeader& tag : index.tags_) {
    uint32_t root = 0;
    NodeShape shape{block_size, tag.key_length, 0};
    if (BuildTree(&index, shape, {}, {}, &root) != 0) return e4write;
    index.SetRoot(tag, root);
  }
  // The directory: tag names blank-padded to ten bytes, in name order, naming their headers.
  std::vector<std::pair<std::string, uint32_t>> names;
  for (const TagHeader& tag : index.tags_) {
    std::string name = tag.name;
    name.resize(kDirectoryKeyLength, ' ');
    names.emplace_back(name, tag.offset);
  }
  std::sort(names.begin(), names.end());
  std::vector<uint8_t> keys;
  std::vector<uint32_t> recnos;
  for (const auto& [name, offset] : names) {
    keys.insert(keys.end(), name.begin(), name.end());
    recnos.push_back(offset);
  }
  uint32_t root = 0;
  if (BuildTree(&index, NodeShape{block_size, kDirectoryKeyLength, 0x20}, keys, recnos, &root) != 0)
    return e4write;
  index.SetHeaderField(0, root);
  index.FinishRebuild();
  // Whole on disk before anyone renames it into place.
  return index.Sync() == 0 ? 0 : e4write;
}

}  // namespace platform::xbase
