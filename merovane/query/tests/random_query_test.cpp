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

// A well-formed condition on the date or the period column.
std::string RandomDateCondition(std::mt19937& random) {
  const char* const dates[] = {"2024",    "03/2024", "05/03/2024", "Q2/2024",
                               "H1/2023", "W3/2024", "D100/2024",  "Feb/2024"};
  const char* const periods[] = {"2024", "03/2024", "11/2023"};
  const char* const masks[] = {"?\?/03/2024", "05/?\?/2024", "?\?/?\?/2023"};
  const char* const forms[] = {"%s", "%s..%s", "..%s", "%s..", "<%s", ">%s"};
  std::uniform_int_distribution<size_t> form(0, std::size(forms) - 1);
  char range[96];
  if (random() % 3 == 0) {
    std::uniform_int_distribution<size_t> period(0, std::size(periods) - 1);
    std::snprintf(range, sizeof(range), forms[form(random) % 4], periods[period(random)],
                  periods[period(random)]);
    return std::string("P(") + range + ")";
  }
  std::uniform_int_distribution<size_t> date(0, std::size(dates) - 1);
  const char* value = dates[date(random)];
  std::snprintf(range, sizeof(range), forms[form(random)], value, value);
  std::string text = std::string("D(") + range;
  if (random() % 2 == 0) text += std::string(":") + masks[random() % std::size(masks)];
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

TEST_F(ParserTest, RandomConditionsSurviveNormalising) {
  std::mt19937 random(7);
  int checked = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string query = RandomCondition(random) + " " + RandomDateCondition(random);
    QRYSTMT* chain = nullptr;
    if (parser_->ParseQueryString(query.c_str(), &chain) == 1) {
      char* text = nullptr;
      ASSERT_EQ(parser_->NormalizeQuery(chain, &text, nullptr), 1) << query;
      QRYSTMT* again = nullptr;
      EXPECT_EQ(parser_->ParseQueryString(text, &again), 1) << query << " as " << text;
      EXPECT_EQ(Render(again), Render(chain)) << query << " as " << text;
      parser_->FreeQueryStatement(&again, nullptr);
      MemFree(&pool_, text, 10240);
      ++checked;
    }
    parser_->FreeQueryStatement(&chain, nullptr);
    EXPECT_EQ(pool_.lUsage, resting_) << query;
  }
  EXPECT_GT(checked, 300);
}

}  // namespace
}  // namespace merovane
