// The parser's columns as arithmetic expressions see them, and the column a command over an
// expression stands for.
#include "foundation/memory/lpmem.h"
#include "query/fixed_digits.h"
#include "query/math_translator.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

// Connects arithmetic expressions to the parser's column table in both directions. On the way in,
// MathTranslater wraps the parser in an adapter, and the translator asks it for column numbers,
// types and digit counts. On the way out, GetMathCommandColumn collects the column numbers from a
// finished postfix array and lets CompareValueColumn pick one to represent the expression. The
// parser methods read the same column array and count, and test them before indexing.
constexpr uint16_t kNoColumn = 65535;

// Adapter that lets the translator work against an interface. It borrows the parser, which must
// outlive it; MathTranslater keeps it on the stack for one call.
class ParserColumns : public MathColumns {
 public:
  explicit ParserColumns(CZeplParser* parser) : parser_(parser) {}
  int16_t FindColumn(const char* name, uint16_t* column) override {
    // Passing false leaves index columns out, so an expression cannot name one.
    return parser_->GetColumnIndex(name, column, false);
  }
  int16_t DescribeColumn(uint16_t column, uint16_t* type, uint16_t* front,
                         uint16_t* back) override {
    return parser_->GetColumnType(column, type, front, back, nullptr);
  }

 private:
  CZeplParser* parser_;
};

}  // namespace

int32_t MathTranslater(LPMEM* pool, char* text, STACKITEM** postfix, int32_t* count,
                       CZeplParser* parser, uint8_t* content_kind) {
  if (parser == nullptr) return 0;
  ParserColumns columns(parser);
  return TranslateMath(pool, text, postfix, count, columns, content_kind);
}

// Searches in array order, so when a name or short name occurs twice the lowest position wins.
// Returns 1 when found, 0 without any columns, -1 for null arguments and -42 for no match.
int16_t CZeplParser::GetColumnIndex(const char* name, uint16_t* column, bool allow_index) {
  if (name == nullptr || column == nullptr) return -1;
  if (column_count_ == 0 || columns_ == nullptr) return 0;
  for (uint16_t i = 0; i < column_count_; ++i) {
    const MPCOLINFO& c = columns_[i];
    if (c.index_column && !allow_index) continue;
    if (ffpInsensitiveStrcmp(name, c.name) == 1 || ffpInsensitiveStrcmp(name, c.short_name) == 1) {
      *column = i;
      return 1;
    }
  }
  return -42;
}

uint16_t CZeplParser::ConvertColumnNo(uint16_t column) {
  if (column_count_ == 0 || columns_ == nullptr) return kNoColumn;
  if (column < fact_column_count_) return column;
  // From the fact columns on, the number counts only columns that are not index columns.
  uint32_t position = column;
  // The upper bound grows with each index column passed. With 2 fact columns and an index column
  // at position 3, number 3 becomes position 4, while number 2 stays 2.
  for (uint32_t i = fact_column_count_; i <= position && i < column_count_; ++i) {
    if (columns_[i].index_column) ++position;
  }
  return position < column_count_ ? static_cast<uint16_t>(position) : kNoColumn;
}

int16_t CZeplParser::GetColumnType(uint16_t column, uint16_t* type, uint16_t* front, uint16_t* back,
                                   uint16_t* date_kind) {
  if (column_count_ == 0 || columns_ == nullptr) return 0;
  // The type is required, while the digit counts and the date kind are optional outputs.
  if (type == nullptr || column >= column_count_) return -1;
  const uint16_t position = ConvertColumnNo(column);
  if (position == kNoColumn) return -42;
  const MPCOLINFO& c = columns_[position];
  *type = c.type;
  if (front != nullptr) *front = c.front_digits;
  if (back != nullptr) *back = c.back_digits;
  // For a column of another type *date_kind is left untouched, so a caller should not read it
  // without checking the type.
  if (date_kind != nullptr && c.type == kTypeDate) {
    // An unknown digit layout is reported as 0, because -1 has no place in the unsigned output.
    const int kind = GetDateType(c.front_digits, c.back_digits);
    *date_kind = kind < 0 ? 0 : static_cast<uint16_t>(kind);
  }
  return 1;
}

// Picks the column with the most integer digits, and among equals the one with the most fraction
// digits: (5, 2) wins over (4, 6). A full tie keeps the earlier one. *column is written on success
// only.
int16_t CZeplParser::CompareValueColumn(uint16_t* columns, uint16_t count, uint16_t* column) {
  if (columns == nullptr || count == 0 || column == nullptr) return -1;
  int32_t chosen = -1;
  for (uint16_t i = 0; i < count; ++i) {
    if (columns[i] >= column_count_) return -1;
    const MPCOLINFO& c = columns_[columns[i]];
    // One column that is not numeric rejects the whole list with -11.
    if (!IsNumericType(c.type)) return -11;
    if (chosen < 0) {
      chosen = i;
      continue;
    }
    const MPCOLINFO& best = columns_[columns[chosen]];
    if (c.front_digits > best.front_digits ||
        (c.front_digits == best.front_digits && c.back_digits > best.back_digits)) {
      chosen = i;
    }
  }
  *column = columns[chosen];
  return 1;
}

int16_t CZeplParser::GetMathCommandColumn(FFPCMD cmd, uint16_t* column) {
  if (column == nullptr) return -1;
  if (cmd.content_kind != kContentExpression) return 0;
  const uint16_t n = GetValueCount(cmd.postfix, cmd.postfix_count);
  // An expression made of constants names no column that could stand for it.
  if (n == 0) return -17;
  // GetValueCount and GetAllValue apply the same test to the items, so n slots are enough; a
  // column used twice takes two.
  auto* listed = static_cast<uint16_t*>(MemAlloc(pool_, n * sizeof(uint16_t)));
  if (listed == nullptr) return -2;
  int16_t result = -39;
  if (GetAllValue(cmd.postfix, cmd.postfix_count, listed, n)) {
    result = CompareValueColumn(listed, n, column);
  }
  // The list is released on success and failure alike, with the size it was allocated with.
  MemFree(pool_, listed, n * sizeof(uint16_t));
  return result;
}

}  // namespace merovane
