#include "query/strtok.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/memory/lpmem.h"
#include "platform/os/codepage.h"

namespace merovane {
namespace {

class Tokenizer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(MemCreate(&pool_, 4096), 1); }
  void TearDown() override {
    EXPECT_EQ(pool_.lUsage, 0);
    MemDestroy(pool_);
  }
  LPMEM pool_;
};

TEST_F(Tokenizer, ReadsUpToTheSeparatorOfEachRead) {
  STRTOK* tok = STRTOKInit(&pool_, "A(1)", "(", 1);
  ASSERT_NE(tok, nullptr);
  char token[16];
  EXPECT_EQ(STRTOKGetNext(&pool_, tok, token, sizeof(token), nullptr), '(');
  EXPECT_STREQ(token, "A");
  EXPECT_EQ(STRTOKGetNext(&pool_, tok, token, sizeof(token), ")"), ')');
  EXPECT_STREQ(token, "1");
  EXPECT_EQ(STRTOKGetNext(&pool_, tok, token, sizeof(token), nullptr), 0);
  EXPECT_STREQ(token, "");
  EXPECT_EQ(STRTOKGetNext(&pool_, tok, token, sizeof(token), nullptr), -1);
  EXPECT_TRUE(STRTOKDestroy(&pool_, tok));
}

TEST_F(Tokenizer, ModeOneKeepsBlanks) {
  const struct {
    const char* text;
    const char* separators;
    uint8_t mode;
    const char* token;
    int32_t brk;
  } cases[] = {
      {" a b ,c", ",", 1, " a b ", ','},
      {" a b ,c", ",", 0, "ab", ','},
      {"AB C", " ", 0, "AB", ' '},
      {"abc", "", 1, "abc", 0},
  };
  for (const auto& c : cases) {
    STRTOK* tok = STRTOKInit(&pool_, c.text, c.separators, c.mode);
    char token[16];
    EXPECT_EQ(STRTOKGetNext(&pool_, tok, token, sizeof(token), nullptr), c.brk) << c.text;
    EXPECT_STREQ(token, c.token) << c.text;
    STRTOKDestroy(&pool_, tok);
  }
}

TEST_F(Tokenizer, ATokenThatDoesNotFitLeavesThePosition) {
  STRTOK* tok = STRTOKInit(&pool_, "abcdef,g", ",", 1);
  char small[4];
  EXPECT_EQ(STRTOKGetNext(&pool_, tok, small, sizeof(small), nullptr), -1);
  EXPECT_EQ(STRTOKGetPointerPos(tok), 0u);
  char large[8];
  EXPECT_EQ(STRTOKGetNext(&pool_, tok, large, sizeof(large), nullptr), ',');
  EXPECT_STREQ(large, "abcdef");
  STRTOKDestroy(&pool_, tok);
}

TEST_F(Tokenizer, SecondBytesOfDoubleByteCharactersAreNoSeparators) {
  // U+4E00 ends in '@', U+56DB in '|'.
  const std::string text = platform::os::cp950::ToNarrow(u"\u4E00\u56DB|x");
  STRTOK* tok = STRTOKInit(&pool_, text.c_str(), "@|", 1);
  char token[16];
  EXPECT_EQ(STRTOKGetNext(&pool_, tok, token, sizeof(token), nullptr), '|');
  EXPECT_EQ(std::string(token), text.substr(0, 4));
  STRTOKDestroy(&pool_, tok);
  // A double-byte character is taken whole or not at all.
  tok = STRTOKInit(&pool_, text.c_str(), "|", 1);
  char two[2];
  EXPECT_EQ(STRTOKGetNext(&pool_, tok, two, sizeof(two), nullptr), -1);
  STRTOKDestroy(&pool_, tok);
}

TEST_F(Tokenizer, MovesUndoAndPeeks) {
  STRTOK* tok = STRTOKInit(&pool_, "ab, c", ",", 1);
  char token[8];
  STRTOKGetNext(&pool_, tok, token, sizeof(token), nullptr);
  EXPECT_FALSE(STRTOKUndo(tok));  // the read started at 0
  EXPECT_EQ(STRTOKGetPointerPos(tok), 3u);
  EXPECT_EQ(STRTOKCheckNextChar(tok), 'c');
  EXPECT_EQ(STRTOKGetPointerPos(tok), 3u);
  EXPECT_EQ(STRTOKGetNextChar(tok), 'c');
  EXPECT_EQ(STRTOKGetPointerPos(tok), 5u);
  EXPECT_EQ(STRTOKGetNextChar(tok), -1);
  EXPECT_FALSE(STRTOKMovePointer(tok, -6));
  EXPECT_FALSE(STRTOKMovePointer(tok, 1));
  EXPECT_TRUE(STRTOKMovePointer(tok, -2));
  EXPECT_EQ(STRTOKGetPointerPos(tok), 3u);
  EXPECT_TRUE(STRTOKUndo(tok));
  EXPECT_EQ(STRTOKGetPointerPos(tok), 5u);
  EXPECT_FALSE(STRTOKUndo(tok));
  EXPECT_FALSE(STRTOKRestorePointerPos(tok, 5));
  EXPECT_TRUE(STRTOKRestorePointerPos(tok, 1));
  EXPECT_EQ(STRTOKGetPointerPos(tok), 1u);
  STRTOKDestroy(&pool_, tok);
}

TEST_F(Tokenizer, PoolStrings) {
  char* text = nullptr;
  EXPECT_FALSE(STRTOKFreeStr(&pool_, &text));
  ASSERT_TRUE(STRTOKCreateStr(&pool_, &text, "one"));
  ASSERT_TRUE(STRTOKCreateStr(&pool_, &text, ""));  // replaces and frees the old text
  EXPECT_STREQ(text, "");
  EXPECT_TRUE(STRTOKFreeStr(&pool_, &text));
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(STRTOKInit(nullptr, "a", ",", 1), nullptr);
  EXPECT_EQ(STRTOKInit(&pool_, nullptr, ",", 1), nullptr);
}

}  // namespace
}  // namespace merovane
