// CZeplParser: the query parser. It turns a query text into a chain of parsed statements
// (query_records.h) against one table's columns.
//
// Design. A parse runs in passes over 8-bit text (code page 950), each a small named step:
//   1. ParseQueryString splits the text into statements at the word `in` between braces
//      ({S1} in {S2}); quoted values are data and never split.
//   2. Each statement goes through three text passes: escapes (\' \@ \# become marker bytes),
//      alias references (#NAME() outside parentheses), and hidden items ('!' moves an item
//      behind the others).
//   3. DisperseQueryStatement takes out the rename clause (AS <old:new,...>) and reads the
//      items one by one with the tokenizer (strtok.h): a name, its marks, and the ranges of
//      its content. A range is read by the value reader (quotes, E'exact', decimal points),
//      classified into a comparison flag, checked and converted by its column's type, and
//      stored; date and time columns first try the date and time parser (time_parser.h).
//      Command items (SUM, COUNT, TOP...) become commands.
//   4. The statement is checked as a whole, and later statements against the one before.
// While a statement is parsed, escaped and quoted characters are held as the marker bytes
// 1 to 7 so that no separator of the grammar can match them; they are restored before a
// value is stored. The second byte of a double-byte character is never a separator, a mark
// or an escape: every scan steps over whole characters.
//
// Results: 1 parsed, 0 failed, -40 syntax error, -43 a value longer than its column or a
// numeric overflow. Every block the parser and its results use comes from the caller's pool,
// and after any parse, good or bad, once the chain is freed with FreeQueryStatement, the pool
// holds only what the parser object itself keeps.
#pragma once

#include <cstdint>

#include "foundation/format/date_format.h"
#include "query/alias.h"
#include "query/column_list.h"
#include "query/query_records.h"

namespace merovane {

struct LPMEM;
struct STRTOK;
class CFdbFile;

// Limits of the item fields: each holds at most 599 characters as read from the query.
inline constexpr uint32_t kFieldLimit = 599;
// Room of a field: a character value padded to its column takes up to twice the limit in
// bytes when it holds double-byte characters.
inline constexpr uint32_t kFieldRoom = 2 * (kFieldLimit + 1);
// A range's raw text holds at most 59,999 characters.
inline constexpr uint32_t kRangeTextLimit = 59999;
inline constexpr uint32_t kMaxSegments = 600;

// One rename of a rename clause. Renames hold for every later statement of the same parse and
// of later parses by the same parser.
struct RENAMECOL {
  char* new_name;  // pool text
  char* old_name;  // pool text, as written in the clause
  uint16_t column;
};

// The segment table of one mask while an item is read.
struct SegmentTable {
  uint16_t count;
  QRYINEX segments[kMaxSegments];
};

// The command working record of an item.
struct FFPCMD {
  uint8_t content_kind;  // ContentKind
  STACKITEM* postfix;
  uint16_t postfix_count;
  char* expression;  // pool text
  int32_t top_count;
};

// The working data of one item, reset for every item.
struct ItemWork {
  char name[kFieldRoom];
  char from[kFieldRoom];
  char to[kFieldRoom];
  char include[kFieldRoom];
  char exclude[kFieldRoom];
  uint8_t link;        // RangeLink
  uint8_t comparison;  // ComparisonFlag
  uint8_t include_exact;
  uint8_t exclude_exact;
  uint8_t from_quoted;
  uint8_t to_quoted;
  uint8_t include_quoted;
  uint8_t exclude_quoted;
  uint8_t from_operator;  // from is '<' or '>' followed by a quoted value
  SegmentTable include_segments;
  SegmentTable exclude_segments;
  QRYINFO info;  // the condition being built
  FFPCMD cmd;
};

// Marker bytes that protect characters while a statement is parsed.
enum MarkerByte : char {
  kMarkEscapedQuote = 1,
  kMarkEscapedAt = 2,
  kMarkEscapedHash = 3,
  kMarkQuotedBlank = 4,  // a blank at the start or at the end of a quoted value
  kMarkQuotedStar = 5,
  kMarkQuotedQuestion = 6,
  kMarkQuotedEmpty = 7,  // a quoted value that is empty or all blanks
};

class CZeplParser {
 public:
  // Over a column array (column_list.h). A null alias source makes the parser create and own
  // an empty CAlias. failed() tells whether construction completed.
  CZeplParser(const MPCOLINFO* columns, uint16_t count, uint16_t fact_count,
              CAlias_Interface* alias, const DATEFORMAT* date_mask, LPMEM* pool);
  // Over a column source that describes its columns as a tree.
  CZeplParser(CFdbFile* source, LPMEM* pool, const DATEFORMAT* date_mask);
  CZeplParser(CFdbFile* source, LPMEM* pool);
  ~CZeplParser();
  CZeplParser(const CZeplParser&) = delete;
  CZeplParser& operator=(const CZeplParser&) = delete;

  bool failed() const { return failed_; }
  LPMEM* pool() const { return pool_; }
  const MPCOLINFO* columns() const { return columns_; }
  uint16_t column_count() const { return column_count_; }
  uint16_t fact_column_count() const { return fact_column_count_; }
  const RENAMECOL* renames() const { return renames_; }
  uint16_t rename_count() const { return rename_count_; }
  const DATEFORMAT& date_mask() const { return date_mask_; }

  // The whole query: 1, 0, -40 or -43. *chain must be null on entry; free it with
  // FreeQueryStatement whatever the result.
  int16_t ParseQueryString(const char* text, QRYSTMT** chain);
  // Frees a chain into `pool` (null: the parser's). 1 freed and *chain nulled; 0 for a null
  // address or a failed release.
  int16_t FreeQueryStatement(QRYSTMT** chain, LPMEM* pool);

  // One statement after the text passes: 1, 0 rename clause failed, 6 empty, -1 null text,
  // -40, -43. *stmt is written only on success.
  int16_t DisperseQueryStatement(char* text, QRYSTMT** stmt);
  // Takes the rename clause out of the text; 1 or 0.
  int16_t RenameCheck(char* text, char** out);
  // The descriptor a name stands for (column, short name or rename), or null.
  const MPCOLINFO* ffpIsDdfColumn(const char* name, uint16_t* column, uint16_t* type_or_kind);
  // The parser's descriptor of a column, or null.
  const MPCOLINFO* ffpGetDdfColumn(uint16_t column) const;

  int16_t ffpAddQURYINFO(LPMEM* pool, QRYSTMT* stmt, const QRYINFO* info);
  int16_t ffpPackQRYINFO(ItemWork* work, const MPCOLINFO* column, bool range, SegmentTable* include,
                         SegmentTable* exclude);
  int16_t ffpPackQRYINFOStr(const char* value, char* out, uint32_t size, const MPCOLINFO* column,
                            uint8_t mode, SegmentTable* segments, bool exact);
  int16_t FFParserPackDateFormat(const char* value, char* out, uint32_t size, uint8_t mode);
  int16_t FFParserPackPeriodFormat(const char* value, char* out, uint32_t size, uint8_t mode);
  uint16_t ffpPackInEx(SegmentTable* table, const char* mask);
  int16_t ffpPackData(QRYSTMT* stmt, QRYINFO* info, ItemWork* work, bool range, uint8_t hide,
                      uint16_t date_kind, uint32_t level_start, uint32_t level_length, int32_t brk,
                      bool reserve, SegmentTable* include, SegmentTable* exclude, FFPCMD* cmd);
  int16_t ffpAddQURYRANGE(LPMEM* pool, const MPCOLINFO* column, QRYINFO* info, ItemWork* work,
                          uint16_t column_index, SegmentTable* include, SegmentTable* exclude);
  int16_t ffpCheckCmdContentType(uint8_t cmd_type, const char* argument);
  int16_t ffpChecking(QRYSTMT* stmt);
  int16_t ffpConvertCaseSUM(QRYSTMT* stmt);

  void* FF_Alloc(uint32_t size);
  int FF_Free(void* block, uint32_t size);
  int16_t GetLpMem(LPMEM** out);

  // Columns of arithmetic expressions.
  int16_t GetColumnIndex(const char* name, uint16_t* column, bool allow_index);
  int16_t GetColumnType(uint16_t column, uint16_t* type, uint16_t* front, uint16_t* back,
                        uint16_t* date_kind);
  uint16_t ConvertColumnNo(uint16_t column);
  int16_t GetMathCommandColumn(FFPCMD cmd, uint16_t* column);
  int16_t CompareValueColumn(uint16_t* columns, uint16_t count, uint16_t* column);

  // Writing statements back as canonical query text, cutting and copying them. The text of
  // a chain parses back to the same statements. NormalizeQuery gives a 10,240-byte block of
  // the parser's pool (free it with FF_Free and that size); the other texts are pool strings
  // (FreeStr), null when there is nothing to write. A null mask means the parser's own.
  // Results: 1; -1 null arguments or a date kind without a form; -2 no memory; -11 a column
  // type without values; -38 a postfix copy failed; -73 a statement without conditions; 0 a
  // value that cannot be written, an overlong text or an empty expression text.
  int16_t NormalizeQuery(const char* text, char** out, DATEFORMAT* mask);
  int16_t NormalizeQuery(QRYSTMT* stmt, char** out, DATEFORMAT* mask);
  int16_t NormalizeColumn(QRYINFO* info, char** out, DATEFORMAT* mask);
  int16_t NormalizeRange(QRYRANGE* range, QRYINFO* info, char** out, DATEFORMAT* mask,
                         uint8_t date_kind);
  int16_t NormalizeChar(QRYRANGE* range, QRYINFO* info, char** out);
  int16_t NormalizeNumeric(QRYRANGE* range, QRYINFO* info, char** out);
  int16_t NormalizePeriod(QRYRANGE* range, QRYINFO* info, char** out);
  int16_t NormalizeDate(QRYRANGE* range, QRYINFO* info, char** out, DATEFORMAT* mask,
                        uint8_t date_kind);
  int16_t NormalizeCommand(QRYSTMT* stmt, char** out);
  int16_t CutCommand(QRYCMD* cmd, char** out, LPMEM* pool);
  // The conditions of one statement into `buffer`, which must hold 10,240 bytes.
  int16_t ZEPLCutCommand(QRYSTMT* stmt, char* buffer, DATEFORMAT* mask);
  // One query per command (conditions and that command) in `pool`: an array of *count texts,
  // an entry null where its command gives no text.
  int16_t CutMultiSumQuery(QRYSTMT* stmt, LPMEM* pool, char*** texts, uint32_t* count,
                           DATEFORMAT* mask);
  // The shape of a statement: command, content kind, display flag, columns and expression.
  int16_t PackQueryID(QRYSTMT* stmt, char** out);
  // A deep copy of a chain in the parser's pool; a failed copy leaves nothing behind.
  int16_t CopyQueryStatement(QRYSTMT* source, QRYSTMT** copy);
  int16_t CopyQueryRange(QRYINFO* source, QRYINFO* target, LPMEM* pool);

 private:
  bool CopyColumns(const MPCOLINFO* columns, uint16_t count);
  void DoClear();

  // Statement grammar steps (statement_items.cpp, value_reader.cpp, rename_clause.cpp,
  // commands.cpp).
  int16_t TakeRenameClause(char* text, bool* present);
  int16_t ReadItem(STRTOK* tok, const char* text, QRYSTMT* stmt, ItemWork* work, uint16_t ordinal,
                   bool* display_used, int32_t* last_comma, int32_t* brk);
  int16_t ReadRange(STRTOK* tok, const char* text, QRYSTMT* stmt, ItemWork* work, uint8_t hide,
                    bool reserve, uint32_t item_start, uint32_t content_start, int32_t* last_comma,
                    int32_t* brk);
  int32_t ReadValueFields(STRTOK* tok, ItemWork* work, bool* range);
  int16_t ReadCommand(STRTOK* tok, const char* text, QRYSTMT* stmt, ItemWork* work,
                      uint8_t cmd_type, uint8_t hide, uint32_t item_start, uint32_t content_start,
                      int32_t* last_comma, int32_t* brk);
  int16_t StoreCommand(QRYSTMT* stmt, ItemWork* work, uint8_t hide);
  void ApplyRenames(char* argument) const;
  int16_t CheckStatement(QRYSTMT* stmt);
  int16_t ApplyRename(const char* old_name, const char* new_name);

  bool failed_ = true;
  LPMEM* pool_ = nullptr;
  CAlias_Interface* alias_ = nullptr;
  bool owns_alias_ = false;
  DATEFORMAT date_mask_{};
  MPCOLINFO* columns_ = nullptr;
  uint16_t fact_column_count_ = 0;
  uint16_t column_count_ = 0;
  RENAMECOL* renames_ = nullptr;
  uint16_t rename_count_ = 0;
};

// Restores the marker bytes of a text in place: mode 0 to plain characters (1-3 only), mode 1
// back to the two-character escapes (1-3 only), mode 2 everything. False for a null text or
// pool, or no memory.
bool ffpCvntContent(LPMEM* pool, char* text, uint8_t mode);
// 1 when the two texts are equal ignoring case, else 0 (also when either is null).
int16_t ffpInsensitiveStrcmp(const char* a, const char* b);
// Trims blanks and tabs at both ends; mode 1 also strips one pair of enclosing quotes;
// strip_all removes every blank and tab. 1 when both trims succeeded.
int16_t FFParserCutSpace(char* text, uint8_t mode, bool strip_all);

}  // namespace merovane
