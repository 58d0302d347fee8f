// Whole catalogues through DDF files, and using-count resets, through the public headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ledger_fixture.h"

namespace merovane {
namespace {

using testing::LedgerTest;
using testing::Wide;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The live rows of a .dbf file, each without its deletion mark, sorted.
std::vector<std::string> Rows(const std::string& path) {
  const std::string file = FileBytes(path);
  auto u16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<uint8_t>(file[at]) |
                               (static_cast<uint8_t>(file[at + 1]) << 8));
  };
  const size_t header = u16(8), length = u16(10);
  std::vector<std::string> rows;
  for (size_t at = header; at + length <= file.size(); at += length) {
    if (file[at] == ' ') rows.push_back(file.substr(at + 1, length - 1));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

constexpr const char* kDefinitionTables[] = {"YELT", "YELT_H_D", "YELT_DDF", "YELT_KEY"};

class DDFFileTest : public LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    std::filesystem::create_directory(dir_ / "books");
    QGDataBase catalogue(connection_.get());
    for (const char16_t* id : {u"ASSETS", u"CASH"}) {
      DefineLedger(&catalogue, id);
      ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
    }
  }

  std::vector<std::u16string> ClassIDs(QGDataBase& catalogue) {
    std::vector<std::u16string> ids;
    for (auto id = catalogue.GetFirstClassID(); id; id = catalogue.GetNextClassID(*id)) {
      ids.push_back(*id);
    }
    return ids;
  }

  std::string File(const std::string& name) { return dir_ / name; }
};

TEST_F(DDFFileTest, ExportThenImportCarriesEveryRowAndRegistersTheTables) {
  QGDataBase source(connection_.get());
  ASSERT_TRUE(source.ExportDDF(Wide(File("all.ddf"))));

  TestDir other;
  QzZWConnector target(Wide(other.path()));
  ASSERT_EQ(target.Open(), QzAccess::Success);
  QGDataBase copy(&target);
  // What the target held before is replaced.
  DefineLedger(&copy, u"STALE");
  ASSERT_EQ(copy.WriteDDF(), QzAccess::Success);
  ASSERT_TRUE(copy.ImportDDF(Wide(File("all.ddf"))));

  EXPECT_EQ(ClassIDs(copy), (std::vector<std::u16string>{u"ASSETS", u"CASH", u"LEDGER"}));
  for (const char* table : kDefinitionTables) {
    const std::string name = std::string("master/") + table + ".dbf";
    EXPECT_EQ(Rows(other / name), Rows(dir_ / name)) << table;
  }
  QGDataBase::Names tables;
  ASSERT_EQ(copy.GetAllTable(u"master", &tables), QzAccess::Success);
  for (const char* table : kDefinitionTables) {
    EXPECT_NE(std::find(tables.begin(), tables.end(), Wide(table)), tables.end()) << table;
  }
  ASSERT_EQ(copy.ReadDDF(u"CASH"), QzAccess::Success);
  EXPECT_EQ(copy.GetCurrentDDF().ColumnList.size(), 7u);

  // Exported again from there, the file is the same byte for byte.
  ASSERT_TRUE(copy.ExportDDF(Wide(other / "again.ddf")));
  EXPECT_EQ(FileBytes(other / "again.ddf"), FileBytes(File("all.ddf")));
}

TEST_F(DDFFileTest, AnEmptyCatalogueExportsAnEmptyFileThatEmptiesOnImport) {
  TestDir other;
  QzZWConnector empty(Wide(other.path()));
  ASSERT_EQ(empty.Open(), QzAccess::Success);
  QGDataBase nothing(&empty);
  ASSERT_TRUE(nothing.ExportDDF(Wide(File("empty.DDF"))));
  EXPECT_EQ(std::filesystem::file_size(File("empty.DDF")), 108u);

  QGDataBase catalogue(connection_.get());
  ASSERT_TRUE(catalogue.ImportDDF(Wide(File("empty.DDF"))));
  EXPECT_TRUE(ClassIDs(catalogue).empty());
}

TEST_F(DDFFileTest, ImportAndUpdateOfABadFileLeaveTheCatalogueAsItWas) {
  QGDataBase catalogue(connection_.get());
  ASSERT_TRUE(catalogue.ExportDDF(Wide(File("good.ddf"))));
  const std::string whole = FileBytes(File("good.ddf"));
  std::ofstream(File("short.ddf"), std::ios::binary) << whole.substr(0, whole.size() / 2);
  std::ofstream(File("foreign.ddf"), std::ios::binary) << std::string(300, '\x7f');
  const auto before = Rows(dir_ / "master/YELT_DDF.dbf");

  for (const char* name : {"missing.ddf", "short.ddf", "foreign.ddf"}) {
    EXPECT_FALSE(catalogue.ImportDDF(Wide(File(name)))) << name;
    EXPECT_FALSE(catalogue.UpdateDDFFiles(Wide(File(name)))) << name;
    EXPECT_EQ(Rows(dir_ / "master/YELT_DDF.dbf"), before) << name;
    EXPECT_EQ(ClassIDs(catalogue).size(), 3u) << name;
  }
}

TEST_F(DDFFileTest, UpdateAddsWhatIsLackingAndImportZeroesTheCounts) {
  QGDataBase catalogue(connection_.get());
  ASSERT_TRUE(catalogue.ExportDDF(Wide(File("all.ddf"))));

  TestDir other;
  QzZWConnector target(Wide(other.path()));
  ASSERT_EQ(target.Open(), QzAccess::Success);
  QGDataBase copy(&target);
  copy.Initialize();
  copy.SetDDFHeader(u"CASH", u"CASH", 7, u"2", u"Kept", u"");
  copy.AddColumn(u"ONLY", ColumnType::String, 3);
  copy.SetKey({u"ONLY"});
  ASSERT_EQ(copy.WriteDDF(), QzAccess::Success);
  ASSERT_TRUE(copy.UpdateDDFFiles(Wide(File("all.ddf"))));
  EXPECT_EQ(ClassIDs(copy), (std::vector<std::u16string>{u"ASSETS", u"CASH", u"LEDGER"}));
  ASSERT_EQ(copy.ReadDDF(u"CASH"), QzAccess::Success);
  EXPECT_EQ(copy.GetCurrentDDF().Version, 7);

  // An open table keeps a count above 0 in its catalogue; an import sets it to 0.
  ASSERT_EQ(catalogue.WriteTable(u"books", u"LEDGER", u"LEDGER"), QzAccess::Success);
  auto cursor = Open();
  ASSERT_GT(UsingCount(u"LEDGER"), 0);
  ASSERT_TRUE(catalogue.ImportDDF(Wide(File("all.ddf"))));
  EXPECT_EQ(UsingCount(u"LEDGER"), 0);
}

TEST_F(DDFFileTest, AFailedExportLeavesTheExistingFileAsItWas) {
  QGDataBase catalogue(connection_.get());
  std::ofstream(File("keep.ddf"), std::ios::binary) << "earlier content";
  std::ofstream(File("keep.txt"), std::ios::binary) << "earlier content";

  EXPECT_FALSE(catalogue.ExportDDF(Wide(File("keep.txt"))));  // not a DDF name
  EXPECT_FALSE(catalogue.ExportDDF(Wide(File("no/such/folder.ddf"))));
  // A column name that code page 950 cannot hold would come back changed.
  DefineLedger(&catalogue, u"THAI");
  ASSERT_EQ(catalogue.AddColumn(u"\u0E01", ColumnType::String, 2), QzAccess::Success);
  ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
  EXPECT_FALSE(catalogue.ExportDDF(Wide(File("keep.ddf"))));

  EXPECT_EQ(FileBytes(File("keep.ddf")), "earlier content");
  EXPECT_EQ(FileBytes(File("keep.txt")), "earlier content");
  // Nothing is left beside them.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    ++files;
  }
  EXPECT_EQ(files, 4u);  // books, master, keep.ddf, keep.txt
}

TEST_F(DDFFileTest, AWideFileNameIsUsedAsGiven) {
  QGDataBase catalogue(connection_.get());
  const std::u16string name = Wide(dir_.path()) + u"/\u5E33\u7C3F.ddf";  // two CJK characters
  ASSERT_TRUE(catalogue.ExportDDF(name));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir_.path()) /
                                      std::filesystem::u8path("\u5E33\u7C3F.ddf")));
  ASSERT_TRUE(catalogue.ImportDDF(name));
  EXPECT_EQ(ClassIDs(catalogue).size(), 3u);
}

TEST_F(DDFFileTest, ResetUsingCounts) {
  QGDataBase catalogue(connection_.get());
  ASSERT_EQ(catalogue.WriteTable(u"books", u"LEDGER", u"LEDGER"), QzAccess::Success);
  auto cursor = Open();
  ASSERT_GT(UsingCount(u"LEDGER"), 0);
  EXPECT_FALSE(catalogue.ResetUsingCount(u"NOSUCH"));
  EXPECT_TRUE(catalogue.ResetUsingCount(u"LEDGER"));
  EXPECT_EQ(UsingCount(u"LEDGER"), 0);

  auto second = Open();
  ASSERT_GT(UsingCount(u"LEDGER"), 0);
  EXPECT_TRUE(catalogue.ResetUsingCount(std::nullopt));
  EXPECT_EQ(UsingCount(u"LEDGER"), 0);

  auto third = Open();
  ASSERT_GT(UsingCount(u"LEDGER"), 0);
  catalogue.ResetAllDDFUsingCount();
  EXPECT_EQ(UsingCount(u"LEDGER"), 0);
}

TEST_F(DDFFileTest, NothingIsDoneWithoutAnOpenConnection) {
  QGDataBase catalogue(connection_.get());
  ASSERT_TRUE(catalogue.ExportDDF(Wide(File("all.ddf"))));
  connection_->Close();
  EXPECT_FALSE(catalogue.ExportDDF(Wide(File("other.ddf"))));
  EXPECT_FALSE(std::filesystem::exists(File("other.ddf")));
  EXPECT_FALSE(catalogue.ImportDDF(Wide(File("all.ddf"))));
  EXPECT_FALSE(catalogue.UpdateDDFFiles(Wide(File("all.ddf"))));
  EXPECT_FALSE(catalogue.ResetUsingCount(std::nullopt));
  catalogue.ResetAllDDFUsingCount();
}

}  // namespace
}  // namespace merovane
