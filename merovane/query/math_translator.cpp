// The expression tokenizer and the translation from infix text to postfix items.
#include "query/math_translator.h"
#include "query/digit_text.h"

#include <cstring>
#include <vector>

#include "foundation/memory/lpmem.h"

namespace merovane {
namespace {

// Translates expression text into a postfix array in two passes. Tokens are checked against the
// kinds allowed at that point and collected as infix items on a pool stack, which is then turned
// into an array and handed to ConvertMathStruct. Signs without a left operand are rewritten on the
// way into ordinary two-operand operations inside added parentheses, so later steps need no unary
// operators. Names are resolved through the MathColumns interface, and their values stay open
// until evaluation. The tokenizer removes blanks by shifting the text, so the caller's buffer is
// modified.
bool EndsName(char c) {
  return c == '\0' || c == '+' || c == '-' || c == '*' || c == '/' || c == ' ' || c == ')';
}

void TrimLeading(char* text) {
  size_t skip = 0;
  while (text[skip] == ' ' || text[skip] == '\t') ++skip;
  // The regions overlap, hence memmove, and the extra byte carries the terminator along.
  if (skip > 0) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

STACKITEM OperatorItem(char op) {
  STACKITEM item{};
  item.kind = kMathOperator;
  item.op = op;
  return item;
}

// Takes a sign and a single digit, such as "+0" or "-1": the digit counts are fixed at 1 and 0.
STACKITEM ConstantItem(const char* digits) {
  STACKITEM item{};
  item.kind = kMathOperand;
  item.source = kMathNumber;
  item.op = ' ';
  std::strcpy(item.digits, digits);
  item.front_digits = 1;
  return item;
}

// The infix items collected in input order, on a pool stack; released whatever happens.
class InfixItems {
 public:
  explicit InfixItems(LPMEM* pool) : pool_(pool) {}
  // Returns the remaining nodes to the pool, which lets TranslateMath return early at any point
  // without cleaning up.
  ~InfixItems() {
    STACKITEM dropped;
    while (ConvertPop(pool_, &top_, &dropped)) {
    }
  }
  InfixItems(const InfixItems&) = delete;
  InfixItems& operator=(const InfixItems&) = delete;

  bool Push(const STACKITEM& item) {
    if (!ConvertPush(pool_, &top_, &item)) return false;
    // The count rises only after a successful push, so it matches the number of nodes when
    // TakeArray sizes its array.
    ++count_;
    return true;
  }
  // Replaces the two items on top (a sign and its +0) by the given ones.
  bool ReplaceTopTwo(const STACKITEM& first, const STACKITEM& second) {
    STACKITEM dropped;
    if (!ConvertPop(pool_, &top_, &dropped) || !ConvertPop(pool_, &top_, &dropped)) return false;
    count_ -= 2;
    return Push(first) && Push(second);
  }
  int32_t count() const { return count_; }

  // Pops every item into a new pool array in input order; null when memory runs out.
  STACKITEM* TakeArray() {
    auto* array = static_cast<STACKITEM*>(MemAlloc(pool_, count_ * sizeof(STACKITEM)));
    if (array == nullptr) return nullptr;
    // The top of the stack is the last item read, so filling from the end restores the input
    // order.
    for (int32_t i = count_; i > 0; --i) ConvertPop(pool_, &top_, &array[i - 1]);
    return array;
  }

 private:
  LPMEM* pool_;
  CONVERTSTACK* top_ = nullptr;
  int32_t count_ = 0;
};

}  // namespace

// Cuts one token off the front and reports its kind as a bit that can be tested against a mask.
// False means the end of the text, a second point in a number or a token too long for the buffer;
// in the last two cases the text is still not empty, which is how the caller tells them apart.
bool GetMathToken(char* text, int32_t* kind, char* token, int32_t size, int32_t* consumed) {
  TrimLeading(text);
  if (text[0] == '\0') return false;
  int32_t length = 1;
  switch (text[0]) {
    case '(': *kind = kMathTokenOpen; break;
    case ')': *kind = kMathTokenClose; break;
    case '+':
    case '-': *kind = kMathTokenSign; break;
    case '*':
    case '/': *kind = kMathTokenMultiplicative; break;
    default:
      if (IsDigit(text[0])) {
        *kind = kMathTokenNumber;
        bool point = false;
        // "12.5+3" stops at the '+' with length 4; the sign is left for the next call.
        for (length = 0; IsDigit(text[length]) || text[length] == '.'; ++length) {
          if (text[length] == '.') {
            if (point) return false;  // a second point: a malformed number
            point = true;
          }
        }
      } else {
        *kind = kMathTokenName;
        // Starts at 1, so the first character belongs to the name whatever it is and a token is
        // never empty.
        for (length = 1; !EndsName(text[length]); ++length) {
        }
      }
  }
  if (length >= size) return false;
  std::memcpy(token, text, length);
  token[length] = '\0';
  *consumed = length;
  return true;
}

// Writes the sign, '+' when none is given, and the digits without the point: "-12.5" becomes
// "-125" with 2 added to *front and 1 to *back. The counters are raised, not set, so they must
// start at zero.
int16_t ConvertMathString(const char* token, char* digits, uint16_t* front, uint16_t* back) {
  size_t n = 0;
  digits[n++] = '+';
  size_t i = 0;
  if (token[0] == '+' || token[0] == '-') digits[0] = token[i++];
  bool point = false;
  bool any = false;
  for (; token[i] != '\0'; ++i) {
    if (token[i] == '.') {
      if (point) return 0;
      point = true;
    } else if (IsDigit(token[i])) {
      if (n > kMathDigitRoom - 2) return 0;  // more than 98 digits do not fit the field
      digits[n++] = token[i];
      ++*(point ? back : front);
      any = true;
    } else {
      return 0;
    }
  }
  digits[n] = '\0';
  // A sign or a point without any digit is refused.
  return any ? 1 : 0;
}

// Returns 1 with a new array the caller owns, -1 for a name that is not found and 0 for other
// failures. The outputs are written on success only.
int32_t TranslateMath(LPMEM* pool, char* text, STACKITEM** postfix, int32_t* count,
                      MathColumns& columns, uint8_t* content_kind) {
  if (pool == nullptr || text == nullptr || postfix == nullptr || count == nullptr) return 0;
  constexpr int32_t kOperandStart =
      kMathTokenSign | kMathTokenName | kMathTokenNumber | kMathTokenOpen;
  constexpr int32_t kAfterOperand = kMathTokenSign | kMathTokenMultiplicative | kMathTokenClose;
  constexpr int32_t kOperand = kMathTokenName | kMathTokenNumber;

  InfixItems items(pool);
  // Per open parenthesis: whether its ')' also closes the pair a signed group opened.
  std::vector<bool> closes_sign_group;
  int32_t expected = kOperandStart;
  int32_t previous = 0;
  char pending_sign = 0;
  char token[kMathTokenRoom];
  int32_t kind = 0;
  int32_t consumed = 0;
  char* at = text;

  while (GetMathToken(at, &kind, token, sizeof token, &consumed)) {
    at += consumed;
    // The mask holds the grammar: after '*' an operand, '(' or a sign may follow, so "2 * * 3"
    // ends here.
    if ((kind & expected) == 0) return 0;
    bool ok = true;
    if (kind == kMathTokenOpen) {
      if (pending_sign != 0) {
        // -( ... ) becomes ( -1 * ( ... ) ): the sign and its +0 give way to -1 and '*'.
        ok =
            items.ReplaceTopTwo(ConstantItem(pending_sign == '-' ? "-1" : "+1"), OperatorItem('*'));
        closes_sign_group.push_back(true);
        pending_sign = 0;
      } else {
        closes_sign_group.push_back(false);
      }
      ok = ok && items.Push(OperatorItem('('));
      expected = kOperandStart;
    } else if (kind == kMathTokenClose) {
      // A ')' without an open parenthesis.
      if (closes_sign_group.empty()) return 0;
      ok = items.Push(OperatorItem(')'));
      // A signed group was opened with two parentheses, ( -1 * ( ... ) ), so one ')' in the text
      // closes both.
      if (closes_sign_group.back()) ok = ok && items.Push(OperatorItem(')'));
      closes_sign_group.pop_back();
      expected = kAfterOperand;
    } else if (kind == kMathTokenSign || kind == kMathTokenMultiplicative) {
      // A sign is unary at the start, after '(' and after another operator, where nothing stands
      // to its left.
      const bool unary = kind == kMathTokenSign && (previous & (kOperand | kMathTokenClose)) == 0;
      if (unary) {
        // -a becomes ( +0 - a ). The parentheses keep the pair together, so 3 * -a is 3 * ( +0 - a
        // ) and not 3 * +0 - a.
        ok = items.Push(OperatorItem('(')) && items.Push(ConstantItem("+0"));
        pending_sign = token[0];
        // A second sign is not accepted after a unary one: "--2" fails, while "3 - -2" passes
        // because its first sign is binary.
        expected = kOperand | kMathTokenOpen;
      } else {
        expected = kOperand | kMathTokenOpen | kMathTokenSign;
      }
      ok = ok && items.Push(OperatorItem(token[0]));
    } else {
      STACKITEM operand{};
      operand.kind = kMathOperand;
      operand.op = ' ';
      if (kind == kMathTokenName) {
        uint16_t column = 0;
        uint16_t type = 0;
        if (columns.FindColumn(token, &column) != 1) return -1;
        // Columns need a type from 17 to 19 to take part. Their digit counts are stored now; the
        // digits come when a row is evaluated.
        if (columns.DescribeColumn(column, &type, &operand.front_digits, &operand.back_digits) !=
                1 ||
            type < 17 || type > 19) {
          return 0;
        }
        operand.source = kMathFromColumn;
        operand.column = column;
      } else {
        operand.source = kMathNumber;
        if (ConvertMathString(token, operand.digits, &operand.front_digits, &operand.back_digits) !=
            1) {
          return 0;
        }
      }
      ok = items.Push(operand);
      // Closes the parenthesis opened for the sign in front of this operand.
      if (pending_sign != 0) ok = ok && items.Push(OperatorItem(')'));
      pending_sign = 0;
      expected = kAfterOperand;
    }
    if (!ok) return 0;
    previous = kind;
  }
  // GetMathToken stops at the end of the text and at a malformed number: only the first ends
  // the expression.
  if (at[0] != '\0') return 0;
  // Refuses an open parenthesis, a trailing operator and an empty text, for which previous is
  // still 0.
  if (!closes_sign_group.empty() || (previous & (kOperand | kMathTokenClose)) == 0) return 0;

  STACKITEM* infix = items.TakeArray();
  if (infix == nullptr) return 0;
  // TakeArray empties the stack but leaves the count, which is still the length of the array.
  const int32_t infix_count = items.count();
  STACKITEM* result = nullptr;
  int32_t result_count = 0;
  const bool converted = ConvertMathStruct(&result_count, pool, infix, infix_count, &result);
  // The infix array is temporary and is released whether or not the conversion worked.
  MemFree(pool, infix, infix_count * sizeof(STACKITEM));
  if (!converted) return 0;
  *postfix = result;
  *count = result_count;
  // 0 stands for a lone column or number. The infix count decides, so "-5", stored as five items,
  // and "(5)", stored as three, both give 1.
  if (content_kind != nullptr) *content_kind = infix_count == 1 ? 0 : 1;
  return 1;
}

}  // namespace merovane
