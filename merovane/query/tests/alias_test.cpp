/*
 * Runs CAlias against a small pool: adding and replacing, lookup by name, renaming, deleting and
 * reading by position. The tests share a fixture that destroys the alias store before it checks
 * that the pool's usage is back to 0. A test that receives texts allocated from the pool therefore
 * has to free them itself.
 */
#include "query/alias.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/memory/lpmem.h"

namespace merovane {
namespace {

class Aliases : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(MemCreate(&pool_, 4096), 1); }
  void TearDown() override {
    aliases_.reset();
    EXPECT_EQ(pool_.lUsage, 0);
    MemDestroy(pool_);
  }
  LPMEM pool_;
  // The members are built before SetUp creates the pool, so the constructor of CAlias must not
  // allocate from it. The pool is declared first because the store keeps working on its address.
  std::unique_ptr<CAlias> aliases_ = std::make_unique<CAlias>(&pool_);
};

TEST_F(Aliases, LooksUpByNameIgnoringCase) {
  ASSERT_EQ(aliases_->AddAlias("Cheap", "price(..10)", false), 1);
  EXPECT_EQ(aliases_->AddAlias("CHEAP", "x", false), kAliasExists);
  char buffer[32] = "cheap";
  // The length goes in as the buffer size and comes back as the text length with its terminator,
  // 12 for the 11 characters of "price(..10)". It has to be set again before a further lookup.
  uint32_t length = sizeof(buffer);
  EXPECT_EQ(aliases_->GetQueryByAlias(buffer, buffer, &length), 1);  // name and buffer shared
  EXPECT_STREQ(buffer, "price(..10)");
  EXPECT_EQ(length, 12u);
  // With the last argument true, an existing name gets the new text instead of kAliasExists.
  EXPECT_EQ(aliases_->AddAlias("cheap", "price(..5)", true), 1);
  length = sizeof(buffer);
  EXPECT_EQ(aliases_->GetQueryByAlias("CHEAP", buffer, &length), 1);
  EXPECT_STREQ(buffer, "price(..5)");
  EXPECT_EQ(aliases_->GetQueryByAlias("other", buffer, &length), kAliasUnknown);
  EXPECT_EQ(aliases_->GetQueryByAlias(nullptr, buffer, &length), kAliasBadArgument);
}

// A replacement that runs out of memory leaves the alias its old text.
TEST_F(Aliases, AReplacementWithoutMemoryKeepsTheOldText) {
  ASSERT_EQ(aliases_->AddAlias("cheap", "price(..10)", false), 1);
  const int32_t added = pool_.lUsage;
  // An argument of 1 makes the next allocation fail and 0 turns that off again, so the failure
  // hits the replacement alone.
  MemFailNthAlloc(1);
  EXPECT_EQ(aliases_->AddAlias("cheap", "price(..5)", true), kAliasNoMemory);
  MemFailNthAlloc(0);
  pool_.lUsage = added;  // the failed allocation keeps its size in the counter
  char buffer[32];
  uint32_t length = sizeof(buffer);
  EXPECT_EQ(aliases_->GetQueryByAlias("cheap", buffer, &length), 1);
  EXPECT_STREQ(buffer, "price(..10)");
}

TEST_F(Aliases, ABufferTooSmallTellsTheLengthNeeded) {
  // With its terminator the text needs 3001 bytes, one more than the buffer below has.
  const std::string query(3000, 'q');
  ASSERT_EQ(aliases_->AddAlias("long", query.c_str(), false), 1);
  char buffer[3000];
  uint32_t length = sizeof(buffer);
  EXPECT_EQ(aliases_->GetQueryByAlias("long", buffer, &length), kAliasBufferShort);
  EXPECT_EQ(length, 3001u);
  // A null buffer asks for the length and counts as success, not as a buffer that is too short.
  length = 0;
  EXPECT_EQ(aliases_->GetQueryByAlias("long", nullptr, &length), 1);
  EXPECT_EQ(length, 3001u);
  // An empty query text is allowed and needs one byte for its terminator, whereas an empty name is
  // refused in the next test.
  ASSERT_EQ(aliases_->AddAlias("empty", "", false), 1);
  length = sizeof(buffer);
  EXPECT_EQ(aliases_->GetQueryByAlias("empty", buffer, &length), 1);
  EXPECT_EQ(length, 1u);
  EXPECT_STREQ(buffer, "");
}

TEST_F(Aliases, EditsKeepInsertionOrder) {
  // The name doubles as the query text, so an entry can still be recognised by its text after it
  // has been renamed.
  for (const char* name : {"a", "b", "c"}) ASSERT_EQ(aliases_->AddAlias(name, name, false), 1);
  EXPECT_EQ(aliases_->AddAlias("", "x", false), 0);
  EXPECT_EQ(aliases_->DelAlias("nothing"), kAliasUnknown);
  EXPECT_EQ(aliases_->DelAlias("a"), 1);
  QRYALIAS* previous = nullptr;
  QRYALIAS* first = aliases_->SearchAlias("b", &previous);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(previous, first);  // the first entry is its own predecessor
  EXPECT_EQ(aliases_->ModifyAlias("b", "c"), kAliasExists);
  EXPECT_EQ(aliases_->ModifyAlias("x", "y"), kAliasUnknown);
  EXPECT_EQ(aliases_->ModifyAlias("b", "bee"), 1);
  uint32_t count = 0;
  EXPECT_EQ(aliases_->GetAliasNumber(&count), 1);
  EXPECT_EQ(count, 2u);

  char* alias = nullptr;
  char* query = nullptr;
  // Positions count from 0, so with two entries left 2 is already out of range.
  EXPECT_EQ(aliases_->GetAliasQueryByPos(2, &alias, &query), kAliasBadArgument);
  ASSERT_EQ(aliases_->GetAliasQueryByPos(0, &alias, &query), 1);
  EXPECT_STREQ(alias, "bee");
  EXPECT_STREQ(query, "b");
  // This overload returns copies from the pool, which are freed with their length plus one: 4
  // bytes for "bee" and 2 for "b". A wrong size would show in the usage check at the end.
  MemFree(&pool_, alias, 4);
  MemFree(&pool_, query, 2);

  // Two bytes cannot hold "bee", and the call reports the 4 it needs.
  char name[2];
  uint32_t name_length = sizeof(name);
  char text[8];
  uint32_t text_length = sizeof(text);
  EXPECT_EQ(aliases_->GetAliasQueryByPos(0, name, &name_length, text, &text_length),
            kAliasBufferShort);
  EXPECT_EQ(name_length, 4u);
  char wide[8];
  name_length = sizeof(wide);
  EXPECT_EQ(aliases_->GetAliasQueryByPos(1, wide, &name_length, text, &text_length), 1);
  EXPECT_STREQ(wide, "c");
  EXPECT_STREQ(text, "c");
  EXPECT_EQ(aliases_->DelAllAlias(), 1);
  EXPECT_EQ(aliases_->GetAliasNumber(&count), 1);
  EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace merovane
