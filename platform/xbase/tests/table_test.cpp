#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "comma_locale.h"
#include "engine_fixture.h"
#include "platform/os/bytes.h"
#include "platform/os/faults.h"
#include "platform/os/file.h"
#include "platform/xbase/key_expression.h"

namespace platform::xbase {
namespace {

TEST(Table, CreatesAppendsSeeksAndReopens) {
  TestDir dir;
  Context code;
  DATA4* data = CreateLedger(code.get(), dir / "ledger.dbf");
  ASSERT_NE(data, nullptr) << code->errorCode;
  EXPECT_EQ(d4top(data), r4eof);
  ASSERT_EQ(AppendRow(data, "B", 2, "12.50"), 0);
  ASSERT_EQ(AppendRow(data, "A", 1, "-3.00"), 0);
  ASSERT_EQ(AppendRow(data, "C", 3, "0.10"), 0);
  EXPECT_EQ(d4recCount(data), 3u);

  d4tagSelect(data, Tag(data, "TAG      1"));
  ASSERT_EQ(d4top(data), 0);
  EXPECT_EQ(Value(data, "ACCT"), "A           ");
  ASSERT_EQ(d4skip(data, 1), 0);
  EXPECT_EQ(d4recNoLow(data), 1u);
  ASSERT_EQ(d4skip(data, 1), 0);
  EXPECT_EQ(d4skip(data, 1), r4eof);
  EXPECT_TRUE(d4eof(data));
  ASSERT_EQ(d4skip(data, -1), 0);
  EXPECT_EQ(d4recNoLow(data), 3u);

  const std::string key = "B           000000002";
  EXPECT_EQ(d4seekN(data, key.data(), static_cast<int16_t>(key.size())), 0);
  EXPECT_EQ(d4recNoLow(data), 1u);
  EXPECT_EQ(d4seekN(data, "BB", 2), r4after);
  EXPECT_EQ(Value(data, "ACCT"), "C           ");
  EXPECT_EQ(d4seekN(data, "D", 1), r4eof);
  // An existence test in another tag leaves the table where it was.
  ASSERT_EQ(d4go(data, 3), 0);
  EXPECT_EQ(t4seekN(Tag(data, "TAG      2"), "000000002", 9, 0), 0);
  EXPECT_EQ(t4seekN(Tag(data, "TAG      2"), "000000009", 9, 0), r4eof);
  EXPECT_EQ(d4recNoLow(data), 3u);
  EXPECT_EQ(d4tagSelected(data), Tag(data, "TAG      1"));
  EXPECT_EQ(d4tagDefault(data), Tag(data, "DEL4REUSE")) << "tags come in name order";
  EXPECT_EQ(d4check(data), 0);
  ASSERT_EQ(d4close(data), 0);

  data = d4open(code.get(), (dir / "ledger").c_str());
  ASSERT_NE(data, nullptr) << code->errorCode;
  EXPECT_EQ(d4recCount(data), 3u);
  ASSERT_EQ(d4numFields(data), 3);
  EXPECT_EQ(f4type(d4fieldJ(data, 3)), 'N');
  EXPECT_EQ(f4decimals(d4fieldJ(data, 3)), 2);
  d4tagSelect(data, Tag(data, "TAG      2"));
  ASSERT_EQ(d4bottom(data), 0);
  EXPECT_EQ(Value(data, "SEQ"), "        3");
  EXPECT_EQ(d4check(data), 0);
  EXPECT_EQ(d4close(data), 0);
}

// A header whose row count runs past the file's end is damage: an append must not write its
// row out there, making a file of gigabytes.
TEST(Table, AppendRefusesACountWhoseRowsAreNotInTheFile) {
  TestDir dir;
  const std::string path = dir / "t.dbf";
  {
    Context code;
    ASSERT_TRUE(MakeLedger(code.get(), path, 2));
  }
  uint64_t size = 0;
  {
    platform::os::File file;
    ASSERT_EQ(platform::os::File::Open(path, platform::os::OpenMode::kReadWrite, &file), 0);
    ASSERT_EQ(file.Size(&size), 0);
    const uint8_t count[4] = {0x0A, 0x3B, 0xFF, 0x13};  // 335,478,794 rows
    ASSERT_EQ(file.WriteAt(4, std::as_bytes(std::span(count))), 0);
  }
  Context code;
  DATA4* data = d4open(code.get(), path.c_str());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(AppendRow(data, "B", 3, "2.00"), e4data);
  d4close(data);
  platform::os::File file;
  ASSERT_EQ(platform::os::File::Open(path, platform::os::OpenMode::kRead, &file), 0);
  uint64_t after = 0;
  ASSERT_EQ(file.Size(&after), 0);
  EXPECT_EQ(after, size);
}

TEST(Table, DuplicateKeyLeavesFileAndTagsAsTheyWere) {
  TestDir dir;
  Context code;
  DATA4* data = CreateLedger(code.get(), dir / "t.dbf");
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(AppendRow(data, "A", 1, "1.00"), 0);
  ASSERT_EQ(AppendRow(data, "B", 2, "1.00"), 0);
  // A duplicate in the second tag only: nothing of the row may reach the first.
  std::vector<std::byte> before;
  ASSERT_EQ(platform::os::ReadWholeFile(dir / "t.dbf", &before), 0);
  // The table's own context answers duplicates with its default reaction.
  EXPECT_EQ(AppendRow(data, "C", 2, "1.00"), r4unique);
  EXPECT_EQ(d4recCount(data), 2u);
  std::vector<std::byte> after;
  ASSERT_EQ(platform::os::ReadWholeFile(dir / "t.dbf", &after), 0);
  EXPECT_EQ(before, after) << "the refused row leaves no trace, the end mark included";
  // A change of row 1 to SEQ 2 is refused and dropped.
  ASSERT_EQ(d4go(data, 1), 0);
  ASSERT_EQ(d4lock(data, 1), 0);
  Assign(data, "SEQ", Digits(2, 9));
  EXPECT_EQ(d4skip(data, 0), r4unique);
  EXPECT_EQ(Value(data, "SEQ"), "        1");
  EXPECT_EQ(d4unlock(data), 0);
  EXPECT_EQ(d4check(data), 0);
  d4close(data);
}

TEST(Table, DeletedRowsLeaveFilteredTagsAndTheirSlotsAreReused) {
  TestDir dir;
  Context code;
  DATA4* data = CreateLedger(code.get(), dir / "t.dbf");
  ASSERT_NE(data, nullptr);
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(AppendRow(data, "A", i, "1.00"), 0);
  ASSERT_EQ(d4go(data, 2), 0);
  d4delete(data);
  ASSERT_EQ(d4skip(data, 0), 0);
  // The deleted row's key is free again.
  d4tagSelect(data, Tag(data, "TAG      2"));
  EXPECT_EQ(d4seekN(data, "000000002", 9), r4after);
  ASSERT_EQ(AppendRow(data, "Z", 2, "9.00"), 0);
  EXPECT_EQ(d4recNoLow(data), 2u) << "the deleted slot is reused";
  EXPECT_EQ(d4recCount(data), 5u);
  EXPECT_EQ(d4seekN(data, "000000002", 9), 0);
  EXPECT_EQ(Value(data, "ACCT"), "Z           ");
  EXPECT_EQ(d4check(data), 0);
  d4close(data);
}

TEST(Table, StepsOnFromTheRememberedKeyWhenTheRowLeftTheTag) {
  TestDir dir;
  Context code;
  DATA4* reader = CreateLedger(code.get(), dir / "t.dbf");
  ASSERT_NE(reader, nullptr);
  for (int i = 1; i <= 6; ++i) ASSERT_EQ(AppendRow(reader, "A", i * 10, "1.00"), 0);
  DATA4* writer = d4open(code.get(), (dir / "t.dbf").c_str());
  ASSERT_NE(writer, nullptr);
  d4tagSelect(reader, Tag(reader, "TAG      2"));
  ASSERT_EQ(d4seekN(reader, "000000030", 9), 0);
  // Elsewhere: row 30 is deleted and row 40 moves to 25.
  ASSERT_EQ(d4go(writer, 3), 0);
  d4delete(writer);
  ASSERT_EQ(d4go(writer, 4), 0);
  Assign(writer, "SEQ", Digits(25, 9));
  ASSERT_EQ(d4skip(writer, 0), 0);
  ASSERT_EQ(d4skip(reader, 1), 0);
  EXPECT_EQ(Value(reader, "SEQ"), "       50");
  ASSERT_EQ(d4skip(reader, -1), 0);
  EXPECT_EQ(Value(reader, "SEQ"), "       25");
  ASSERT_EQ(d4skip(reader, -1), 0);
  EXPECT_EQ(Value(reader, "SEQ"), "       20");
  d4close(writer);
  d4close(reader);
}

TEST_F(TwoContexts, LocksConflictBetweenContextsAndAppendKeepsItsRowLocked) {
  two->lockAttempts = 1;
  EXPECT_EQ(code4unlockAuto(one.get()), 1);
  code4unlockAutoSetDo(one.get(), 0);
  EXPECT_EQ(code4unlockAuto(one.get()), 0);
  EXPECT_EQ(code4unlockAuto(nullptr), e4parm);
  d4appendStart(a, 0);
  d4blank(a);
  Assign(a, "ACCT", "A");
  ASSERT_EQ(d4append(a), 0);
  EXPECT_EQ(d4lock(b, 1), r4locked);
  EXPECT_EQ(d4lockAll(b), r4locked);
  ASSERT_EQ(d4unlockRecord(a, 1), 0);
  EXPECT_EQ(d4lock(b, 1), 0);
  EXPECT_EQ(d4lockAll(a), r4locked);
  // Closing another handle on the file keeps b's lock.
  DATA4* c = d4open(two.get(), (dir / "t.dbf").c_str());
  ASSERT_NE(c, nullptr);
  d4close(c);
  EXPECT_EQ(d4lock(a, 1), r4locked);
}

// A change left in the buffer is written by the close. One that the close cannot write, a
// duplicate of a unique key or a row another context has locked, is reported by the close and
// the row stays as it was.
TEST_F(TwoContexts, ACloseThatCannotWriteTheLastChangeSaysSo) {
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(AppendRow(a, "A", i, "1.00"), 0);
  ASSERT_EQ(d4unlock(a), 0);
  one->lockAttempts = 1;
  ASSERT_EQ(d4go(b, 3), 0);
  Assign(b, "AMOUNT", "12.50");
  ASSERT_EQ(d4close(b), 0);
  ASSERT_EQ(d4go(b = d4open(two.get(), (dir / "t.dbf").c_str()), 1), 0);
  ASSERT_EQ(d4lock(b, 2), 0);

  ASSERT_EQ(d4go(a, 1), 0);
  Assign(a, "SEQ", Digits(3, 9));
  EXPECT_EQ(d4close(a), r4unique);
  ASSERT_EQ(d4go(a = d4open(one.get(), (dir / "t.dbf").c_str()), 2), 0);
  Assign(a, "AMOUNT", "99.00");
  EXPECT_EQ(d4close(a), r4locked);
  a = d4open(one.get(), (dir / "t.dbf").c_str());
  ASSERT_NE(a, nullptr);
  const std::pair<std::string, std::string> rows[] = {
      {Digits(1, 9), "1.00       "}, {Digits(2, 9), "1.00       "}, {Digits(3, 9), "12.50      "}};
  for (uint32_t recno = 1; recno <= 3; ++recno) {
    ASSERT_EQ(d4go(a, recno), 0);
    EXPECT_EQ(Value(a, "SEQ"), rows[recno - 1].first);
    EXPECT_EQ(Value(a, "AMOUNT"), rows[recno - 1].second);
  }
  EXPECT_EQ(d4check(a), 0);
}

// A row given back whose change cannot be written is given back all the same: the change is
// dropped, and another context may lock the row at once.
TEST_F(TwoContexts, ARowWhoseChangeIsRefusedIsStillUnlocked) {
  for (int i = 1; i <= 2; ++i) ASSERT_EQ(AppendRow(a, "A", i, "1.00"), 0);
  ASSERT_EQ(d4unlock(a), 0);
  two->lockAttempts = 1;
  code4unlockAutoSetDo(one.get(), 0);
  ASSERT_EQ(d4go(a, 1), 0);
  ASSERT_EQ(d4lock(a, 1), 0);
  Assign(a, "SEQ", Digits(2, 9));
  EXPECT_EQ(d4unlockRecord(a, 1), r4unique);
  EXPECT_EQ(d4lockTest(a, 1), 0);
  EXPECT_EQ(d4lock(b, 1), 0);
  EXPECT_EQ(Value(a, "SEQ"), Digits(1, 9));
}

// A row lock given back while the table lock is held leaves the row under the table lock: the
// row's byte is not released out of the middle of the table's range.
TEST_F(TwoContexts, ARowUnlockedUnderTheTableLockStaysLocked) {
  ASSERT_EQ(AppendRow(a, "A", 1, "1.00"), 0);
  two->lockAttempts = 1;
  code4unlockAutoSetDo(one.get(), 0);
  ASSERT_EQ(d4lock(a, 1), 0);
  ASSERT_EQ(d4lockAll(a), 0);
  ASSERT_EQ(d4unlockRecord(a, 1), 0);
  EXPECT_EQ(d4lockTest(a, 1), 1);
  EXPECT_EQ(d4lock(b, 1), r4locked);
  ASSERT_EQ(d4unlock(a), 0);
  EXPECT_EQ(d4lock(b, 1), 0);
}

// A seek that is repeated while nothing changed may be answered from the last one; once another
// context has changed the table, the same seek reads the tree again.
TEST_F(TwoContexts, TheSameSeekAgainSeesWhatAnotherContextChanged) {
  ASSERT_EQ(AppendRow(a, "A", 1, "1.00"), 0);
  ASSERT_EQ(AppendRow(a, "C", 3, "3.00"), 0);
  d4tagSelect(a, Tag(a, "TAG      1"));
  d4tagSelect(b, Tag(b, "TAG      1"));
  const std::string key = "A           000000001";
  const auto seek = [&] { return d4seekN(a, key.data(), static_cast<int16_t>(key.size())); };
  ASSERT_EQ(seek(), 0);
  ASSERT_EQ(seek(), 0);
  EXPECT_EQ(d4recNoLow(a), 1u);

  // b changes a column outside the key while a stands on the row: the seek reads it again.
  ASSERT_EQ(d4go(b, 1), 0);
  Assign(b, "AMOUNT", "5.00");
  ASSERT_EQ(d4skip(b, 0), 0);
  ASSERT_EQ(seek(), 0);
  EXPECT_EQ(Value(a, "AMOUNT"), "5.00       ");

  // b deletes the row: the seek now stops on the next key.
  ASSERT_EQ(d4seekN(b, key.data(), static_cast<int16_t>(key.size())), 0);
  d4delete(b);
  ASSERT_EQ(d4skip(b, 0), 0);
  EXPECT_EQ(seek(), r4after);
  EXPECT_EQ(Value(a, "ACCT"), "C           ");
  // b appends the key again, in another row.
  ASSERT_EQ(AppendRow(b, "A", 1, "9.00"), 0);
  ASSERT_EQ(seek(), 0);
  EXPECT_EQ(Value(a, "AMOUNT"), "9.00       ");
}

TEST(Table, ExclusiveOpensConflict) {
  TestDir dir;
  Context shared, exclusive(true, true);
  DATA4* a = CreateLedger(shared.get(), dir / "t.dbf");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(d4open(exclusive.get(), (dir / "t.dbf").c_str()), nullptr);
  EXPECT_EQ(exclusive->errorCode, r4noOpen);
  FILE4St file;
  EXPECT_EQ(file4open(&file, exclusive.get(), (dir / "t.dbf").c_str(), 1), r4noOpen);
  d4close(a);
  DATA4* b = d4open(exclusive.get(), (dir / "t.dbf").c_str());
  ASSERT_NE(b, nullptr);
  error4set(shared.get(), 0);
  EXPECT_EQ(d4open(shared.get(), (dir / "t.dbf").c_str()), nullptr);
  EXPECT_EQ(shared->errorCode, r4noOpen);
  d4close(b);
}

// A table that another context removes and makes again while this one opens it is opened as
// it now stands, or not at all: never the removed table file beside the new index, where the
// rows written would be lost and the new index would name rows that its table lacks. The
// removal comes before each file call of the open in turn.
TEST(Table, AnOpenMetByARemovalHoldsNoRemovedTable) {
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("removed before call " + std::to_string(n));
    TestDir dir;
    const std::string path = dir / "t.dbf";
    Context remover(true, true), opener, reader;
    ASSERT_TRUE(MakeLedger(remover.get(), path, 1));
    DATA4* held = d4open(remover.get(), path.c_str());
    ASSERT_NE(held, nullptr);
    bool removed = false;
    platform::os::faults::RunAtCall(n, [&] {
      removed = true;
      ASSERT_EQ(d4remove(held), 0);
      ASSERT_TRUE(MakeLedger(remover.get(), path, 0));
    });
    DATA4* data = d4open(opener.get(), path.c_str());
    platform::os::faults::Disarm();
    if (!removed) {
      EXPECT_EQ(data, nullptr) << "opened while held alone";
      d4close(held);
      break;
    }
    if (data == nullptr) continue;
    ASSERT_EQ(AppendRow(data, "A", 2, "2.00"), 0);
    d4close(data);
    DATA4* again = d4open(reader.get(), path.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(d4recCount(again), 1u) << "the row went to the table that had been removed";
    EXPECT_EQ(d4check(again), 0);
    d4close(again);
  }
}

TEST(Table, CreateRefusesWhatItCannotHold) {
  TestDir dir;
  Context code;
  const FIELD4INFO wide[] = {
      {"A", 'C', 65000, 0, 0}, {"B", 'C', 1000, 0, 0}, {nullptr, 0, 0, 0, 0}};
  const FIELD4INFO plain[] = {{"A", 'C', 10, 0, 0}, {"N", 'N', 5, 0, 0}, {nullptr, 0, 0, 0, 0}};
  const TAG4INFO unknown[] = {{"T", "UPPER(A)", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  const TAG4INFO mixed[] = {{"T", "A+N", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  const struct {
    const char* name;
    const FIELD4INFO* fields;
    const TAG4INFO* tags;
    int error;
  } cases[] = {
      {"wide", wide, nullptr, e4recordLen},
      {"unknown", plain, unknown, e4expr},
      {"mixed", plain, mixed, e4expr},
  };
  for (const auto& c : cases) {
    error4set(code.get(), 0);
    EXPECT_EQ(d4create(code.get(), (dir / c.name).c_str(), c.fields, c.tags), nullptr) << c.name;
    EXPECT_EQ(code->errorCode, c.error) << c.name;
    EXPECT_FALSE(platform::os::Exists(dir / (std::string(c.name) + ".dbf"))) << c.name;
  }
  DATA4* data = d4create(code.get(), (dir / "t").c_str(), plain, nullptr);
  ASSERT_NE(data, nullptr);
  d4close(data);
  error4set(code.get(), 0);
  EXPECT_EQ(d4create(code.get(), (dir / "t").c_str(), plain, nullptr), nullptr);
  EXPECT_EQ(code->errorCode, r4noCreate);
  error4set(code.get(), 0);
  EXPECT_EQ(d4open(code.get(), (dir / "missing").c_str()), nullptr);
  EXPECT_EQ(code->errorCode, r4noOpen);
}

TEST(Table, LongNamesSelectOnlyTheirOwnField) {
  TestDir dir;
  Context code;
  const std::string big5 = "\xAA\xF7\xC3\x42 \xA1\x5D+";  // two Big5 characters, a blank, '+'
  const std::string long_name(255, 'x');
  const FIELD4INFO fields[] = {{"acct", 'C', 4, 0, 0},         {"ACCT", 'C', 4, 0, 0},
                               {"AMOUNTNAME1", 'N', 5, 0, 0},  {"AMOUNTNAME2", 'N', 5, 0, 0},
                               {big5.c_str(), 'C', 300, 0, 0}, {long_name.c_str(), 'C', 2, 0, 0},
                               {nullptr, 0, 0, 0, 0}};
  // In brackets every ']' byte is doubled, the second byte of a Big5 character too.
  const std::string expression = "acct+STRZERO(AMOUNTNAME2,5,0)+[\xAA\xF7\xC3\x42 \xA1\x5D]+]";
  const TAG4INFO tags[] = {{"T", expression.c_str(), nullptr, 0, 0},
                           {nullptr, nullptr, nullptr, 0, 0}};
  DATA4* data = d4create(code.get(), (dir / "t").c_str(), fields, tags);
  ASSERT_NE(data, nullptr) << code->errorCode;
  d4close(data);
  data = d4open(code.get(), (dir / "t").c_str());
  ASSERT_NE(data, nullptr) << code->errorCode;
  EXPECT_EQ(d4fieldNumber(data, "acct"), 1);
  EXPECT_EQ(d4fieldNumber(data, "ACCT"), 2);
  EXPECT_LT(d4fieldNumber(data, "Acct"), 0);
  EXPECT_EQ(d4fieldNumber(data, "AMOUNTNAME2"), 4);
  EXPECT_EQ(d4fieldNumber(data, big5.c_str()), 5);
  EXPECT_EQ(d4fieldNumber(data, long_name.c_str()), 6);
  EXPECT_EQ(f4len(d4fieldJ(data, 5)), 300u);
  d4appendStart(data, 0);
  d4blank(data);
  Assign(data, "acct", "ab");
  Assign(data, "ACCT", "zz");
  Assign(data, "AMOUNTNAME1", "    7");
  Assign(data, "AMOUNTNAME2", "   -3");
  Assign(data, big5.c_str(), "q");
  ASSERT_EQ(d4append(data), 0);
  d4tagSelect(data, d4tagDefault(data));
  const std::string key = "ab  000-3q";
  EXPECT_EQ(d4seekN(data, key.data(), static_cast<int16_t>(key.size())), 0);
  d4close(data);

  // Plain names get no extension: the header is 296 + 32 per field.
  const FIELD4INFO simple[] = {{"NAME", 'C', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
  data = d4create(code.get(), (dir / "plain").c_str(), simple, nullptr);
  ASSERT_NE(data, nullptr);
  d4close(data);
  std::vector<std::byte> bytes;
  ASSERT_EQ(platform::os::ReadWholeFile(dir / "plain.dbf", &bytes), 0);
  EXPECT_EQ(bytes.size(), 296u + 32 + 1);
}

TEST(Table, RowsPastFourGigabytes) {
  TestDir dir;
  Context code;
  const FIELD4INFO fields[] = {{"TEXT", 'C', 65000, 0, 0}, {nullptr, 0, 0, 0, 0}};
  DATA4* data = d4create(code.get(), (dir / "big").c_str(), fields, nullptr);
  ASSERT_NE(data, nullptr);
  d4close(data);
  // 66,100 blank rows, as a sparse file: past 4 GB without writing it.
  constexpr uint32_t kRows = 66100;
  const uint64_t header = 296 + 32;
  {
    platform::os::File file;
    ASSERT_EQ(platform::os::File::Open(dir / "big.dbf", platform::os::OpenMode::kReadWrite, &file),
              0);
    ASSERT_EQ(file.Truncate(header + uint64_t{kRows} * 65001 + 1), 0);
    std::byte count[4];
    platform::os::StoreU32(count, kRows);
    ASSERT_EQ(file.WriteAt(4, count), 0);
  }
  data = d4open(code.get(), (dir / "big").c_str());
  ASSERT_NE(data, nullptr);
  d4appendStart(data, 0);
  d4blank(data);
  Assign(data, "TEXT", "past the fourth gigabyte");
  ASSERT_EQ(d4append(data), 0);
  EXPECT_EQ(d4recNoLow(data), kRows + 1);
  d4close(data);
  data = d4open(code.get(), (dir / "big").c_str());
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(d4go(data, kRows + 1), 0);
  EXPECT_EQ(Value(data, "TEXT").substr(0, 24), "past the fourth gigabyte");
  EXPECT_EQ(d4bottom(data), 0);
  EXPECT_EQ(d4recNoLow(data), kRows + 1);
  d4close(data);
}

// The latch word of the index header names the slot of the table that holds it. A holder that
// is gone, with its change half done, leaves the word and an odd counter behind: the next
// writer takes the latch over and repairs, and a table that opens in that slot clears the word.
TEST(Table, ALatchLeftByATableThatIsGoneIsTakenOver) {
  TestDir dir;
  Context code;
  DATA4* data = CreateLedger(code.get(), dir / "latch.dbf");
  ASSERT_NE(data, nullptr) << code->errorCode;
  ASSERT_EQ(AppendRow(data, "A", 1, "1.00"), 0);
  platform::os::File index;
  ASSERT_EQ(platform::os::File::Open(dir / "latch.cdx", platform::os::OpenMode::kReadWrite, &index),
            0);
  const auto word = [&] {
    std::byte bytes[4];
    EXPECT_EQ(index.ReadExactAt(56, bytes), 0);
    return platform::os::LoadU32(bytes);
  };
  const auto set_word = [&](uint32_t value) {
    std::byte bytes[4];
    platform::os::StoreU32(bytes, value);
    ASSERT_EQ(index.WriteAt(56, bytes), 0);
  };

  // A second table on the file takes the next slot, and closing it frees that slot.
  Context other;
  DATA4* gone = d4open(other.get(), (dir / "latch").c_str());
  ASSERT_NE(gone, nullptr) << other->errorCode;
  ASSERT_EQ(d4close(gone), 0);
  set_word(2 | 0x80000000u);
  std::byte counter[4];
  ASSERT_EQ(index.ReadExactAt(8, counter), 0);
  counter[3] |= std::byte{1};
  ASSERT_EQ(index.WriteAt(8, counter), 0);
  ASSERT_EQ(AppendRow(data, "B", 2, "2.00"), 0);
  EXPECT_EQ(word(), 0u);
  EXPECT_EQ(d4recCount(data), 2u);
  EXPECT_EQ(d4check(data), 0);

  set_word(2);
  DATA4* reopened = d4open(other.get(), (dir / "latch").c_str());
  ASSERT_NE(reopened, nullptr) << other->errorCode;
  EXPECT_EQ(word(), 0u) << "the table in slot 2 clears what a holder there left";
  ASSERT_EQ(AppendRow(reopened, "C", 3, "3.00"), 0);
  EXPECT_EQ(d4recCount(data), 3u);
  EXPECT_EQ(d4close(reopened), 0);
  EXPECT_EQ(d4close(data), 0);
}

TEST(StrZero, IsExactDecimal) {
  const struct {
    const char* stored;
    uint32_t width, decimals;
    const char* key;
  } cases[] = {
      {"    12.5", 8, 2, "00012.50"},  {"   -12.5", 8, 2, "00-12.50"},
      {"   -0.50", 8, 2, "000-0.50"},  {"+0123.45", 8, 2, "00123.45"},
      {"-0000007", 9, 0, "0000000-7"}, {"        ", 5, 0, "00000"},
      {"  -0.001", 6, 2, "000.00"},    {"  1.005", 6, 2, "001.01"},
      {"99999", 3, 0, "***"},          {"12345678901234567.8", 20, 0, "00012345678901234568"},
      {"  9.995", 6, 2, "010.00"},     {"   .999", 5, 2, "01.00"},
      {"  -.5", 4, 0, "00-1"},         {"  000", 3, 1, "0.0"},
  };
  for (const auto& c : cases) {
    std::string out(c.width, '?');
    StrZero(c.stored, c.width, c.decimals, reinterpret_cast<uint8_t*>(out.data()));
    EXPECT_EQ(out, c.key) << c.stored;
  }
}

TEST(KeyExpression, ANumberFieldKeysAlikeWhateverTheLocale) {
  TableLayout layout;
  layout.fields.push_back({"AMT", 'N', false, 1, 8, 2});
  KeyExpression key;
  ASSERT_EQ(KeyExpression::Parse("AMT", layout, &key), 0);
  const auto keys = [&key] {
    std::vector<std::vector<uint8_t>> out;
    for (const char* stored : {"    12.5", "   +12.5", "  -12.25", "        "}) {
      const std::string record = std::string(" ") + stored;
      std::vector<uint8_t> bytes(key.length());
      key.Evaluate(reinterpret_cast<const uint8_t*>(record.data()), 1, bytes.data());
      out.push_back(bytes);
    }
    return out;
  };
  const auto in_c = keys();
  EXPECT_EQ(in_c[0], in_c[1]);
  EXPECT_NE(in_c[0], in_c[2]);
  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  EXPECT_EQ(keys(), in_c);
}

TEST(Table, ReuseSkipsDeletedRowsThatAnotherContextHolds) {
  TestDir dir;
  Context one, two;
  DATA4* a = CreateLedger(one.get(), dir / "t.dbf");
  ASSERT_NE(a, nullptr);
  for (int i = 1; i <= 4; ++i) ASSERT_EQ(AppendRow(a, "A", i, "1.00"), 0);
  for (const uint32_t recno : {2u, 3u}) {
    ASSERT_EQ(d4go(a, recno), 0);
    d4delete(a);
    ASSERT_EQ(d4unlock(a), 0);
  }
  DATA4* b = d4open(two.get(), (dir / "t.dbf").c_str());
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(d4lock(b, 2), 0);
  ASSERT_EQ(AppendRow(a, "B", 10, "1.00"), 0);
  EXPECT_EQ(d4recNoLow(a), 3u);
  ASSERT_EQ(AppendRow(a, "B", 11, "1.00"), 0);
  EXPECT_EQ(d4recNoLow(a), 5u) << "row 2 is held elsewhere";
  d4close(b);
  // Under a table lock the deleted rows are free to take, and the lock stays whole.
  ASSERT_EQ(d4lockAll(a), 0);
  ASSERT_EQ(AppendRow(a, "B", 12, "1.00"), 0);
  EXPECT_EQ(d4recNoLow(a), 2u);
  DATA4* c = d4open(two.get(), (dir / "t.dbf").c_str());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(d4lock(c, 2), r4locked);
  EXPECT_EQ(d4lock(c, 1), r4locked);
  ASSERT_EQ(d4unlock(a), 0);
  EXPECT_EQ(d4lock(c, 1), 0);
  d4close(c);
  EXPECT_EQ(d4check(a), 0);
  d4close(a);
}

TEST_F(TwoContexts, ARunOfFieldsIsAssignedInOneCopyWithinTheRecord) {
  ASSERT_EQ(AppendRow(a, "A", 1, "1.00"), 0);
  ASSERT_EQ(d4go(a, 1), 0);
  FIELD4* first = d4field(a, "ACCT");
  const std::string run = "B" + std::string(11, ' ') + "        2" + "2.50       ";
  ASSERT_EQ(f4assignRun(first, run.data(), static_cast<uint32_t>(run.size())), 0);
  ASSERT_EQ(d4skip(a, 0), 0);
  ASSERT_EQ(d4go(b, 1), 0);
  EXPECT_EQ(Value(b, "ACCT"), "B           ");
  EXPECT_EQ(Value(b, "SEQ"), "        2");
  EXPECT_EQ(Value(b, "AMOUNT"), "2.50       ");
  // A run past the record's end assigns nothing.
  const std::string longer = run + "X";
  EXPECT_EQ(f4assignRun(first, longer.data(), static_cast<uint32_t>(longer.size())), e4parm);
  EXPECT_EQ(Value(a, "ACCT"), "B           ");
  error4set(one.get(), 0);
  // With locks enforced, a row that the context does not hold is not changed.
  two->lockEnforce = 1;
  EXPECT_EQ(f4assignRun(d4field(b, "ACCT"), run.data(), 1), e4lock);
  two->lockEnforce = 0;
}

TEST_F(TwoContexts, LockReReadsTheRowAndSelfTakenLocksAreReleased) {
  ASSERT_EQ(AppendRow(a, "A", 1, "1.00"), 0);
  ASSERT_EQ(d4go(a, 1), 0);
  // b writes row 1 without locking it: the engine locks it for the write and lets it go.
  ASSERT_EQ(d4go(b, 1), 0);
  Assign(b, "AMOUNT", "9.00");
  ASSERT_EQ(d4skip(b, 0), 0);
  EXPECT_EQ(Value(a, "AMOUNT"), "1.00       ") << "a's buffer is as it was read";
  ASSERT_EQ(d4lock(a, 1), 0);
  EXPECT_EQ(Value(a, "AMOUNT"), "9.00       ");
  EXPECT_EQ(d4lock(b, 1), r4locked);
  ASSERT_EQ(d4unlock(a), 0);
  EXPECT_EQ(d4lock(b, 1), 0);
}

TEST(Table, TheBlockSizeComesFromTheFile) {
  TestDir dir;
  Context large(true), small(false);
  DATA4* data = CreateLedger(large.get(), dir / "t.dbf");
  ASSERT_NE(data, nullptr);
  for (int i = 1; i <= 300; ++i)
    ASSERT_EQ(AppendRow(data, "A" + std::to_string(i % 7), i, "1.00"), 0);
  d4close(data);
  data = d4open(small.get(), (dir / "t.dbf").c_str());
  ASSERT_NE(data, nullptr) << small->errorCode;
  EXPECT_EQ(AppendRow(data, "Z", 301, "1.00"), 0);
  EXPECT_EQ(d4check(data), 0);
  d4close(data);
}

TEST(Table, ADirectoryOfManyTagsHasSeveralLevels) {
  TestDir dir;
  Context code(false);
  const FIELD4INFO fields[] = {{"A", 'C', 4, 0, 0}, {"N", 'N', 5, 0, 0}, {nullptr, 0, 0, 0, 0}};
  std::vector<std::string> names;
  names.reserve(120);
  for (int i = 0; i < 120; ++i) names.push_back("T" + std::to_string(1000 + i * 7919 % 9000));
  std::vector<TAG4INFO> tags;
  tags.reserve(names.size() + 1);
  for (const std::string& name : names)
    tags.push_back({name.c_str(), "A+STRZERO(N,5,0)", nullptr, 0, 0});
  tags.push_back({nullptr, nullptr, nullptr, 0, 0});
  DATA4* data = d4create(code.get(), (dir / "t").c_str(), fields, tags.data());
  ASSERT_NE(data, nullptr) << code->errorCode;
  d4appendStart(data, 0);
  d4blank(data);
  Assign(data, "A", "x");
  ASSERT_EQ(d4append(data), 0);
  d4close(data);
  data = d4open(code.get(), (dir / "t").c_str());
  ASSERT_NE(data, nullptr) << code->errorCode;
  std::sort(names.begin(), names.end());
  size_t i = 0;
  for (TAG4* tag = d4tagNext(data, nullptr); tag != nullptr; tag = d4tagNext(data, tag), ++i) {
    ASSERT_LT(i, names.size());
    EXPECT_EQ(t4alias(tag), names[i]);
    EXPECT_STREQ(t4expr(tag), "A+STRZERO(N,5,0)");
  }
  EXPECT_STREQ(t4expr(nullptr), "");
  EXPECT_EQ(i, names.size());
  EXPECT_EQ(d4check(data), 0);
  d4close(data);
  // The directory's root is an interior node.
  std::vector<std::byte> bytes;
  ASSERT_EQ(platform::os::ReadWholeFile(dir / "t.cdx", &bytes), 0);
  const uint32_t root = platform::os::LoadU32(bytes.data());
  EXPECT_EQ(static_cast<int>(bytes[root]) & 2, 0);
}

TEST(Table, EmptiedBlocksAreReused) {
  TestDir dir;
  Context code(false);
  DATA4* data = CreateLedger(code.get(), dir / "t.dbf");
  ASSERT_NE(data, nullptr);
  const auto cdx_size = [&] {
    std::vector<std::byte> bytes;
    EXPECT_EQ(platform::os::ReadWholeFile(dir / "t.cdx", &bytes), 0);
    return bytes.size();
  };
  for (int i = 1; i <= 3000; ++i)
    ASSERT_EQ(AppendRow(data, "A" + std::to_string(i % 50), i, "1.00"), 0);
  const size_t full = cdx_size();
  for (int round = 0; round < 3; ++round) {
    // Every row deleted and its slot taken again by a row of other keys: the leaves that
    // empty go on the free list and serve the new keys.
    for (uint32_t recno = 1; recno <= 3000; ++recno) {
      ASSERT_EQ(d4go(data, recno), 0);
      d4delete(data);
      ASSERT_EQ(d4unlock(data), 0);
    }
    for (int i = 1; i <= 3000; ++i)
      ASSERT_EQ(AppendRow(data, "B" + std::to_string(round) + std::to_string(i % 50),
                          10000 * (round + 1) + i, "1.00"),
                0);
    EXPECT_EQ(d4recCount(data), 3000u);
  }
  EXPECT_EQ(d4check(data), 0);
  EXPECT_LT(cdx_size(), full * 3 / 2) << "the index grew from " << full;
  d4close(data);
}

// A leaf of 512 bytes that takes a 240-byte key with a row number past 65,535 may be split in
// two at no place where both halves fit: [e0 e2 e3] fits with narrow entries, but with e1 between
// them and entries a byte wider, e0 and e1 together overflow and so do e1, e2 and e3. The
// insertion still goes in, the tag stays sound and in order.
TEST(Table, AnInsertWhoseLeafHasNoTwoWaySplitStillGoesIn) {
  TestDir dir;
  Context code(false);
  const FIELD4INFO fields[] = {{"K", 'C', 240, 0, 0}, {nullptr, 0, 0, 0, 0}};
  const TAG4INFO tags[] = {{"K", "K", ".NOT. DELETED()", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  DATA4* data = d4create(code.get(), (dir / "t.dbf").c_str(), fields, tags);
  ASSERT_NE(data, nullptr);
  d4close(data);
  // e0 and e1 share their first byte, and so do e1 and e2; e2 ends in three blanks; e3 is e2.
  const std::string e0 = "A" + std::string(239, 'x');
  const std::string e1 = "A" + std::string(239, 'y');
  const std::string e2 = "A" + std::string(236, 'z') + "   ";
  // 65,535 rows: e0, e2 and e2 again, then deleted rows that the tag leaves out.
  constexpr uint32_t kRows = 65535;
  {
    platform::os::File file;
    ASSERT_EQ(platform::os::File::Open(dir / "t.dbf", platform::os::OpenMode::kReadWrite, &file),
              0);
    std::byte head[12];
    size_t got = 0;
    ASSERT_EQ(file.ReadAt(0, head, &got), 0);
    const uint64_t header = platform::os::LoadU16(head + 8);
    std::string rows(size_t{kRows} * 241, ' ');
    for (uint32_t i = 3; i < kRows; ++i) rows[size_t{i} * 241] = '*';
    rows.replace(1, 240, e0);
    rows.replace(241 + 1, 240, e2);
    rows.replace(2 * 241 + 1, 240, e2);
    rows.push_back('\x1A');
    ASSERT_EQ(file.WriteAt(header, std::as_bytes(std::span(rows))), 0);
    std::byte count[4];
    platform::os::StoreU32(count, kRows);
    ASSERT_EQ(file.WriteAt(4, count), 0);
  }
  data = d4open(code.get(), (dir / "t.dbf").c_str());
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(d4reindex(data), 0);
  d4appendStart(data, 0);
  d4blank(data);
  Assign(data, "K", e1);
  ASSERT_EQ(d4append(data), 0);
  EXPECT_EQ(d4recNoLow(data), kRows + 1);
  EXPECT_EQ(d4check(data), 0);
  d4tagSelect(data, Tag(data, "K"));
  std::vector<uint32_t> order;
  for (int r = d4top(data); r == 0; r = d4skip(data, 1)) order.push_back(d4recNoLow(data));
  EXPECT_EQ(order, (std::vector<uint32_t>{1, kRows + 1, 2, 3}));
  d4close(data);
}

// A step back that finds no row before the first leaves the table on that row, and the next
// step on goes to the row after it: in a tag read backwards, and after a screened step that
// passed over the rows before the table's own.
TEST(Table, AStepOnAfterTheBeginningGoesToTheNextRow) {
  TestDir dir;
  Context code;
  const FIELD4INFO fields[] = {{"K", 'C', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
  const TAG4INFO tags[] = {
      {"DOWN", "K", nullptr, 0, 1}, {"UP", "K", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  DATA4* data = d4create(code.get(), (dir / "t.dbf").c_str(), fields, tags);
  ASSERT_NE(data, nullptr);
  for (const char* key : {"A", "B", "C", "D", "E", "F"}) {
    d4appendStart(data, 0);
    d4blank(data);
    Assign(data, "K", key);
    ASSERT_EQ(d4append(data), 0);
    ASSERT_EQ(d4unlockRecord(data, d4recNoLow(data)), 0);
  }
  const KeyScreen refuse_all{[](const void*, const uint8_t*) { return false; }, nullptr};
  struct Case {
    const char* tag;
    const char* from;  // the row the table stands on
    const KeyScreen* screen;
    const char* next;  // the row the step on reaches
  };
  const Case cases[] = {{"DOWN", "F", nullptr, "E"}, {"UP", "D", &refuse_all, "E"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    d4tagSelect(data, Tag(data, c.tag));
    ASSERT_EQ(d4seekN(data, c.from, 1), 0);
    ASSERT_EQ(d4skipScreened(data, -1, c.screen), r4bof);
    EXPECT_EQ(Value(data, "K"), std::string(c.from) + "   ");
    ASSERT_EQ(d4skip(data, 1), 0);
    EXPECT_EQ(Value(data, "K"), std::string(c.next) + "   ");
  }
  ASSERT_EQ(d4close(data), 0);
}

}  // namespace
}  // namespace platform::xbase
