// Opening the catalogue: the six tables, what is registered, and their stored rows.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "catalogue_fixture.h"
#include "platform/xbase/context_setup.h"

namespace merovane {
namespace {

using namespace testing;

// The live rows of a .dbf file, each without its deletion flag, as stored.
std::vector<std::string> StoredRows(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> rows;
  if (bytes.size() < 32) return rows;
  uint32_t count = 0;
  uint16_t header = 0;
  uint16_t length = 0;
  std::memcpy(&count, bytes.data() + 4, 4);
  std::memcpy(&header, bytes.data() + 8, 2);
  std::memcpy(&length, bytes.data() + 10, 2);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = header + static_cast<size_t>(i) * length;
    if (at + length > bytes.size()) break;
    if (bytes[at] != '*') rows.push_back(bytes.substr(at + 1, length - 1u));
  }
  return rows;
}

TEST_F(CatalogueTest, ANewEngineDirectoryGetsSixRegisteredTables) {
  for (const CatalogueTable table : kCatalogueTables) {
    EXPECT_TRUE(db().HasTable(table));
    const std::string name = Narrow(CatalogueTableName(table));
    EXPECT_TRUE(std::filesystem::exists(MasterFile(name + ".dbf"))) << name;
    EXPECT_TRUE(std::filesystem::exists(MasterFile(name + ".cdx"))) << name;
  }
  char16_t* list = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(db().GetAllDataBase(&list, &count), kDbOk);
  EXPECT_EQ(Take(list), u"master");
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(db().GetAllTable(u"master", &list, &count), kDbOk);
  EXPECT_EQ(Take(list), u"SYSCLASSID,SYSDATABASE,YELT,YELT_DDF,YELT_H_D,YELT_KEY");
  EXPECT_EQ(count, 6u);
  for (const CatalogueTable table : kCatalogueTables) {
    EXPECT_EQ(Take(db().GetClassIDOfTable(u"master", CatalogueTableName(table))),
              CatalogueClassID(table));
  }

  // Opening again registers nothing more.
  Reopen();
  ASSERT_EQ(db().GetAllTable(u"master", &list, &count), kDbOk);
  EXPECT_EQ(count, 6u);
  delete[] list;
  EXPECT_EQ(StoredRows(MasterFile("SYSDATABASE.dbf")).size(), 1u);
  EXPECT_EQ(StoredRows(MasterFile("SYSCLASSID.dbf")).size(), 6u);
}

TEST_F(CatalogueTest, StoredRowsAreTheLayoutsByteForByte) {
  const auto registry = StoredRows(MasterFile("SYSDATABASE.dbf"));
  ASSERT_EQ(registry.size(), 1u);
  EXPECT_EQ(registry[0], Padded(u"master", 55));
  bool found = false;
  for (const std::string& row : StoredRows(MasterFile("SYSCLASSID.dbf"))) {
    ASSERT_EQ(row.size(), 320u);
    if (row.substr(110, 110) == Padded(u"SYSDATABASE", 55)) {
      found = true;
      EXPECT_EQ(row,
                Padded(u"master", 55) + Padded(u"SYSDATABASE", 55) + Padded(u"CBSYSDATABASE", 50));
    }
  }
  EXPECT_TRUE(found);

  WriteLedger(db(), u"LEDGER");
  delete db().GetDDFFmt(u"LEDGER", true, true);  // one user
  const auto headers = StoredRows(MasterFile("YELT.dbf"));
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0], Padded(u"LEDGER", 50) + Padded(u"T-LEDGER", 60) + Padded(u"b7", 16) +
                            "+0000000003" + Padded(u"remark", 50) + Padded(u"總帳 ledger", 200) +
                            "+0000000001");
  const auto columns = StoredRows(MasterFile("YELT_DDF.dbf"));
  ASSERT_EQ(columns.size(), 5u);
  EXPECT_EQ(columns[1], Padded(u"LEDGER", 50) + "+0000000002" + Padded(u"AMT", 60) + "+18" +
                            "+0000000011+0000000009+0000000007+0000000002" + Padded(u"", 50) +
                            "+0000000000");
  const auto keys = StoredRows(MasterFile("YELT_KEY.dbf"));
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1], Padded(u"LEDGER", 50) + "+0000000002" + Padded(u"3+1", 50) +
                         Padded(u"21+1", 50) + Padded(u"12+10", 50));
}

TEST_F(CatalogueTest, ARowEndingBetweenFieldsLeavesTheRestEmpty) {
  const CatalogueRow full = ColumnRow(u"X", 1, {u"A", 12, 5, 5, 5, 0});
  const uint32_t through_name = 100 + 11 + 120;
  ASSERT_EQ(db().WriteDDFRec(full.data(), through_name, kPartBody, true), kDbOk);
  const auto rows = StoredRows(MasterFile("YELT_DDF.dbf"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].substr(278, 100), Padded(u"", 50));  // an empty text, not byte blanks
  EXPECT_EQ(rows[0].substr(231, 3), "   ");

  EXPECT_EQ(db().WriteDDFRec(full.data(), through_name - 1, kPartBody, true), kDbFail);
  EXPECT_EQ(db().WriteDDFRec(full.data(), full.size() + 1, kPartBody, true), kDbFail);
  EXPECT_EQ(db().WriteDDFRec(nullptr, 0, kPartBody, true), kDbFail);
  EXPECT_EQ(db().WriteDDFRec(full.data(), 0, kPartBody, true), kDbFail);
  EXPECT_EQ(db().WriteDDFRec(full.data(), full.size(), 5, true), kDbBadPart);
  EXPECT_EQ(db().WriteDDFRec(full.data(), full.size(), 0, true), kDbBadPart);
  EXPECT_EQ(StoredRows(MasterFile("YELT_DDF.dbf")).size(), 1u);
}

TEST_F(CatalogueTest, ATableThatCannotBeOpenedStaysAbsent) {
  db_.reset();
  // A damaged YELT_KEY: neither opened nor replaced.
  std::filesystem::resize_file(MasterFile("YELT_KEY.dbf"), 10);
  Reopen();
  EXPECT_FALSE(db().HasTable(CatalogueTable::kYeltKey));
  EXPECT_TRUE(db().HasTable(CatalogueTable::kYelt));
  EXPECT_EQ(std::filesystem::file_size(MasterFile("YELT_KEY.dbf")), 10u);
  ASSERT_EQ(Put(db(), HeaderRow(u"L")), kDbOk);
  ASSERT_EQ(Put(db(), ColumnRow(u"L", 1, LedgerColumns()[0])), kDbOk);
  EXPECT_EQ(Put(db(), KeyRow(u"L", 1, u"1")), kDbFail);
  EXPECT_EQ(db().GetDDFFmt(u"L", false, false), nullptr);
  EXPECT_EQ(db().DeleteDDF(u"L", true, true), kDbFail);
}

TEST(CatalogueProcesses, FourThatOpenANewDirectoryAtOnceLeaveOneGoodCatalogue) {
  for (int round = 0; round < 3; ++round) {
    TestDir dir;
    const std::u16string engine = Wide(dir.path());
    Pipe go;
    std::vector<ChildProcess> children;
    children.reserve(4);
    for (int i = 0; i < 4; ++i) {
      children.push_back(ChildProcess::Fork([&] {
        if (!go.ReadByte()) return 2;
        CodeBaseDB db(engine.c_str());
        for (const CatalogueTable table : kCatalogueTables) {
          if (!db.HasTable(table)) return 1;
        }
        return 0;
      }));
    }
    go.Write("xxxx");
    for (auto& child : children) EXPECT_EQ(child.Wait().code, 0);

    CodeBaseDB db(engine.c_str());
    char16_t* list = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(db.GetAllDataBase(&list, &count), kDbOk);
    EXPECT_EQ(Take(list), u"master");
    ASSERT_EQ(db.GetAllTable(u"master", &list, &count), kDbOk);
    EXPECT_EQ(Take(list), u"SYSCLASSID,SYSDATABASE,YELT,YELT_DDF,YELT_H_D,YELT_KEY");
    for (const CatalogueTable table : kCatalogueTables) {
      const std::string name = Narrow(CatalogueTableName(table));
      // Every table whole: its index holds exactly its rows.
      platform::xbase::CODE4* code = platform::xbase::InitTBCode4(false, true, 0);
      platform::xbase::DATA4* data =
          platform::xbase::d4open(code, (dir / ("master/" + name)).c_str());
      ASSERT_NE(data, nullptr) << name;
      EXPECT_EQ(platform::xbase::d4check(data), 0) << name;
      platform::xbase::UnInitCode4(code);
    }
    EXPECT_EQ(StoredRows(dir / "master/SYSDATABASE.dbf").size(), 1u);
    EXPECT_EQ(StoredRows(dir / "master/SYSCLASSID.dbf").size(), 6u);
  }
}

}  // namespace
}  // namespace merovane
