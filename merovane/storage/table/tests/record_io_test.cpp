// Records in and out, their stored forms, duplicates and locks.
#include <functional>
#include <vector>

#include "table_fixture.h"

namespace merovane::testing {
namespace {

using namespace platform::xbase;

// Header 32 + 5 descriptors of 32 + 0D + 263-byte backlink; then 1 deletion byte per record.
constexpr size_t kFirstRecord = 32 + 5 * 32 + 1 + 263;

// Row B found in `here` and in `there`; then deleted there and its slot, 2, given to `newcomer`.
void FoundHereAndReusedThere(CodeBaseTB& here, CodeBaseTB& there, const std::string& newcomer) {
  const std::string b = Key1(u"B", "202401");
  const auto length = static_cast<int32_t>(b.size());
  ASSERT_EQ(here.FindRec(b.data(), length), kTbOk);
  ASSERT_EQ(there.FindRec(b.data(), length), kTbOk);
  ASSERT_EQ(there.DeleteCurrentRec(), kTbOk);
  ASSERT_EQ(there.WriteRec(newcomer.data(), 65, true), kTbOk);
  ASSERT_EQ(d4recNoLow(there.GetDATA4()), 2u);
}

// The three ways of touching the current row: a delete, a change to `change`, a lock.
struct Attempt {
  const char* what;
  std::function<int32_t()> run;
};
std::vector<Attempt> TouchesOfTheCurrentRow(CodeBaseTB& table, const std::string& change) {
  return {{"delete", [&table] { return table.DeleteCurrentRec(); }},
          {"change", [&table, change] { return table.WriteRec(change.data(), 65, false); }},
          {"lock", [&table] { return table.LockCurrentRecord(true); }}};
}

TEST_F(LedgerTest, StoresEachFieldInItsFormByteForByte) {
  const std::string raw = LedgerRecord(u"帳戶A", "202403", "20240315103045", "-0000012.50",
                                       std::string("\x01\x02\x00\xFF\x7F\x00\x00", 7));
  Append(raw);
  ASSERT_EQ(table_.FlushCache(true), kTbOk);
  const std::string file = FileBytes(dir_ / "ledger.dbf");
  ASSERT_GE(file.size(), kFirstRecord + 66);
  EXPECT_EQ(file[kFirstRecord], ' ');
  EXPECT_EQ(file.substr(kFirstRecord + 1, 65), raw);
  // The Chinese characters are UTF-16LE, blank-padded: 帳 is U+5E33.
  EXPECT_EQ(file.substr(kFirstRecord + 1, 2), std::string("\x33\x5E", 2));

  // Back out as a raw record and as a virtual record.
  ASSERT_EQ(table_.FindFirst(), kTbOk);
  char back[65];
  char* out = back;
  ASSERT_EQ(table_.ReadRec(&out), kTbOk);
  EXPECT_EQ(std::string(back, 65), raw);
  std::u16string row(ddf_->GetRecSize(), u'\0');
  ASSERT_EQ(row.size(), 10u + 6 + 14 + 11 + 4);
  ASSERT_EQ(table_.GetDataRecord(row.data(), ddf_.get()), kTbOk);
  EXPECT_EQ(row.substr(0, 10), u"帳戶A       ");
  EXPECT_EQ(row.substr(10, 6), u"202403");
  EXPECT_EQ(row.substr(16, 14), u"20240315103045");
  EXPECT_EQ(row.substr(30, 11), u"-0000012.50");
  EXPECT_EQ(std::memcmp(row.data() + 41, raw.data() + 57, 8), 0);

  // The virtual record goes back in unchanged, with and without its definition.
  ASSERT_EQ(table_.DeleteCurrentRec(), kTbOk);
  ASSERT_EQ(table_.Write(row.data(), static_cast<uint32_t>(row.size()), nullptr), kTbOk);
  ASSERT_EQ(table_.FindFirst(), kTbOk);
  ASSERT_EQ(table_.ReadRec(&out), kTbOk);
  EXPECT_EQ(std::string(back, 65), raw);
  ASSERT_EQ(table_.DeleteCurrentRec(), kTbOk);
  ASSERT_EQ(table_.Write(row.data(), static_cast<uint32_t>(row.size()), ddf_.get()), kTbOk);
  ASSERT_EQ(table_.FindFirst(), kTbOk);
  ASSERT_EQ(table_.ReadRec(&out), kTbOk);
  EXPECT_EQ(std::string(back, 65), raw);
}

TEST_F(LedgerTest, ARecordCoveringPartOfAFieldLeavesTheRestBlank) {
  const std::string raw = LedgerRecord(u"AB", "202401", "20240101000000", "+0000001.00");
  // ACCT, PER and three bytes of DUE.
  ASSERT_EQ(table_.WriteRec(raw.data(), 35, true), kTbOk);
  ASSERT_EQ(table_.FindFirst(), kTbOk);
  char back[65];
  char* out = back;
  ASSERT_EQ(table_.ReadRec(&out), kTbOk);
  EXPECT_EQ(std::string(back, 35), raw.substr(0, 35));
  EXPECT_EQ(std::string(back + 35, 30), std::string(30, ' '));
}

TEST_F(LedgerTest, DuplicateKeysAreRefusedAndChangeNothing) {
  Append(LedgerRecord(u"A", "202401", "20240101000000", "+0000001.00"));
  Append(LedgerRecord(u"B", "202401", "20240101000000", "+0000002.00"));
  // Key 1 again on append.
  const std::string again = LedgerRecord(u"A", "202401", "20240202000000", "+0000009.00");
  EXPECT_EQ(table_.WriteRec(again.data(), 65, true), kTbDuplicate);
  uint32_t count = 0;
  ASSERT_EQ(table_.GetRecordCount(&count), kTbOk);
  EXPECT_EQ(count, 2u);

  // Overwriting B with A's amount would repeat key 2 (AMT + ACCT)... with the same ACCT too.
  const std::string key = Key1(u"B", "202401");
  ASSERT_EQ(table_.FindRec(key.data(), static_cast<int32_t>(key.size())), kTbOk);
  const std::string clash = LedgerRecord(u"A", "202402", "20240101000000", "+0000001.00");
  EXPECT_EQ(table_.WriteRec(clash.data(), 65, false), kTbDuplicate);
  ASSERT_EQ(table_.FindRec(key.data(), static_cast<int32_t>(key.size())), kTbOk);
  char back[65];
  char* out = back;
  ASSERT_EQ(table_.ReadRec(&out), kTbOk);
  EXPECT_EQ(std::string(back, 65), LedgerRecord(u"B", "202401", "20240101000000", "+0000002.00"));

  // Through the definition's Rewrite: A of period 2 taking A's amount repeats key 2.
  Append(LedgerRecord(u"A", "202402", "20240101000000", "+0000003.00"));
  std::u16string row(ddf_->GetRecSize(), u' ');
  row.replace(0, 30, u"A         20240220240101000000");
  row.replace(30, 11, u"+0000001.00");
  EXPECT_EQ(table_.Rewrite(1, row.data(), static_cast<uint32_t>(row.size()), ddf_.get()),
            kTbDuplicate);
  EXPECT_EQ(table_.Read(1, row.data(), static_cast<uint32_t>(row.size()), ddf_.get()), kTbOk);
  EXPECT_EQ(row.substr(30, 11), u"+0000003.00");
  row.replace(30, 11, u"+0000004.00");
  EXPECT_EQ(table_.Rewrite(1, row.data(), static_cast<uint32_t>(row.size()), ddf_.get()), kTbOk);
  EXPECT_EQ(table_.Read(1, row.data(), static_cast<uint32_t>(row.size()), ddf_.get()), kTbOk);
  EXPECT_EQ(row.substr(30, 11), u"+0000004.00");
  EXPECT_EQ(table_.ValidateIndex(), 0);
}

// A change made to the current row's fields that cannot be written (here it would repeat key
// 1) keeps an append from starting: the append gives the change's answer, and neither the new
// record nor the change reaches any row, at once or at the next move.
TEST_F(LedgerTest, AnAppendThatCannotStartChangesNoRow) {
  const std::string a = LedgerRecord(u"A", "202401", "20240101000000", "+0000001.00");
  const std::string b = LedgerRecord(u"B", "202401", "20240101000000", "+0000002.00");
  const std::string c = LedgerRecord(u"C", "202401", "20240101000000", "+0000003.00");
  // C as a virtual record: the text and period widened as stored, the rest byte by byte.
  std::u16string c_row(reinterpret_cast<const char16_t*>(c.data()), 16);
  for (size_t i = 32; i < 57; ++i) c_row += static_cast<char16_t>(c[i]);
  c_row.append(4, u'\0');
  Append(a);
  Append(b);
  for (const bool raw : {true, false}) {
    SCOPED_TRACE(raw ? "WriteRec" : "Write");
    ASSERT_EQ(table_.FindFirst(), kTbOk);  // A
    const std::u16string renamed = u"B         ";
    ASSERT_EQ(table_.SetField(1, kModeText, renamed.data()), kTbOk);
    const int32_t appended =
        raw ? table_.WriteRec(c.data(), 65, true)
            : table_.Write(c_row.data(), static_cast<uint32_t>(c_row.size()), nullptr);
    EXPECT_EQ(appended, kTbDuplicate);
    ASSERT_EQ(table_.FindLast(), kTbOk);  // a move, which writes what the buffer holds
    EXPECT_EQ(d4recCount(table_.GetDATA4()), 2u);
    EXPECT_EQ(RowsInKeyOrder(), a + b);
    EXPECT_EQ(table_.ValidateIndex(), 0);
  }
}

TEST_F(LedgerTest, SetFieldNeedsTheFieldKindOfItsType) {
  const struct {
    uint32_t field, mode;
    int32_t result;
  } cases[] = {
      {3, kModeDate, kTbOk},
      {4, kModeNumeric19, kTbOk},
      {1, kModeText, kTbOk},
      {1, kModeDate, kTbBadType},
      {3, kModeText, kTbBadType},
      {4, 20, kTbBadType},
      {1, kModeText | kModeEncrypted, kTbBadType},
      {0, kModeText, kTbFail},
      {6, kModeText, kTbFail},
      {1, 0, kTbFail},
  };
  const char value[32] = "+0000123.45678901234567890123";
  ASSERT_EQ(table_.PrepareToWrite(), kTbOk);
  for (const auto& c : cases)
    EXPECT_EQ(table_.SetField(c.field, c.mode, value), c.result) << c.field << " " << c.mode;
  EXPECT_EQ(table_.SetField(1, kModeText, nullptr), kTbFail);
  EXPECT_EQ(table_.WriteChanged(), kTbOk);
  ASSERT_EQ(table_.SelectKeyIndex(2), 2);
  ASSERT_EQ(table_.FindFirst(), kTbOk);
  // Exactly the field's width was taken.
  EXPECT_EQ(std::string(f4ptr(table_.GetField(4)), 11), "+0000123.45");
}

TEST_F(LedgerTest, ARowHeldByAnotherIsNotChanged) {
  Append(LedgerRecord(u"A", "202401", "20240101000000", "+0000001.00"));

  Context other_code;
  CodeBaseTB holder(other_code.get(), path_.c_str());
  ASSERT_EQ(holder.Open(nullptr), kTbOk);
  ASSERT_EQ(holder.FindFirst(), kTbOk);
  ASSERT_EQ(holder.LockCurrentRecord(true), kTbOk);

  ASSERT_EQ(table_.FindFirst(), kTbOk);
  const std::string change = LedgerRecord(u"A", "202401", "20240101000000", "+0000005.00");
  EXPECT_EQ(table_.WriteRec(change.data(), 65, false), kTbLocked);
  EXPECT_EQ(table_.DeleteCurrentRec(), kTbLocked);
  EXPECT_EQ(table_.DeleteAll(), kTbLocked);
  EXPECT_EQ(table_.LockCurrentRecord(true), kTbLocked);
  EXPECT_EQ(table_.GetCODE4()->lockAttempts, 1);  // back to the context's setting
  table_.UnlockCurrentRecord(true);

  ASSERT_EQ(holder.UnlockCurrentRecord(true), 0);
  EXPECT_EQ(table_.WriteRec(change.data(), 65, false), kTbOk);
  ASSERT_EQ(holder.FindFirst(), kTbOk);
  EXPECT_EQ(std::string(f4ptr(holder.GetField(4)), 11), "+0000005.00");
}

TEST_F(LedgerTest, DeletedRowsLeaveTheKeysAndTheirSlotsAreReused) {
  for (const char* acct : {"A", "B", "C"})
    Append(LedgerRecord(Wide(acct), "202401", "20240101000000", "+0000001.00"));
  const std::string key = Key1(u"B", "202401");
  ASSERT_EQ(table_.FindRec(key.data(), static_cast<int32_t>(key.size())), kTbOk);
  ASSERT_EQ(table_.DeleteCurrentRec(), kTbOk);
  EXPECT_EQ(table_.FindRec(key.data(), static_cast<int32_t>(key.size())), kTbNotFound);
  ASSERT_EQ(table_.FindLast(), kTbOk);
  ASSERT_EQ(table_.FindNext(), kTbNotFound);
  EXPECT_EQ(table_.DeleteCurrentRec(), kTbNotFound);  // past the end: nothing to delete
  Append(LedgerRecord(u"D", "202401", "20240101000000", "+0000001.00"));
  EXPECT_EQ(d4recCount(table_.GetDATA4()), 3u);
  EXPECT_EQ(d4recNoLow(table_.GetDATA4()), 2u);

  EXPECT_EQ(table_.DeleteAll(), kTbOk);
  uint32_t count = 9;
  EXPECT_EQ(table_.GetRecordCount(&count), kTbOk);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(table_.FindFirst(), kTbNotFound);
}

TEST_F(LedgerTest, ARowFoundThenDeletedOrReusedElsewhereIsNotTouched) {
  Append(LedgerRecord(u"A", "202401", "20240101000000", "+0000001.00"));
  Append(LedgerRecord(u"B", "202401", "20240101000000", "+0000002.00"));
  Context other_code;  // another user of the table
  CodeBaseTB other(other_code.get(), path_.c_str());
  ASSERT_EQ(other.Open(nullptr), kTbOk);
  const std::string change = LedgerRecord(u"B", "202401", "20240101000000", "+0000009.00");

  // Found here, deleted there, and its slot taken by a new row there.
  ASSERT_NO_FATAL_FAILURE(FoundHereAndReusedThere(
      table_, other, LedgerRecord(u"C", "202401", "20240101000000", "+0000003.00")));
  EXPECT_EQ(table_.WriteRec(change.data(), 65, false), kTbNotFound);
  const std::string b = Key1(u"B", "202401");
  ASSERT_EQ(table_.FindRec(b.data(), static_cast<int32_t>(b.size())), kTbNotFound);

  // Found here and deleted there.
  const std::string a = Key1(u"A", "202401");
  ASSERT_EQ(table_.FindRec(a.data(), static_cast<int32_t>(a.size())), kTbOk);
  ASSERT_EQ(other.FindRec(a.data(), static_cast<int32_t>(a.size())), kTbOk);
  ASSERT_EQ(other.DeleteCurrentRec(), kTbOk);
  EXPECT_EQ(table_.DeleteCurrentRec(), kTbNotFound);
  EXPECT_EQ(table_.LockCurrentRecord(true), kTbNotFound);
  table_.UnlockCurrentRecord(true);

  // The new row stands as it was written, and nothing is held.
  const std::string c_key = Key1(u"C", "202401");
  ASSERT_EQ(other.FindRec(c_key.data(), static_cast<int32_t>(c_key.size())), kTbOk);
  EXPECT_EQ(std::string(f4ptr(other.GetField(4)), 11), "+0000003.00");
  EXPECT_EQ(other.LockCurrentRecord(true), kTbOk);
  EXPECT_EQ(other.UnlockCurrentRecord(true), 0);
}

// A row reached by a move, not by its key, whose slot another user then deletes and gives to a
// new row: the lock's re-read shows the new row, which is not the row read here and is left
// alone.
TEST_F(LedgerTest, ARowReachedByAMoveThenReusedElsewhereIsNotTouched) {
  for (const char* acct : {"A", "B", "D"})
    Append(LedgerRecord(Wide(acct), "202401", "20240101000000", "+0000001.00"));
  Context other_code;
  CodeBaseTB other(other_code.get(), path_.c_str());
  ASSERT_EQ(other.Open(nullptr), kTbOk);
  ASSERT_EQ(table_.FindFirst(), kTbOk);
  ASSERT_EQ(table_.FindNext(), kTbOk);
  ASSERT_EQ(CurrentAcct(), u"B");
  const std::string e = LedgerRecord(u"E", "202401", "20240101000000", "+0000005.00");
  ASSERT_NO_FATAL_FAILURE(FoundHereAndReusedThere(other, other, e));

  const std::string change = LedgerRecord(u"B", "202401", "20240101000000", "+0000009.00");
  const std::vector<Attempt> tries = TouchesOfTheCurrentRow(table_, change);
  for (const auto& attempt : tries) {
    SCOPED_TRACE(attempt.what);
    EXPECT_EQ(attempt.run(), kTbNotFound);
    table_.UnlockCurrentRecord(true);
  }
  std::string rows;
  for (const char* acct : {"A", "D", "E"}) {
    rows += LedgerRecord(Wide(acct), "202401", "20240101000000",
                         acct[0] == 'E' ? "+0000005.00" : "+0000001.00");
  }
  EXPECT_EQ(RowsInKeyOrder(), rows);

  // A row that another user only changed, its key kept, is still the row read here.
  ASSERT_EQ(table_.FindFirst(), kTbOk);
  const std::string a = Key1(u"A", "202401");
  ASSERT_EQ(other.FindRec(a.data(), static_cast<int32_t>(a.size())), kTbOk);
  const std::string a7 = LedgerRecord(u"A", "202401", "20240101000000", "+0000007.00");
  ASSERT_EQ(other.WriteRec(a7.data(), 65, false), kTbOk);
  EXPECT_EQ(table_.DeleteCurrentRec(), kTbOk);
  EXPECT_EQ(RowsInKeyOrder(), rows.substr(65));
}

// A row found here whose slot another user then gives to a new row: the check that refuses the
// change leaves this table on that slot, not on the row that the old key now leads to, so a
// delete or change tried again is refused too and never reaches a row nobody here chose.
TEST_F(LedgerTest, ARowFoundThenReusedElsewhereLeavesItsNeighbourAlone) {
  for (const char* acct : {"A", "B", "D"})
    Append(LedgerRecord(Wide(acct), "202401", "20240101000000", "+0000001.00"));
  Context other_code;
  CodeBaseTB other(other_code.get(), path_.c_str());
  ASSERT_EQ(other.Open(nullptr), kTbOk);
  ASSERT_NO_FATAL_FAILURE(FoundHereAndReusedThere(
      table_, other, LedgerRecord(u"E", "202401", "20240101000000", "+0000005.00")));

  const std::string change = LedgerRecord(u"B", "202401", "20240101000000", "+0000009.00");
  const std::vector<Attempt> tries = TouchesOfTheCurrentRow(table_, change);
  for (int round = 0; round < 2; ++round) {
    for (const auto& attempt : tries) {
      SCOPED_TRACE(std::string(attempt.what) + " in round " + std::to_string(round));
      EXPECT_EQ(attempt.run(), kTbNotFound);
      EXPECT_EQ(d4recNoLow(table_.GetDATA4()), 2u);
      table_.UnlockCurrentRecord(true);
    }
  }
  std::u16string accounts;
  for (int r = table_.FindFirst(); r == kTbOk; r = table_.FindNext()) accounts += CurrentAcct();
  EXPECT_EQ(accounts, u"ADE");
  const std::string d = Key1(u"D", "202401");
  ASSERT_EQ(table_.FindRec(d.data(), static_cast<int32_t>(d.size())), kTbOk);
  EXPECT_EQ(std::string(f4ptr(table_.GetField(4)), 11), "+0000001.00");
}

// A row appended here is the row this table stands on, also when it takes the slot of a row
// that this table found earlier and another user deleted: it is locked, changed and deleted.
TEST_F(LedgerTest, ARowAppendedHereInTheSlotOfARowFoundHereIsTheCurrentRow) {
  Append(LedgerRecord(u"A", "202401", "20240101000000", "+0000001.00"));
  Context other_code;
  CodeBaseTB other(other_code.get(), path_.c_str());
  ASSERT_EQ(other.Open(nullptr), kTbOk);
  const std::string c = LedgerRecord(u"C", "202401", "20240101000000", "+0000003.00");
  const struct {
    const char* what;
    std::function<int32_t()> append;
  } appends[] = {
      {"WriteRec", [&] { return table_.WriteRec(c.data(), 65, true); }},
      {"Write",
       [&] {
         // The virtual record of the same row: the text and period fields as they are, the
         // date and number widened, the binary field's bytes.
         std::u16string row(reinterpret_cast<const char16_t*>(c.data()), 16);
         for (size_t i = 32; i < 57; ++i) row += static_cast<char16_t>(c[i]);
         row.append(reinterpret_cast<const char16_t*>(c.data() + 57), 4);
         return table_.Write(row.data(), static_cast<uint32_t>(row.size()), nullptr);
       }},
  };
  const std::string b = Key1(u"B", "202401");
  const auto length = static_cast<int32_t>(b.size());
  for (const auto& append : appends) {
    SCOPED_TRACE(append.what);
    // Row B in slot 2, found here, then deleted there; the row appended here takes its slot.
    const std::string b_row = LedgerRecord(u"B", "202401", "20240101000000", "+0000002.00");
    ASSERT_EQ(other.WriteRec(b_row.data(), 65, true), kTbOk);
    ASSERT_EQ(d4recNoLow(other.GetDATA4()), 2u);
    ASSERT_EQ(table_.FindRec(b.data(), length), kTbOk);
    ASSERT_EQ(other.FindRec(b.data(), length), kTbOk);
    ASSERT_EQ(other.DeleteCurrentRec(), kTbOk);
    ASSERT_EQ(append.append(), kTbOk);
    ASSERT_EQ(d4recNoLow(table_.GetDATA4()), 2u);

    EXPECT_EQ(table_.LockCurrentRecord(true), kTbOk);
    EXPECT_EQ(CurrentAcct(), u"C");
    EXPECT_EQ(table_.UnlockCurrentRecord(true), 0);
    const std::string c9 = LedgerRecord(u"C", "202401", "20240101000000", "+0000009.00");
    EXPECT_EQ(table_.WriteRec(c9.data(), 65, false), kTbOk);
    EXPECT_EQ(table_.DeleteCurrentRec(), kTbOk);
  }
  EXPECT_EQ(RowsInKeyOrder(), LedgerRecord(u"A", "202401", "20240101000000", "+0000001.00"));
}

// A row found by its key and then given another key here is still the row this table stands
// on: locking, changing and deleting it act on it, and never on the row that its old key now
// leads to.
TEST_F(LedgerTest, ARowFoundAndRekeyedHereIsStillTheCurrentRow) {
  Append(LedgerRecord(u"A", "202401", "20240101000000", "+0000001.00"));
  const std::string b = LedgerRecord(u"B", "202401", "20240101000000", "+0000002.00");
  Append(b);
  const std::string a_key = Key1(u"A", "202401");
  ASSERT_EQ(table_.FindRec(a_key.data(), static_cast<int32_t>(a_key.size())), kTbOk);
  const std::string z = LedgerRecord(u"Z", "202401", "20240101000000", "+0000001.00");
  ASSERT_EQ(table_.WriteRec(z.data(), 65, false), kTbOk);
  EXPECT_EQ(table_.LockCurrentRecord(true), kTbOk);
  EXPECT_EQ(CurrentAcct(), u"Z");
  EXPECT_EQ(table_.UnlockCurrentRecord(true), 0);
  const std::string z7 = LedgerRecord(u"Z", "202401", "20240101000000", "+0000007.00");
  EXPECT_EQ(table_.WriteRec(z7.data(), 65, false), kTbOk);
  EXPECT_EQ(table_.DeleteCurrentRec(), kTbOk);
  EXPECT_EQ(RowsInKeyOrder(), b);
}

}  // namespace
}  // namespace merovane::testing
