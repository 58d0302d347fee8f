#include <gtest/gtest.h>

#include <cstring>

#include "foundation/memory/lpmem.h"
#include "parser_fixture.h"
#include "query/math_translator.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

char* Name(const char* text) { return const_cast<char*>(text); }

const MPCOLINFO kColumns[] = {
    {Name("A"), nullptr, kTypeNumeric17, 5, 2, 7, 7, 0, 0, false},
    {Name("B"), Name("BB"), kTypeNumeric18, 7, 0, 7, 7, 7, 0, false},
    {Name("C"), nullptr, kTypeNumeric19, 7, 2, 9, 9, 14, 0, false},
    {Name("D"), nullptr, kTypeNumeric17, 6, 4, 10, 10, 23, 0, false},
    {Name("N"), nullptr, kTypeCharacter, 0, 0, 4, 4, 33, 0, false},
    {Name("X"), nullptr, kTypeNumeric17, 9, 0, 9, 9, 37, 0, true},
};

class MathColumnsTest : public OwnColumnsParser {
 protected:
  void SetUp() override { Start(kColumns, std::size(kColumns)); }
  // The column an expression command stands for, or the failing code: that of
  // GetMathCommandColumn, or 1000 plus that of the translation.
  int32_t CommandColumn(const char* expression) {
    char text[64];
    std::strcpy(text, expression);
    FFPCMD cmd{};
    int32_t count = 0;
    const int32_t translated =
        MathTranslater(&pool_, text, &cmd.postfix, &count, parser_, &cmd.content_kind);
    if (translated != 1) return 1000 + translated;
    cmd.postfix_count = static_cast<uint16_t>(count);
    uint16_t column = 999;
    const int16_t result = parser_->GetMathCommandColumn(cmd, &column);
    FreeMath(&pool_, &cmd.postfix, count);
    return result == 1 ? column : result;
  }
};

TEST_F(MathColumnsTest, CommandStandsForItsWidestColumn) {
  const struct {
    const char* expression;
    int32_t column;
  } cases[] = {
      {"A * B + C", 2},  // (7, 2) has the most digits
      {"A + B * D", 1},  // (7, 0) beats (6, 4) on front digits
      {"bb - b", 1},     // short names count; the earliest of equals
      {"A", 0},          // a lone column is no expression (0)
      {"1 + 2", -17},    // no column operand
      {"A * N", 1000},   // a character column fails the translation (0)
      {"A * X", 999},    // an index column is no name (-1)
  };
  for (const auto& c : cases) EXPECT_EQ(CommandColumn(c.expression), c.column) << c.expression;
  uint16_t listed[] = {0, 4};
  uint16_t column = 0;
  EXPECT_EQ(parser_->CompareValueColumn(listed, 2, &column), -11);
  EXPECT_EQ(parser_->CompareValueColumn(listed, 0, &column), -1);
  EXPECT_EQ(parser_->GetMathCommandColumn(FFPCMD{}, nullptr), -1);
}

TEST_F(MathColumnsTest, ColumnLookup) {
  uint16_t column = 0;
  EXPECT_EQ(parser_->GetColumnIndex("c", &column, false), 1);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(parser_->GetColumnIndex("X", &column, false), -42);
  EXPECT_EQ(parser_->GetColumnIndex("X", &column, true), 1);
  EXPECT_EQ(parser_->GetColumnIndex(nullptr, &column, true), -1);
  uint16_t type = 0, front = 0, back = 0;
  ASSERT_EQ(parser_->GetColumnType(3, &type, &front, &back, nullptr), 1);
  EXPECT_EQ(front, 6);
  EXPECT_EQ(back, 4);
  EXPECT_EQ(parser_->GetColumnType(6, &type, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(parser_->GetColumnType(0, nullptr, nullptr, nullptr, nullptr), -1);
}

}  // namespace
}  // namespace merovane
