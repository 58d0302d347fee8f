// The catalogue API through the public headers: the definition buffer, definitions and their
// catalogue rows byte for byte, tables and databases.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "ledger_fixture.h"
#include "merovane/direct_read_yelt.h"
#include "platform/os/clock.h"
#include "platform/os/faults.h"
#include "platform/xbase/context_setup.h"
#include "storage/catalogue/catalogue_internal.h"
#include "storage/catalogue/catalogue_layouts.h"
#include "storage/catalogue/pending_change.h"
#include "storage/ddf_file/fmt.h"
#include "storage/definition/tests/ddf_builder.h"
#include "storage/table/codebase_tb.h"

namespace merovane {
namespace {

using testing::LedgerTest;

// Another user of the engine directory, on a connection and a thread of its own, who comes in
// at this process's `n`th file operation: `work` runs there, and this process goes on when it
// is over or has called `ready` (a user who then waits on this process), or after 100 ms (a
// user whom this process keeps waiting goes on after it).
class UserAtCall {
 public:
  using Work = std::function<void(QzZWConnector& theirs, const std::function<void()>& ready)>;
  UserAtCall(const std::string& engine, uint64_t n, const Work& work) {
    platform::os::faults::RunAtCall(n, [this, engine, work] {
      came_ = true;
      thread_ = std::thread([this, engine, work] {
        QzZWConnector theirs(testing::Wide(engine));
        if (theirs.Open() == QzAccess::Success) work(theirs, [this] { ready_ = true; });
        ready_ = true;
      });
      for (int waited = 0; waited < 100 && !ready_; ++waited) platform::os::SleepMilliseconds(1);
    });
  }
  ~UserAtCall() { Finish(); }
  // Whether the user came: false once this process made fewer than `n` file operations.
  bool came() const { return came_; }
  // No other user comes in any more; waits until this one is through.
  void Finish() {
    platform::os::faults::Disarm();
    if (thread_.joinable()) thread_.join();
  }

 private:
  bool came_ = false;
  std::atomic<bool> ready_ = false;
  std::thread thread_;
};

// The live rows of a .dbf file, each without its deletion mark.
std::vector<std::string> Rows(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<uint8_t>(file[at]) |
                               (static_cast<uint8_t>(file[at + 1]) << 8));
  };
  size_t header = u16(8), length = u16(10);
  std::vector<std::string> rows;
  for (size_t at = header; at + length <= file.size(); at += length) {
    if (file[at] == ' ') rows.push_back(file.substr(at + 1, length - 1));
  }
  return rows;
}

std::string Text(std::u16string_view text, size_t chars) {
  std::string out;
  for (size_t i = 0; i < chars; ++i) {
    char16_t c = i < text.size() ? text[i] : u' ';
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

TEST(QGDataBaseBuffer, EditsTheBufferColumnByColumn) {
  QzZWConnector closed(u"/nowhere");
  QGDataBase db(&closed);
  DDFStruct empty = db.GetCurrentDDF();
  EXPECT_TRUE(empty.ClassID.empty() && empty.ColumnList.empty() && empty.KeyList.empty());
  EXPECT_EQ(db.AddColumn(u"A", ColumnType::String, 4), QzAccess::Success);
  EXPECT_EQ(db.AddColumn(u"A", ColumnType::String, 4), QzAccess::Duplicate);
  EXPECT_EQ(db.AddColumn(u"a", ColumnType::String, 4), QzAccess::Success);
  EXPECT_EQ(db.AddColumn(u"B", ColumnType::Numeric, 0, 0), QzAccess::WrongArgument);
  EXPECT_EQ(db.AddColumn(u"B", ColumnType::Numeric, 5, -1), QzAccess::WrongArgument);
  EXPECT_EQ(db.AddColumn(u"B", ColumnType::Numeric, 5, 2), QzAccess::Success);
  EXPECT_EQ(db.SetKey({u"A", u"B"}), QzAccess::Success);
  EXPECT_EQ(db.SetKey({u"A", u"B"}), QzAccess::Duplicate);
  EXPECT_EQ(db.SetKey({u"B", u"A"}), QzAccess::Success);
  EXPECT_EQ(db.SetKey({}), QzAccess::WrongArgument);
  EXPECT_EQ(db.DeleteColumn(u"B"), QzAccess::NotAllowed);
  EXPECT_EQ(db.DeleteColumn(u"Z"), QzAccess::NotFound);
  EXPECT_EQ(db.DeleteColumn(u"a"), QzAccess::Success);
  EXPECT_EQ(db.DeleteKey(0), QzAccess::NotFound);
  EXPECT_EQ(db.DeleteKey(3), QzAccess::NotFound);
  EXPECT_EQ(db.DeleteKey(1), QzAccess::Success);
  EXPECT_EQ(db.GetCurrentDDF().KeyList, (std::vector<std::vector<std::u16string>>{{u"B", u"A"}}));
  EXPECT_EQ(db.SetDDFHeader(u"X", u"T", -1, u"", u"", u""), QzAccess::WrongArgument);
  EXPECT_EQ(db.GetCurrentDDF().ClassID, u"");
  EXPECT_EQ(db.RecordCountDDF(), 0);
  EXPECT_EQ(db.GetLastErrorString(), u"Error");
  EXPECT_EQ(db.ReadDDF(u"X"), QzAccess::NotConnected);
  EXPECT_EQ(db.WriteDataBase(u"x"), QzAccess::NotSupported);
}

// Opens the column lookup by place.
class PlacedColumns : public QGDataBase {
 public:
  using QGDataBase::QGDataBase;
  using QGDataBase::SearchIndexColumn;
};

TEST(QGDataBaseBuffer, FindsAColumnByItsPlace) {
  QzZWConnector closed(u"/nowhere");
  PlacedColumns db(&closed);
  EXPECT_EQ(db.SearchIndexColumn(1), std::nullopt) << "empty buffer";
  db.AddColumn(u"A", ColumnType::String, 4);
  db.AddColumn(u"B", ColumnType::Numeric, 5, 2);
  const struct {
    int32_t place;
    std::optional<std::u16string> name;
  } cases[] = {{1, u"A"}, {2, u"B"}, {0, std::nullopt}, {-1, std::nullopt}, {3, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(db.SearchIndexColumn(c.place), c.name) << c.place;
  ASSERT_EQ(db.DeleteColumn(u"A"), QzAccess::Success);
  EXPECT_EQ(db.SearchIndexColumn(1), u"B") << "later columns move up";
}

TEST_F(LedgerTest, WritesCatalogueRowsByteForByte) {
  QGDataBase db(connection_.get());
  db.Initialize();
  db.SetDDFHeader(u"X", u"TX", 3, u"b7", u"desc", u"rem");
  db.AddColumn(u"S1", ColumnType::String, 10);
  db.AddColumn(u"S2", ColumnType::String, 20);
  db.AddColumn(u"N", ColumnType::Numeric, 7, 2);
  db.SetKey({u"S2"});
  db.SetKey({u"N", u"S1"});
  ASSERT_EQ(db.WriteDDF(), QzAccess::Success);

  auto header = Rows(dir_ / "master/YELT.dbf");
  std::string expected = Text(u"X", 50) + Text(u"TX", 60) + Text(u"b7", 16) + "+0000000003" +
                         Text(u"rem", 50) + Text(u"desc", 200) + "+0000000000";
  EXPECT_EQ(std::count(header.begin(), header.end(), expected), 1);

  auto columns = Rows(dir_ / "master/YELT_DDF.dbf");
  std::string numeric = Text(u"X", 50) + "+0000000003" + Text(u"N", 60) + "+18" + "+0000000011" +
                        "+0000000009" + "+0000000007" + "+0000000002" + Text(u"", 50) +
                        "+0000000000";
  EXPECT_EQ(std::count(columns.begin(), columns.end(), numeric), 1);

  auto keys = Rows(dir_ / "master/YELT_KEY.dbf");
  std::string key1 =
      Text(u"X", 50) + "+0000000001" + Text(u"2", 50) + Text(u"11", 50) + Text(u"20", 50);
  std::string key2 =
      Text(u"X", 50) + "+0000000002" + Text(u"3+1", 50) + Text(u"31+1", 50) + Text(u"9+10", 50);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), key1), 1);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), key2), 1);

  ASSERT_EQ(db.ReadDDF(u"X"), QzAccess::Success);
  DDFStruct read = db.GetCurrentDDF();
  EXPECT_EQ(read.TableID, u"TX");
  EXPECT_EQ(read.Version, 3);
  ASSERT_EQ(read.ColumnList.size(), 3u);
  EXPECT_EQ(read.ColumnList[2].type, ColumnType::Numeric);
  EXPECT_EQ(read.ColumnList[2].length, 7);
  EXPECT_EQ(read.ColumnList[2].backDecimal, 2);
  EXPECT_EQ(read.KeyList, (std::vector<std::vector<std::u16string>>{{u"S2"}, {u"N", u"S1"}}));
}

TEST_F(LedgerTest, StoresRecordsInTheTableLayout) {
  auto t = Open();
  t->InitializeBuffer();
  t->Set(u"ACCT", u"帳1");
  t->Set(u"PERIOD", Period(2024, 3));
  t->Set(u"ENTRY", 7);
  t->Set(u"POSTED", DateTime(2024, 3, 5, 14, 30, 59));
  t->Set(u"MEMO", u"");
  t->Set(u"AMOUNT", Decimal::Parse("-12.5"));
  t->Set(u"VOUCHER", ByteArray{1, 2, 3});
  ASSERT_EQ(t->Write(), QzAccess::Success);
  t->CloseTable();
  auto rows = Rows(dir_ / "books/LEDGER.dbf");
  ASSERT_EQ(rows.size(), 1u);
  std::string expected = Text(u"帳1", 10) + Text(u"202403", 6) + "+000007" + "202403051430" +
                         Text(u"", 16) + "-0000000012.5" + std::string("\1\2\3\0", 4);
  EXPECT_EQ(rows[0], expected);
}

// The live rows of the header, column and key tables of the catalogue in `engine`.
size_t DefinitionRows(const TestDir& engine) {
  return Rows(engine / "master/YELT.dbf").size() + Rows(engine / "master/YELT_DDF.dbf").size() +
         Rows(engine / "master/YELT_KEY.dbf").size();
}

TEST_F(LedgerTest, WriteDDFChecksBeforeWritingAnything) {
  QGDataBase db(connection_.get());
  auto rows = [&] { return DefinitionRows(dir_); };
  const size_t before = rows();
  const struct {
    const char* what;
    void (*edit)(QGDataBase&);
  } cases[] = {
      {"an existing class ID", [](QGDataBase& d) { LedgerTest::DefineLedger(&d, u"LEDGER"); }},
      {"no key",
       [](QGDataBase& d) {
         LedgerTest::DefineLedger(&d, u"K");
         d.InitKey();
       }},
      {"no column",
       [](QGDataBase& d) {
         d.Initialize();
         d.SetDDFHeader(u"K", u"", 0, u"", u"", u"");
         d.SetKey({u"A"});
       }},
      {"a key naming no column",
       [](QGDataBase& d) {
         LedgerTest::DefineLedger(&d, u"K");
         d.SetKey({u"NOPE"});
       }},
      {"a column type outside 1 to 5",
       [](QGDataBase& d) {
         LedgerTest::DefineLedger(&d, u"K");
         DataTableColumn c;
         c.columnName = u"Z";
         c.type = static_cast<ColumnType>(6);
         c.length = 1;
         d.AddColumn(c);
       }},
      {"a long remark",
       [](QGDataBase& d) {
         LedgerTest::DefineLedger(&d, u"K");
         d.SetDDFHeader(u"K", u"", 0, u"", u"", std::u16string(51, u'r'));
       }},
      {"a long class ID",
       [](QGDataBase& d) { LedgerTest::DefineLedger(&d, std::u16string(51, u'K')); }},
      // What would not read back as written. The catalogue gives class IDs back without
      // their trailing blanks and tabs: these would be listed and never read again, and stop
      // every walk and export at them.
      {"a class ID of blanks only", [](QGDataBase& d) { LedgerTest::DefineLedger(&d, u"  "); }},
      {"a class ID ending in a tab", [](QGDataBase& d) { LedgerTest::DefineLedger(&d, u"K\t"); }},
      // No table of it would open: the index holds keys of up to 1022 bytes, a character two.
      {"a key longer than a table can index",
       [](QGDataBase& d) {
         LedgerTest::DefineLedger(&d, u"K");
         d.AddColumn(u"LONG", ColumnType::String, 256);
         d.AddColumn(u"MORE", ColumnType::String, 255);
         d.SetKey({u"LONG", u"MORE", u"ACCT"});
       }},
  };
  for (const auto& c : cases) {
    c.edit(db);
    EXPECT_EQ(db.WriteDDF(), QzAccess::Failed) << c.what;
    EXPECT_EQ(rows(), before) << c.what;
  }
  // The ledger with one column more: its length, or a number's digits and decimals.
  const struct {
    const char* what;
    const char16_t* name;
    ColumnType type;
    int32_t length, decimals;
  } columns[] = {
      {"a column name ending in a blank", u"NOTE ", ColumnType::String, 4, 0},
      {"two column names that differ by a trailing tab", u"MEMO\t", ColumnType::String, 4, 0},
      {"a string column longer than a definition is read with", u"LONG", ColumnType::String, 65536,
       0},
      {"a binary column longer than a definition is read with", u"LONG", ColumnType::Binary, 70000,
       0},
      // What no table could be made of: a table keeps a number in at most 20 characters.
      {"a number of 12 digits and 7 decimals", u"WIDE", ColumnType::Numeric, 12, 7},
      {"a number of 20 digits", u"WIDE", ColumnType::Numeric, 20, 0},
      {"a number of the most digits an int holds", u"WIDE", ColumnType::Numeric, 2147483647, 0},
      {"a number of the most decimals an int holds", u"WIDE", ColumnType::Numeric, 1, 2147483647},
  };
  for (const auto& c : columns) {
    LedgerTest::DefineLedger(&db, u"K");
    if (c.type == ColumnType::Numeric) {
      db.AddColumn(c.name, c.type, c.length, c.decimals);
    } else {
      db.AddColumn(c.name, c.type, c.length);
    }
    EXPECT_EQ(db.WriteDDF(), QzAccess::Failed) << c.what;
    EXPECT_EQ(rows(), before) << c.what;
  }
  // A key of the most the index holds is written, and a table of it opens.
  LedgerTest::DefineLedger(&db, u"K");
  db.AddColumn(u"LONG", ColumnType::String, 256);
  db.AddColumn(u"MORE", ColumnType::String, 255);
  db.SetKey({u"LONG", u"MORE"});
  ASSERT_EQ(db.WriteDDF(), QzAccess::Success);
  DataTable widest(connection_.get(), u"books", u"WIDEST", u"K");
  EXPECT_EQ(widest.OpenTable({}), QzAccess::Success);
  EXPECT_EQ(widest.CloseTable(), QzAccess::Success);
  EXPECT_EQ(db.DeleteTable(u"books", u"WIDEST", u"K"), QzAccess::Success);
  EXPECT_EQ(db.DeleteDDF(u"K"), QzAccess::Success);
  EXPECT_EQ(db.ReadNextDDF(u"LEDGER"), QzAccess::Failed) << "LEDGER is the last class ID";

  // The walks both ways: A, LEDGER, Z.
  for (const char16_t* id : {u"A", u"Z"}) {
    LedgerTest::DefineLedger(&db, id);
    ASSERT_EQ(db.WriteDDF(), QzAccess::Success);
  }
  EXPECT_EQ(db.GetFirstClassID(), u"A");
  EXPECT_EQ(db.GetLastClassID(), u"Z");
  EXPECT_EQ(db.GetPrevClassID(u"Z"), u"LEDGER");
  EXPECT_EQ(db.GetPrevClassID(u"A"), std::nullopt);
  ASSERT_EQ(db.ReadLastDDF(), QzAccess::Success);
  EXPECT_EQ(db.GetCurrentDDF().ClassID, u"Z");
  ASSERT_EQ(db.ReadPreviousDDF(u"Z"), QzAccess::Success);
  EXPECT_EQ(db.GetCurrentDDF().ClassID, u"LEDGER");
  ASSERT_EQ(db.ReadFirstDDF(), QzAccess::Success);
  EXPECT_EQ(db.GetCurrentDDF().ClassID, u"A");
  EXPECT_EQ(db.ReadPreviousDDF(u"A"), QzAccess::Failed);
  EXPECT_EQ(db.GetCurrentDDF().ClassID, u"A") << "a walk that finds nothing keeps the buffer";
  db.Dispose();
  EXPECT_TRUE(db.GetCurrentDDF().ColumnList.empty());
  EXPECT_EQ(db.DeleteDDF(u"A"), QzAccess::Success) << "the catalogue outlives the buffer";
  std::u16string id;
  EXPECT_EQ(db.GetTableID(u"LEDGER", &id), QzAccess::Success);
  EXPECT_EQ(id, u"LEDGER");
}

// A definition whose writing fails at any file operation is in the catalogue whole or not at
// all: cut short, it would read back as one with fewer columns or keys.
TEST_F(LedgerTest, AWriteDDFThatFailsHalfWayLeavesNoPartOfTheDefinition) {
  QGDataBase db(connection_.get());
  const size_t before = DefinitionRows(dir_);
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("operation " + std::to_string(n));
    LedgerTest::DefineLedger(&db, u"K");
    platform::os::faults::FailNthCall(n);
    const QzAccess written = db.WriteDDF();
    const uint64_t calls = platform::os::faults::CallCount();
    platform::os::faults::Disarm();
    if (written == QzAccess::Success) {
      ASSERT_EQ(db.ReadDDF(u"K"), QzAccess::Success);
      EXPECT_EQ(db.GetCurrentDDF().ColumnList.size(), 7u);
      EXPECT_EQ(db.GetCurrentDDF().KeyList.size(), 2u);
      ASSERT_EQ(db.DeleteDDF(u"K"), QzAccess::Success);
    } else {
      EXPECT_EQ(DefinitionRows(dir_), before) << "rows of K are left";
      EXPECT_EQ(db.ReadDDF(u"K"), QzAccess::Failed);
    }
    if (HasFailure() || calls < n) break;
  }
}

// An engine directory in which only the catalogue and the databases may be written has no room
// for the folder of a definition's writing: the definition is written all the same, as before.
// The writer is a process that may not write there: as root, one that has given up root.
TEST_F(LedgerTest, ADefinitionIsWrittenWhereOnlyTheCatalogueMayBeWritten) {
  connection_->Close();
  namespace fs = std::filesystem;
  fs::permissions(dir_.path(),
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(dir_ / "master")) {
    fs::permissions(file.path(), fs::perms::all);
  }
  fs::permissions(dir_ / "master", fs::perms::all);
  platform::os::ChildProcess writer = platform::os::ChildProcess::Fork([&] {
    if (!platform::os::GiveUpRoot()) return 10;
    QzZWConnector theirs(testing::Wide(dir_.path()));
    if (theirs.Open() != QzAccess::Success) return 11;
    QGDataBase catalogue(&theirs);
    LedgerTest::DefineLedger(&catalogue, u"K");
    if (catalogue.WriteDDF() != QzAccess::Success) return 1;
    if (catalogue.ReadDDF(u"K") != QzAccess::Success) return 2;
    return static_cast<int>(catalogue.GetCurrentDDF().ColumnList.size());
  });
  const platform::os::ExitStatus status = writer.Wait();
  ASSERT_TRUE(status.exited) << status.Describe();
  EXPECT_EQ(status.code, 7) << "1 write, 2 read, 10+ setup";
  fs::permissions(dir_.path(), fs::perms::owner_all);
}

// A second process that makes `change` on the catalogue of `engine`, running `at_call` just
// before its nth file operation. It ends at once, without closing anything, with 0 when the
// change succeeded, 1 when it failed and 3 when it could not connect.
platform::os::ChildProcess ChangeInChild(const TestDir& engine, uint64_t n,
                                         const std::function<void()>& at_call,
                                         const std::function<QzAccess(QGDataBase&)>& change) {
  return platform::os::ChildProcess::Fork([&] {
    QzZWConnector theirs(testing::Wide(engine.path()));
    if (theirs.Open() != QzAccess::Success) return 3;
    QGDataBase catalogue(&theirs);
    platform::os::faults::RunAtCall(n, at_call);
    platform::os::ExitAtOnce(change(catalogue) == QzAccess::Success ? 0 : 1);
  });
}

// A second process that writes the ledger's definition as class K in `engine`, running
// `at_call` just before its nth file operation (ChangeInChild).
platform::os::ChildProcess WriteKInChild(const TestDir& engine, uint64_t n,
                                         const std::function<void()>& at_call) {
  return ChangeInChild(engine, n, at_call, [](QGDataBase& catalogue) {
    LedgerTest::DefineLedger(&catalogue, u"K");
    return catalogue.WriteDDF();
  });
}

// A definition whose writer is killed at any of its file operations is read whole or not at
// all by the next user: a writer killed once its rows are noted has its definition finished.
TEST_F(LedgerTest, AWriteDDFKilledHalfWayLeavesNoPartOfTheDefinition) {
  connection_->Close();
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    TestDir run;
    std::filesystem::copy(dir_.path(), run.path(), std::filesystem::copy_options::recursive);
    platform::os::ChildProcess child = WriteKInChild(run, n, [] { platform::os::ExitAtOnce(9); });
    const platform::os::ExitStatus status = child.Wait();
    ASSERT_TRUE(status.exited) << status.Describe();
    ASSERT_NE(status.code, 3);
    QzZWConnector again(testing::Wide(run.path()));
    ASSERT_EQ(again.Open(), QzAccess::Success);
    QGDataBase db(&again);
    if (db.ReadDDF(u"K") != QzAccess::Success) {
      // Not at all: nothing of it is listed, and the class can be written again at once.
      EXPECT_TRUE(db.GetFirstClassID() == u"LEDGER");
      LedgerTest::DefineLedger(&db, u"K");
      ASSERT_EQ(db.WriteDDF(), QzAccess::Success);
      ASSERT_EQ(db.ReadDDF(u"K"), QzAccess::Success);
    }
    EXPECT_EQ(db.GetCurrentDDF().ColumnList.size(), 7u);
    EXPECT_EQ(db.GetCurrentDDF().KeyList.size(), 2u);
    if (status.code != 9 || HasFailure()) break;  // not stopped: the write went through
  }
}

// True when the header row of the class K stands in the engine directory and the rows of its
// writing are not noted yet: what a writer killed there leaves alone.
bool HeaderOfKAlone(const TestDir& engine) {
  const std::filesystem::path root = engine / "_DDFTEMP";
  if (std::filesystem::exists(root)) {
    for (const auto& folder : std::filesystem::directory_iterator(root)) {
      if (std::filesystem::exists(folder.path() / "intent")) return false;
    }
  }
  const std::string key = Text(u"K", 50);
  for (const std::string& row : Rows(engine / "master/YELT.dbf")) {
    if (row.compare(0, key.size(), key) == 0) return true;
  }
  return false;
}

// True while a change of a catalogue table is under way (its index's change counter, bytes 8-11
// big-endian, is odd): a reader would wait for the writer's latch.
bool CatalogueChangeUnderWay(const TestDir& engine) {
  for (const auto& entry : std::filesystem::directory_iterator(engine / "master")) {
    if (entry.path().extension() != ".cdx") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    char header[12] = {};
    if (in.read(header, sizeof header) && (header[11] & 1) != 0) return true;
  }
  return false;
}

// A writer killed after its header and before noting its rows leaves a header alone. A
// connection opened before the kill does not list it, exports the catalogue and writes the class
// anew, whichever of these comes first; nor do the walks of class IDs list it.
TEST_F(LedgerTest, AHeaderAKilledWriterLeftAloneIsGoneForAConnectionOpenBefore) {
  connection_->Close();
  int kills = 0;
  for (uint64_t n = 1; n < 5000 && !HasFatalFailure(); ++n) {
    SCOPED_TRACE(n);
    TestDir run;
    std::filesystem::copy(dir_.path(), run.path(), std::filesystem::copy_options::recursive);
    QzZWConnector mine(testing::Wide(run.path()));
    ASSERT_EQ(mine.Open(), QzAccess::Success);
    platform::os::ChildProcess child = WriteKInChild(run, n, [&] {
      if (HeaderOfKAlone(run)) platform::os::ExitAtOnce(9);
    });
    const platform::os::ExitStatus status = child.Wait();
    ASSERT_TRUE(status.exited) << status.Describe();
    ASSERT_TRUE(status.code == 0 || status.code == 9) << status.code;
    if (status.code == 0) {  // not killed
      if (kills > 0) break;  // past the header
      continue;
    }
    QGDataBase db(&mine);
    const auto exported = [&] { return db.ExportDDF(testing::Wide(run / "all.ddf")); };
    const auto written = [&] {
      LedgerTest::DefineLedger(&db, u"K");
      return db.WriteDDF() == QzAccess::Success;
    };
    const auto walked = [&] {
      return db.ReadFirstDDF() == QzAccess::Success && db.GetCurrentDDF().ClassID == u"LEDGER";
    };
    const auto listed = [&] {
      return db.GetFirstClassID() == u"LEDGER" && db.GetPrevClassID(u"LEDGER") == std::nullopt;
    };
    switch (kills++ % 4) {
      case 0: EXPECT_TRUE(exported()); break;
      case 1: EXPECT_TRUE(written()); break;
      case 2: EXPECT_TRUE(walked()); break;
      default: EXPECT_TRUE(listed()); break;
    }
    EXPECT_TRUE(db.ReadDDF(u"K") == QzAccess::Success || written());
    EXPECT_EQ(db.ReadDDF(u"K"), QzAccess::Success);
    EXPECT_EQ(db.GetCurrentDDF().ColumnList.size(), 7u);
  }
  EXPECT_GE(kills, 4) << "each way in met a header left alone";
}

// A writer held after its header, before noting its rows, keeps its header from the recovery of
// every other connection, one opened before it and one opened meanwhile, also while an earlier
// writer of the class lies stopped: the class is listed, is not written again, and is whole once
// the writer goes on.
TEST_F(LedgerTest, AWriterHeldAfterItsHeaderKeepsIt) {
  connection_->Close();
  bool held = false;
  for (uint64_t n = 1; !held && n < 5000 && !HasFatalFailure(); ++n) {
    TestDir run;
    std::filesystem::copy(dir_.path(), run.path(), std::filesystem::copy_options::recursive);
    QzZWConnector mine(testing::Wide(run.path()));
    ASSERT_EQ(mine.Open(), QzAccess::Success);
    platform::os::Pipe ready, go;
    platform::os::ChildProcess child = WriteKInChild(run, n, [&] {
      if (!HeaderOfKAlone(run) || CatalogueChangeUnderWay(run)) return;
      if (ready.Write("x") != platform::os::kOk) platform::os::ExitAtOnce(5);
      go.ReadByte();
    });
    ready.CloseWriting();
    if (!ready.ReadByte()) {
      child.Wait();
      continue;
    }
    held = true;
    SCOPED_TRACE(n);
    const std::string root = PendingRoot(testing::Wide(run.path()));
    {
      // An earlier writer of K, stopped before it had appended anything.
      PendingFolder stopped;
      ASSERT_EQ(PendingFolder::Create(root, &stopped), platform::os::kOk);
      ASSERT_EQ(stopped.WriteOwner({PendingKind::kRestructure, u"K", u""}), platform::os::kOk);
    }
    QGDataBase before(&mine);
    LedgerTest::DefineLedger(&before, u"K");
    EXPECT_EQ(before.WriteDDF(), QzAccess::Failed);
    {
      QzZWConnector meanwhile(testing::Wide(run.path()));
      ASSERT_EQ(meanwhile.Open(), QzAccess::Success);
      QGDataBase db(&meanwhile);
      EXPECT_TRUE(db.GetFirstClassID() == u"K");
      LedgerTest::DefineLedger(&db, u"K");
      EXPECT_EQ(db.WriteDDF(), QzAccess::Failed);
    }
    EXPECT_EQ(PendingFolders(root).size(), 2u);
    ASSERT_EQ(go.Write("x"), platform::os::kOk);
    const platform::os::ExitStatus status = child.Wait();
    ASSERT_TRUE(status.exited) << status.Describe();
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(before.ReadDDF(u"K"), QzAccess::Success);
    EXPECT_EQ(before.GetCurrentDDF().ColumnList.size(), 7u);
    EXPECT_EQ(before.GetCurrentDDF().KeyList.size(), 2u);
    EXPECT_TRUE(PendingFolders(root).empty());
  }
  EXPECT_TRUE(held);
}

// A change whose writer was killed once its rows were noted is finished before DeleteDDF deletes
// its class: finished later, it would put its definition back over the one written after the
// deletion. The connection here opened before the writer was killed, so it has not finished it.
TEST_F(LedgerTest, ADeletedClassDoesNotComeBackFromAStoppedChange) {
  connection_->Close();
  bool stopped = false;
  for (uint64_t n = 1; !stopped && n < 5000; ++n) {
    TestDir run;
    std::filesystem::copy(dir_.path(), run.path(), std::filesystem::copy_options::recursive);
    QzZWConnector mine(testing::Wide(run.path()));
    ASSERT_EQ(mine.Open(), QzAccess::Success);
    const auto noted = [&] {
      const std::filesystem::path root = run / "_DDFTEMP";
      if (!std::filesystem::exists(root)) return false;
      for (const auto& folder : std::filesystem::directory_iterator(root)) {
        if (std::filesystem::exists(folder.path() / "intent")) return true;
      }
      return false;
    };
    platform::os::ChildProcess child = platform::os::ChildProcess::Fork([&] {
      QzZWConnector theirs(testing::Wide(run.path()));
      if (theirs.Open() != QzAccess::Success) return 3;
      QGDataBase catalogue(&theirs);
      LedgerTest::DefineLedger(&catalogue, u"K");
      platform::os::faults::RunAtCall(n, [&] { platform::os::ExitAtOnce(noted() ? 9 : 8); });
      catalogue.WriteDDF();
      platform::os::ExitAtOnce(4);  // not stopped
    });
    const platform::os::ExitStatus status = child.Wait();
    ASSERT_TRUE(status.exited) << status.Describe();
    ASSERT_TRUE(status.code == 8 || status.code == 9) << n << ": " << status.code;
    stopped = status.code == 9;
    if (!stopped) continue;

    QGDataBase db(&mine);
    EXPECT_EQ(db.DeleteDDF(u"K"), QzAccess::Success);
    db.Initialize();
    db.SetDDFHeader(u"K", u"K", 1, u"1", u"", u"");
    db.AddColumn(u"ONLY", ColumnType::String, 4);
    db.SetKey({u"ONLY"});
    ASSERT_EQ(db.WriteDDF(), QzAccess::Success);
    ASSERT_EQ(db.ReadDDF(u"K"), QzAccess::Success);
    EXPECT_EQ(db.GetCurrentDDF().ColumnList.size(), 1u);
  }
  EXPECT_TRUE(stopped);
}

// A DeleteDDF killed at any of its file operations leaves the class whole, or gone and free to
// be written again: rows of its columns or keys left without their header would refuse the new
// definition's, or be read with them.
TEST_F(LedgerTest, ADeleteDDFKilledHalfWayLeavesTheClassWholeOrFree) {
  {
    QGDataBase db(connection_.get());
    LedgerTest::DefineLedger(&db, u"K");
    ASSERT_EQ(db.WriteDDF(), QzAccess::Success);
  }
  connection_->Close();
  const size_t rows = DefinitionRows(dir_);
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    TestDir run;
    std::filesystem::copy(dir_.path(), run.path(), std::filesystem::copy_options::recursive);
    platform::os::ChildProcess child = ChangeInChild(
        run, n, [] { platform::os::ExitAtOnce(9); },
        [](QGDataBase& catalogue) { return catalogue.DeleteDDF(u"K"); });
    const platform::os::ExitStatus status = child.Wait();
    ASSERT_TRUE(status.exited) << status.Describe();
    ASSERT_NE(status.code, 3);
    QzZWConnector again(testing::Wide(run.path()));
    ASSERT_EQ(again.Open(), QzAccess::Success);
    QGDataBase db(&again);
    if (db.ReadDDF(u"K") != QzAccess::Success) {
      LedgerTest::DefineLedger(&db, u"K");
      ASSERT_EQ(db.WriteDDF(), QzAccess::Success);
      ASSERT_EQ(db.ReadDDF(u"K"), QzAccess::Success);
    }
    EXPECT_EQ(db.GetCurrentDDF().ColumnList.size(), 7u);
    EXPECT_EQ(db.GetCurrentDDF().KeyList.size(), 2u);
    again.Close();
    EXPECT_EQ(DefinitionRows(run), rows);
    if (status.code != 9 || HasFailure()) break;  // not stopped: the deletion went through
  }
}

// Takes class `classId`'s header out of the catalogue in `engine` and leaves its column and key
// rows: what a DeleteDDF stopped after its first step leaves.
void DeleteHeaderOnly(const TestDir& engine, std::u16string_view classId) {
  platform::xbase::CODE4* code = platform::xbase::InitDBCode4(false, false, 4096);
  {
    std::unique_ptr<DDFFmt> layout(CreateCatalogueDDF(CatalogueTable::kYelt));
    CodeBaseTB yelt(code, testing::Wide(engine / "master/YELT").c_str());
    ASSERT_EQ(yelt.Open(layout.get()), kTbOk);
    const catalogue::SeekKey key = catalogue::ClassKey(kKeyYelt, classId);
    ASSERT_EQ(yelt.FindRec(key.data(), static_cast<int32_t>(key.length)), kTbOk);
    ASSERT_EQ(yelt.DeleteCurrentRec(), kTbOk);
    yelt.Close(false);
  }
  platform::xbase::UnInitCode4(code);
}

// An updating import of a class whose deletion stopped after taking its header makes the class
// the file's definition whole, without the column and key rows the deletion left.
TEST_F(LedgerTest, AnUpdatingImportOfAClassWhoseDeletionStoppedTakesTheFilesDefinition) {
  {
    QGDataBase db(connection_.get());
    LedgerTest::DefineLedger(&db, u"K");
    ASSERT_EQ(db.WriteDDF(), QzAccess::Success);
  }
  connection_->Close();
  const size_t rows = DefinitionRows(dir_);
  DeleteHeaderOnly(dir_, u"K");
  const std::u16string file = testing::Wide(dir_ / "narrow.ddf");
  {
    auto ddf = testing::MakeDDF({testing::Text(u"CODE", 4), testing::Text(u"NAME", 8)}, {{1}});
    ddf->SetRecID(u"K");
    FMT fmt(file.c_str(), false, nullptr);
    ASSERT_TRUE(fmt.Insert_DDFFmt_to_File(ddf.release(), true));
  }
  ASSERT_EQ(connection_->Open(), QzAccess::Success);
  QGDataBase db(connection_.get());
  ASSERT_TRUE(db.UpdateDDFFiles(file));
  ASSERT_EQ(db.ReadDDF(u"K"), QzAccess::Success);
  const DDFStruct& read = db.GetCurrentDDF();
  ASSERT_EQ(read.ColumnList.size(), 2u);
  EXPECT_EQ(read.ColumnList[0].columnName, u"CODE");
  EXPECT_EQ(read.ColumnList[1].columnName, u"NAME");
  EXPECT_EQ(read.KeyList.size(), 1u);
  connection_->Close();
  EXPECT_EQ(DefinitionRows(dir_), rows - 10 + 4) << "the ledger's 10 rows gone, the file's 4 in";
}

// An encrypted column reaches the buffer of the catalogue object not at all (written back, it
// would lose its mark), and the direct reader as its plain type marked encrypted.
TEST_F(LedgerTest, AnEncryptedColumnIsNotReadIntoTheBuffer) {
  const std::u16string file = testing::Wide(dir_ / "secret.ddf");
  {
    auto ddf = testing::MakeDDF(
        {testing::Text(u"CODE", 4), {u"PIN", kModeText | kModeEncrypted, 8, 8, 8, 0}}, {{1}});
    ddf->SetRecID(u"SECRET");
    FMT fmt(file.c_str(), false, nullptr);
    ASSERT_TRUE(fmt.Insert_DDFFmt_to_File(ddf.release(), true));
  }
  QGDataBase catalogue(connection_.get());
  ASSERT_TRUE(catalogue.UpdateDDFFiles(file));
  ASSERT_EQ(catalogue.ReadDDF(u"LEDGER"), QzAccess::Success);
  EXPECT_EQ(catalogue.ReadDDF(u"SECRET"), QzAccess::Failed);
  const DDFStruct emptied = catalogue.GetCurrentDDF();
  EXPECT_TRUE(emptied.ColumnList.empty() && emptied.KeyList.empty() && emptied.ClassID.empty());

  DataTable cursor(connection_.get(), u"books", u"SECRET", u"SECRET");
  EXPECT_EQ(cursor.OpenTable({}), QzAccess::OpenFailed);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "books/SECRET.dbf"));

  const DDFStruct direct = DirectReadYelt(file).ReadSchema(u"SECRET");
  ASSERT_EQ(direct.ColumnList.size(), 2u);
  EXPECT_TRUE(direct.ColumnList[1].encrypted);
  EXPECT_EQ(direct.ColumnList[1].type, ColumnType::String);
}

// An error raised while WriteTable makes the table (memory that runs out, say) still gives
// back the use of the class that it counted: kept, it would refuse every later change and
// deletion of the class. Raised at the first file operation that finds the new table begun.
TEST_F(LedgerTest, AnErrorRaisedInWriteTableGivesBackItsUseOfTheClass) {
  QGDataBase db(connection_.get());
  std::filesystem::create_directory(dir_ / "books");
  const auto begun = [&] {
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir_ / "books", error), end; !error && it != end;
         it.increment(error)) {
      if (it->path().filename().string().rfind("NEW", 0) == 0) return true;
    }
    return false;
  };
  bool raised = false;
  for (uint64_t n = 1; !raised; ++n) {
    std::filesystem::remove(dir_ / "books/NEW.dbf");
    std::filesystem::remove(dir_ / "books/NEW.cdx");
    platform::os::faults::RunAtCall(n, [&] {
      if (raised || !begun()) return;
      raised = true;
      throw std::runtime_error("raised while the table is made");
    });
    QzAccess status = QzAccess::Failed;
    try {
      status = db.WriteTable(u"books", u"NEW", u"LEDGER");
    } catch (const std::runtime_error&) {
    }
    const uint64_t calls = platform::os::faults::CallCount();
    platform::os::faults::Disarm();
    ASSERT_TRUE(raised || calls >= n) << "no operation found the table begun";
    if (!raised) {
      ASSERT_EQ(status, QzAccess::Success) << "operation " << n;
      ASSERT_EQ(db.DeleteTable(u"books", u"NEW", u"LEDGER"), QzAccess::Success);
    }
  }
  EXPECT_EQ(UsingCount(u"LEDGER"), 0);
}

TEST_F(LedgerTest, TablesAndDatabasesInTheRegistry) {
  QGDataBase db(connection_.get());
  std::vector<std::u16string> names;
  ASSERT_EQ(db.GetAllTable(u"master", &names), QzAccess::Success);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"SYSCLASSID", u"SYSDATABASE", u"YELT", u"YELT_DDF",
                                                u"YELT_H_D", u"YELT_KEY"}));
  std::optional<std::u16string> id;
  EXPECT_EQ(db.GetClassID(u"books", u"LEDGER", &id), QzAccess::NotFound);
  EXPECT_FALSE(id);
  EXPECT_EQ(db.WriteTable(u"books", u"LEDGER", u"LEDGER"), QzAccess::Failed) << "no folder";
  std::filesystem::create_directory(dir_ / "books");
  EXPECT_EQ(db.WriteTable(u"books", u"LEDGER", u"NONE"), QzAccess::Failed);
  ASSERT_EQ(db.WriteTable(u"books", u"LEDGER", u"LEDGER"), QzAccess::Success);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "books/LEDGER.cdx"));
  EXPECT_EQ(UsingCount(u"LEDGER"), 0);
  ASSERT_EQ(db.GetClassID(u"books", u"LEDGER", &id), QzAccess::Success);
  EXPECT_EQ(id, u"LEDGER");
  ASSERT_EQ(db.ReadTable(u"books", u"LEDGER"), QzAccess::Success);
  EXPECT_EQ(db.GetCurrentDDF().ColumnList.size(), 7u);

  {
    auto open = Open();
    EXPECT_EQ(db.DeleteTable(u"books", u"LEDGER", u"LEDGER"), QzAccess::Failed);
    EXPECT_EQ(db.DeleteDataBase(u"books"), QzAccess::Failed);
  }
  EXPECT_EQ(db.DeleteDataBase(u"master"), QzAccess::Failed);
  EXPECT_EQ(db.DeleteDataBase(u"nothing"), QzAccess::Failed);
  EXPECT_EQ(db.DeleteDataBase(u"../books"), QzAccess::Failed);
  ASSERT_EQ(db.DeleteTable(u"books", u"LEDGER", u"LEDGER"), QzAccess::Success);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "books/LEDGER.dbf"));
  EXPECT_EQ(db.GetClassID(u"books", u"LEDGER", &id), QzAccess::NotFound);

  // A first open into a missing database folder makes the folder and registers both.
  DataTable shop(connection_.get(), u"shop", u"T2", u"LEDGER");
  ASSERT_EQ(shop.OpenTable({}), QzAccess::Success);
  shop.CloseTable();
  ASSERT_EQ(db.GetAllDataBase(&names), QzAccess::Success);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"books", u"master", u"shop"}));
  ASSERT_EQ(db.DeleteDataBase(u"shop"), QzAccess::Success);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "shop"));
  ASSERT_EQ(db.GetAllTable(u"shop", &names), QzAccess::Success);
  EXPECT_TRUE(names.empty());
  ASSERT_EQ(db.GetAllDataBase(&names), QzAccess::Success);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"books", u"master"}));

  // A database folder made by other means is registered by the first open into it.
  std::filesystem::create_directory(dir_ / "hand");
  DataTable hand(connection_.get(), u"hand", u"T3", u"LEDGER");
  ASSERT_EQ(hand.OpenTable({}), QzAccess::Success);
  hand.CloseTable();
  ASSERT_EQ(db.GetAllDataBase(&names), QzAccess::Success);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"books", u"hand", u"master"}));
}

// A database or table name that holds a comma is one name: the lists give it whole.
TEST_F(LedgerTest, ListsGiveANameThatHoldsACommaWhole) {
  QGDataBase db(connection_.get());
  DataTable table(connection_.get(), u"a,b", u"c,d", u"LEDGER");
  ASSERT_EQ(table.OpenTable({}), QzAccess::Success);
  table.CloseTable();
  QGDataBase::Names names;
  ASSERT_EQ(db.GetAllTable(u"a,b", &names), QzAccess::Success);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"c,d"}));
  ASSERT_EQ(db.GetAllDataBase(&names), QzAccess::Success);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"a,b", u"master"}));
}

// A database's folder goes with what is in it, but not with what a link in it points to.
TEST_F(LedgerTest, DeletingADatabaseFollowsNoLinkOutOfItsFolder) {
  QGDataBase db(connection_.get());
  std::filesystem::create_directory(dir_ / "books");
  ASSERT_EQ(db.WriteTable(u"books", u"LEDGER", u"LEDGER"), QzAccess::Success);
  TestDir elsewhere;
  std::filesystem::create_directory(elsewhere / "kept");
  std::ofstream(elsewhere / "kept/notes.txt") << "not the database's";
  std::filesystem::create_directory_symlink(elsewhere / "kept", dir_ / "books/kept");
  std::filesystem::create_symlink(elsewhere / "kept/notes.txt", dir_ / "books/notes.txt");
  EXPECT_EQ(db.DeleteDataBase(u"books"), QzAccess::Success);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "books"));
  EXPECT_TRUE(std::filesystem::exists(elsewhere / "kept/notes.txt"));
}

// A table that another user makes and has open while its database is deleted keeps the deletion
// from removing it, or is made once the deletion is over: it is never removed from under the
// user, whose rows would be lost. The other user comes before each file operation of the
// deletion in turn and writes a row before the deletion ends and one after.
TEST_F(LedgerTest, ATableMadeWhileItsDatabaseIsDeletedKeepsWhatWasWritten) {
  QGDataBase db(connection_.get());
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    std::filesystem::create_directory(dir_ / "shop");
    ASSERT_EQ(db.WriteTable(u"shop", u"OLD", u"LEDGER"), QzAccess::Success);
    std::atomic<bool> over = false;
    int written = 0;
    UserAtCall other(dir_.path(), n, [&](QzZWConnector& theirs, const auto& ready) {
      // One row before the deletion goes on, one after it.
      DataTable t(&theirs, u"shop", u"NEW", u"LEDGER");
      if (t.OpenTable({}) != QzAccess::Success || Post(t, u"A1", 1, 1, "1.00") != QzAccess::Success)
        return;
      ++written;
      ready();
      while (!over) platform::os::SleepMilliseconds(1);
      if (Post(t, u"A1", 1, 2, "2.00") == QzAccess::Success) ++written;
    });
    db.DeleteDataBase(u"shop");
    over = true;
    other.Finish();
    if (!other.came()) break;
    if (written > 0) {
      ASSERT_TRUE(std::filesystem::exists(dir_ / "shop/NEW.dbf")) << "removed while open";
      DataTable t(connection_.get(), u"shop", u"NEW", u"LEDGER");
      ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
      EXPECT_EQ(t.RecordCount(), written);
    }
    if (std::filesystem::exists(dir_ / "shop")) {
      ASSERT_EQ(db.DeleteDataBase(u"shop"), QzAccess::Success);
    }
    if (HasFailure()) break;
  }
}

// A deletion that finds a registered table without its table file, as a deletion that stopped
// leaves it, removes the index left beside it: never the index of a table that another user is
// making there meanwhile, which would then never open again. The deletion comes before each file
// operation of the making in turn.
TEST_F(LedgerTest, FinishingAStoppedDeletionLeavesATableBeingMadeWhole) {
  QGDataBase db(connection_.get());
  std::filesystem::create_directory(dir_ / "books");
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(db.WriteTable(u"books", u"NEW", u"LEDGER"), QzAccess::Success);
    std::filesystem::remove(dir_ / "books/NEW.dbf");
    std::filesystem::remove(dir_ / "books/NEW.cdx");
    UserAtCall other(dir_.path(), n, [](QzZWConnector& theirs, const auto&) {
      QGDataBase catalogue(&theirs);
      catalogue.DeleteTable(u"books", u"NEW", u"LEDGER");
    });
    {
      DataTable t(connection_.get(), u"books", u"NEW", u"LEDGER");
      t.OpenTable({});
    }
    other.Finish();
    DataTable again(connection_.get(), u"books", u"NEW", u"LEDGER");
    ASSERT_EQ(again.OpenTable({}), QzAccess::Success) << "a table that no longer opens";
    again.CloseTable();
    ASSERT_EQ(db.DeleteTable(u"books", u"NEW", u"LEDGER"), QzAccess::Success);
    if (!other.came() || HasFailure()) break;
  }
  // A table whose whole folder has gone is deleted too.
  ASSERT_EQ(db.WriteTable(u"books", u"NEW", u"LEDGER"), QzAccess::Success);
  std::filesystem::remove_all(dir_ / "books");
  EXPECT_EQ(db.DeleteTable(u"books", u"NEW", u"LEDGER"), QzAccess::Success);
  std::optional<std::u16string> id;
  EXPECT_EQ(db.GetClassID(u"books", u"NEW", &id), QzAccess::NotFound);
}

// A table that another user makes anew while it is deleted is registered afterwards: a
// deletion never takes away the registration of a table made after its files went, which every
// later change of the class would then pass over. The other user comes before each file
// operation of the deletion in turn.
TEST_F(LedgerTest, ATableMadeAgainWhileItIsDeletedStaysRegistered) {
  QGDataBase db(connection_.get());
  std::filesystem::create_directory(dir_ / "books");
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(db.WriteTable(u"books", u"NEW", u"LEDGER"), QzAccess::Success);
    bool made = false;
    UserAtCall other(dir_.path(), n, [&made](QzZWConnector& theirs, const auto&) {
      DataTable t(&theirs, u"books", u"NEW", u"LEDGER");
      made = t.OpenTable({}) == QzAccess::Success;
    });
    db.DeleteTable(u"books", u"NEW", u"LEDGER");
    other.Finish();
    std::optional<std::u16string> id;
    if (std::filesystem::exists(dir_ / "books/NEW.dbf")) {
      EXPECT_EQ(db.GetClassID(u"books", u"NEW", &id), QzAccess::Success) << "made " << made;
      ASSERT_EQ(db.DeleteTable(u"books", u"NEW", u"LEDGER"), QzAccess::Success);
    } else if (db.GetClassID(u"books", u"NEW", &id) == QzAccess::Success) {
      ASSERT_EQ(db.DeleteTable(u"books", u"NEW", u"LEDGER"), QzAccess::Success);
    }
    if (!other.came() || HasFailure()) break;
  }
}

// A deletion of a table that fails at any one file operation can be made again: a table file that
// could not be removed keeps its index, without which it would neither open nor ever be deleted,
// and a registration that could not be removed is reported, not left behind a success.
TEST_F(LedgerTest, ATableDeletionThatFailsAtAnyFileOperationCanBeMadeAgain) {
  QGDataBase db(connection_.get());
  std::filesystem::create_directory(dir_ / "books");
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(db.WriteTable(u"books", u"NEW", u"LEDGER"), QzAccess::Success);
    platform::os::faults::FailNthCall(n);
    const QzAccess status = db.DeleteTable(u"books", u"NEW", u"LEDGER");
    const uint64_t calls = platform::os::faults::CallCount();
    platform::os::faults::Disarm();
    if (status != QzAccess::Success) {
      EXPECT_EQ(db.DeleteTable(u"books", u"NEW", u"LEDGER"), QzAccess::Success);
    }
    std::optional<std::u16string> id;
    EXPECT_EQ(db.GetClassID(u"books", u"NEW", &id), QzAccess::NotFound);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "books/NEW.dbf"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "books/NEW.cdx"));
    if (calls < n || HasFailure()) break;
  }
}

// A deletion of a database that fails at any one file operation reports it while any of its
// registry rows stays: a success leaves no table of it registered, and a failure with the folder
// still there can be made again.
TEST_F(LedgerTest, ADatabaseDeletionReportsEveryRegistrationItLeaves) {
  QGDataBase db(connection_.get());
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    std::filesystem::remove_all(dir_ / "books");
    for (const char16_t* table : {u"A", u"B"}) {
      DataTable t(connection_.get(), u"books", table, u"LEDGER");
      ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
    }
    platform::os::faults::FailNthCall(n);
    QzAccess status = db.DeleteDataBase(u"books");
    const uint64_t calls = platform::os::faults::CallCount();
    platform::os::faults::Disarm();
    if (status != QzAccess::Success && std::filesystem::exists(dir_ / "books")) {
      status = db.DeleteDataBase(u"books");
    }
    std::vector<std::u16string> tables;
    ASSERT_EQ(db.GetAllTable(u"books", &tables), QzAccess::Success);
    if (status == QzAccess::Success) {
      EXPECT_TRUE(tables.empty());
      EXPECT_FALSE(std::filesystem::exists(dir_ / "books"));
    }
    // What a failure with the folder gone leaves, the deletion of each table removes.
    for (const std::u16string& table : tables) {
      EXPECT_EQ(db.DeleteTable(u"books", table, u"LEDGER"), QzAccess::Success);
    }
    if (calls < n || HasFailure()) break;
  }
}

// A table registered with one class is not made, nor passed as made, for another: its file would
// then have a layout that its registered class cannot open or restructure.
TEST_F(LedgerTest, WriteTableMakesNoTableForAClassOtherThanItsRegisteredOne) {
  QGDataBase db(connection_.get());
  db.Initialize();
  db.SetDDFHeader(u"OTHER", u"OTHER", 1, u"1", u"", u"");
  db.AddColumn(u"CODE", ColumnType::String, 3);
  db.SetKey({u"CODE"});
  ASSERT_EQ(db.WriteDDF(), QzAccess::Success);
  std::filesystem::create_directory(dir_ / "books");
  ASSERT_EQ(db.WriteTable(u"books", u"T", u"LEDGER"), QzAccess::Success);
  EXPECT_EQ(db.WriteTable(u"books", u"T", u"OTHER"), QzAccess::Failed) << "the file is there";
  std::filesystem::remove(dir_ / "books/T.dbf");
  std::filesystem::remove(dir_ / "books/T.cdx");
  EXPECT_EQ(db.WriteTable(u"books", u"T", u"OTHER"), QzAccess::Failed) << "the file is not";
  EXPECT_FALSE(std::filesystem::exists(dir_ / "books/T.dbf"));
  EXPECT_EQ(UsingCount(u"OTHER"), 0);

  // Made anew for its own class, the table opens and its class still changes.
  ASSERT_EQ(db.WriteTable(u"books", u"T", u"LEDGER"), QzAccess::Success);
  ASSERT_EQ(db.WriteTable(u"books", u"T", u"LEDGER"), QzAccess::Success) << "made already";
  Open(u"T");
  ASSERT_EQ(db.ReadDDF(u"LEDGER"), QzAccess::Success);
  ASSERT_EQ(db.AddColumn(u"MORE", ColumnType::String, 4), QzAccess::Success);
  EXPECT_EQ(db.RewriteDDF(), QzAccess::Success);
}

}  // namespace
}  // namespace merovane
