// An engine directory in a fresh temporary folder, an open connection, and a ledger
// definition with all five column types and two keys:
//   ACCT string 10, PERIOD period, ENTRY numeric 6, POSTED date with hours and minutes,
//   MEMO string 16, AMOUNT numeric 9.2, VOUCHER binary 4
//   key 1: ACCT, PERIOD, ENTRY      key 2: POSTED, ENTRY
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "merovane/connector.h"
#include "merovane/data_table.h"
#include "merovane/database.h"
#include "platform/os/child_process.h"
#include "platform/os/faults.h"
#include "platform/os/process.h"
#include "test_dir.h"

namespace merovane::testing {

inline std::u16string Wide(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

// Copies the engine directory `from` into `run`, then makes `change` through a catalogue of its
// own on the copy in a child process whose file operations fail from the `n`th on, as if the
// process stopped there; the child then ends at once, without a word. Its exit code is 3 when
// its connection did not open, 4 when the change made fewer than `n` file operations (so that
// no later stopping place is left), and 0 otherwise.
inline platform::os::ExitStatus ChangeStoppedAtCall(
    const TestDir& from, const TestDir& run, uint64_t n,
    const std::function<void(QGDataBase&)>& change) {
  std::filesystem::copy(from.path(), run.path(), std::filesystem::copy_options::recursive);
  platform::os::ChildProcess child = platform::os::ChildProcess::Fork([&] {
    QzZWConnector mine(Wide(run.path()));
    if (mine.Open() != QzAccess::Success) return 3;
    QGDataBase catalogue(&mine);
    platform::os::faults::FailFromCall(n);
    change(catalogue);
    platform::os::ExitAtOnce(platform::os::faults::CallCount() < n ? 4 : 0);
  });
  return child.Wait();
}

class LedgerTest : public ::testing::Test {
 public:
  // The ledger's definition, as class `classId`, in the catalogue's buffer.
  static void DefineLedger(QGDataBase* catalogue, const std::u16string& classId) {
    catalogue->Initialize();
    catalogue->SetDDFHeader(classId, u"LEDGER", 1, u"1", u"Ledger", u"");
    catalogue->AddColumn(u"ACCT", ColumnType::String, 10);
    catalogue->AddColumn(u"PERIOD", ColumnType::Period, 6);
    catalogue->AddColumn(u"ENTRY", ColumnType::Numeric, 6, 0);
    catalogue->AddColumn(u"POSTED", ColumnType::Date, 8, 4);
    catalogue->AddColumn(u"MEMO", ColumnType::String, 16);
    catalogue->AddColumn(u"AMOUNT", ColumnType::Numeric, 9, 2);
    catalogue->AddColumn(u"VOUCHER", ColumnType::Binary, 4);
    catalogue->SetKey({u"ACCT", u"PERIOD", u"ENTRY"});
    catalogue->SetKey({u"POSTED", u"ENTRY"});
  }

 protected:
  void SetUp() override {
    connection_ = std::make_unique<QzZWConnector>(Wide(dir_.path()));
    ASSERT_EQ(connection_->Open(), QzAccess::Success);
    QGDataBase catalogue(connection_.get());
    DefineLedger(&catalogue, u"LEDGER");
    ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
  }

  std::unique_ptr<DataTable> Open(const std::u16string& table = u"LEDGER") {
    auto cursor = std::make_unique<DataTable>(connection_.get(), u"books", table, u"LEDGER");
    EXPECT_EQ(cursor->OpenTable({}), QzAccess::Success);
    return cursor;
  }

  static QzAccess Post(DataTable& t, const char16_t* acct, int period, int entry,
                       const char* amount, const char16_t* memo = u"") {
    t.InitializeBuffer();
    t.Set(u"ACCT", acct);
    t.Set(u"PERIOD", Period(2024, period));
    t.Set(u"ENTRY", entry);
    t.Set(u"POSTED", DateTime(2024, period, 1 + entry % 28, entry % 24, 0));
    t.Set(u"MEMO", memo);
    t.Set(u"AMOUNT", Decimal::Parse(amount));
    return t.Write();
  }

  // Writes NARROW, a class of one key column ACCT text 4, through `catalogue`: a definition that
  // the ledger's files do not fit.
  static void WriteNarrowClass(QGDataBase& catalogue) {
    catalogue.Initialize();
    catalogue.SetDDFHeader(u"NARROW", u"NARROW", 1, u"", u"", u"");
    catalogue.AddColumn(u"ACCT", ColumnType::String, 4);
    catalogue.SetKey({u"ACCT"});
    ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
  }

  int32_t UsingCount(const std::u16string& classId) {
    DataTable yelt(connection_.get());
    EXPECT_EQ(yelt.OpenSystemTable(3), QzAccess::Success);
    yelt.InitializeBuffer();
    yelt.Set(u"Record_ID", classId);
    int32_t count = -1;
    if (yelt.Read() == QzAccess::Success) count = yelt.GetInt(u"Using_Cnt");
    yelt.CloseTable();
    return count;
  }

  // Rewrites one attribute of one column row of the ledger's definition, in the catalogue's own
  // table of columns, as a definition made elsewhere might hold it.
  template <typename Value>
  void RewriteColumnRow(int32_t field_no, const char16_t* column, Value value) {
    DataTable fields(connection_.get());
    ASSERT_EQ(fields.OpenSystemTable(5), QzAccess::Success);  // YELT_DDF
    fields.InitializeBuffer();
    fields.Set(u"Record_ID", u"LEDGER");
    fields.Set(u"Field_No", field_no);
    ASSERT_EQ(fields.Read(), QzAccess::Success);
    fields.Set(column, value);
    ASSERT_EQ(fields.Rewrite(), QzAccess::Success);
  }

  TestDir dir_;
  std::unique_ptr<QzZWConnector> connection_;
};

}  // namespace merovane::testing
