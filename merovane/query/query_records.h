// The records of a parsed query: a chain of statements, each with one condition per column
// (holding one or more ranges) and its commands.
//
// Every record, array and text lives in the pool of the parser that made it. Arrays grow by
// exactly one element per append; texts are NUL-terminated pool copies owned by the record
// that points to them. The first-command fields of a statement are copies, never shared
// pointers. A finished statement always has at least one command (type kCmdNone when the
// query asked for none).
#pragma once

#include <cstdint>

namespace merovane {

struct LPMEM;
struct STACKITEM;  // One item of a postfix expression, defined with the arithmetic translator.

// Query command type, in QRYSTMT and QRYCMD.
enum QueryCommandType : uint8_t {
  kCmdNone = 1,
  kCmdSum = 2,
  kCmdAvg = 3,
  kCmdMax = 4,
  kCmdMin = 5,
  kCmdCount = 6,
  kCmdSumP = 7,
  kCmdSumN = 8,
  kCmdSumAP = 9,
  kCmdSumAN = 10,
  kCmdTop = 11,
  kCmdBottom = 12,
};

// What a command's argument is.
enum ContentKind : uint8_t {
  kContentColumn = 0,      // one column
  kContentExpression = 1,  // an arithmetic expression: postfix array and text present
  kContentCountRows = 2,   // COUNT(r)
  kContentCountAll = 3,    // COUNT(a), COUNT() or COUNT of a column
};

// How a range compares, in QRYRANGE (the date and time parser produces the same codes).
enum ComparisonFlag : uint8_t {
  kCompareNone = 0,     // the range carries only masks, or nothing
  kCompareEqual = 1,    // equal to from
  kCompareBetween = 2,  // from to to, both ends included
  kCompareUpTo = 3,     // up to to
  kCompareFrom = 4,     // from onwards
  kCompareLess = 5,     // less than the value held in to
  kCompareGreater = 6,  // greater than the value held in from
};

// How a range joins the next one of its column.
enum RangeLink : uint8_t {
  kLinkOr = 0,     // followed by ',' or '|'
  kLinkAnd = 1,    // followed by '&' or '^'
  kLinkLast = 255  // followed by ')' or the end of the text
};

// Date kind codes (u8 in QRYINFO, u16 while parsing).
enum DateKind : uint16_t {
  kDateNone = 0,
  kDateYear = 100,
  kDateMonth = 101,
  kDateFull = 103,
  kDateTime4 = 104,
  kDateTime6 = 105,
  kDateTime9 = 106,
  kTime4 = 108,
  kTime6 = 109,
  kTime9 = 110,
  kDateQuarter = 111,
  kDateWeek = 112,
  kDateHalf = 113,
  kDateDayOfYear = 114,
  kDateReserved = 115,  // never produced
};

// Column types (ModeType) the query language knows.
enum ColumnType : uint16_t {
  kTypeCharacter = 12,
  kTypePeriod = 15,
  kTypeDate = 16,
  kTypeNumeric17 = 17,
  kTypeNumeric18 = 18,
  kTypeNumeric19 = 19,
  kTypeBinary = 27,
};

constexpr bool IsNumericType(uint16_t type) { return type >= 17 && type <= 19; }

// Kinds of mask segments.
enum SegmentKind : uint8_t {
  kSegmentLiteral = 1,  // a run of literal characters
  kSegmentAnyOne = 2,   // a run of '?'
  kSegmentAnyRun = 3,   // one '*'
};

// Result codes of the parser.
enum ParseResult : int16_t {
  kParseFailed = 0,
  kParseOk = 1,
  kParseEmptyStatement = 6,  // a statement of nothing but a rename clause
  kParseSyntaxError = -40,
  kParseTooLong = -43,  // a value longer than its column, or a numeric overflow
};

// One segment of a mask.
struct QRYINEX {
  uint8_t kind;      // SegmentKind
  int32_t position;  // offset in the mask after runs of '*' were collapsed
  int32_t length;    // always 1 for '*'
};

// One range of a condition.
struct QRYRANGE {
  char* from;     // start value in its stored form, or null
  char* to;       // end value, or null
  char* include;  // include mask, or null
  char* exclude;  // exclude mask, or null
  QRYINEX* include_segments;
  QRYINEX* exclude_segments;
  uint16_t include_segment_count;
  uint16_t exclude_segment_count;
  uint32_t from_length;
  uint32_t to_length;
  uint32_t include_length;
  uint32_t exclude_length;
  uint8_t include_exact;  // written E'...': padded with blanks, not '?'
  uint8_t exclude_exact;
  uint8_t link;        // RangeLink
  uint8_t comparison;  // ComparisonFlag
};

// The condition on one column.
struct QRYINFO {
  uint16_t column;  // 0-based index into the parser's column array
  QRYRANGE* ranges;
  uint16_t range_count;
  uint8_t hide;       // the item carried '!'
  uint8_t date_kind;  // DateKind, 0 when none applies
  uint16_t type;      // the column's type, copied from its descriptor
  uint16_t front_digits;
  uint16_t back_digits;
  uint32_t width;
  uint32_t start_pos;
  uint64_t maximum;
  uint32_t level_start;   // 0-based offset of the compared part of a character column
  uint32_t level_length;  // its length; 0 when the condition has no level
  uint8_t reserve;        // the item carried '~'
  uint8_t display;        // the item carried '%' (the statement's display item)
};

// One command.
struct QRYCMD {
  uint8_t cmd_type;  // QueryCommandType
  uint16_t column;   // the column the command stands for
  uint8_t content_kind;
  STACKITEM* postfix;  // or null
  uint16_t postfix_count;
  char* expression;  // or null
  uint8_t hide;
  int32_t top_count;
};

// One statement of the chain.
struct QRYSTMT {
  uint8_t cmd_type;          // of the first command (kCmdNone when there is none)
  uint16_t column;           // of the first command
  uint8_t hide;              // of the first command
  bool display_item;         // one item carried the display mark '%'
  uint16_t display_ordinal;  // 0-based position of that item among the statement's items
  uint8_t content_kind;      // of the first command
  STACKITEM* postfix;        // copy of the first command's postfix array, or null
  uint16_t postfix_count;
  char* expression;  // copy of the first command's expression text, or null
  QRYINFO* infos;
  uint16_t info_count;
  int32_t top_count;  // TOP/BOTTOM count of the first command
  QRYCMD* cmds;
  uint16_t cmd_count;
  QRYSTMT* next;
};

// Releasing records (each block goes back with the size it was allocated with).
// 1 when the condition had ranges and they were freed, else 0.
int16_t ffpFreeQURYINFO(LPMEM* pool, QRYINFO* info);
// 1, or 0 for a null range or pool.
int16_t ffpFreeQURYRANGE(LPMEM* pool, QRYRANGE* range);
// 1, or 0 for a null command or pool.
int16_t ffpFreeQURYCMD(LPMEM* pool, QRYCMD* cmd);
// Frees a whole chain into `pool`: 1 freed and *chain nulled; 0 for a null address or a failed
// release, which leaves *chain on the first statement not yet freed.
int16_t FreeStatementChain(LPMEM* pool, QRYSTMT** chain);
// Frees only the statement's conditions and their array: 1 when it had conditions.
int16_t ffpFreeQURYSTMT(LPMEM* pool, QRYSTMT* stmt);

}  // namespace merovane
