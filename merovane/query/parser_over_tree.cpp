// The parser over a column source: its columns are the source's tree, flattened.
#include <new>
#include <vector>

#include "foundation/memory/lpmem.h"
#include "query/column_tree.h"
#include "query/fixed_digits.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

template <typename T>
T* NewArray(LPMEM* pool, uint32_t count) {
  return static_cast<T*>(MemAlloc(pool, static_cast<uint32_t>(count * sizeof(T))));
}

}  // namespace

CZeplParser::CZeplParser(CFdbFile* source, LPMEM* pool, const DATEFORMAT* date_mask) : pool_(pool) {
  if (source == nullptr || pool == nullptr) return;
  FFCOLINFO* tree = nullptr;
  uint16_t top_count = 0;
  uint16_t total = 0;
  if (source->GetColumnTree(pool, &tree, &top_count, true, true, &total, 0) != 1) return;
  FFCOLINFO* flat = nullptr;
  uint16_t count = 0;
  const int16_t packed = PackFFColInfoToLinear(pool, tree, top_count, total, &flat, &count);
  if (tree != nullptr) FreeFFColInfo(pool, &tree, top_count);
  if (packed != 1) return;

  renames_ = NewArray<RENAMECOL>(pool, count);
  columns_ = NewArray<MPCOLINFO>(pool, count);
  column_count_ = count;
  fact_column_count_ = top_count;
  std::vector<MPCOLINFO> described(count);
  for (uint16_t i = 0; i < count; ++i) {
    const FFCOLINFO& from = flat[i];
    MPCOLINFO& to = described[i];
    to.name = from.name != nullptr ? from.name : const_cast<char*>("");
    to.short_name = from.short_name;
    to.type = from.type;
    to.front_digits = from.front_digits;
    to.back_digits = from.back_digits;
    to.actual_length = from.display_length;
    to.width = from.width;
    to.start_pos = from.start_pos;
    to.index_column = from.index_text != nullptr;
    to.maximum = IsNumericType(from.type) && from.width >= 1 && from.width <= 18
                     ? static_cast<uint64_t>(aIntMax[from.width - 1])
                     : 0;
  }
  bool ok = renames_ != nullptr && columns_ != nullptr && CopyColumns(described.data(), count);
  FreeFFColInfo(pool, &flat, count);
  if (ok) {
    void* block = MemAlloc(pool, sizeof(CAlias));
    ok = block != nullptr;
    if (ok) {
      alias_ = new (block) CAlias(pool);
      owns_alias_ = true;
    }
  }
  if (!ok) {
    DoClear();
    return;
  }
  if (date_mask != nullptr) date_mask_ = *date_mask;
  failed_ = false;
}

CZeplParser::CZeplParser(CFdbFile* source, LPMEM* pool) : CZeplParser(source, pool, nullptr) {
  if (failed_) return;
  DATEFORMAT mask{};
  if (GetLocaleDateFormat(&mask) != 1) {
    DoClear();
    return;
  }
  date_mask_ = mask;
}

}  // namespace merovane
