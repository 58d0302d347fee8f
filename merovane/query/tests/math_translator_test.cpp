/*
 * Follows an arithmetic expression from text to value. GetMathToken cuts the text into tokens,
 * TranslateMath builds an array of postfix items from a memory pool, and MathCalculate runs that
 * array for one row with a work array made by InitialMathCal. FakeColumns answers the name and
 * type lookups and Rows supplies the values, so no table is needed. Blocks have to be freed with
 * the count they were made with before TearDown, which expects the pool's usage to be zero.
 */
#include "query/math_translator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "foundation/memory/lpmem.h"
#include "query/fixed_digits.h"

namespace merovane {
namespace {

// The row order matters: Rows and the expected column lists use these positions as numbers. Types
// 17 to 19 can be calculated with, while the column of type 12 is refused in an expression.
struct Column {
  const char* name;
  uint16_t type, front, back;
};
// Column numbers are positions in this table.
const Column kColumns[] = {
    {"price", 17, 5, 2}, {"qty", 18, 7, 0}, {"a", 17, 7, 2}, {"b", 19, 6, 4}, {"name", 12, 0, 0},
};

class FakeColumns : public MathColumns {
 public:
  int16_t FindColumn(const char* name, uint16_t* column) override {
    for (size_t i = 0; i < std::size(kColumns); ++i) {
      if (std::strcmp(kColumns[i].name, name) == 0) {
        *column = static_cast<uint16_t>(i);
        return 1;
      }
    }
    // The translation does not pass this code on; an unknown name comes back from it as -1.
    return -42;
  }
  int16_t DescribeColumn(uint16_t column, uint16_t* type, uint16_t* front,
                         uint16_t* back) override {
    *type = kColumns[column].type;
    *front = kColumns[column].front;
    *back = kColumns[column].back;
    return 1;
  }
};

// Constants appear as their stored digits, with a sign and without the point, so 2.50 shows as
// +250.
std::string Render(const STACKITEM* items, int32_t count) {
  std::string text;
  for (int32_t i = 0; i < count; ++i) {
    if (!text.empty()) text += ' ';
    if (items[i].kind == kMathOperator) {
      text += items[i].op;
    } else if (items[i].source == kMathFromColumn) {
      text += kColumns[items[i].column].name;
    } else {
      text += items[i].digits;
    }
  }
  return text;
}

class MathTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(MemCreate(&pool_, 4096), 1); }
  void TearDown() override {
    EXPECT_EQ(pool_.lUsage, 0) << "a block was not given back";
    MemDestroy(pool_);
  }
  // Translates and frees again; the rendered postfix, or the failing code in brackets.
  std::string Translate(const char* expression, uint8_t* kind = nullptr) {
    char text[600];
    std::strcpy(text, expression);
    STACKITEM* postfix = nullptr;
    int32_t count = 0;
    // 9 is neither of the kinds the tests expect, so a failed translation that still wrote the
    // kind would be noticed.
    uint8_t content_kind = 9;
    const int32_t result = TranslateMath(&pool_, text, &postfix, &count, columns_, &content_kind);
    if (result != 1) {
      EXPECT_EQ(postfix, nullptr);
      EXPECT_EQ(content_kind, 9);
      return "[" + std::to_string(result) + "]";
    }
    if (kind != nullptr) *kind = content_kind;
    std::string rendered = Render(postfix, count);
    FreeMath(&pool_, &postfix, count);
    return rendered;
  }

  LPMEM pool_;
  FakeColumns columns_;
};

TEST_F(MathTest, TranslatesToPostfix) {
  // A minus before a name becomes a subtraction from 0, and a sign before a parenthesis becomes a
  // factor of 1 or -1. That factor binds tighter than the operator before it: a / -(b) divides a
  // by -1 * b, where plain left-to-right order would give a / -1 * b.
  const struct {
    const char *expression, *postfix;
  } cases[] = {
      {"price * qty + 1", "price qty * +1 +"},
      {"price + qty * 2", "price qty +2 * +"},
      {"a - b - 1", "a b - +1 -"},
      {"(a - b) / 2.50", "a b - +250 /"},
      {"-price", "+0 price -"},
      {"2 * -(a + b)", "+2 -1 a b + * *"},
      {"a / -(b)", "a -1 b * /"},
      {"a - -b", "a +0 b - -"},
      {"  a *\tb ", "a b *"},
      {"+(a)", "+1 a *"},
  };
  for (const auto& c : cases) EXPECT_EQ(Translate(c.expression), c.postfix) << c.expression;

  uint8_t kind = 9;
  EXPECT_EQ(Translate("price", &kind), "price");
  // Kind 0 is a lone column, kind 1 a real calculation.
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(Translate("price * qty", &kind), "price qty *");
  EXPECT_EQ(kind, 1);
}

TEST_F(MathTest, RefusesMalformedExpressions) {
  // An unknown name gives -1, any fault of form 0. One sign may follow an operator, as in a - -b,
  // but two signs in a row at the start are refused.
  const struct {
    const char* expression;
    const char* result;
  } cases[] = {
      {"(a", "[0]"},    {"a +", "[0]"},   {") a", "[0]"},     {"a b", "[0]"},
      {"- - a", "[0]"}, {"", "[0]"},      {"zzz", "[-1]"},    {"a * zzz", "[-1]"},
      {"name", "[0]"},  {"1.2.3", "[0]"}, {"a 1.2.3", "[0]"}, {"a * 1.2.3", "[0]"},
      {"()", "[0]"},    {"a)", "[0]"},    {"a + * b", "[0]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Translate(c.expression), c.result) << c.expression;
  // A constant of more than 98 digits does not fit its field.
  EXPECT_EQ(Translate(std::string(99, '7').c_str()), "[0]");
  EXPECT_EQ(Translate(std::string(98, '7').c_str()), "+" + std::string(98, '7'));
}

TEST_F(MathTest, TokensStopWhereTheGrammarSays) {
  // A name runs on through an inner tab or an opening parenthesis and stops at a blank, a closing
  // parenthesis or an operator. A minus is its own token, never part of a number.
  const struct {
    const char* text;
    int32_t kind;
    const char* token;
  } cases[] = {
      {"  12.5+x", kMathTokenNumber, "12.5"},
      {"price*2", kMathTokenName, "price"},
      {".x(y)+1", kMathTokenName, ".x(y"},
      {"a\tb c", kMathTokenName, "a\tb"},
      {"(", kMathTokenOpen, "("},
      {"-3", kMathTokenSign, "-"},
  };
  for (const auto& c : cases) {
    char text[32];
    std::strcpy(text, c.text);
    char token[kMathTokenRoom];
    int32_t kind = 0, consumed = 0;
    ASSERT_TRUE(GetMathToken(text, &kind, token, sizeof token, &consumed)) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
    EXPECT_STREQ(token, c.token) << c.text;
    // Leading blanks are not counted: "  12.5+x" consumes 4, not 6.
    EXPECT_EQ(consumed, static_cast<int32_t>(std::strlen(c.token))) << c.text;
  }
  char empty[] = "   ";
  char token[8];
  int32_t kind = 0, consumed = 0;
  EXPECT_FALSE(GetMathToken(empty, &kind, token, sizeof token, &consumed));
  char longer[] = "abcdefghij";
  // A token too long for its buffer is refused, not cut: ten letters do not fit eight bytes.
  EXPECT_FALSE(GetMathToken(longer, &kind, token, sizeof token, &consumed));
}

// Values by column and row: rows of price and qty.
class Rows : public CGetValue {
 public:
  // Values are digit strings in the layout of their column, so +0001250 for price, with (5, 2), is
  // 12.50. A pair not in the map returns -5, which the evaluation hands on through step.
  int16_t GetValue(uint16_t column, uint32_t row, char* buffer, uint32_t size) override {
    static const std::map<std::pair<uint16_t, uint32_t>, const char*> kValues = {
        {{0, 0}, "+0001250"},
        {{1, 0}, "+0000003"},
        {{0, 1}, "-0000075"},
        {{1, 1}, "+0000000"},
    };
    const auto found = kValues.find({column, row});
    if (found == kValues.end()) return -5;
    std::strcpy(buffer, found->second);
    return 1;
  }
};

TEST_F(MathTest, EvaluatesForOneRow) {
  // The result says only whether the evaluation worked; step carries the code of what failed. A
  // calculated value comes in the requested (7, 2) layout, nine digits, and is cut: 12.50 / 3
  // gives 4.16. A lone column keeps its own seven digits because no operation lays it out anew.
  const struct {
    const char* expression;
    uint32_t row;
    int32_t result;
    int16_t step;
    const char* value;
  } cases[] = {
      {"price * qty + 1", 0, 1, 1, "+000003850"},  // 12.50 * 3 + 1 with (7, 2)
      {"-price", 1, 1, 1, "+000000075"},
      {"price / qty", 0, 1, 1, "+000000416"},
      {"price / qty", 1, 0, kNumberDivideByZero, ""},
      {"price", 0, 1, 1, "+0001250"},
      {"price + a", 0, 0, -5, ""},  // the source has no value for a
  };
  Rows rows;
  for (const auto& c : cases) {
    char text[64];
    std::strcpy(text, c.expression);
    STACKITEM* postfix = nullptr;
    int32_t count = 0;
    ASSERT_EQ(TranslateMath(&pool_, text, &postfix, &count, columns_, nullptr), 1);
    STACKITEM* work = nullptr;
    ASSERT_TRUE(InitialMathCal(&pool_, &work, count));
    char out[kMathDigitRoom] = {};
    int16_t step = 0;
    EXPECT_EQ(
        MathCalculate(&pool_, postfix, work, count, out, sizeof out, &rows, c.row, 7, 2, &step),
        c.result)
        << c.expression;
    EXPECT_EQ(step, c.step) << c.expression;
    if (c.result == 1) {
      EXPECT_STREQ(out, c.value) << c.expression;
    }
    EndMathCal(&pool_, &work, count);
    FreeMath(&pool_, &postfix, count);
  }
}

TEST_F(MathTest, CopiesAndListsColumns) {
  char text[] = "price * qty + price";
  STACKITEM* postfix = nullptr;
  int32_t count = 0;
  ASSERT_EQ(TranslateMath(&pool_, text, &postfix, &count, columns_, nullptr), 1);
  STACKITEM* copy = nullptr;
  ASSERT_TRUE(CopyMath(&pool_, postfix, &copy, count));
  EXPECT_EQ(Render(copy, count), Render(postfix, count));
  // Columns are counted per use, so price counts twice and the list needs room for three entries;
  // with room for two the call fails.
  EXPECT_EQ(GetValueCount(copy, count), 3);
  uint16_t listed[3] = {};
  ASSERT_TRUE(GetAllValue(copy, count, listed, 3));
  EXPECT_EQ(listed[0], 0);
  EXPECT_EQ(listed[1], 1);
  EXPECT_EQ(listed[2], 0);
  EXPECT_FALSE(GetAllValue(copy, count, listed, 2));
  // The refused call must leave copy pointing at the first copy, since the next line frees it and
  // TearDown would report the lost block.
  EXPECT_FALSE(CopyMath(&pool_, postfix, &copy, 0));
  FreeMath(&pool_, &copy, count);
  FreeMath(&pool_, &postfix, count);
}

}  // namespace
}  // namespace merovane
