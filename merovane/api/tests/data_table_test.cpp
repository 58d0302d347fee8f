// The table cursor through the public headers, on real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "kestrion/type_converter.h"
#include "ledger_fixture.h"
#include "platform/os/faults.h"

namespace merovane {
namespace {

using Kestrion::TypeConverter;
using testing::LedgerTest;

std::vector<int> ScanEntries(DataTable& t, int key, bool backward) {
  std::vector<int> entries;
  QzAccess s = backward ? t.ReadLast(key) : t.ReadFirst(key);
  for (; s == QzAccess::Success; s = backward ? t.ReadPrevious(key) : t.ReadNext(key)) {
    entries.push_back(t.GetInt(u"ENTRY"));
  }
  EXPECT_EQ(s, QzAccess::NotFound);
  return entries;
}

TEST_F(LedgerTest, EveryColumnTypeRoundTripsThroughTheFile) {
  const struct {
    const char16_t* acct;
    Period period;
    int entry;
    DateTime posted;
    const char16_t* memo;
    const char* amount;
    ByteArray voucher;
  } rows[] = {
      {u"1100",
       Period(2024, 3),
       1,
       DateTime(2024, 3, 1, 9, 30),
       u"期初現金",
       "25000.5",
       {1, 2, 3, 4}},
      {u"帳\t", Period::MinValue(), 2, DateTime(1999, 12, 31, 23, 59), u"tab\t", "-0.01", {0xFF}},
      {u"X\u3000", Period(9999, 99), 999999, DateTime(1900, 1, 1), u"", "-9999999.99", {}},
  };
  {
    auto t = Open();
    for (const auto& r : rows) {
      t->InitializeBuffer();
      ASSERT_EQ(t->Set(u"ACCT", r.acct), QzAccess::Success);
      ASSERT_EQ(t->Set(u"PERIOD", r.period), QzAccess::Success);
      ASSERT_EQ(t->Set(u"ENTRY", r.entry), QzAccess::Success);
      ASSERT_EQ(t->Set(u"POSTED", r.posted), QzAccess::Success);
      ASSERT_EQ(t->Set(u"MEMO", r.memo), QzAccess::Success);
      ASSERT_EQ(t->Set(u"AMOUNT", Decimal::Parse(r.amount)), QzAccess::Success);
      ASSERT_EQ(t->Set(u"VOUCHER", r.voucher), QzAccess::Success);
      ASSERT_EQ(t->Write(), QzAccess::Success) << r.entry;
    }
  }
  auto t = Open();
  for (const auto& r : rows) {
    t->InitializeBuffer();
    ASSERT_EQ(t->SetByKey(1, {r.acct, r.period, r.entry}), QzAccess::Success);
    ASSERT_EQ(t->Read(), QzAccess::Success) << r.entry;
    EXPECT_EQ(t->GetString(u"ACCT"), r.acct);
    EXPECT_EQ(t->GetPeriod(u"PERIOD"), r.period);
    EXPECT_EQ(t->GetInt(u"ENTRY"), r.entry);
    EXPECT_EQ(t->GetDateTime(u"POSTED"), r.posted);
    EXPECT_EQ(t->GetString(u"MEMO"), r.memo);
    EXPECT_EQ(t->GetDecimal(u"AMOUNT"), Decimal::Parse(r.amount));
    ByteArray voucher = r.voucher;
    voucher.resize(4, 0);
    EXPECT_EQ(t->GetByteArray(u"VOUCHER"), voucher);
    // A record read is found again by the key it holds, whatever its texts end with.
    ASSERT_EQ(t->Read(), QzAccess::Success) << r.entry;
    EXPECT_EQ(t->Lock(), QzAccess::Success);
    EXPECT_EQ(t->Rewrite(), QzAccess::Success);
  }
  EXPECT_EQ(t->RecordCount(), 3);
}

TEST_F(LedgerTest, ReadsBothWaysOnBothKeys) {
  auto t = Open();
  // Key 2 orders by the posting time: day 1 + entry % 28, hour entry % 24, in the period.
  ASSERT_EQ(Post(*t, u"2000", 3, 5, "1"), QzAccess::Success);
  ASSERT_EQ(Post(*t, u"1000", 3, 7, "-2"), QzAccess::Success);
  ASSERT_EQ(Post(*t, u"1000", 2, 9, "3"), QzAccess::Success);
  ASSERT_EQ(Post(*t, u"1000", 3, 1, "4"), QzAccess::Success);
  EXPECT_EQ(ScanEntries(*t, 1, false), (std::vector<int>{9, 1, 7, 5}));
  EXPECT_EQ(ScanEntries(*t, 1, true), (std::vector<int>{5, 7, 1, 9}));
  EXPECT_EQ(ScanEntries(*t, 2, false), (std::vector<int>{9, 1, 5, 7}));
  EXPECT_EQ(ScanEntries(*t, 2, true), (std::vector<int>{7, 5, 1, 9}));

  // After the last record: 4, and again 4 from the buffer's key.
  ASSERT_EQ(t->ReadLast(1), QzAccess::Success);
  EXPECT_EQ(t->ReadNext(), QzAccess::NotFound);
  EXPECT_EQ(t->ReadNext(), QzAccess::NotFound);

  // From the buffer's key: after the initial values comes the first record; a key above all
  // gives the last one before it, a key below all nothing.
  t->InitializeBuffer();
  ASSERT_EQ(t->ReadNext(), QzAccess::Success);
  EXPECT_EQ(t->GetInt(u"ENTRY"), 9);
  t->MaxKeyValue();
  ASSERT_EQ(t->ReadPrevious(), QzAccess::Success);
  EXPECT_EQ(t->GetInt(u"ENTRY"), 5);
  t->MinKeyValue();
  EXPECT_EQ(t->ReadPrevious(), QzAccess::NotFound);

  // Between two keys, and a switch of key in the middle of a scan.
  t->InitKey();
  t->SetByKey(1, {u"1000", Period(2024, 3), 2});
  ASSERT_EQ(t->ReadNext(), QzAccess::Success);
  EXPECT_EQ(t->GetInt(u"ENTRY"), 7);
  t->SetByKey(1, {u"1000", Period(2024, 3), 0});
  ASSERT_EQ(t->ReadNext(), QzAccess::Success);
  EXPECT_EQ(t->GetInt(u"ENTRY"), 1);
  ASSERT_EQ(t->ReadNext(2), QzAccess::Success);
  EXPECT_EQ(t->GetInt(u"ENTRY"), 5) << "re-seeks after entry 1 in key 2's order";

  for (int bad : {0, 3, -1}) {
    EXPECT_EQ(t->ReadFirst(bad), QzAccess::Failed) << bad;
    EXPECT_EQ(t->ReadNext(bad), QzAccess::Failed) << bad;
    EXPECT_EQ(t->Read(bad), QzAccess::Failed) << bad;
  }
}

// An initialised buffer makes its initial values only when asked for them: a record written
// from it after a read holds them, and none of the row read.
TEST_F(LedgerTest, AnInitialisedBufferHoldsNothingOfTheRowRead) {
  auto t = Open();
  ASSERT_EQ(Post(*t, u"1000", 3, 7, "12.50", u"rent"), QzAccess::Success);
  ASSERT_EQ(t->ReadFirst(1), QzAccess::Success);
  t->InitializeBuffer();
  const DataTable::Record initial = t->GetCurrentRecord();
  ASSERT_EQ(initial.size(), 7u);
  EXPECT_EQ(initial[0], Value(std::u16string()));
  EXPECT_EQ(initial[1], Value(Period::MinValue()));
  EXPECT_EQ(initial[2], Value(Decimal()));
  EXPECT_EQ(initial[6], Value(ByteArray(4, 0)));

  ASSERT_EQ(t->ReadFirst(1), QzAccess::Success);
  t->InitializeBuffer();
  t->Set(u"ACCT", u"2000");
  ASSERT_EQ(t->Write(), QzAccess::Success);
  t->InitializeBuffer();
  t->Set(u"ACCT", u"2000");
  ASSERT_EQ(t->Read(1), QzAccess::Success);  // by the initial period and entry
  EXPECT_EQ(t->GetPeriod(u"PERIOD"), Period::MinValue());
  EXPECT_EQ(t->GetInt(u"ENTRY"), 0);
  EXPECT_EQ(t->GetString(u"MEMO"), u"");
  EXPECT_EQ(t->GetDecimal(u"AMOUNT"), Decimal());
  EXPECT_EQ(t->GetDateTime(u"POSTED").Year(), 1900);
}

TEST_F(LedgerTest, RecordOperationsReportWhatHappened) {
  auto t = Open();
  ASSERT_EQ(Post(*t, u"1000", 3, 1, "10"), QzAccess::Success);
  ASSERT_EQ(Post(*t, u"1000", 3, 2, "20"), QzAccess::Success);
  EXPECT_EQ(Post(*t, u"1000", 3, 2, "30"), QzAccess::Duplicate);
  EXPECT_EQ(t->RecordCount(), 2);

  // Rewrite finds the record by the buffer's key 1.
  t->InitializeBuffer();
  t->SetByKey(1, {u"1000", Period(2024, 3), 2});
  ASSERT_EQ(t->Read(), QzAccess::Success);
  ASSERT_EQ(t->AddValue(u"AMOUNT", 5), QzAccess::Success);
  EXPECT_EQ(t->Rewrite(), QzAccess::Success);
  t->Set(u"ENTRY", 3);
  EXPECT_EQ(t->Rewrite(), QzAccess::NotFound);
  EXPECT_EQ(t->Delete(), QzAccess::NotFound);

  // A sum that outgrows its column fails the write and changes nothing.
  t->Set(u"ENTRY", 2);
  ASSERT_EQ(t->Read(), QzAccess::Success);
  EXPECT_EQ(t->GetDecimal(u"AMOUNT"), Decimal(25));
  ASSERT_EQ(t->AddValue(u"AMOUNT", Decimal::Parse("999999999")), QzAccess::Success);
  EXPECT_EQ(t->Rewrite(), QzAccess::ValueTooLong);
  ASSERT_EQ(t->Read(), QzAccess::Success);
  EXPECT_EQ(t->GetDecimal(u"AMOUNT"), Decimal(25));

  // Key 2 (time and entry) is unique too: a copy under another account is refused.
  t->SetByKey(1, {u"1000", Period(2024, 3), 1});
  ASSERT_EQ(t->Read(), QzAccess::Success);
  t->Set(u"ACCT", u"2000");
  EXPECT_EQ(t->Write(), QzAccess::Duplicate);
  // A rewrite that would give it another record's key 2 changes nothing.
  ASSERT_EQ(Post(*t, u"3000", 4, 1, "1"), QzAccess::Success);
  t->Set(u"POSTED", DateTime(2024, 3, 2, 1, 0));  // as 1000/03/1's
  EXPECT_EQ(t->Rewrite(), QzAccess::Duplicate);
  ASSERT_EQ(t->Read(), QzAccess::Success);
  EXPECT_EQ(t->GetDateTime(u"POSTED"), DateTime(2024, 4, 2, 1, 0));
  t->SetByKey(1, {u"1000", Period(2024, 3), 1});
  EXPECT_EQ(t->Delete(), QzAccess::Success);
  EXPECT_EQ(t->Read(), QzAccess::NotFound);
  EXPECT_EQ(t->RecordCount(), 2);
  EXPECT_EQ(t->DeleteAllRecord(), QzAccess::Success);
  EXPECT_EQ(t->ReadNext(), QzAccess::NotFound) << "the buffer's record is gone";
  EXPECT_EQ(t->ReadFirst(), QzAccess::NotFound);
  EXPECT_EQ(t->RecordCount(), 0);
}

TEST_F(LedgerTest, SetChecksEachValueAgainstItsColumn) {
  auto t = Open();
  t->InitializeBuffer();
  const struct {
    const char16_t* column;
    Value value;
    QzAccess status;
    Value stored;
  } cases[] = {
      {u"ENTRY", Value(123456), QzAccess::Success, Value(Decimal(123456))},
      {u"ENTRY", Value(1234567), QzAccess::ValueTooLong, Value(Decimal())},
      {u"ENTRY", Value(-123456), QzAccess::Success, Value(Decimal(-123456))},
      {u"AMOUNT", Value(Decimal::Parse("1.239")), QzAccess::Success, Value(Decimal::Parse("1.23"))},
      {u"AMOUNT", Value(-2.5), QzAccess::Success, Value(Decimal::Parse("-2.5"))},
      {u"AMOUNT", Value(1.5f), QzAccess::WrongArgument, Value(Decimal::Parse("-2.5"))},
      {u"AMOUNT", Value(u"12"), QzAccess::WrongArgument, Value(Decimal::Parse("-2.5"))},
      {u"ACCT", Value(u"0123456789"), QzAccess::Success, Value(u"0123456789")},
      {u"ACCT", Value(u"0123456789A"), QzAccess::ValueTooLong, Value(u" ")},
      {u"ACCT", Value(), QzAccess::Success, Value(u"")},
      {u"ACCT", Value(true), QzAccess::WrongArgument, Value(u"")},
      {u"POSTED", Value(DateTime(2024, 5, 6, 7, 8, 9)), QzAccess::Success,
       Value(DateTime(2024, 5, 6, 7, 8, 9))},
      {u"PERIOD", Value(Period(2024, 13)), QzAccess::Success, Value(Period(2024, 13))},
      {u"VOUCHER", Value(ByteArray{1, 2, 3, 4, 5}), QzAccess::ValueTooLong, Value(ByteArray(4, 0))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t->Set(c.column, c.value), c.status) << static_cast<int>(c.status);
    EXPECT_EQ(t->Item(c.column), c.stored);
  }
  EXPECT_EQ(t->Set(u"NOPE", 1), QzAccess::ErrorCaught);
  EXPECT_EQ(t->Set(99, 1), QzAccess::Failed);
  EXPECT_EQ(t->AddValue(u"AMOUNT", 1.5f), QzAccess::Success);
  EXPECT_EQ(t->AddValue(u"AMOUNT", int64_t{1}), QzAccess::WrongArgument);
  EXPECT_EQ(t->AddValue(u"ACCT", 1), QzAccess::WrongArgument);
  t->Set(u"AMOUNT", Decimal::Parse("3.99"));
  EXPECT_EQ(t->GetInt(u"AMOUNT"), 3);
  EXPECT_EQ(t->GetInt(u"ACCT"), 0);
  EXPECT_THROW(t->GetInt(u"NOPE"), std::out_of_range);
  t->InitializeField(u"ACCT");
  EXPECT_EQ(t->GetString(u"ACCT"), u" ");
  t->MaxKeyValue(2);
  EXPECT_EQ(t->GetDateTime(u"POSTED"), DateTime::MaxValue());
  EXPECT_EQ(t->GetDecimal(u"ENTRY"), Decimal(999999));
  EXPECT_EQ(t->GetString(u"ACCT"), u" ") << "not a column of key 2";
  t->InitKey(0);
  EXPECT_EQ(t->GetDecimal(u"ENTRY"), Decimal(999999));
}

TEST_F(LedgerTest, KeyTextsAndColumnInformation) {
  auto t = Open();
  t->InitializeBuffer();
  EXPECT_EQ(t->GetKeyString(1), u"");
  ASSERT_EQ(t->SetKeyString(1, u"1100      202403"), QzAccess::Success);
  EXPECT_EQ(t->GetString(u"ACCT"), u"1100");
  EXPECT_EQ(t->GetPeriod(u"PERIOD"), Period(2024, 3));
  EXPECT_EQ(t->GetDecimal(u"ENTRY"), Decimal()) << "beyond the text: the initial value";
  EXPECT_EQ(t->GetKeyString(1), u"1100      202403000000");
  EXPECT_EQ(t->SetByKey(1, {u"1", Period(), 1, 2}), QzAccess::OutOfRange);
  EXPECT_EQ(t->SetKeyString(3, u"x"), QzAccess::OutOfRange);

  DataTableColumn column;
  column.columnName = u"x";
  EXPECT_EQ(t->GetColumnInfo(-1, &column), QzAccess::NotFound);
  EXPECT_EQ(column.type, ColumnType::String);
  EXPECT_EQ(column.columnName, u"");
  ASSERT_EQ(t->GetColumnInfo(u"AMOUNT", &column), QzAccess::Success);
  EXPECT_EQ(column.length, 9);
  EXPECT_EQ(column.backDecimal, 2);
  DataTable::Columns key;
  ASSERT_EQ(t->GetKeyIndexInformation(2, &key), QzAccess::Success);
  ASSERT_EQ(key.size(), 2u);
  EXPECT_EQ(key[0].columnName, u"POSTED");
  EXPECT_EQ(t->GetKeyIndexInformation(3, &key), QzAccess::OutOfRange);
  EXPECT_EQ(t->KeyIndexCount(), 2);

  auto clone = t->CloneTable();
  EXPECT_FALSE(clone->OpenTableStatus());
  EXPECT_EQ(clone->TableName(), u"LEDGER");
  EXPECT_EQ(clone->GetCurrentRecord(), t->GetCurrentRecord());
  EXPECT_EQ(t->SetQuery(u"ACCT = 1100", true), QzAccess::QueryViewFailed);
  EXPECT_EQ(t->ClearQuery(), QzAccess::Failed);
}

// A cursor that refuses one memo text and counts every check it is asked for.
class StrictMemo : public DataTable {
 public:
  using DataTable::DataTable;
  using DataTable::ExchangeStringToArrayList;
  int checks = 0;

 protected:
  QzAccess CheckValidValue(const DataTableColumn& column, Value* value) override {
    ++checks;
    if (column.columnName == u"MEMO" && value->ToText() == u"void") return QzAccess::NotAllowed;
    if (column.columnName == u"MEMO" && value->ToText() == u"boom")
      throw std::runtime_error("boom");
    return DataTable::CheckValidValue(column, value);
  }
};

TEST_F(LedgerTest, SetConsultsAnOverriddenCheck) {
  StrictMemo t(connection_.get(), u"books", u"LEDGER", u"LEDGER");
  ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
  t.InitializeBuffer();
  ASSERT_EQ(t.Set(u"MEMO", u"kept"), QzAccess::Success);
  EXPECT_EQ(t.Set(u"MEMO", u"void"), QzAccess::NotAllowed);
  EXPECT_EQ(t.GetString(u"MEMO"), u" ") << "a refused value leaves what InitializeField sets";
  EXPECT_EQ(t.SetCurrentRecord(t.GetCurrentRecord()), QzAccess::Success);
  EXPECT_EQ(t.Set(4, u"void"), QzAccess::NotAllowed);
  EXPECT_EQ(t.SetKeyString(1, u"1100      202403000007"), QzAccess::Success);
  EXPECT_EQ(t.GetDecimal(u"ENTRY"), Decimal(7));
  EXPECT_EQ(t.Set(u"ENTRY", 1234567), QzAccess::ValueTooLong) << "the base check still runs";
  // Memo twice, the record's checked columns (every one but the period), one for Set(4), the
  // key's string and number (its period is stored unchecked), and the too-long entry.
  EXPECT_EQ(t.checks, 2 + 6 + 1 + 2 + 1);
}

// A check that fails with an exception passes nothing: the value it was given is not stored, in
// a column set before or in one still as read.
TEST_F(LedgerTest, AValueWhoseCheckThrowsIsNotStored) {
  StrictMemo t(connection_.get(), u"books", u"LEDGER", u"LEDGER");
  ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
  ASSERT_EQ(Post(t, u"1100", 3, 1, "12.5", u"rent"), QzAccess::Success);
  t.InitializeBuffer();
  ASSERT_EQ(t.Set(u"MEMO", u"kept"), QzAccess::Success);
  EXPECT_EQ(t.Set(u"MEMO", u"boom"), QzAccess::ErrorCaught);
  EXPECT_EQ(t.GetString(u"MEMO"), u" ");
  ASSERT_EQ(t.ReadFirst(), QzAccess::Success);
  EXPECT_EQ(t.Set(u"MEMO", u"boom"), QzAccess::ErrorCaught);
  EXPECT_EQ(t.GetString(u"MEMO"), u" ");
  ASSERT_EQ(t.Rewrite(), QzAccess::Success);
  ASSERT_EQ(t.ReadFirst(), QzAccess::Success);
  EXPECT_EQ(t.GetString(u"MEMO"), u"");
}

TEST_F(LedgerTest, SplitsAndBuildsFixedWidthTexts) {
  StrictMemo t(connection_.get(), u"books", u"LEDGER", u"LEDGER");
  ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
  DataTable::Columns columns;
  ASSERT_EQ(t.GetAllColumn(&columns), QzAccess::Success);
  const DataTableColumn &acct = columns[0], &period = columns[1], &posted = columns[3],
                        &amount = columns[5], &voucher = columns[6];

  // Widths: string 10, period 6, amount 9 + 2, date 8; the binary column takes nothing.
  DataTable::Record values = t.ExchangeStringToArrayList(
      {acct, voucher, period, amount, posted},
      std::u16string(u"AB ") + std::u16string(2, u'\0') + u"     202403" +
          TypeConverter::DecToCobolString(Decimal::Parse("123456.78"), 9, 2) + u"20240301");
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], Value(std::u16string(u"AB")));
  EXPECT_EQ(values[1], Value(Period(2024, 3)));
  EXPECT_EQ(values[2], Value(Decimal::Parse("123456.78")));
  EXPECT_EQ(values[3], Value(DateTime(2024, 3, 1)));

  // A text that stops inside a column: it and the columns after get their initial values.
  values = t.ExchangeStringToArrayList({acct, period, amount, acct}, u"X         2024");
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], Value(std::u16string(u"X")));
  EXPECT_EQ(values[1], Value(Period::MinValue()));
  EXPECT_EQ(values[2], Value(Decimal()));
  EXPECT_EQ(values[3], Value(std::u16string()));

  std::u16string text = u"old", initial = u"old";
  t.GetCobolString(amount, Value(Decimal::Parse("-12.5")), &text, &initial);
  EXPECT_EQ(text, TypeConverter::DecToCobolString(Decimal::Parse("-12.5"), 9, 2));
  EXPECT_EQ(initial, TypeConverter::DecToCobolString(Decimal(), 9, 2));
  t.GetCobolString(acct, Value(std::u16string(u"AB")), &text, &initial);
  EXPECT_EQ(text, u"AB        ");
  EXPECT_EQ(initial, u"          ");
  EXPECT_EQ(t.ExchangeStringToArrayList({acct}, text)[0], Value(std::u16string(u"AB")));
  t.GetCobolString(voucher, Value(ByteArray{1}), &text, &initial);
  EXPECT_TRUE(text.empty() && initial.empty()) << "a binary column has no text";
}

TEST_F(LedgerTest, OpensCountsAndCloses) {
  {
    DataTable t(connection_.get());
    EXPECT_EQ(t.OpenTable({u"books", u"LEDGER"}), QzAccess::WrongArgument);
    EXPECT_EQ(t.OpenTableInput({u"books", u"MISSING", u"LEDGER"}), QzAccess::OpenFailed);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "books"));
    EXPECT_EQ(t.CloseTable(), QzAccess::AlreadyClosed);
    // Names are one path component each; anything else opens and creates nothing.
    for (const char16_t* bad : {u"", u".", u"..", u"a/b", u"a\\b", u"../x"}) {
      EXPECT_EQ(t.OpenTable({u"books", bad, u"LEDGER"}), QzAccess::OpenFailed);
      EXPECT_EQ(t.OpenTable({bad, u"LEDGER", u"LEDGER"}), QzAccess::OpenFailed);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "books"));
    ASSERT_EQ(t.OpenTable({u"books", u"LEDGER", u"LEDGER"}), QzAccess::Success);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "books/LEDGER.dbf"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "books/LEDGER.cdx"));
    EXPECT_EQ(UsingCount(u"LEDGER"), 1);
    auto second = Open();
    EXPECT_EQ(UsingCount(u"LEDGER"), 2);
    second.reset();  // destroyed open: its use is given back
    EXPECT_EQ(UsingCount(u"LEDGER"), 1);
    EXPECT_EQ(t.OpenTable({}), QzAccess::Success) << "reopens, counting once";
    EXPECT_EQ(UsingCount(u"LEDGER"), 1);
    ASSERT_EQ(Post(t, u"1", 1, 1, "1"), QzAccess::Success);
    ASSERT_EQ(t.CloseTable(false), QzAccess::Success);
    EXPECT_EQ(t.ReadFirst(), QzAccess::Failed);
    EXPECT_EQ(t.Write(), QzAccess::Failed);
    ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
    EXPECT_EQ(t.ReadFirst(), QzAccess::Success);
    // A reopen follows the names as they are now.
    t.CloseTable(false);
    t.SetTableName(u"OTHER");
    ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "books/OTHER.dbf"));
    EXPECT_EQ(t.ReadFirst(), QzAccess::NotFound);
    EXPECT_EQ(t.CloseTable(), QzAccess::Success);
    EXPECT_EQ(UsingCount(u"LEDGER"), 0);
  }
  // A file laid out otherwise than the definition does not open.
  QGDataBase catalogue(connection_.get());
  WriteNarrowClass(catalogue);
  DataTable wrong(connection_.get(), u"books", u"LEDGER", u"NARROW");
  EXPECT_EQ(wrong.OpenTable({}), QzAccess::OpenFailed);
  EXPECT_EQ(UsingCount(u"NARROW"), 0);

  DataTable system(connection_.get());
  EXPECT_EQ(system.OpenSystemTable(7), QzAccess::OpenFailed);
  for (int type = 1; type <= 6; ++type) {
    ASSERT_EQ(system.OpenSystemTable(type), QzAccess::Success) << type;
    EXPECT_EQ(system.DataBaseName(), u"master");
    EXPECT_EQ(system.OpenSystemTable(type), QzAccess::NotAllowed);
    system.CloseTable();
  }
}

// A table registered with one class whose files have gone (a deletion stopped half-way, say) is
// not made again from another class's definition: its registered class could then neither open
// nor restructure it. Its own class makes it again.
TEST_F(LedgerTest, ATableRegisteredWithAnotherClassIsNotMadeForThisOne) {
  ASSERT_EQ(Open(u"GONE")->CloseTable(), QzAccess::Success);  // registered with LEDGER
  std::filesystem::remove(dir_ / "books/GONE.dbf");
  std::filesystem::remove(dir_ / "books/GONE.cdx");
  QGDataBase catalogue(connection_.get());
  WriteNarrowClass(catalogue);

  DataTable other(connection_.get(), u"books", u"GONE", u"NARROW");
  EXPECT_EQ(other.OpenTable({}), QzAccess::OpenFailed);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "books/GONE.dbf"));
  EXPECT_EQ(UsingCount(u"NARROW"), 0);
  std::optional<std::u16string> registered;
  ASSERT_EQ(catalogue.GetClassID(u"books", u"GONE", &registered), QzAccess::Success);
  EXPECT_EQ(registered, u"LEDGER");
  auto own = Open(u"GONE");
  EXPECT_TRUE(own->OpenTableStatus());
  EXPECT_EQ(Post(*own, u"1100", 3, 1, "12.5"), QzAccess::Success);
}

// A definition read from elsewhere may give a period fewer than its six digits: a table made
// from it could not hold the rows the cursor writes, whose later columns would land in the
// wrong places. It does not open.
TEST_F(LedgerTest, ADefinitionWhoseRowsTheTableCannotHoldDoesNotOpen) {
  RewriteColumnRow(2, u"Store_Len", 4);  // PERIOD narrower than its six digits
  DataTable t(connection_.get(), u"books", u"NARROW", u"LEDGER");
  EXPECT_EQ(t.OpenTable({}), QzAccess::OpenFailed);
  EXPECT_EQ(Post(t, u"A", 1, 1, "12.34", u"memo"), QzAccess::Failed);
  EXPECT_EQ(UsingCount(u"LEDGER"), 0);
}

// An open that raises an error half-way gives back the use of the class that it counted.
TEST_F(LedgerTest, AnOpenThatRaisesGivesBackTheUseItCounted) {
  RewriteColumnRow(5, u"Col_Name", u"ACCT");  // MEMO renamed as ACCT
  DataTable t(connection_.get(), u"books", u"LEDGER", u"LEDGER");
  EXPECT_THROW(t.OpenTable({}), std::invalid_argument);  // a column name twice
  EXPECT_EQ(UsingCount(u"LEDGER"), 0);
  EXPECT_EQ(t.CloseTable(), QzAccess::AlreadyClosed);
}

// An open of an open cursor closes it first; an open that then fails says so, and gives back
// the use of the class that it counted.
TEST_F(LedgerTest, AReopenThatFailsSaysSo) {
  auto t = Open();
  EXPECT_EQ(t->OpenTable({u"books", u"LEDGER", u"NOSUCH"}), QzAccess::OpenFailed);
  EXPECT_EQ(t->Status(), QzAccess::OpenFailed);
  EXPECT_FALSE(t->OpenTableStatus());

  ASSERT_EQ(t->OpenTable({u"books", u"LEDGER", u"LEDGER"}), QzAccess::Success);
  RewriteColumnRow(2, u"Store_Len", 4);  // PERIOD narrower than its six digits
  EXPECT_EQ(t->OpenTable({u"books", u"NARROW", u"LEDGER"}), QzAccess::OpenFailed);
  EXPECT_EQ(UsingCount(u"LEDGER"), 0);
  EXPECT_EQ(t->KeyIndexCount(), 0);
}

// An open that stops in the middle of the columns (at a field of no type a column shows, or at
// a column name given twice) sets up no buffer, and leaves none of the table read before: its
// row would be decoded by the layout of the definition that failed.
TEST_F(LedgerTest, AnOpenThatStopsAtAColumnLeavesNoRowInTheBuffer) {
  QGDataBase catalogue(connection_.get());
  DefineLedger(&catalogue, u"FIRST");
  ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
  DataTable t(connection_.get(), u"books", u"FIRST", u"FIRST");
  ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
  ASSERT_EQ(Post(t, u"1100", 3, 1, "12.5", u"rent"), QzAccess::Success);
  ASSERT_EQ(t.ReadFirst(), QzAccess::Success);
  ASSERT_EQ(t.CloseTable(), QzAccess::Success);

  RewriteColumnRow(1, u"Col_Type", 99);  // ACCT of no known type
  EXPECT_EQ(t.OpenTable({u"books", u"ODD", u"LEDGER"}), QzAccess::OpenFailed);
  EXPECT_TRUE(t.Item(0).IsEmpty());
  EXPECT_TRUE(t.Item(u"ENTRY").IsEmpty());
  EXPECT_TRUE(t.GetCurrentRecord().empty());
  EXPECT_TRUE(t.GetOrgRecord().empty());

  RewriteColumnRow(1, u"Col_Type", 12);
  RewriteColumnRow(5, u"Col_Name", u"ACCT");  // MEMO renamed as ACCT
  ASSERT_EQ(t.OpenTable({u"books", u"FIRST", u"FIRST"}), QzAccess::Success);
  ASSERT_EQ(t.ReadFirst(), QzAccess::Success);
  ASSERT_EQ(t.CloseTable(), QzAccess::Success);
  EXPECT_THROW(t.OpenTable({u"books", u"ODD", u"LEDGER"}), std::invalid_argument);
  EXPECT_TRUE(t.GetCurrentRecord().empty());
}

// A definition read from elsewhere may store a period wider than its six digits. Its key part
// is the whole field, zeros after the digits, as the index holds it: a read by a key with such
// a period before its last part finds its record.
TEST_F(LedgerTest, AKeyOverAWidePeriodFindsItsRecords) {
  RewriteColumnRow(2, u"Store_Len", 8);  // PERIOD, the second part of key 1
  DataTable t(connection_.get(), u"books", u"WIDE", u"LEDGER");
  ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
  ASSERT_EQ(Post(t, u"1100", 3, 1, "12.5", u"rent"), QzAccess::Success);
  ASSERT_EQ(Post(t, u"1100", 3, 2, "7", u"rates"), QzAccess::Success);
  ASSERT_EQ(Post(t, u"1100", 4, 1, "-3", u"refund"), QzAccess::Success);

  t.InitializeBuffer();
  t.Set(u"ACCT", u"1100");
  t.Set(u"PERIOD", Period(2024, 3));
  t.Set(u"ENTRY", 2);
  ASSERT_EQ(t.Read(), QzAccess::Success);
  EXPECT_EQ(t.GetString(u"MEMO"), u"rates");
  t.Set(u"MEMO", u"water");
  EXPECT_EQ(t.Rewrite(), QzAccess::Success);
  ASSERT_EQ(t.ReadNext(), QzAccess::Success);
  EXPECT_EQ(t.GetString(u"MEMO"), u"refund");
  ASSERT_EQ(t.ReadPrevious(), QzAccess::Success);
  EXPECT_EQ(t.GetString(u"MEMO"), u"water");

  t.InitializeBuffer();
  t.Set(u"ACCT", u"1100");
  t.Set(u"PERIOD", Period(2024, 4));
  t.Set(u"ENTRY", 1);
  ASSERT_EQ(t.Read(), QzAccess::Success);
  EXPECT_EQ(t.Delete(), QzAccess::Success);
  EXPECT_EQ(t.RecordCount(), 2);
}

// The key text of such a period takes the field's width, which splitting a text gives it: the
// text a cursor gives sets the same key again, every part after the period in its place.
TEST_F(LedgerTest, AKeyTextOverAWidePeriodSetsTheKeyItWasTakenFrom) {
  RewriteColumnRow(2, u"Store_Len", 8);
  DataTable t(connection_.get(), u"books", u"WIDE", u"LEDGER");
  ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
  t.InitializeBuffer();
  EXPECT_EQ(t.GetKeyString(1), u"");
  t.Set(u"ACCT", u"1100");
  t.Set(u"PERIOD", Period(2024, 3));
  t.Set(u"ENTRY", 2);
  const std::u16string key = t.GetKeyString(1);
  EXPECT_EQ(key, u"1100      20240300000002");
  t.InitializeBuffer();
  ASSERT_EQ(t.SetKeyString(1, key), QzAccess::Success);
  EXPECT_EQ(t.GetString(u"ACCT"), u"1100");
  EXPECT_EQ(t.GetPeriod(u"PERIOD"), Period(2024, 3));
  EXPECT_EQ(t.GetDecimal(u"ENTRY"), Decimal(2));
}

TEST_F(LedgerTest, ACursorOutlivingItsConnectionFailsCleanly) {
  auto t = Open();
  ASSERT_EQ(Post(*t, u"1", 1, 1, "1"), QzAccess::Success);
  QGDataBase catalogue(connection_.get());
  connection_->Close();
  EXPECT_EQ(catalogue.ReadDDF(u"LEDGER"), QzAccess::NotConnected);
  EXPECT_EQ(catalogue.WriteTable(u"books", u"X", u"LEDGER"), QzAccess::NotConnected);
  EXPECT_EQ(t->OpenTable({}), QzAccess::NotConnected);
  EXPECT_EQ(t->ReadFirst(), QzAccess::Failed);
  EXPECT_EQ(t->Write(), QzAccess::Failed);
  EXPECT_EQ(t->DeleteAllRecord(), QzAccess::Failed);
  EXPECT_EQ(t->RecordCount(), 0);
  EXPECT_EQ(t->ValidateIndex(), QzAccess::Failed);
  EXPECT_EQ(t->RebuildIndex(), QzAccess::Failed);
  EXPECT_EQ(t->CloseTable(), QzAccess::Success);
  ASSERT_EQ(connection_->Open(), QzAccess::Success);
  EXPECT_EQ(Open()->RecordCount(), 1);  // the row is still there
}

// A cursor closed with its definition kept, or whose open failed, opens on the catalogue that its
// connection holds when it opens again, not on the one it met before a reconnect.
TEST_F(LedgerTest, ACursorOpensAgainAfterItsConnectionReconnects) {
  DataTable kept(connection_.get(), u"books", u"LEDGER", u"LEDGER");
  ASSERT_EQ(kept.OpenTable({}), QzAccess::Success);
  ASSERT_EQ(kept.CloseTable(false), QzAccess::Success);  // keeps the definition and its use
  DataTable failed(connection_.get(), u"books", u"LEDGER", u"MISSING");
  ASSERT_EQ(failed.OpenTable({}), QzAccess::OpenFailed);
  connection_->Close();
  // Another connection takes the memory of the catalogue just closed, so that the reopened
  // catalogue lies elsewhere.
  QzZWConnector other(testing::Wide(dir_.path()));
  ASSERT_EQ(other.Open(), QzAccess::Success);
  ASSERT_EQ(connection_->Open(), QzAccess::Success);
  EXPECT_EQ(kept.OpenTable({}), QzAccess::Success);
  failed.SetClassID(u"LEDGER");
  EXPECT_EQ(failed.OpenTable({}), QzAccess::Success);
  EXPECT_EQ(UsingCount(u"LEDGER"), 2);
  kept.CloseTable();
  failed.CloseTable();
  EXPECT_EQ(UsingCount(u"LEDGER"), 0);
}

// A cursor that stays open while its connection reconnects gives back the use it counted when
// it is closed, or destroyed, afterwards: through the catalogue the connection holds then.
TEST_F(LedgerTest, ACursorOpenAcrossAReconnectGivesBackItsUse) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy);
    auto t = Open();
    ASSERT_EQ(UsingCount(u"LEDGER"), 1);
    connection_->Close();
    // Another connection takes the memory of the catalogue just closed, as before.
    QzZWConnector other(testing::Wide(dir_.path()));
    ASSERT_EQ(other.Open(), QzAccess::Success);
    ASSERT_EQ(connection_->Open(), QzAccess::Success);
    EXPECT_EQ(Post(*t, u"1", 1, destroy ? 2 : 1, "1"), QzAccess::Success);
    if (destroy) {
      t.reset();
    } else {
      EXPECT_EQ(t->CloseTable(), QzAccess::Success);
    }
    EXPECT_EQ(UsingCount(u"LEDGER"), 0);
  }
}

TEST_F(LedgerTest, LockedRecordsAreNotChangedByOthers) {
  auto a = Open();
  auto b = Open();
  ASSERT_EQ(Post(*a, u"1", 1, 1, "1"), QzAccess::Success);
  ASSERT_EQ(Post(*a, u"1", 1, 2, "2"), QzAccess::Success);
  ASSERT_EQ(a->ReadFirst(), QzAccess::Success);
  ASSERT_EQ(a->Lock(), QzAccess::Success);
  ASSERT_EQ(b->ReadFirst(), QzAccess::Success);
  EXPECT_EQ(b->Lock(), QzAccess::Locked);
  EXPECT_EQ(b->Rewrite(), QzAccess::Locked);
  EXPECT_EQ(b->Delete(), QzAccess::Locked);
  ASSERT_EQ(a->UnLock(), QzAccess::Success);
  // b's record is deleted by a before b locks it: b's lock touches nothing else.
  ASSERT_EQ(b->ReadFirst(), QzAccess::Success);
  ASSERT_EQ(a->ReadFirst(), QzAccess::Success);
  ASSERT_EQ(a->Delete(), QzAccess::Success);
  EXPECT_EQ(b->Lock(), QzAccess::NotFound);
  EXPECT_EQ(b->Rewrite(), QzAccess::NotFound);
  EXPECT_EQ(a->RecordCount(), 1);
}

// A rewrite by key of a row that nobody holds makes no file operation: the row is held for the
// change through the writers' latch alone, and a cursor on the ledger sees the change at once.
TEST_F(LedgerTest, ARewriteOfARowNobodyHoldsMakesNoFileOperation) {
  auto a = Open();
  auto b = Open();
  ASSERT_EQ(Post(*a, u"1", 1, 1, "1"), QzAccess::Success);
  ASSERT_EQ(Post(*a, u"1", 1, 2, "2"), QzAccess::Success);
  ASSERT_EQ(a->ReadFirst(), QzAccess::Success);
  a->Set(u"AMOUNT", Decimal::Parse("3.25"));
  platform::os::faults::FailNthCall(uint64_t{1} << 62);
  EXPECT_EQ(a->Rewrite(), QzAccess::Success);
  EXPECT_EQ(platform::os::faults::CallCount(), 0u);
  platform::os::faults::Disarm();
  ASSERT_EQ(b->ReadFirst(), QzAccess::Success);
  EXPECT_EQ(b->GetDecimal(u"AMOUNT"), Decimal::Parse("3.25"));
  // Held elsewhere, the row is refused as before.
  ASSERT_EQ(b->Lock(), QzAccess::Success);
  EXPECT_EQ(a->Rewrite(), QzAccess::Locked);
  ASSERT_EQ(b->UnLock(), QzAccess::Success);
  EXPECT_EQ(a->Rewrite(), QzAccess::Success);
}

// A rewrite right after a read by key changes the row that holds the key when the rewrite
// comes: another cursor may have deleted the row read, or moved it to another key and given
// its key to a new row, in between.
TEST_F(LedgerTest, ARewriteAfterAReadByKeyFindsTheRowThatHoldsTheKeyNow) {
  enum class Meanwhile { kNothing, kDeleted, kKeyMoved };
  for (const Meanwhile meanwhile :
       {Meanwhile::kNothing, Meanwhile::kDeleted, Meanwhile::kKeyMoved}) {
    SCOPED_TRACE(static_cast<int>(meanwhile));
    auto a = Open();
    auto b = Open();
    ASSERT_EQ(a->DeleteAllRecord(), QzAccess::Success);
    ASSERT_EQ(Post(*a, u"1000", 3, 1, "10", u"first"), QzAccess::Success);
    a->InitializeBuffer();
    a->SetByKey(1, {u"1000", Period(2024, 3), 1});
    ASSERT_EQ(a->Read(), QzAccess::Success);
    b->InitializeBuffer();
    b->SetByKey(1, {u"1000", Period(2024, 3), 1});
    ASSERT_EQ(b->Read(), QzAccess::Success);
    if (meanwhile == Meanwhile::kDeleted) {
      ASSERT_EQ(b->Delete(), QzAccess::Success);
    }
    if (meanwhile == Meanwhile::kKeyMoved) {
      // The row's slot may be taken again by the first of these.
      ASSERT_EQ(b->Delete(), QzAccess::Success);
      ASSERT_EQ(Post(*b, u"1000", 3, 2, "10", u"moved"), QzAccess::Success);
      ASSERT_EQ(Post(*b, u"1000", 3, 1, "30", u"new"), QzAccess::Success);
    }
    a->Set(u"AMOUNT", Decimal(77));
    EXPECT_EQ(a->Rewrite(),
              meanwhile == Meanwhile::kDeleted ? QzAccess::NotFound : QzAccess::Success);
    a->InitializeBuffer();
    a->SetByKey(1, {u"1000", Period(2024, 3), 1});
    if (meanwhile == Meanwhile::kDeleted) {
      EXPECT_EQ(a->Read(), QzAccess::NotFound);
      continue;
    }
    ASSERT_EQ(a->Read(), QzAccess::Success);
    EXPECT_EQ(a->GetDecimal(u"AMOUNT"), Decimal(77));
    // The columns a set nothing in are the row's as a read it.
    EXPECT_EQ(a->GetString(u"MEMO"), u"first");
    if (meanwhile == Meanwhile::kKeyMoved) {
      a->Set(u"ENTRY", 2);
      ASSERT_EQ(a->Read(), QzAccess::Success);
      EXPECT_EQ(a->GetDecimal(u"AMOUNT"), Decimal(10)) << "the row moved away is left alone";
      EXPECT_EQ(a->GetString(u"MEMO"), u"moved");
    }
  }
}

// A key with a binary column has no packed form: the record read is still locked and
// released, and one that has gone since is not.
TEST_F(LedgerTest, ARecordOfABinaryKeyIsLockedWhereItWasRead) {
  QGDataBase catalogue(connection_.get());
  catalogue.Initialize();
  catalogue.SetDDFHeader(u"TAGS", u"TAGS", 1, u"1", u"Tags", u"");
  catalogue.AddColumn(u"TAG", ColumnType::Binary, 4);
  catalogue.AddColumn(u"NAME", ColumnType::String, 8);
  catalogue.SetKey({u"TAG"});
  ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
  DataTable a(connection_.get(), u"books", u"TAGS", u"TAGS");
  DataTable b(connection_.get(), u"books", u"TAGS", u"TAGS");
  ASSERT_EQ(a.OpenTable({}), QzAccess::Success);
  ASSERT_EQ(b.OpenTable({}), QzAccess::Success);
  a.InitializeBuffer();
  a.Set(u"TAG", ByteArray{1, 2, 3, 4});
  a.Set(u"NAME", u"first");
  ASSERT_EQ(a.Write(), QzAccess::Success);

  EXPECT_EQ(a.Lock(), QzAccess::Failed) << "nothing read, and no key to find a record by";
  ASSERT_EQ(a.ReadFirst(), QzAccess::Success);
  EXPECT_EQ(a.Lock(), QzAccess::Success);
  ASSERT_EQ(b.ReadFirst(), QzAccess::Success);
  EXPECT_EQ(b.Lock(), QzAccess::Locked);
  EXPECT_EQ(a.UnLock(), QzAccess::Success);
  EXPECT_EQ(b.Lock(), QzAccess::Success);
  EXPECT_EQ(b.UnLock(), QzAccess::Success);

  ASSERT_EQ(b.DeleteAllRecord(), QzAccess::Success);
  EXPECT_EQ(a.Lock(), QzAccess::NotFound) << "the record read has been deleted";
}

TEST_F(LedgerTest, TracksChangesAgainstTheRecordRead) {
  auto t = Open();
  ASSERT_EQ(Post(*t, u"1100", 3, 1, "12.5", u"rent"), QzAccess::Success);
  ASSERT_EQ(t->ReadFirst(), QzAccess::Success);
  EXPECT_FALSE(t->IsRecordContentChange());
  // Numbers compare as numbers, periods as periods: the same values are no change.
  t->Set(u"AMOUNT", Decimal::Parse("12.50"));
  t->Set(u"PERIOD", Period(2024, 3));
  EXPECT_FALSE(t->IsRecordContentChange());
  t->Set(u"MEMO", u"rates");
  DataTable::Columns changed;
  EXPECT_TRUE(t->IsRecordContentChange(&changed));
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].columnName, u"MEMO");
  EXPECT_TRUE(t->IsFieldContentChange(u"MEMO"));
  EXPECT_FALSE(t->IsFieldContentChange(u"ACCT"));
  EXPECT_EQ(t->GetOrgField(u"MEMO"), Value(u"rent"));
  EXPECT_THROW(t->GetOrgField(u"NOPE"), std::out_of_range);

  // Field texts: the named columns' fixed-width texts, and back.
  const std::u16string text = t->GetFieldString({u"ACCT", u"ENTRY"});
  EXPECT_EQ(text, u"1100      " + TypeConverter::DecToCobolString(Decimal(1), 6, 0));
  t->InitializeBuffer();
  EXPECT_EQ(t->GetFieldString({u"ACCT", u"ENTRY"}), u"") << "all initial values";
  EXPECT_EQ(t->SetFieldString(text, {u"ACCT", u"ENTRY"}), QzAccess::Success);
  EXPECT_EQ(t->GetString(u"ACCT"), u"1100");
  EXPECT_EQ(t->GetInt(u"ENTRY"), 1);
  EXPECT_THROW(t->GetFieldString({u"NOPE"}), std::out_of_range);
}

// A row read is the row as it was when read, column by column, however late the host asks for
// a column and whatever others write meanwhile; a read that finds nothing leaves it so.
TEST_F(LedgerTest, ARowReadStaysAsReadWhileOthersChangeIt) {
  auto a = Open();
  auto b = Open();
  ASSERT_EQ(Post(*a, u"1100", 3, 1, "12.5", u"rent"), QzAccess::Success);
  ASSERT_EQ(a->ReadFirst(), QzAccess::Success);
  ASSERT_EQ(b->ReadFirst(), QzAccess::Success);
  b->Set(u"MEMO", u"rates");
  b->Set(u"AMOUNT", Decimal::Parse("99"));
  ASSERT_EQ(b->Rewrite(), QzAccess::Success);
  EXPECT_EQ(a->ReadNext(), QzAccess::NotFound);
  EXPECT_EQ(a->GetString(u"MEMO"), u"rent");
  EXPECT_FALSE(a->IsRecordContentChange()) << "the record read is the same row";
  a->Set(u"ACCT", u"1200");
  DataTable::Columns changed;
  EXPECT_TRUE(a->IsRecordContentChange(&changed));
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].columnName, u"ACCT");
  EXPECT_EQ(a->GetOrgField(u"AMOUNT"), Value(Decimal::Parse("12.50")));
  EXPECT_EQ(a->GetDecimal(u"AMOUNT"), Decimal::Parse("12.5"));
  ASSERT_EQ(a->ReadFirst(), QzAccess::Success);
  EXPECT_EQ(a->GetString(u"ACCT"), u"1100") << "a new read replaces the change";
  EXPECT_EQ(a->GetString(u"MEMO"), u"rates");
}

// The stored bytes of column `name` in the first row of a table file, and a way to change them.
struct FirstRowField {
  std::filesystem::path file;
  size_t at = 0, width = 0;
  FirstRowField(std::filesystem::path path, const std::string& name) : file(std::move(path)) {
    const std::string bytes = Contents();
    const size_t header = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
    for (size_t d = 32; bytes[d] != '\r'; d += 32) {
      if (std::string(bytes.c_str() + d) != name) continue;
      at =
          header + (static_cast<uint8_t>(bytes[d + 12]) | static_cast<uint8_t>(bytes[d + 13]) << 8);
      width = static_cast<uint8_t>(bytes[d + 16]);
    }
  }
  std::string Contents() const {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string Get() const { return Contents().substr(at, width); }
  void Put(const std::string& text) const {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(at));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
};

// A row that another program wrote in a form of its own: a column the host looks at but does
// not change is written back as it was stored, not as its value would be written now.
TEST_F(LedgerTest, AColumnLookedAtButNotChangedKeepsItsStoredBytes) {
  {
    auto t = Open();
    ASSERT_EQ(Post(*t, u"1100", 3, 1, "12.5", u"rent"), QzAccess::Success);
  }
  const FirstRowField amount(dir_ / "books/LEDGER.dbf", "AMOUNT");
  ASSERT_GT(amount.width, 7u);
  const std::string peer = "+" + std::string(amount.width - 8, '0') + "12.3456";
  amount.Put(peer);
  auto t = Open();
  ASSERT_EQ(t->ReadFirst(), QzAccess::Success);
  EXPECT_EQ(t->GetDecimal(u"AMOUNT"), Decimal::Parse("12.3456"));
  (void)t->GetCurrentRecord();  // the host shows the whole row
  ASSERT_EQ(t->Set(u"MEMO", u"rates"), QzAccess::Success);
  ASSERT_EQ(t->Rewrite(), QzAccess::Success);
  t->CloseTable();
  EXPECT_EQ(amount.Get(), peer);
  t = Open();
  ASSERT_EQ(t->ReadFirst(), QzAccess::Success);
  EXPECT_EQ(t->GetString(u"MEMO"), u"rates");
  EXPECT_EQ(t->GetDecimal(u"AMOUNT"), Decimal::Parse("12.3456"));
}

// Another program stored a key column's number with a decimal its key does not keep: the index
// holds it rounded, and the cursor finds, locks and rewrites the row by that key.
TEST_F(LedgerTest, ARowWhoseStoredKeyNumberRoundsIsFoundByItsKey) {
  {
    auto t = Open();
    ASSERT_EQ(Post(*t, u"1100", 3, 1, "12.5", u"rent"), QzAccess::Success);
  }
  const FirstRowField entry(dir_ / "books/LEDGER.dbf", "ENTRY");
  ASSERT_EQ(entry.Get(), "+000001");
  entry.Put("+0000.5");  // keyed 0000001, as 1 is: the index still holds the row
  auto t = Open();
  ASSERT_EQ(t->ReadFirst(), QzAccess::Success);
  EXPECT_EQ(t->GetDecimal(u"ENTRY"), Decimal::Parse("0.5"));
  EXPECT_EQ(t->Read(), QzAccess::Success);
  EXPECT_EQ(t->Lock(), QzAccess::Success);
  EXPECT_EQ(t->UnLock(), QzAccess::Success);
  ASSERT_EQ(t->Set(u"MEMO", u"rates"), QzAccess::Success);
  EXPECT_EQ(t->Rewrite(), QzAccess::Success);
  EXPECT_EQ(t->ReadNext(), QzAccess::NotFound) << "the row is not met again";
  t->CloseTable();
  EXPECT_EQ(entry.Get(), "+0000.5");
}

// Another program left a row's key date blank and its period unreadable: they read as the
// earliest values, but the index holds the row under its stored bytes, and so must its key.
TEST_F(LedgerTest, ARowWhoseStoredDateOrPeriodDoesNotReadIsFoundByItsKey) {
  {
    auto t = Open();
    ASSERT_EQ(Post(*t, u"1100", 3, 1, "12.5", u"rent"), QzAccess::Success);
  }
  const FirstRowField posted(dir_ / "books/LEDGER.dbf", "POSTED");
  const FirstRowField period(dir_ / "books/LEDGER.dbf", "PERIOD");
  const std::string blank(posted.width, ' ');
  const std::string unreadable(
      "2\0"
      "0\0"
      "2\0"
      "4\0"
      "A\0"
      "B\0",
      12);
  posted.Put(blank);
  period.Put(unreadable);
  auto t = Open();
  ASSERT_EQ(t->RebuildIndex(), QzAccess::Success);  // the tags as the row stands now
  for (const int32_t key : {1, 2}) {
    ASSERT_EQ(t->ReadFirst(key), QzAccess::Success) << key;
    EXPECT_EQ(t->GetDateTime(u"POSTED"), DateTime()) << key;
    EXPECT_EQ(t->GetPeriod(u"PERIOD"), Period::MinValue()) << key;
    EXPECT_EQ(t->Read(key), QzAccess::Success) << key;
  }
  ASSERT_EQ(t->ReadFirst(1), QzAccess::Success);
  ASSERT_EQ(t->Set(u"MEMO", u"paid"), QzAccess::Success);
  EXPECT_EQ(t->Rewrite(), QzAccess::Success);
  EXPECT_EQ(t->ReadNext(1), QzAccess::NotFound) << "the row is not met again";
  t->CloseTable();
  EXPECT_EQ(posted.Get(), blank);
  EXPECT_EQ(period.Get(), unreadable);
}

// Another program filled a wide period's field with blanks after its six digits, where the
// cursor writes zeros: the index holds the row under those bytes, and a rewrite of the row read
// finds it by them.
TEST_F(LedgerTest, ARowWhoseWidePeriodIsFilledOtherwiseIsRewrittenByItsKey) {
  RewriteColumnRow(2, u"Store_Len", 8);  // PERIOD, the second part of key 1
  {
    DataTable t(connection_.get(), u"books", u"WIDE", u"LEDGER");
    ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
    ASSERT_EQ(Post(t, u"1100", 3, 1, "12.5", u"rent"), QzAccess::Success);
  }
  const FirstRowField period(dir_ / "books/WIDE.dbf", "PERIOD");
  ASSERT_EQ(period.width, 16u);
  period.Put(period.Get().substr(0, 12) + std::string(" \0 \0", 4));
  DataTable t(connection_.get(), u"books", u"WIDE", u"LEDGER");
  ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
  ASSERT_EQ(t.RebuildIndex(), QzAccess::Success);  // the tags as the row stands now
  ASSERT_EQ(t.ReadFirst(), QzAccess::Success);
  EXPECT_EQ(t.GetPeriod(u"PERIOD"), Period(2024, 3));
  ASSERT_EQ(t.Set(u"MEMO", u"rates"), QzAccess::Success);
  EXPECT_EQ(t.Rewrite(), QzAccess::Success);
  ASSERT_EQ(t.ReadFirst(), QzAccess::Success);
  EXPECT_EQ(t.GetString(u"MEMO"), u"rates");
  EXPECT_EQ(t.RecordCount(), 1);
}

TEST_F(LedgerTest, EqualCursorsHaveTheSameColumnsKeysAndValues) {
  auto a = Open();
  auto b = Open();
  ASSERT_EQ(Post(*a, u"1100", 3, 1, "5"), QzAccess::Success);
  ASSERT_EQ(a->ReadFirst(), QzAccess::Success);
  ASSERT_EQ(b->ReadFirst(), QzAccess::Success);
  EXPECT_TRUE(a->Equals(*b));
  b->Set(u"MEMO", u"other");
  EXPECT_FALSE(a->Equals(*b));
  auto clone = a->CloneTable();
  EXPECT_FALSE(a->Equals(*clone)) << "a closed clone has no key sets yet";
  ASSERT_EQ(clone->OpenTable({}), QzAccess::Success);
  ASSERT_EQ(clone->ReadFirst(), QzAccess::Success);
  EXPECT_TRUE(a->Equals(*clone));
}

// Engine directories are host paths: names that code page 950 holds and names that it does not
// both reach the files under them, with their own characters.
TEST_F(LedgerTest, AnyEngineDirectoryNameTheSystemHoldsWorks) {
  TestDir dir;
  for (const std::u16string name :
       {u"caf\u00e9 \u00c5r", u"\u5e33\u672c", u"\u0416\u0443\u0440\u043d\u0430\u043b"}) {
    const std::u16string engine = testing::Wide(dir.path()) + u"/" + name;
    QzZWConnector connection(engine);
    ASSERT_EQ(connection.Open(), QzAccess::Success);
    QGDataBase catalogue(&connection);
    DefineLedger(&catalogue, u"LEDGER");
    ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
    DataTable ledger(&connection, u"books", u"LEDGER", u"LEDGER");
    ASSERT_EQ(ledger.OpenTable({}), QzAccess::Success);
    ledger.InitializeBuffer();
    ledger.Set(u"ACCT", u"1100");
    ledger.Set(u"ENTRY", 7);
    ASSERT_EQ(ledger.Write(), QzAccess::Success);
    ASSERT_EQ(ledger.ReadFirst(1), QzAccess::Success);
    EXPECT_EQ(ledger.GetInt(u"ENTRY"), 7);
    ledger.CloseTable();

    int tables = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(engine)))
      tables += entry.path().extension() == ".dbf" ? 1 : 0;
    EXPECT_GT(tables, 1) << "the catalogue and the ledger";
  }
  // Nothing landed beside them under a mangled name.
  int folders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find('?'), std::string::npos);
    ++folders;
  }
  EXPECT_EQ(folders, 3);
}

}  // namespace
}  // namespace merovane
