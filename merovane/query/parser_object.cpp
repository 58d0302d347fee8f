// The parser object: its columns, date mask, alias source and rename table, and the small
// text helpers shared by the parse.
#include <cstring>
#include <new>
#include <string>

#include "foundation/memory/lpmem.h"
#include "foundation/text/fstr.h"
#include "query/dbcs.h"
#include "query/pool_array.h"
#include "query/query_strings.h"
#include "query/zepl_parser.h"

namespace merovane {

CZeplParser::CZeplParser(const MPCOLINFO* columns, uint16_t count, uint16_t fact_count,
                         CAlias_Interface* alias, const DATEFORMAT* date_mask, LPMEM* pool)
    : pool_(pool) {
  if (columns == nullptr || count == 0 || pool == nullptr) return;
  renames_ = static_cast<RENAMECOL*>(MemAlloc(pool, count * sizeof(RENAMECOL)));
  columns_ = static_cast<MPCOLINFO*>(MemAlloc(pool, count * sizeof(MPCOLINFO)));
  column_count_ = count;
  fact_column_count_ = fact_count;
  if (renames_ == nullptr || columns_ == nullptr || !CopyColumns(columns, count)) {
    DoClear();
    return;
  }
  if (alias != nullptr) {
    alias_ = alias;
  } else {
    void* block = MemAlloc(pool, sizeof(CAlias));
    if (block == nullptr) {
      DoClear();
      return;
    }
    alias_ = new (block) CAlias(pool);
    owns_alias_ = true;
  }
  if (date_mask != nullptr) date_mask_ = *date_mask;
  failed_ = false;
}

bool CZeplParser::CopyColumns(const MPCOLINFO* columns, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    const MPCOLINFO& from = columns[i];
    MPCOLINFO& to = columns_[i];
    if (from.name == nullptr || CreateStr(pool_, from.name, &to.name) != 1) return false;
    if (from.short_name != nullptr && *from.short_name != '\0' &&
        CreateStr(pool_, from.short_name, &to.short_name) != 1)
      return false;
    to.width = from.width;
    to.actual_length = from.actual_length;
    to.type = from.type;
    to.front_digits = from.front_digits;
    to.back_digits = from.back_digits;
    to.start_pos = from.start_pos;
    to.maximum = from.maximum;
    to.index_column = from.index_column;
  }
  return true;
}

CZeplParser::~CZeplParser() { DoClear(); }

void CZeplParser::DoClear() {
  if (pool_ == nullptr) return;
  if (columns_ != nullptr) {
    for (uint16_t i = 0; i < column_count_; ++i) {
      if (columns_[i].name != nullptr) FreeStr(pool_, &columns_[i].name);
      if (columns_[i].short_name != nullptr) FreeStr(pool_, &columns_[i].short_name);
    }
    MemFree(pool_, columns_, column_count_ * sizeof(MPCOLINFO));
  }
  if (renames_ != nullptr) {
    for (uint16_t i = 0; i < rename_count_; ++i) {
      if (renames_[i].new_name != nullptr) FreeStr(pool_, &renames_[i].new_name);
      if (renames_[i].old_name != nullptr) FreeStr(pool_, &renames_[i].old_name);
    }
    // The table has one entry per column.
    MemFree(pool_, renames_, column_count_ * sizeof(RENAMECOL));
  }
  if (owns_alias_ && alias_ != nullptr) {
    auto* own = static_cast<CAlias*>(alias_);
    own->~CAlias();
    MemFree(pool_, own, sizeof(CAlias));
  }
  columns_ = nullptr;
  renames_ = nullptr;
  alias_ = nullptr;
  owns_alias_ = false;
  column_count_ = 0;
  rename_count_ = 0;
  failed_ = true;
}

void* CZeplParser::FF_Alloc(uint32_t size) { return MemAlloc(pool_, size); }

int CZeplParser::FF_Free(void* block, uint32_t size) { return MemFree(pool_, block, size); }

int16_t CZeplParser::GetLpMem(LPMEM** out) {
  if (out != nullptr) *out = pool_;
  return 1;
}

const MPCOLINFO* CZeplParser::ffpGetDdfColumn(uint16_t column) const {
  return columns_ != nullptr && column < column_count_ ? &columns_[column] : nullptr;
}

bool ffpCvntContent(LPMEM* pool, char* text, uint8_t mode) {
  if (pool == nullptr || text == nullptr) return false;
  const size_t length = std::strlen(text);
  auto* out = static_cast<char*>(MemAlloc(pool, static_cast<uint32_t>(2 * length + 2)));
  if (out == nullptr) return false;
  size_t n = 0;
  {
    for (size_t i = 0; i < length; ++i) {
      const char c = text[i];
      const char plain = c == kMarkEscapedQuote ? '\'' : c == kMarkEscapedAt ? '@' : '#';
      if (c >= kMarkEscapedQuote && c <= kMarkEscapedHash) {
        if (mode == 1) out[n++] = '\\';
        out[n++] = plain;
      } else if (mode == 2 && c == kMarkQuotedBlank) {
        out[n++] = ' ';
      } else if (mode == 2 && c == kMarkQuotedStar) {
        out[n++] = '*';
      } else if (mode == 2 && c == kMarkQuotedQuestion) {
        out[n++] = '?';
      } else if (mode == 2 && c == kMarkQuotedEmpty) {
        // An empty quoted value: one blank, and the padding of its column after it.
        out[n++] = ' ';
      } else {
        out[n++] = c;
      }
    }
  }
  out[n] = '\0';
  // Mode 1 lengthens the text by one byte per escape: its buffer must have that room.
  std::memcpy(text, out, n + 1);
  MemFree(pool, out, static_cast<uint32_t>(2 * length + 2));
  return true;
}

int16_t ffpInsensitiveStrcmp(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return 0;
  return EqualsIgnoringCase(a, b) ? 1 : 0;
}

int16_t FFParserCutSpace(char* text, uint8_t mode, bool strip_all) {
  if (text == nullptr) return 0;
  bool ok = Trim(text);
  const size_t length = std::strlen(text);
  if (mode == 1 && length >= 2 && text[0] == '\'' && text[length - 1] == '\'') {
    std::memmove(text, text + 1, length - 2);
    text[length - 2] = '\0';
    ok = Trim(text) && ok;
  }
  if (strip_all) {
    size_t n = 0;
    for (size_t i = 0; text[i] != '\0'; ++i)
      if (text[i] != ' ' && text[i] != '\t') text[n++] = text[i];
    text[n] = '\0';
  }
  return ok ? 1 : 0;
}

}  // namespace merovane
