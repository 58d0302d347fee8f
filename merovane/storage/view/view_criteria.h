// View criteria: what a row of a table must satisfy while a query is set on it.
//
// Gen_CBQRYSTMT parses a query against a data definition and copies the conditions of its first
// statement into a CBQRYSTMT: per column its ranges, each with a low and a high value, a match
// and an exclusion pattern, a comparison flag and a link to the next range. Texts are UTF-16 on
// text and period columns (ModeType 12 and 15), the parser's 8-bit text elsewhere; numbers are
// in fixed-digit form (query/fixed_digits.h).
//
// Building the criteria also prepares them for the row test (row_test.h): each range knows how
// its patterns read and holds its numbers in a form compared by value, so that testing a row
// allocates nothing.
//
// Everything here comes from the general heap and is freed by Ex_DestroyQRYSTMT alone.
#pragma once

#include <cstdint>

#include "storage/view/decimal_text.h"

namespace merovane {

class DDFFmt;
struct QRYSTMT;

// How a view reads a match or exclusion pattern, decided once when the criteria are made.
enum class PatternReading : uint8_t {
  kNone,        // no pattern
  kPrefix,      // the field begins with the part that counts ('?' stands for any character)
  kContains,    // *T*: T occurs in the field
  kEndsAtLast,  // *T?: T ends at the field's last character, trailing blanks counted
  kEndsWith,    // *T: the field ends with T, trailing blanks of both aside
  kEqualValue,  // a number column: the field holds the same number
  kDigits,      // a date or time column: equal over its length, '?' standing for a digit
};

struct CBQRYPATTERN {
  PatternReading reading = PatternReading::kNone;
  uint32_t ulOffset = 0;  // where the part that counts begins, in code units of the text
  uint32_t ulLength = 0;  // its length in code units
};

// The four values of a range on a number column, laid out as the table keeps numbers and read
// once; each DecimalText points into its text.
inline constexpr uint32_t kMaxNumberDigits = 127;
struct CBQRYNUMBERS {
  DecimalText low, high, match, exclude;
  char texts[4][kMaxNumberDigits + 3];  // sign, point and terminator
};

// The kind of table field a column is kept in, which decides how its texts compare.
enum class CriteriaField : uint8_t {
  kWide,    // UTF-16 text, compared byte by byte in storage order
  kNumber,  // signed decimal text, compared by value
  kBytes,   // 8-bit text (dates, times, binary), compared byte by byte
};

struct CBQRYRANGE {
  // Zero-terminated texts, or null when the parsed range had none: char16_t on text and period
  // columns, char elsewhere.
  void* pLowValue;
  void* pHighValue;
  void* pMatchPattern;
  void* pExclPattern;
  uint8_t byInclExact;  // copied from the parsed range; the row test does not consult them
  uint8_t byExclExact;
  uint8_t byLink;      // RangeLink: 0 or, 1 and, 255 last
  uint8_t byCompFlag;  // ComparisonFlag: 0 none, 1 equal, 2 between ... 6 greater
  // Prepared for the row test.
  uint32_t ulLowLen;   // compare length of the low value in bytes
  uint32_t ulHighLen;  // of the high value
  CBQRYPATTERN match;
  CBQRYPATTERN exclude;
  CBQRYNUMBERS* pNumbers;  // number columns only, else null
};

struct CBQRYINFO {
  uint16_t usColIndex;  // 0-based: the definition's field number minus 1
  CBQRYRANGE* pRange;
  uint16_t usRangeCount;
  CriteriaField field;
};

struct CBQRYSTMT {
  CBQRYINFO* pQryInfo;
  uint16_t usColCount;
};

// Parses `pQuery` against the definition's columns and builds criteria from its first
// statement. Null when either is null, when the query or a column name holds a character that
// code page 950 cannot hold, when the parse does not give 1, or when memory runs out.
// `bGetFullRec` is not consulted.
CBQRYSTMT* Gen_CBQRYSTMT(const char16_t* pQuery, DDFFmt* pDDF, bool bGetFullRec);

// New criteria from the first statement of a parsed chain (later ones are ignored); null for a
// null statement or definition, a column the definition lacks, or no memory.
CBQRYSTMT* Ex_CloneQRYSTMT(const QRYSTMT* pStmt, DDFFmt* pDDF);

// Frees the criteria with all their ranges and texts; *ppStmt is left as it was.
void Ex_DestroyQRYSTMT(CBQRYSTMT** ppStmt);

// Lays a fixed-digit value out as the table keeps numbers: '+' or '-', the first ulFDec
// characters, then '.' and the next ulBDec ones when ulBDec is above 0, and a terminator
// (0000125p with 6 and 2 gives -000012.50). False for a null pointer, ulFDec 0, or a value that
// does not hold ulFDec + ulBDec characters or holds more than 127; the output needs
// ulFDec + ulBDec + 3 bytes.
bool CBEINumFmt(const char* pEINum, char* pOut, uint32_t ulFDec, uint32_t ulBDec);

}  // namespace merovane
