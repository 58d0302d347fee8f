// Arithmetic expressions of query commands: SUM(price * qty + 1) and the like.
//
// The translator reads an infix expression over numeric columns and constants, checks it
// against the parser's columns and turns it into a postfix array of STACKITEM in the caller's
// pool. A unary sign is spelled out as arithmetic: -x becomes ( +0 - x ), and a sign before a
// group, -(a + b), becomes ( -1 * ( a + b ) ). The postfix array holds operands and the four
// operators only. The evaluator computes such an array for one row from a value source; every
// intermediate result takes the caller's result digits (fixed_digits.h).
#pragma once

#include <cstdint>

namespace merovane {

struct LPMEM;
class CZeplParser;
struct FFPCMD;

// Item kinds and operand sources.
inline constexpr uint8_t kMathOperand = 0;
inline constexpr uint8_t kMathOperator = 1;
inline constexpr uint8_t kMathFromColumn = 0;  // the value still has to be fetched
inline constexpr uint8_t kMathNumber = 1;      // the value stands in the digit field

// Token kinds, as bits of an expected-kind set.
inline constexpr int32_t kMathTokenSign = 1;
inline constexpr int32_t kMathTokenMultiplicative = 2;
inline constexpr int32_t kMathTokenName = 4;
inline constexpr int32_t kMathTokenNumber = 8;
inline constexpr int32_t kMathTokenOpen = 16;
inline constexpr int32_t kMathTokenClose = 32;

// Room of a digit field: a sign, at most 98 digits and the terminator.
inline constexpr uint32_t kMathDigitRoom = 100;
// Room of a token: expression texts come from 600-byte fields.
inline constexpr int32_t kMathTokenRoom = 1000;

// One item of an expression.
struct STACKITEM {
  uint8_t kind;    // kMathOperand or kMathOperator
  uint8_t source;  // kMathFromColumn or kMathNumber, for an operand
  char op;         // '+', '-', '*', '/', '(' or ')'; a blank for an operand
  uint16_t column;
  char digits[kMathDigitRoom];  // a signed digit string, NUL-terminated
  uint16_t front_digits;        // of the digit field, or of the column
  uint16_t back_digits;
};

// One node of a translator stack, allocated from the pool on push and freed on pop.
struct CONVERTSTACK {
  STACKITEM item;
  CONVERTSTACK* below;
};

// Where the evaluator takes a column's value for one row.
class CGetValue {
 public:
  virtual ~CGetValue() = default;
  // Writes the column's value for the row as a signed digit string; 1 on success.
  virtual int16_t GetValue(uint16_t column, uint32_t row, char* buffer, uint32_t size) = 0;
};

// What the translator needs of the columns an expression names.
class MathColumns {
 public:
  virtual ~MathColumns() = default;
  // 1 and the column number for a column name (index columns do not count), else not 1.
  virtual int16_t FindColumn(const char* name, uint16_t* column) = 0;
  // 1 and the column's type and digits, else not 1.
  virtual int16_t DescribeColumn(uint16_t column, uint16_t* type, uint16_t* front,
                                 uint16_t* back) = 0;
};

// Translates an expression (changed in place) into a postfix array. 1 translated; 0 a syntax
// error, a malformed number or a column that is not numeric; -1 a name that is no column. On
// failure the outputs are left as they were. *content_kind is 0 for a lone column or constant,
// else 1.
int32_t MathTranslater(LPMEM* pool, char* text, STACKITEM** postfix, int32_t* count,
                       CZeplParser* parser, uint8_t* content_kind);
// The same over any column source.
int32_t TranslateMath(LPMEM* pool, char* text, STACKITEM** postfix, int32_t* count,
                      MathColumns& columns, uint8_t* content_kind);

// The next token of text, which is trimmed of leading blanks and tabs in place. False at the
// end of the text, and for a malformed number or a token longer than the buffer (the text then
// still holds it).
bool GetMathToken(char* text, int32_t* kind, char* token, int32_t size, int32_t* consumed);

// Infix items to a new postfix array of exactly its operands and operators.
bool ConvertMathStruct(int32_t* count, LPMEM* pool, const STACKITEM* infix, int32_t infix_count,
                       STACKITEM** postfix);
// '<', '=' or '>': how the operator on top of the stack (null: empty) meets the incoming one.
char ConvertPrecede(const CONVERTSTACK* top, const STACKITEM* incoming);
bool ConvertPush(LPMEM* pool, CONVERTSTACK** stack, const STACKITEM* item);
bool ConvertPop(LPMEM* pool, CONVERTSTACK** stack, STACKITEM* item);

// A number token as a signed digit string; the counts are incremented (the caller zeroes
// them). 1, or 0 for another character, a second point, no digit or more than 98 digits.
int16_t ConvertMathString(const char* token, char* digits, uint16_t* front, uint16_t* back);

// An independent pool copy of a postfix array; false for a null source, a count of 0 or less,
// or no memory.
bool CopyMath(LPMEM* pool, const STACKITEM* source, STACKITEM** copy, int32_t count);
// Frees a postfix array of `count` items; always true. The pointer is not cleared.
bool FreeMath(LPMEM* pool, STACKITEM** array, int32_t count);

// The number of column operands, and their column numbers in array order (false when there
// are none or more than `capacity`).
uint16_t GetValueCount(const STACKITEM* array, int32_t count);
bool GetAllValue(const STACKITEM* array, int32_t count, uint16_t* columns, int32_t capacity);

// Computes a postfix array for one row into out. 1, or 0 with the failing code in *step (that
// of the value source or of Calculate; -1 for a malformed array or an out buffer too small).
int32_t MathCalculate(LPMEM* pool, const STACKITEM* postfix, STACKITEM* work, int32_t count,
                      char* out, uint32_t out_size, CGetValue* values, uint32_t row, uint16_t front,
                      uint16_t back, int16_t* step);
// A work stack of `count` items for MathCalculate, and its release.
bool InitialMathCal(LPMEM* pool, STACKITEM** work, int32_t count);
void EndMathCal(LPMEM* pool, STACKITEM** work, int32_t count);
// Push only below the capacity, pop only above 0.
void MathCalPush(STACKITEM* stack, int32_t capacity, const STACKITEM* item, int32_t* index);
void MathCalPop(STACKITEM* stack, int32_t capacity, STACKITEM* item, int32_t* index);

}  // namespace merovane
