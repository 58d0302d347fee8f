// The buffer moved field by field, the highest-key test and the log beside the library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "api/table_log.h"
#include "ledger_fixture.h"

namespace merovane {
namespace {

// Opens the members that only the cursor itself calls.
class Cursor : public DataTable {
 public:
  using DataTable::AssignFieldsToCodeBase;
  using DataTable::DataTable;
  using DataTable::EnableLog;
  using DataTable::IsEqualMaxKeyValue;
  using DataTable::SetRecordBufEx;
};

class FieldwiseTest : public testing::LedgerTest {
 protected:
  std::unique_ptr<Cursor> OpenCursor() {
    auto cursor = std::make_unique<Cursor>(connection_.get(), u"books", u"LEDGER", u"LEDGER");
    EXPECT_EQ(cursor->OpenTable({}), QzAccess::Success);
    return cursor;
  }
};

TEST_F(FieldwiseTest, AssignedFieldsReadBackThroughTheFieldReaders) {
  auto t = OpenCursor();
  ASSERT_EQ(Post(*t, u"A1", 3, 7, "-12.5", u"rent"), QzAccess::Success);
  ASSERT_EQ(t->ReadFirst(), QzAccess::Success);

  t->Set(u"ACCT", u"B2");
  t->Set(u"PERIOD", Period());
  t->Set(u"ENTRY", 42);
  t->Set(u"POSTED", DateTime(1899, 5, 6, 7, 8));  // kept as the first day of 1900
  t->Set(u"AMOUNT", Decimal::Parse("1234.56"));
  t->Set(u"VOUCHER", ByteArray{1, 2, 3});
  ASSERT_TRUE(t->AssignFieldsToCodeBase());

  t->InitializeBuffer();
  const DataTable::Record org = t->GetOrgRecord();
  ASSERT_EQ(t->SetRecordBufEx(), QzAccess::Success);
  EXPECT_EQ(t->GetString(u"ACCT"), u"B2        ");  // the full width, untrimmed
  EXPECT_EQ(t->GetString(u"MEMO"), u"rent            ");
  EXPECT_EQ(t->GetPeriod(u"PERIOD"), Period());
  EXPECT_EQ(t->GetInt(u"ENTRY"), 42);
  EXPECT_EQ(t->GetDateTime(u"POSTED"), DateTime(1900, 1, 1));
  EXPECT_EQ(t->GetDecimal(u"AMOUNT"), Decimal::Parse("1234.56"));
  EXPECT_EQ(t->GetByteArray(u"VOUCHER"), (ByteArray{1, 2, 3, 0}));
  EXPECT_EQ(t->GetOrgRecord(), org);

  // A sum too wide for its field is refused before the engine sees it.
  t->Set(u"ENTRY", 999999);
  ASSERT_EQ(t->AddValue(u"ENTRY", 1), QzAccess::Success);
  EXPECT_FALSE(t->AssignFieldsToCodeBase());

  Cursor closed(connection_.get(), u"books", u"LEDGER", u"LEDGER");
  EXPECT_FALSE(closed.AssignFieldsToCodeBase());
  EXPECT_EQ(closed.SetRecordBufEx(), QzAccess::Failed);
}

TEST_F(FieldwiseTest, KeyAtItsHighestValue) {
  auto t = OpenCursor();
  t->InitializeBuffer();
  EXPECT_FALSE(t->IsEqualMaxKeyValue(1));
  t->MaxKeyValue(2);
  EXPECT_TRUE(t->IsEqualMaxKeyValue(2));
  EXPECT_FALSE(t->IsEqualMaxKeyValue(1));  // ENTRY is highest, ACCT and PERIOD are not
  t->MaxKeyValue(1);
  EXPECT_TRUE(t->IsEqualMaxKeyValue(1));
  t->Set(u"ACCT", u"ZZZ");
  EXPECT_FALSE(t->IsEqualMaxKeyValue(1));
  for (int32_t none : {0, 3, -1}) EXPECT_TRUE(t->IsEqualMaxKeyValue(none)) << none;
}

TEST_F(FieldwiseTest, EnableLogWritesBesideTheLibrary) {
  table_log::Shut();
  const std::filesystem::path folder = table_log::ModuleLogFolder();
  ASSERT_FALSE(folder.empty());
  const std::filesystem::path file = folder / "D_Datatable.txt";
  std::filesystem::remove(file);
  {
    auto t = OpenCursor();
    EXPECT_FALSE(table_log::On());  // no registry value: no log
    t->EnableLog();
    ASSERT_TRUE(table_log::On());
    t->InitializeBuffer();
  }
  table_log::Shut();
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("--InitializeBuffer End--Status:Success\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("--Destructor End\r\n"), std::string::npos) << text;
  in.close();
  std::filesystem::remove(file);
  std::error_code ignored;
  std::filesystem::remove(folder, ignored);  // when nothing else is in it
}

}  // namespace
}  // namespace merovane
