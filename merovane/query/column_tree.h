// Columns described as a tree, and single stored fields of a record described by them.
//
// A column source (CFdbFile) describes a file's columns as top-level columns and index columns
// made of lower-level columns. The parser can take its columns from such a source: the tree is
// flattened, top level first and then breadth-first every lower level. Beside that stand the
// operations on one stored field of such a record: initial values, display text and ordering
// by column type and date kind.
#pragma once

#include <cstdint>

#include "foundation/format/date_format.h"

namespace merovane {

struct LPMEM;

// One column of the tree. Texts and arrays belong to the pool of the list that holds it.
struct FFCOLINFO {
  char* name;
  char* second_text;  // copied, compared and freed with the entry, not otherwise read
  char* short_name;
  char* index_text;  // present exactly when the column is made of lower-level columns
  uint16_t type;     // ColumnType
  uint16_t front_digits;
  uint16_t back_digits;
  uint32_t display_length;
  uint32_t width;  // the stored length
  uint32_t start_pos;
  // Character columns: the level start and length; date columns: the date kind in the first.
  uint32_t variant[2];
  FFCOLINFO* lower;  // lower-level columns
  uint16_t lower_count;
};

// A file description entry; its two texts belong to the pool of the list.
struct FDBFILEINFO {
  char* name;
  uint32_t kind;
  uint32_t size;
  char* description;
};

// A source of column trees.
class CFdbFile {
 public:
  virtual ~CFdbFile() = default;
  // Delivers the tree in `pool` with its top-level and total counts; 1 on success. The two
  // flags and the last argument mean what the source makes them mean.
  virtual int16_t GetColumnTree(LPMEM* pool, FFCOLINFO** tree, uint16_t* top_count, bool flag1,
                                bool flag2, uint16_t* total_count, uint32_t options) = 0;
};

// Flattens a tree into a new list of `total` linkless entries. 1; -1 bad arguments (also a top
// count of 0, or a tree holding more entries than `total`); -2 no memory; or a copy's code.
// On failure *out is null and *count 0.
int16_t PackFFColInfoToLinear(LPMEM* pool, const FFCOLINFO* tree, uint16_t top_count,
                              uint16_t total, FFCOLINFO** out, uint16_t* count);
// Copies `count` entries into `target`, with their texts; links kept only when asked.
int16_t CopyFFColInfo(LPMEM* pool, const FFCOLINFO* source, uint16_t count, FFCOLINFO* target,
                      bool keep_links);
// A new array of copies without links; with lower levels, those of every index column are
// copied into arrays of their own. On failure the partial copy is freed.
int16_t CopyFFColInfoEx(LPMEM* pool, const FFCOLINFO* source, uint16_t count, FFCOLINFO** out,
                        uint16_t* out_count, bool copy_lower);
int16_t CopySingleFFColInfo(LPMEM* pool, const FFCOLINFO* source, FFCOLINFO* target,
                            bool keep_links);
// Frees the entries (their lower levels too) and the array; the pointer becomes null.
bool FreeFFColInfo(LPMEM* pool, FFCOLINFO** array, uint16_t count);
// True when the two lists describe the same columns (names ignoring case).
bool CheckFFColInfo(const FFCOLINFO* a, const FFCOLINFO* b, uint16_t count);
// Start positions as the running sum of the widths before each entry. 1, or -1.
int16_t SetColumnStartPos(FFCOLINFO* entries, uint16_t count);
bool FreeFDBFileInfo(LPMEM* pool, FDBFILEINFO** array, uint16_t count);

// Fills a field of `length` characters: with 0x7F (character, period, date and numeric types),
// or as a new record has it (blanks, 19000101000000000, zeros). 1, or 0 for another type.
int16_t InitialEmptyRecord(char* field, uint32_t length, uint32_t type);
int16_t InitialFDBRecord(char* field, uint32_t length, uint32_t type);

// The display text of one stored field: plain (as stored) or full (dates, periods and numbers
// in their display forms). *used receives the text length plus 1. 1; -1 bad arguments or an
// invalid date; -7 buffer too small; -107 a date kind without a display form; -108 a type
// without one.
int16_t FormatRecordCell(const char* field, const FFCOLINFO* column, const DATEFORMAT* mask,
                         char* buffer, uint32_t size, uint32_t* used, bool full);

// Orders two stored fields by their type and date kind: below 0, 0 or above 0. A character
// column with a level compares that part alone when it lies inside the `length` bytes, and the
// whole field otherwise.
int CompareRecords(const char* left, const char* right, uint16_t type, uint32_t length,
                   uint32_t level_start, uint32_t level_length, uint16_t date_kind);
// Orders two YYYYMMDD dates by the week they fall in (weeks start on Sunday).
int CompareWeek(const char* left, const char* right);
int32_t DaysInMonth(int32_t year, int32_t month);

// The user's date mask. 1; -1 a null mask; -148 the locale's pattern could not be read.
int16_t GetLocaleDateFormat(DATEFORMAT* mask);

}  // namespace merovane
