// Infix to postfix by operator precedence with an explicit stack, and the postfix arrays.
#include <cstring>

#include "foundation/memory/lpmem.h"
#include "query/math_translator.h"

namespace merovane {
namespace {

// The position of an operator in the precedence table, or -1.
int OperatorIndex(char op) {
  // The order here is the order of the rows and columns in ConvertPrecede's table; the two must
  // change together.
  static constexpr char kOperators[] = {'+', '-', '*', '/', '(', ')'};
  for (int i = 0; i < 6; ++i) {
    if (kOperators[i] == op) return i;
  }
  return -1;
}

// The kind is tested first because op has a meaning as a parenthesis for operator items alone.
bool IsParenthesis(const STACKITEM& item) {
  return item.kind == kMathOperator && (item.op == '(' || item.op == ')');
}

}  // namespace

// '<' tells the caller to push the incoming operator and any other answer to pop first. Equal
// precedence gives '>', which makes operators group from the left. An empty stack gives '<', so
// the first operator is pushed.
char ConvertPrecede(const CONVERTSTACK* top, const STACKITEM* incoming) {
  // Rows: the operator on top of the stack; columns: the incoming one (+ - * / ( )).
  static constexpr char kPrecedence[6][7] = {
      ">><<<>", ">><<<>", ">>>><>", ">>>><>", "<<<<<=", ">>>>=>",
  };
  if (top == nullptr) return '<';
  const int row = OperatorIndex(top->item.op);
  const int column = OperatorIndex(incoming->op);
  if (row < 0 || column < 0) return '<';
  return kPrecedence[row][column];
}

// The item is copied into a new node on top. When memory runs out the stack is unchanged, and the
// caller still has to release it.
bool ConvertPush(LPMEM* pool, CONVERTSTACK** stack, const STACKITEM* item) {
  auto* node = static_cast<CONVERTSTACK*>(MemAlloc(pool, sizeof(CONVERTSTACK)));
  if (node == nullptr) return false;
  node->item = *item;
  node->below = *stack;
  *stack = node;
  return true;
}

bool ConvertPop(LPMEM* pool, CONVERTSTACK** stack, STACKITEM* item) {
  CONVERTSTACK* node = *stack;
  if (node == nullptr) return false;
  *item = node->item;
  *stack = node->below;
  // The item and the link below are read out before the node goes back to the pool.
  MemFree(pool, node, sizeof(CONVERTSTACK));
  return true;
}

// Operands go straight to the output, while operators wait on the stack until one of lower or
// equal precedence or a ')' arrives: 2 + 3 * 4 becomes 2 3 4 * +. The caller owns the new array;
// on failure *postfix and *count are left alone.
bool ConvertMathStruct(int32_t* count, LPMEM* pool, const STACKITEM* infix, int32_t infix_count,
                       STACKITEM** postfix) {
  if (count == nullptr || pool == nullptr || infix == nullptr || postfix == nullptr ||
      infix_count <= 0) {
    return false;
  }
  // Parentheses never reach the output, so its size is known before the walk.
  int32_t size = 0;
  for (int32_t i = 0; i < infix_count; ++i) size += IsParenthesis(infix[i]) ? 0 : 1;
  // An input of parentheses alone has nothing to convert.
  if (size == 0) return false;
  auto* out = static_cast<STACKITEM*>(MemAlloc(pool, size * sizeof(STACKITEM)));
  if (out == nullptr) return false;

  CONVERTSTACK* stack = nullptr;
  int32_t n = 0;
  bool ok = true;
  STACKITEM popped;
  for (int32_t i = 0; i < infix_count && ok; ++i) {
    const STACKITEM& item = infix[i];
    if (item.kind == kMathOperand) {
      out[n++] = item;
    } else if (item.op == ')') {
      while (ConvertPop(pool, &stack, &popped) && popped.op != '(') out[n++] = popped;
    } else {
      // For 8 - 3 - 2 the second '-' pops the first, giving 8 3 - 2 -. A waiting '(' stops the
      // popping, so operators outside a group stay put until its ')'.
      while (ConvertPrecede(stack, &item) != '<' && ConvertPop(pool, &stack, &popped)) {
        out[n++] = popped;
      }
      ok = ConvertPush(pool, &stack, &item);
    }
  }
  // This also runs after a failed push, because it is what returns the remaining nodes to the
  // pool.
  while (ConvertPop(pool, &stack, &popped)) {
    if (popped.op != '(') out[n++] = popped;  // an unmatched '(' has no meaning of its own
  }
  if (!ok || n != size) {
    MemFree(pool, out, size * sizeof(STACKITEM));
    return false;
  }
  *postfix = out;
  *count = n;
  return true;
}

// Makes a flat copy in its own allocation, to be released by FreeMath with the same count.
bool CopyMath(LPMEM* pool, const STACKITEM* source, STACKITEM** copy, int32_t count) {
  if (pool == nullptr || source == nullptr || copy == nullptr || count <= 0) return false;
  auto* array = static_cast<STACKITEM*>(MemAlloc(pool, count * sizeof(STACKITEM)));
  if (array == nullptr) return false;
  std::memcpy(array, source, count * sizeof(STACKITEM));
  *copy = array;
  return true;
}

// Returns true even when there is nothing to free. *array keeps its old value, so the caller must
// not use it afterwards.
bool FreeMath(LPMEM* pool, STACKITEM** array, int32_t count) {
  if (pool != nullptr && array != nullptr && *array != nullptr && count > 0) {
    MemFree(pool, *array, count * sizeof(STACKITEM));
  }
  return true;
}

// Counts uses, not distinct columns: a * a gives 2. A null array gives 0.
uint16_t GetValueCount(const STACKITEM* array, int32_t count) {
  uint16_t n = 0;
  for (int32_t i = 0; array != nullptr && i < count; ++i) {
    if (array[i].kind == kMathOperand && array[i].source == kMathFromColumn) ++n;
  }
  return n;
}

bool GetAllValue(const STACKITEM* array, int32_t count, uint16_t* columns, int32_t capacity) {
  if (array == nullptr || count <= 0 || columns == nullptr) return false;
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (array[i].kind != kMathOperand || array[i].source != kMathFromColumn) continue;
    // With too little room the call fails, although the entries before this one are already
    // written; GetValueCount gives the capacity needed.
    if (n >= capacity) return false;
    columns[n++] = array[i].column;
  }
  return true;
}

}  // namespace merovane
