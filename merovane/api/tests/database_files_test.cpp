// Whole catalogues through DDF files, and using-count resets, through the public headers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ledger_fixture.h"
#include "merovane/direct_read_yelt.h"
#include "platform/os/child_process.h"
#include "platform/os/faults.h"
#include "platform/os/process.h"
#include "storage/catalogue/pending_change.h"

namespace merovane {
namespace {

using platform::os::ChildProcess;
using platform::os::ExitStatus;
using testing::LedgerTest;
using testing::Wide;

// A file that cannot be opened gives an empty string, just as an empty file does, so an equality
// check on two results means something only when one of the files is known to have content.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The live rows of a .dbf file, each without its deletion mark, sorted.
std::vector<std::string> Rows(const std::string& path) {
  // The file must hold at least 12 bytes, because offsets 8 to 11 are read below without a check.
  const std::string file = FileBytes(path);
  // Reads two bytes, low byte first. The casts to uint8_t matter where char is signed: bytes E1 01
  // give 0x01E1 = 481, while a sign-extended E1 would spoil the high bits.
  auto u16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<uint8_t>(file[at]) |
                               (static_cast<uint8_t>(file[at + 1]) << 8));
  };
  // A .dbf header keeps its own length at offset 8 and the record length at offset 10. The record
  // length counts the one-byte deletion mark, which is why a row is length - 1 bytes from at + 1.
  const size_t header = u16(8), length = u16(10);
  std::vector<std::string> rows;
  // Stepping stops when less than a full record is left, so an end-of-file byte after the last
  // record is not taken for a row. With a header of 200 and a length of 11, records start at 200,
  // 211, 222 and so on.
  for (size_t at = header; at + length <= file.size(); at += length) {
    if (file[at] == ' ') rows.push_back(file.substr(at + 1, length - 1));
  }
  // Two catalogues may hold the same rows in a different physical order. Sorting makes a
  // comparison depend on content alone.
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Each name is used both as a file name under master/ and as a table name in the registry.
constexpr const char* kDefinitionTables[] = {"YELT", "YELT_H_D", "YELT_DDF", "YELT_KEY"};

// Each test starts with three classes of the same shape, ASSETS, CASH and LEDGER, the last from
// the base fixture. The counts of 3 classes, 7 columns and 2 keys in the tests rest on this.
class DDFFileTest : public LedgerTest {
 protected:
  // The base part has to run first, since it provides connection_ and dir_. The books folder is
  // made here because WriteTable fails when the database folder is missing. A fatal failure in
  // here keeps the test body from running.
  void SetUp() override {
    LedgerTest::SetUp();
    std::filesystem::create_directory(dir_ / "books");
    QGDataBase catalogue(connection_.get());
    for (const char16_t* id : {u"ASSETS", u"CASH"}) {
      DefineLedger(&catalogue, id);
      ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
    }
  }

  // Each step hands the last ID back to ask for the one after it, and an empty optional ends the
  // walk. The result is in the order of the walk, which the tests compare as it comes.
  std::vector<std::u16string> ClassIDs(QGDataBase& catalogue) {
    std::vector<std::u16string> ids;
    for (auto id = catalogue.GetFirstClassID(); id; id = catalogue.GetNextClassID(*id)) {
      ids.push_back(*id);
    }
    return ids;
  }

  // Puts the name directly in the engine directory, next to master and books, so files made
  // through it count as entries of that directory.
  std::string File(const std::string& name) { return dir_ / name; }
};

TEST_F(DDFFileTest, ExportThenImportCarriesEveryRowAndRegistersTheTables) {
  QGDataBase source(connection_.get());
  ASSERT_TRUE(source.ExportDDF(Wide(File("all.ddf"))));

  // Declared before its connector and so destroyed after it: the directory outlives the connection
  // that works in it.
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
  // Seven is the column count of the ledger definition that SetUp wrote under this ID.
  EXPECT_EQ(copy.GetCurrentDDF().ColumnList.size(), 7u);

  // Exported again from there, the file is the same byte for byte.
  ASSERT_TRUE(copy.ExportDDF(Wide(other / "again.ddf")));
  // The target has written STALE and had it replaced, while the source never held it. Equal bytes
  // therefore also show that an export does not carry traces of a catalogue's past.
  EXPECT_EQ(FileBytes(other / "again.ddf"), FileBytes(File("all.ddf")));
}

// The temporary definition that a restructure under way writes is no class of the catalogue:
// an export meanwhile leaves it out.
TEST_F(DDFFileTest, AnExportLeavesOutTheTemporaryDefinitionOfAChangeUnderWay) {
  QGDataBase catalogue(connection_.get());
  DefineLedger(&catalogue, u"_TEMP_DDF_1-0-1");
  ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
  // The change's folder, held as its process holds it, names the temporary definition.
  PendingFolder change;
  ASSERT_EQ(PendingFolder::Create(PendingRoot(Wide(dir_.path())), &change), platform::os::kOk);
  // The third value has to be the very ID defined above: it links that definition to the change of
  // LEDGER. The folder is removed only after the export, so the change counts as under way
  // throughout.
  ASSERT_EQ(change.WriteOwner({PendingKind::kRestructure, u"LEDGER", u"_TEMP_DDF_1-0-1"}),
            platform::os::kOk);
  ASSERT_TRUE(catalogue.ExportDDF(Wide(File("all.ddf"))));
  DirectReadYelt exported(Wide(File("all.ddf")));
  std::vector<std::u16string> ids;
  // The direct reader marks the end with an empty ClassID, not with an optional as the catalogue's
  // walk does. Reading the file itself shows what was exported, apart from what the catalogue
  // lists.
  for (DDFStruct d = exported.ReadFirstSchema(); !d.ClassID.empty();
       d = exported.ReadNextSchema(d.ClassID)) {
    ids.push_back(d.ClassID);
  }
  EXPECT_EQ(ids, (std::vector<std::u16string>{u"ASSETS", u"CASH", u"LEDGER"}));
  EXPECT_EQ(change.Remove(), platform::os::kOk);
}

TEST_F(DDFFileTest, AnEmptyCatalogueExportsAnEmptyFileThatEmptiesOnImport) {
  TestDir other;
  QzZWConnector empty(Wide(other.path()));
  ASSERT_EQ(empty.Open(), QzAccess::Success);
  QGDataBase nothing(&empty);
  ASSERT_TRUE(nothing.ExportDDF(Wide(File("empty.DDF"))));
  // A file of no definitions still has content. That sets it apart from the zero-length file which
  // the bad-file test expects an import to refuse.
  EXPECT_EQ(std::filesystem::file_size(File("empty.DDF")), 108u);

  QGDataBase catalogue(connection_.get());
  // An import replaces and does not merge, so a valid file without definitions takes away all
  // three classes that SetUp left.
  ASSERT_TRUE(catalogue.ImportDDF(Wide(File("empty.DDF"))));
  EXPECT_TRUE(ClassIDs(catalogue).empty());
}

TEST_F(DDFFileTest, ImportAndUpdateOfABadFileLeaveTheCatalogueAsItWas) {
  QGDataBase catalogue(connection_.get());
  ASSERT_TRUE(catalogue.ExportDDF(Wide(File("good.ddf"))));
  const std::string whole = FileBytes(File("good.ddf"));
  std::ofstream(File("short.ddf"), std::ios::binary) << whole.substr(0, whole.size() / 2);
  // At 300 bytes this is longer than a valid empty export of 108, so shortness cannot be the
  // reason for refusing it.
  std::ofstream(File("foreign.ddf"), std::ios::binary) << std::string(300, '\x7f');
  // What a creator of an empty file stopped half-way left: a load would make it whole, but it
  // holds no catalogue to import.
  std::ofstream(File("unfinished.ddf"), std::ios::binary) << "";
  // The explicit length of 9 keeps the zero bytes. Built from the literal alone, the string would
  // end after its first byte.
  std::ofstream(File("cut.ddf"), std::ios::binary) << std::string("\x0d\0\0\0\0\0\0\0\x08", 9);
  // Taken once, before any bad file is tried, so damage done by one name would show under the
  // later names too.
  const auto before = Rows(dir_ / "master/YELT_DDF.dbf");

  for (const char* name :
       {"missing.ddf", "short.ddf", "foreign.ddf", "unfinished.ddf", "cut.ddf"}) {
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
  // The same class ID as one in the file but a different definition, so the update has a conflict
  // to settle. ASSETS and LEDGER are missing here and have to come from the file.
  copy.SetDDFHeader(u"CASH", u"CASH", 7, u"2", u"Kept", u"");
  copy.AddColumn(u"ONLY", ColumnType::String, 3);
  copy.SetKey({u"ONLY"});
  ASSERT_EQ(copy.WriteDDF(), QzAccess::Success);
  ASSERT_TRUE(copy.UpdateDDFFiles(Wide(File("all.ddf"))));
  EXPECT_EQ(ClassIDs(copy), (std::vector<std::u16string>{u"ASSETS", u"CASH", u"LEDGER"}));
  ASSERT_EQ(copy.ReadDDF(u"CASH"), QzAccess::Success);
  // The ledger definition in the file carries version 1, so 7 shows that an update leaves a class
  // that is already there alone.
  EXPECT_EQ(copy.GetCurrentDDF().Version, 7);

  // An open table keeps a count above 0 in its catalogue; an import sets it to 0.
  ASSERT_EQ(catalogue.WriteTable(u"books", u"LEDGER", u"LEDGER"), QzAccess::Success);
  // The cursor has to stay in scope past the import. Were it closed earlier, a count of 0 at the
  // end would say nothing about the import.
  auto cursor = Open();
  ASSERT_GT(UsingCount(u"LEDGER"), 0);
  ASSERT_TRUE(catalogue.ImportDDF(Wide(File("all.ddf"))));
  EXPECT_EQ(UsingCount(u"LEDGER"), 0);
}

TEST_F(DDFFileTest, AFailedExportLeavesTheExistingFileAsItWas) {
  QGDataBase catalogue(connection_.get());
  std::ofstream(File("keep.ddf"), std::ios::binary) << "earlier content";
  std::ofstream(File("keep.txt"), std::ios::binary) << "earlier content";

  // The extension decides, and upper case passes: another test exports to empty.DDF.
  EXPECT_FALSE(catalogue.ExportDDF(Wide(File("keep.txt"))));  // not a DDF name
  EXPECT_FALSE(catalogue.ExportDDF(Wide(File("no/such/folder.ddf"))));
  // A name that code page 950 cannot hold would come back changed.
  const struct {
    const char* what;
    std::u16string class_id, table_id, column;
  } cases[] = {{"class ID", u"\u0E01", u"T", u"A"},
               {"table ID", u"THAI", u"\u0E01", u"A"},
               {"column name", u"THAI", u"T", u"\u0E01"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    catalogue.Initialize();
    catalogue.SetDDFHeader(c.class_id, c.table_id, 1, u"", u"", u"");
    ASSERT_EQ(catalogue.AddColumn(c.column, ColumnType::String, 2), QzAccess::Success);
    ASSERT_EQ(catalogue.SetKey({c.column}), QzAccess::Success);
    // The catalogue itself takes these names, since it stores two bytes a character. Only the
    // export has to refuse them.
    ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
    EXPECT_FALSE(catalogue.ExportDDF(Wide(File("keep.ddf"))));
    // The last two cases share the class ID THAI. Without this deletion the third WriteDDF would
    // fail on an existing class, and a definition left over could also cause the next refusal.
    ASSERT_EQ(catalogue.DeleteDDF(c.class_id), QzAccess::Success);
  }

  EXPECT_EQ(FileBytes(File("keep.ddf")), "earlier content");
  EXPECT_EQ(FileBytes(File("keep.txt")), "earlier content");
  // Nothing is left beside them.
  size_t files = 0;
  // Only the top level is walked, so a partly written export left beside the target would raise
  // the count to 5.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    ++files;
  }
  EXPECT_EQ(files, 4u);  // books, master, keep.ddf, keep.txt
}

// An export over a file that its owner keeps private leaves it private, and its owner's when an
// administrator exports.
TEST_F(DDFFileTest, AnExportGivesTheFileNoRightsItLacked) {
  namespace fs = std::filesystem;
  QGDataBase catalogue(connection_.get());
  std::ofstream(File("own.ddf"), std::ios::binary) << "earlier content";
  fs::permissions(File("own.ddf"), fs::perms::owner_read | fs::perms::owner_write);
  const bool root = geteuid() == 0;
  // Giving a file to another user takes root, so the ownership half of the test runs only then.
  // The two numbers differ so that an owner and group mixed up would show.
  if (root) {
    ASSERT_EQ(chown(File("own.ddf").c_str(), 4321, 4322), 0);
  }
  ASSERT_TRUE(catalogue.ExportDDF(Wide(File("own.ddf"))));
  // Compared for equality, so a fresh file made under a usual umask of 022, with read rights for
  // group and others, would fail here.
  EXPECT_EQ(fs::status(File("own.ddf")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  // Without this check the test would also pass if the export had left the old file untouched.
  EXPECT_NE(FileBytes(File("own.ddf")), "earlier content");
  struct stat status = {};
  ASSERT_EQ(stat(File("own.ddf").c_str(), &status), 0);
  if (root) {
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4322u);
  }
}

TEST_F(DDFFileTest, AWideFileNameIsUsedAsGiven) {
  QGDataBase catalogue(connection_.get());
  const std::u16string name = Wide(dir_.path()) + u"/\u5E33\u7C3F.ddf";  // two CJK characters
  ASSERT_TRUE(catalogue.ExportDDF(name));
  // The name is built a second time, as UTF-8, so the check does not go through the engine's own
  // conversion from UTF-16.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir_.path()) /
                                      std::filesystem::u8path("\u5E33\u7C3F.ddf")));
  ASSERT_TRUE(catalogue.ImportDDF(name));
  EXPECT_EQ(ClassIDs(catalogue).size(), 3u);
}

// A file that its reader may not write is imported and read directly all the same. The reader
// is a process that may not write it: as root, one that has given up root.
TEST_F(DDFFileTest, AFileThatMayOnlyBeReadIsImportedAndReadDirectly) {
  QGDataBase catalogue(connection_.get());
  const std::string file = File("only-read.ddf");
  ASSERT_TRUE(catalogue.ExportDDF(Wide(file)));
  const std::string bytes = FileBytes(file);
  const std::string engine = File("elsewhere");
  ASSERT_TRUE(std::filesystem::create_directory(engine));
  namespace fs = std::filesystem;
  // Others may list and enter the directory but not create anything in it, so the reader cannot
  // put a file of its own beside the DDF file.
  fs::permissions(dir_.path(),
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  // The reader's catalogue needs a place it may write, kept apart from the directory closed to it
  // above.
  fs::permissions(engine, fs::perms::all);
  fs::permissions(file, fs::perms::owner_read | fs::perms::others_read);

  // Test failures recorded in the child would not reach the parent process, so the outcome travels
  // as the exit code. The three checks set the bits 1, 2 and 4: a code of 5 means that import and
  // direct read failed. Their sum is at most 7, which leaves 10 and up free for setup.
  ChildProcess reader = ChildProcess::Fork([&] {
    if (!platform::os::GiveUpRoot()) return 10;
    if (std::ofstream(file, std::ios::app).is_open()) return 11;  // it must be closed to writing
    QzZWConnector connection(Wide(engine));
    if (connection.Open() != QzAccess::Success) return 12;
    int failed = 0;
    QGDataBase copy(&connection);
    // ReadDDF runs only when the import succeeded, so bit 1 stands for a failure of either.
    if (!copy.ImportDDF(Wide(file)) || copy.ReadDDF(u"CASH") != QzAccess::Success) failed |= 1;
    if (!copy.UpdateDDFFiles(Wide(file))) failed |= 2;
    const DirectReadYelt direct(Wide(file));
    if (direct.ReadFirstSchema().ClassID != u"ASSETS" ||
        direct.ReadLastSchema().ClassID != u"LEDGER") {
      failed |= 4;
    }
    return failed;
  });
  const ExitStatus status = reader.Wait();
  ASSERT_TRUE(status.exited) << status.Describe();
  EXPECT_EQ(status.code, 0) << "1 import, 2 update, 4 direct read, 10+ setup";
  EXPECT_EQ(FileBytes(file), bytes);
}

// An import whose process stops at any of its file operations: whoever opens the catalogue
// next finds every definition old or every definition new, each whole.
// Writes a definition file holding CASH and NEW, each of three columns and two keys.
void WriteThreeColumnFile(const std::string& file) {
  // The definitions are built in an engine directory of their own, so the calling test's catalogue
  // is not touched.
  TestDir other;
  QzZWConnector source(Wide(other.path()));
  // A fatal assertion in here ends only this function; the calling test goes on.
  ASSERT_EQ(source.Open(), QzAccess::Success);
  QGDataBase catalogue(&source);
  for (const char16_t* id : {u"CASH", u"NEW"}) {
    catalogue.Initialize();
    // Version 2 sets these definitions apart from the ledger's version 1, and the two keys below
    // match the ledger's number. A reader can thus tell the files apart by columns and version
    // while checking both for two keys.
    catalogue.SetDDFHeader(id, id, 2, u"", u"", u"");
    catalogue.AddColumn(u"A", ColumnType::String, 4);
    catalogue.AddColumn(u"B", ColumnType::Numeric, 5, 1);
    catalogue.AddColumn(u"C", ColumnType::Date, 8, 0);
    catalogue.SetKey({u"A"});
    catalogue.SetKey({u"C", u"A"});
    ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
  }
  ASSERT_TRUE(catalogue.ExportDDF(Wide(file)));
}

// While another process imports two files in turn, every definition read here is one file's
// whole definition.
TEST_F(DDFFileTest, AReaderNeverLoadsADefinitionHalfImported) {
  const std::string three = File("three.ddf"), seven = File("seven.ddf");
  WriteThreeColumnFile(three);
  QGDataBase catalogue(connection_.get());
  ASSERT_TRUE(catalogue.ExportDDF(Wide(seven)));
  // The child opens a connection of its own, so importer and reader meet only through the files in
  // the directory.
  ChildProcess importer = ChildProcess::Fork([&] {
    QzZWConnector connection(Wide(dir_.path()));
    if (connection.Open() != QzAccess::Success) return 2;
    QGDataBase imports(&connection);
    // An import gives up, with nothing changed, while a reader holds a definition.
    for (int i = 0; i < 30; ++i) {
      int tries = 0;
      // Even rounds import the three-column file and odd ones the seven-column file, 15 times
      // each, so CASH keeps changing shape. A refused import is tried again, up to 10000 times,
      // before the child gives up with code 1.
      while (!imports.ImportDDF(Wide(i % 2 == 0 ? three : seven))) {
        if (++tries == 10000) platform::os::ExitAtOnce(1);
      }
    }
    platform::os::ExitAtOnce(0);
  });
  int reads[2] = {0, 0};
  while (importer.Running()) {
    // A read may fail while an import is at work, and that is no error here. Only a read that
    // reports success has to be whole.
    if (catalogue.ReadDDF(u"CASH") != QzAccess::Success) continue;
    const DDFStruct ddf = catalogue.GetCurrentDDF();
    std::vector<std::u16string> names;
    for (const auto& column : ddf.ColumnList) names.push_back(column.columnName);
    using Names = std::vector<std::u16string>;
    // Columns and version must come from the same file. Three columns with version 1 would be
    // neither small nor large, and so would reveal a header of one definition joined to the
    // columns of the other.
    const bool small = names == Names{u"A", u"B", u"C"} && ddf.Version == 2;
    const bool large =
        names == Names{u"ACCT", u"PERIOD", u"ENTRY", u"POSTED", u"MEMO", u"AMOUNT", u"VOUCHER"} &&
        ddf.Version == 1;
    ASSERT_TRUE((small || large) && ddf.KeyList.size() == 2) << names.size() << " columns";
    ++reads[small ? 0 : 1];
  }
  const ExitStatus status = importer.Wait();
  ASSERT_TRUE(status.exited) << status.Describe();
  EXPECT_EQ(status.code, 0);
  // Printed and not asserted: how the reads fall between the imports is up to the scheduler, so
  // either number may be 0.
  std::printf("whole reads during the imports: %d of three columns, %d of seven\n", reads[0],
              reads[1]);
}

TEST_F(DDFFileTest, AnImportStoppedAtAnyFileOperationLeavesNoDefinitionHalfReplaced) {
  // The file: CASH with three columns, and NEW.
  const std::string file = File("new.ddf");
  WriteThreeColumnFile(file);
  connection_->Close();
  // Which catalogue an engine directory holds: 0 the old, 1 the new, -1 neither or broken.
  const auto which = [](const std::string& engine) {
    QzZWConnector connection(Wide(engine));
    if (connection.Open() != QzAccess::Success) return -1;
    QGDataBase catalogue(&connection);
    std::vector<std::pair<std::u16string, size_t>> held;  // class ID, columns
    for (auto id = catalogue.GetFirstClassID(); id; id = catalogue.GetNextClassID(*id)) {
      if (catalogue.ReadDDF(*id) != QzAccess::Success) return -1;
      const DDFStruct ddf = catalogue.GetCurrentDDF();
      if (ddf.KeyList.size() != 2) return -1;
      held.emplace_back(*id, ddf.ColumnList.size());
    }
    // Checked after the catalogue has been opened and walked, so a change folder that is still
    // there then counts as broken.
    if (std::filesystem::exists(engine + "/_DDFTEMP")) return -1;
    using Held = decltype(held);
    if (held == Held{{u"ASSETS", 7}, {u"CASH", 7}, {u"LEDGER", 7}}) return 0;
    return held == Held{{u"CASH", 3}, {u"NEW", 3}} ? 1 : -1;
  };
  int found[2] = {0, 0};
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    TestDir run;
    const ExitStatus status =
        testing::ChangeStoppedAtCall(dir_, run, n, [&](QGDataBase& c) { c.ImportDDF(Wide(file)); });
    ASSERT_TRUE(status.exited) << status.Describe();
    ASSERT_NE(status.code, 3);
    const int outcome = which(run.path());
    ASSERT_NE(outcome, -1);
    ++found[outcome];
    // The one way out of the loop apart from a failed assertion. The outcome is counted before it,
    // so this last round is in the tally as well.
    if (status.code == 4) break;
  }
  // Both outcomes must have come up. If the old catalogue had never been found, the stops would
  // not have reached the time before the import takes effect.
  EXPECT_GT(found[0], 0);
  EXPECT_GT(found[1], 0);
}

TEST_F(DDFFileTest, ResetUsingCounts) {
  QGDataBase catalogue(connection_.get());
  ASSERT_EQ(catalogue.WriteTable(u"books", u"LEDGER", u"LEDGER"), QzAccess::Success);
  // None of the three cursors is closed before the test ends. After each reset the count is 0, so
  // a count above 0 further down comes from the new Open alone.
  auto cursor = Open();
  ASSERT_GT(UsingCount(u"LEDGER"), 0);
  EXPECT_FALSE(catalogue.ResetUsingCount(u"NOSUCH"));
  EXPECT_TRUE(catalogue.ResetUsingCount(u"LEDGER"));
  EXPECT_EQ(UsingCount(u"LEDGER"), 0);

  auto second = Open();
  ASSERT_GT(UsingCount(u"LEDGER"), 0);
  // No class is named here, and LEDGER's count has to fall all the same.
  EXPECT_TRUE(catalogue.ResetUsingCount(std::nullopt));
  EXPECT_EQ(UsingCount(u"LEDGER"), 0);

  auto third = Open();
  ASSERT_GT(UsingCount(u"LEDGER"), 0);
  catalogue.ResetAllDDFUsingCount();
  EXPECT_EQ(UsingCount(u"LEDGER"), 0);
}

TEST_F(DDFFileTest, NothingIsDoneWithoutAnOpenConnection) {
  QGDataBase catalogue(connection_.get());
  // Exported while still connected, so the import and update below have a good file and can fail
  // only for want of a connection.
  ASSERT_TRUE(catalogue.ExportDDF(Wide(File("all.ddf"))));
  connection_->Close();
  EXPECT_FALSE(catalogue.ExportDDF(Wide(File("other.ddf"))));
  EXPECT_FALSE(std::filesystem::exists(File("other.ddf")));
  EXPECT_FALSE(catalogue.ImportDDF(Wide(File("all.ddf"))));
  EXPECT_FALSE(catalogue.UpdateDDFFiles(Wide(File("all.ddf"))));
  EXPECT_FALSE(catalogue.ResetUsingCount(std::nullopt));
  // Gives no result to check: the test asks only that the call comes back on a closed connection.
  catalogue.ResetAllDDFUsingCount();
}

}  // namespace
}  // namespace merovane
