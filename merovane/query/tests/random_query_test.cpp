// Seeded random queries, well-formed and not: every parse ends with one of the parser's
// result codes and leaves the pool as it found it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "parser_fixture.h"

namespace merovane {
namespace {

const char* const kPieces[] = {
    "A",           "N",       "D",        "P",    "T",    "Main",     "qty",      "price",
    "Wide",        "Bin",     "(",        ")",    "(",    ")",        "1",        "12.5",
    "-3",          "abc",     "x y",      "..",   ",",    "|",        "&",        "^",
    ":",           "'",       "E'",       "<",    ">",    "@",        "?",        "*",
    "!",           "%",       "~",        "{",    "}",    " in ",     " ",        " ",
    "AS <A:X>",    "X",       "#X()",     "\\'",  "\\@",  "\xB3\x5C", "\xA4\x40", "\xA5\x7C",
    "05/03/2024",  "Q2/2024", "2024",     "8:30", "PM",   "SUM(",     "COUNT(r)", "TOP(5, qty)",
    "qty * price", "1e5",     "99999999", "\x07", "\x01",
};

std::string RandomQuery(std::mt19937& random) {
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(1, 14);
  std::string query;
  for (int i = length(random); i > 0; --i) query += kPieces[piece(random)];
  return query;
}

// A well-formed condition of random ranges on a random column.
std::string RandomCondition(std::mt19937& random) {
  const char* const columns[] = {"A", "N", "Main", "qty", "price"};
  const char* const values[] = {"1", "25", "-7", "0.5", "abc", "'a,b'", "x"};
  const char* const forms[] = {"%s", "%s..%s", "..%s", "%s..", "<%s", ">%s", ":%s", "%s:%s"};
  std::uniform_int_distribution<size_t> column(0, std::size(columns) - 1);
  std::uniform_int_distribution<size_t> value(0, std::size(values) - 1);
  std::uniform_int_distribution<size_t> form(0, std::size(forms) - 1);
  std::uniform_int_distribution<int> ranges(1, 3);
  std::string text = std::string(columns[column(random)]) + "(";
  for (int i = ranges(random); i > 0; --i) {
    char range[64];
    std::snprintf(range, sizeof(range), forms[form(random)], values[value(random)],
                  values[value(random)]);
    text += range;
    if (i > 1) text += (random() & 1) ? "," : "&";
  }
  return text + ")";
}

TEST_F(ParserTest, RandomQueriesLeaveThePoolAsItWas) {
  std::mt19937 random(20241229);
  for (int round = 0; round < 20000; ++round) {
    const std::string query = round % 2 == 0 ? RandomQuery(random) : RandomCondition(random);
    const Outcome outcome = Parse(query);
    EXPECT_TRUE(outcome.result == 1 || outcome.result == 0 || outcome.result == -40 ||
                outcome.result == -43)
        << query << " gave " << outcome.result;
    if (parser_->rename_count() != 0) {
      // A clause that named new columns keeps its renames: start again from a fresh parser.
      TearDown();
      SetUp();
    }
  }
}

}  // namespace
}  // namespace merovane
