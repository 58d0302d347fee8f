// Evaluating a postfix expression for one row.
#include <cstring>
#include <initializer_list>

#include "foundation/memory/lpmem.h"
#include "query/fixed_digits.h"
#include "query/math_translator.h"

namespace merovane {
namespace {

// Replaces a column operand by its value for the row; the code of the value source.
int16_t Fetch(STACKITEM* item, CGetValue* values, uint32_t row) {
  // Constants and earlier results already hold their digits and pass through unchanged.
  if (item->kind != kMathOperand || item->source != kMathFromColumn) return 1;
  if (values == nullptr) return -1;
  char buffer[kMathDigitRoom] = {};
  const int16_t result = values->GetValue(item->column, row, buffer, sizeof buffer);
  if (result != 1) return result;
  // The digits are read as a C string later, so the last byte is forced to be a terminator.
  buffer[sizeof buffer - 1] = '\0';
  std::memcpy(item->digits, buffer, sizeof buffer);
  // The item now counts as a number and is not fetched again. It is the caller's copy, so the
  // postfix array keeps its column reference for the next row. Its digit counts stay as
  // translated, and the fetched digits have to match them.
  item->source = kMathNumber;
  return 1;
}

}  // namespace

// An evaluation pushes at most one item per postfix item, so count entries are enough for the
// stack.
bool InitialMathCal(LPMEM* pool, STACKITEM** work, int32_t count) {
  if (pool == nullptr || work == nullptr || count <= 0) return false;
  *work = static_cast<STACKITEM*>(MemAlloc(pool, count * sizeof(STACKITEM)));
  return *work != nullptr;
}

void EndMathCal(LPMEM* pool, STACKITEM** work, int32_t count) {
  if (pool == nullptr || work == nullptr || *work == nullptr) return;
  // count must be the one given to InitialMathCal. Clearing the pointer afterwards makes a second
  // call do nothing.
  MemFree(pool, *work, count * sizeof(STACKITEM));
  *work = nullptr;
}

void MathCalPush(STACKITEM* stack, int32_t capacity, const STACKITEM* item, int32_t* index) {
  // *index is both the number of items held and the next free slot; a full stack leaves everything
  // unchanged.
  if (*index < capacity) stack[(*index)++] = *item;
}

void MathCalPop(STACKITEM* stack, int32_t capacity, STACKITEM* item, int32_t* index) {
  // An empty stack leaves *item as it was, so the depth has to be checked before popping.
  if (*index > 0) *item = stack[--*index];
}

// Operands are pushed, and an operator replaces the two on top by their result. For 2 3 4 * +, the
// '*' leaves 2 and 12, and the '+' leaves 14. Returns 1 with the digits in out, or 0 with the
// reason in *step, which stays -1 when the expression itself is malformed.
int32_t MathCalculate(LPMEM* pool, const STACKITEM* postfix, STACKITEM* work, int32_t count,
                      char* out, uint32_t out_size, CGetValue* values, uint32_t row, uint16_t front,
                      uint16_t back, int16_t* step) {
  int16_t scratch = 0;
  if (step == nullptr) step = &scratch;
  *step = -1;
  if (postfix == nullptr || work == nullptr || count <= 0 || out == nullptr) return 0;

  int32_t depth = 0;
  for (int32_t i = 0; i < count; ++i) {
    const STACKITEM& item = postfix[i];
    if (item.kind == kMathOperand) {
      MathCalPush(work, count, &item, &depth);
      continue;
    }
    if (depth < 2) return 0;  // an operator without its two operands
    STACKITEM left;
    STACKITEM right;
    // The right operand was pushed last and comes off first; swapping the two pops would turn 8 -
    // 3 into 3 - 8.
    MathCalPop(work, count, &right, &depth);
    MathCalPop(work, count, &left, &depth);
    for (STACKITEM* operand : {&left, &right}) {
      const int16_t fetched = Fetch(operand, values, row);
      if (fetched != 1) {
        *step = fetched;
        return 0;
      }
    }
    STACKITEM result{};
    result.kind = kMathOperand;
    result.source = kMathNumber;
    result.op = ' ';
    // Intermediate results are also cut to back fraction digits: with back = 2, 1 / 3 * 3 gives
    // 0.33 and then 0.99.
    const int16_t code =
        Calculate(left.digits, left.front_digits, left.back_digits, right.digits,
                  right.front_digits, right.back_digits, result.digits, front, back, item.op);
    if (code != 1) {
      *step = code;
      return 0;
    }
    // The next operator reads the result through these counts, so they must match the layout
    // Calculate was asked for.
    result.front_digits = front;
    result.back_digits = back;
    MathCalPush(work, count, &result, &depth);
  }
  if (depth != 1) return 0;
  STACKITEM last;
  MathCalPop(work, count, &last, &depth);
  // An expression that is a single column meets no operator, so its value is fetched here.
  const int16_t fetched = Fetch(&last, values, row);
  if (fetched != 1) {
    *step = fetched;
    return 0;
  }
  const size_t length = std::strlen(last.digits);
  // The terminator is counted too, and out stays untouched when the text does not fit.
  if (length + 1 > out_size) return 0;
  std::memcpy(out, last.digits, length + 1);
  *step = 1;
  return 1;
}

}  // namespace merovane
