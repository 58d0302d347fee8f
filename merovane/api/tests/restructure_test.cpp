// RewriteDDF: a class's definition and every table of it changed together, or not at all.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>
#include <thread>

#include "api/database_rows.h"
#include "platform/os/child_process.h"
#include "platform/os/faults.h"
#include "platform/os/file.h"
#include "platform/os/process.h"
#include "restructure_fixture.h"
#include "storage/catalogue/codebase_db.h"
#include "storage/catalogue/pending_change.h"

namespace merovane {
namespace {

using platform::os::ChildProcess;
using platform::os::Pipe;
using testing::CheckLedger;
using testing::Layout;
using testing::LedgerTest;
using testing::Wide;

// The class LEDGER and its tables full of rows, in a fresh engine directory.
class RestructureTest : public LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    testing::FillLedgerTables(connection_.get(), dir_.path());
  }
  // The same again in another fresh engine directory, for a test of several cases.
  void StartAgain() {
    connection_.reset();
    dir_ = TestDir();
    SetUp();
  }
  std::string Pending() const { return dir_ / "_DDFTEMP"; }
  Layout Check() {
    std::string why;
    const Layout layout = CheckLedger(dir_.path(), &why);
    EXPECT_NE(layout, Layout::kBroken) << why;
    return layout;
  }
};

TEST_F(RestructureTest, ConvertsEveryTableOfTheClassAndKeepsEveryRow) {
  QGDataBase catalogue(connection_.get());
  testing::WidenLedger(&catalogue);
  EXPECT_EQ(catalogue.RewriteDDF(), QzAccess::Success);
  EXPECT_EQ(catalogue.GetCurrentDDF().ClassID, u"LEDGER");
  EXPECT_FALSE(std::filesystem::exists(Pending()));
  EXPECT_EQ(Check(), Layout::kNew);
}

// A column the old layout lacks starts as a new row has it, so a key over it finds the rows;
// the kept columns keep their values.
TEST_F(RestructureTest, NewColumnsStartAsANewRowHasThemAndKeysFindThem) {
  QGDataBase catalogue(connection_.get());
  ASSERT_EQ(catalogue.ReadDDF(u"LEDGER"), QzAccess::Success);
  ASSERT_EQ(catalogue.AddColumn(u"DUE", ColumnType::Date, 8, 4), QzAccess::Success);
  ASSERT_EQ(catalogue.AddColumn(u"TERM", ColumnType::Period, 6), QzAccess::Success);
  ASSERT_EQ(catalogue.AddColumn(u"PIC", ColumnType::Binary, 3), QzAccess::Success);
  ASSERT_EQ(catalogue.SetKey({u"DUE", u"TERM", u"ENTRY"}), QzAccess::Success);
  ASSERT_EQ(catalogue.RewriteDDF(), QzAccess::Success);

  auto ledger = Open();
  for (int entry = 1; entry <= testing::kRows; ++entry) {
    SCOPED_TRACE(entry);
    ledger->InitializeBuffer();
    ledger->Set(u"ENTRY", entry);
    ASSERT_EQ(ledger->Read(3), QzAccess::Success);
    EXPECT_EQ(ledger->GetDecimal(u"AMOUNT"), Decimal::Parse(testing::Amount(entry)));
    EXPECT_EQ(ledger->GetByteArray(u"PIC"), ByteArray(3, 0));
  }
}

// The class LEDGER alone, without tables.
using RestructureWithoutTables = LedgerTest;

TEST_F(RestructureWithoutTables, AClassWithoutTablesHasItsDefinitionReplaced) {
  QGDataBase catalogue(connection_.get());
  testing::WidenLedger(&catalogue);
  EXPECT_EQ(catalogue.RewriteDDF(), QzAccess::Success);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "_DDFTEMP"));
  ASSERT_EQ(catalogue.ReadDDF(u"LEDGER"), QzAccess::Success);
  EXPECT_EQ(catalogue.GetCurrentDDF().ColumnList.size(), 8u);
  EXPECT_EQ(catalogue.GetCurrentDDF().Version, 1);
}

// True while a change under `pending` writes its intent: the intent's temporary file is there.
bool IntentBeingWritten(const std::string& pending) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::recursive_directory_iterator it(pending, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().rfind("intent.new-", 0) == 0) return true;
  }
  return false;
}

// An error raised inside the change (memory that runs out, say) gives back the layout lock and
// the catalogue's layout change: kept, they would refuse every later change of this catalogue
// and keep every reader of the class elsewhere waiting for its header. Here it is raised while
// the intent is written, at the first file operation that finds the intent's temporary file.
TEST_F(RestructureWithoutTables, AnErrorRaisedInsideGivesBackTheLayoutLock) {
  QGDataBase catalogue(connection_.get());
  testing::WidenLedger(&catalogue);
  const std::string pending = dir_ / "_DDFTEMP";
  bool raised = false;
  const auto raise = [&] {
    if (raised || !IntentBeingWritten(pending)) return;
    raised = true;
    throw std::runtime_error("raised inside the change");
  };
  for (uint64_t n = 1; !raised; ++n) {
    platform::os::faults::RunAtCall(n, raise);
    const QzAccess status = catalogue.RewriteDDF();
    const uint64_t calls = platform::os::faults::CallCount();
    platform::os::faults::Disarm();
    ASSERT_TRUE(raised || calls >= n) << "no operation found the intent being written";
    ASSERT_EQ(status, raised ? QzAccess::Failed : QzAccess::Success) << "operation " << n;
  }
  EXPECT_EQ(catalogue.GetCurrentDDF().ClassID, u"LEDGER");

  // Another connection changes the class (one attempt at its header lock), written from
  // scratch: a read of the class would wait for a lock that is never given back.
  {
    QzZWConnector other(Wide(dir_.path()));
    ASSERT_EQ(other.Open(), QzAccess::Success);
    QGDataBase elsewhere(&other);
    DefineLedger(&elsewhere, u"LEDGER");
    ASSERT_EQ(elsewhere.AddColumn(u"NOTE", ColumnType::String, 8), QzAccess::Success);
    EXPECT_EQ(elsewhere.RewriteDDF(), QzAccess::Success) << "the layout lock was kept";
  }
  EXPECT_EQ(catalogue.RewriteDDF(), QzAccess::Success) << "the layout change was kept";
  EXPECT_FALSE(std::filesystem::exists(pending));
  for (auto id = catalogue.GetFirstClassID(); id; id = catalogue.GetNextClassID(*id)) {
    EXPECT_NE(id->rfind(u"_TEMP_DDF_", 0), 0u) << "a temporary definition is left";
  }
}

// A deletion of the class that waits for its header while a change of it holds the header, its
// intent written, and whose process then dies: the change is finished before the class goes,
// so the deleted class stays deleted and is not put back by the change's recovery.
TEST_F(RestructureWithoutTables, ADeletionThatWaitedForAStoppedChangeStaysMade) {
  const std::string engine = dir_.path();
  PendingIntent intent;
  {
    QGDataBase catalogue(connection_.get());
    testing::WidenLedger(&catalogue);
    intent.rows = api::DefinitionRows(catalogue.GetCurrentDDF());
  }
  Pipe ready;
  ChildProcess changer = ChildProcess::Fork([&]() -> int {
    // As a restructure stands between writing its intent and replacing the class's rows.
    CodeBaseDB mine(Wide(engine).c_str());
    PendingFolder folder;
    const bool held =
        PendingFolder::Create(PendingRoot(Wide(engine)), &folder) == platform::os::kOk &&
        folder.WriteOwner({PendingKind::kRestructure, u"LEDGER", u"_TEMP_DDF_1"}) ==
            platform::os::kOk &&
        mine.LockClassID(u"LEDGER", 1, true) == kDbOk &&
        folder.WriteIntent(intent) == platform::os::kOk;
    ready.Write(held ? "y" : "n");
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  });
  ASSERT_EQ(ready.ReadByte(), 'y');
  QzAccess deleted = QzAccess::Failed;
  std::thread deleter([&] {
    QGDataBase other(connection_.get());
    deleted = other.DeleteDDF(u"LEDGER");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the deletion waits meanwhile
  changer.Kill();
  changer.Wait();
  deleter.join();
  EXPECT_EQ(deleted, QzAccess::Success);
  QGDataBase catalogue(connection_.get());
  EXPECT_NE(catalogue.ReadDDF(u"LEDGER"), QzAccess::Success) << "the deleted class came back";
  EXPECT_FALSE(catalogue.GetFirstClassID().has_value());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "_DDFTEMP"));
}

// A stopped change one of whose tables has gone with its database's folder since is finished
// for the tables that are left: the copy of the one that went is not moved, and the class can
// be read again.
TEST_F(RestructureWithoutTables, AStoppedChangeWhoseDatabaseHasGoneIsFinished) {
  PendingIntent intent;
  {
    QGDataBase catalogue(connection_.get());
    testing::WidenLedger(&catalogue);
    intent.rows = api::DefinitionRows(catalogue.GetCurrentDDF());
  }
  intent.tables = {{u"gone", u"OLD"}};
  {
    PendingFolder folder;
    ASSERT_EQ(PendingFolder::Create(PendingRoot(Wide(dir_.path())), &folder), platform::os::kOk);
    ASSERT_EQ(folder.WriteOwner({PendingKind::kRestructure, u"LEDGER", u"_TEMP_DDF_1"}),
              platform::os::kOk);
    std::ofstream(folder.CopyPath(1, ".cdx")) << "the index of a table whose folder has gone";
    ASSERT_EQ(folder.WriteIntent(intent), platform::os::kOk);
  }  // its process stops here
  QGDataBase catalogue(connection_.get());
  ASSERT_EQ(catalogue.ReadDDF(u"LEDGER"), QzAccess::Success);
  EXPECT_EQ(catalogue.GetCurrentDDF().ColumnList.size(), 8u);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "gone"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "_DDFTEMP"));
}

// Each refusal leaves the definition and every table as they were, and nothing behind.
TEST_F(RestructureTest, ARefusedChangeLeavesTheClassAsItWas) {
  struct Case {
    const char* name;
    std::function<void(QGDataBase*)> layout;
    // Runs the change and gives its status; may hold the class meanwhile.
    std::function<QzAccess(QzZWConnector*, const std::string&, QGDataBase*)> run;
  };
  const auto plain = [](QzZWConnector*, const std::string&, QGDataBase* c) {
    return c->RewriteDDF();
  };
  const auto widen = [](QGDataBase* c) { testing::WidenLedger(c); };
  const Case cases[] = {
      {"a text made shorter",
       [](QGDataBase* c) {
         c->ReadDDF(u"LEDGER");
         c->DeleteColumn(u"MEMO");
         c->AddColumn(u"MEMO", ColumnType::String, 10);
       },
       plain},
      {"a number losing a decimal",
       [](QGDataBase* c) {
         c->ReadDDF(u"LEDGER");
         c->DeleteColumn(u"AMOUNT");
         c->AddColumn(u"AMOUNT", ColumnType::Numeric, 9, 1);
       },
       plain},
      {"a table open in this process", widen,
       [](QzZWConnector* connection, const std::string&, QGDataBase* c) {
         DataTable open(connection, u"arch", u"OLD", u"LEDGER");
         EXPECT_EQ(open.OpenTable({}), QzAccess::Success);
         return c->RewriteDDF();
       }},
      {"the layout held by another process", widen,
       [](QzZWConnector*, const std::string& engine, QGDataBase* c) {
         Pipe ready, release;
         ChildProcess other = ChildProcess::Fork([&]() -> int {
           CodeBaseDB mine(Wide(engine).c_str());
           ready.Write(mine.LockClassID(u"LEDGER", 1, true) == kDbOk ? "y" : "n");
           release.ReadByte();
           platform::os::ExitAtOnce(0);
         });
         EXPECT_EQ(ready.ReadByte(), 'y');
         const QzAccess status = c->RewriteDDF();
         release.Write("x");
         other.Wait();
         return status;
       }},
      {"a registered table that does not match the old layout", widen,
       [](QzZWConnector* connection, const std::string&, QGDataBase* c) {
         QGDataBase other(connection);
         other.SetDDFHeader(u"OTHER", u"OTHER", 1, u"", u"", u"");
         other.AddColumn(u"ACCT", ColumnType::String, 10);
         other.SetKey({u"ACCT"});
         EXPECT_EQ(other.WriteDDF(), QzAccess::Success);
         EXPECT_EQ(other.WriteTable(u"books", u"ODD", u"OTHER"), QzAccess::Success);
         CodeBaseDB* db = connection->CodeBaseDBHandle();
         db->SetSysClassID(kRegisterRemove, u"books", u"ODD", u"OTHER");
         EXPECT_EQ(db->SetSysClassID(kRegisterAdd, u"books", u"ODD", u"LEDGER"), kDbOk);
         return c->RewriteDDF();
       }},
      {"a registered table without files", widen,
       [](QzZWConnector* connection, const std::string&, QGDataBase* c) {
         CodeBaseDB* db = connection->CodeBaseDBHandle();
         EXPECT_EQ(db->SetSysClassID(kRegisterAdd, u"books", u"GONE", u"LEDGER"), kDbOk);
         return c->RewriteDDF();
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    if (&test != &cases[0]) StartAgain();
    ASSERT_FALSE(HasFatalFailure());
    {
      QGDataBase catalogue(connection_.get());
      test.layout(&catalogue);
      EXPECT_EQ(test.run(connection_.get(), dir_.path(), &catalogue), QzAccess::Failed);
      EXPECT_EQ(catalogue.GetCurrentDDF().ClassID, u"LEDGER");
      EXPECT_FALSE(std::filesystem::exists(Pending()));
    }
    connection_.reset();
    EXPECT_EQ(Check(), Layout::kOld);
  }
}

// A converted table keeps the rights its files had: a ledger kept private stays private, and
// one shared with a group stays writable by it. Converted by an administrator, it stays its
// owner's and its group's.
TEST_F(RestructureTest, AConvertedTableKeepsTheRightsOfItsFiles) {
  namespace fs = std::filesystem;
  const bool root = geteuid() == 0;
  for (const fs::perms rights : {fs::perms(0600), fs::perms(0660), fs::perms(0640)}) {
    SCOPED_TRACE(static_cast<int>(rights));
    StartAgain();
    ASSERT_FALSE(HasFatalFailure());
    for (const char* file : {"books/LEDGER.dbf", "books/LEDGER.cdx"}) {
      fs::permissions(dir_ / file, rights);
      if (root) {
        ASSERT_EQ(chown((dir_ / file).c_str(), 4321, 4322), 0);
      }
    }
    QGDataBase catalogue(connection_.get());
    testing::WidenLedger(&catalogue);
    ASSERT_EQ(catalogue.RewriteDDF(), QzAccess::Success);
    for (const char* file : {"books/LEDGER.dbf", "books/LEDGER.cdx"}) {
      EXPECT_EQ(fs::status(dir_ / file).permissions(), rights) << file;
      struct stat status = {};
      ASSERT_EQ(stat((dir_ / file).c_str(), &status), 0);
      if (root) {
        EXPECT_EQ(status.st_uid, 4321u) << file;
        EXPECT_EQ(status.st_gid, 4322u) << file;
      }
    }
    EXPECT_EQ(Check(), Layout::kNew);
  }
}

TEST_F(RestructureTest, ConvertsOnlyTheTablesOfExactlyThisClassID) {
  QGDataBase catalogue(connection_.get());
  DefineLedger(&catalogue, u"ledger");  // the same name in other letters: another class
  ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
  ASSERT_EQ(catalogue.WriteTable(u"books", u"LOWER", u"ledger"), QzAccess::Success);
  testing::WidenLedger(&catalogue);
  ASSERT_EQ(catalogue.RewriteDDF(), QzAccess::Success);
  EXPECT_EQ(Check(), Layout::kNew);
  DataTable lower(connection_.get(), u"books", u"LOWER", u"ledger");
  ASSERT_EQ(lower.OpenTable({}), QzAccess::Success);
  ASSERT_EQ(catalogue.ReadDDF(u"ledger"), QzAccess::Success);
  EXPECT_EQ(catalogue.GetCurrentDDF().ColumnList.size(), 7u);
}

// What an earlier change left is never moved into place: a stray copy stays where it is, and
// a stopped change that had not written its intent is discarded.
TEST_F(RestructureTest, LeftoversOfEarlierChangesAreNeverMovedIntoPlace) {
  const std::string stray = Pending() + "/[books]~LEDGER.dbf";
  const std::string stopped = Pending() + "/77-1-1";
  std::filesystem::create_directories(stopped);
  std::ofstream(stray) << "not a table";
  std::ofstream(stopped + "/copy-1.dbf") << "not a table either";
  std::ofstream lock(stopped + "/lock");
  PendingOwner owner{PendingKind::kRestructure, u"LEDGER", u"_TEMP_DDF_77-1-1"};
  const auto bytes = EncodeOwner(owner);
  ASSERT_EQ(platform::os::ReplaceFile(stopped + "/owner", bytes), platform::os::kOk);

  QGDataBase catalogue(connection_.get());
  testing::WidenLedger(&catalogue);
  ASSERT_EQ(catalogue.RewriteDDF(), QzAccess::Success);
  EXPECT_FALSE(std::filesystem::exists(stopped));
  EXPECT_TRUE(std::filesystem::exists(stray));
  std::filesystem::remove(stray);
  EXPECT_EQ(Check(), Layout::kNew);
}

// Two processes restructuring two classes of one engine directory at once each convert their
// own tables only.
TEST_F(RestructureTest, TwoChangesInOneEngineDirectoryDoNotMix) {
  QGDataBase catalogue(connection_.get());
  DefineLedger(&catalogue, u"OTHER");
  ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
  ASSERT_EQ(catalogue.WriteTable(u"books", u"SECOND", u"OTHER"), QzAccess::Success);
  connection_->Close();
  const std::string engine = dir_.path();
  Pipe ready, go;
  std::vector<ChildProcess> children;
  for (const char16_t* id : {u"LEDGER", u"OTHER"}) {
    children.push_back(ChildProcess::Fork([&ready, &go, &engine, id]() -> int {
      go.CloseWriting();
      QzZWConnector mine(Wide(engine));
      mine.Open();
      QGDataBase change(&mine);
      // Each reads the definition it starts from before either changes a layout: a reader
      // holds the definition's header for a moment, and a restructure that finds it held is
      // refused at once.
      testing::WidenLedger(&change);
      change.SetDDFHeader(id, u"LEDGER", 2, u"1", u"Ledger", u"");
      if (ready.Write("r") != platform::os::kOk) platform::os::ExitAtOnce(2);
      go.ReadByte();
      platform::os::ExitAtOnce(change.RewriteDDF() == QzAccess::Success ? 0 : 1);
    }));
  }
  ready.CloseWriting();
  for (size_t n = 0; n < children.size(); ++n) ASSERT_TRUE(ready.ReadByte().has_value());
  go.CloseWriting();  // both change at once
  for (ChildProcess& child : children) {
    const platform::os::ExitStatus status = child.Wait();
    EXPECT_TRUE(status.Succeeded()) << status.Describe();
  }
  EXPECT_EQ(Check(), Layout::kNew);
  QzZWConnector again(Wide(engine));
  ASSERT_EQ(again.Open(), QzAccess::Success);
  DataTable second(&again, u"books", u"SECOND", u"OTHER");
  ASSERT_EQ(second.OpenTable({}), QzAccess::Success);
  EXPECT_EQ(second.KeyIndexCount(), 2);
  QGDataBase read(&again);
  ASSERT_EQ(read.ReadDDF(u"OTHER"), QzAccess::Success);
  EXPECT_EQ(read.GetCurrentDDF().ColumnList.size(), 8u);
}

// A change whose process stopped once its intent was written, and then a table of the class
// deleted through a connection opened before the stop: the change is finished first, so the
// deleted table stays deleted, the class ends new and a later change of it succeeds.
TEST_F(RestructureTest, AStoppedChangeIsFinishedBeforeATableOfItsClassIsDeleted) {
  const struct {
    const char* what;
    std::function<QzAccess(QGDataBase&)> remove;
    std::string gone;                  // what the deletion removes
    std::vector<std::u16string> kept;  // the tables of books left
  } cases[] = {
      {"database",
       [](QGDataBase& c) { return c.DeleteDataBase(u"arch"); },
       "arch",
       {u"CASH", u"LEDGER"}},
      {"table",
       [](QGDataBase& c) { return c.DeleteTable(u"books", u"CASH", u"LEDGER"); },
       "books/CASH.dbf",
       {u"LEDGER"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartAgain();
    const std::string engine = dir_.path();
    const auto intentWritten = [&engine] {
      const std::filesystem::path root = std::filesystem::path(engine) / "_DDFTEMP";
      if (!std::filesystem::exists(root)) return false;
      for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (std::filesystem::exists(entry.path() / "intent")) return true;
      }
      return false;
    };
    // The change is stopped at each file operation in turn until one finds its intent written.
    // Each stop before that leaves a change without intent, which the next open discards.
    bool stopped = false;
    for (uint64_t n = 1; !stopped && n < 5000; ++n) {
      ChildProcess child = ChildProcess::Fork([&]() -> int {
        QzZWConnector mine(Wide(engine));
        if (mine.Open() != QzAccess::Success) return 3;
        QGDataBase change(&mine);
        testing::WidenLedger(&change);
        platform::os::faults::RunAtCall(n,
                                        [&] { platform::os::ExitAtOnce(intentWritten() ? 9 : 8); });
        change.RewriteDDF();
        return 4;  // not stopped
      });
      const platform::os::ExitStatus status = child.Wait();
      ASSERT_TRUE(status.exited) << status.Describe();
      ASSERT_TRUE(status.code == 8 || status.code == 9) << n << ": " << status.code;
      stopped = status.code == 9;
    }
    ASSERT_TRUE(stopped);

    QGDataBase catalogue(connection_.get());
    EXPECT_EQ(c.remove(catalogue), QzAccess::Success);
    ASSERT_EQ(catalogue.ReadDDF(u"LEDGER"), QzAccess::Success);
    EXPECT_EQ(catalogue.GetCurrentDDF().ColumnList.size(), 8u);
    EXPECT_FALSE(intentWritten());
    EXPECT_FALSE(std::filesystem::exists(dir_ / c.gone));
    std::vector<std::u16string> tables;
    ASSERT_EQ(catalogue.GetAllTable(u"books", &tables), QzAccess::Success);
    EXPECT_EQ(tables, c.kept);
    for (const std::u16string& table : c.kept) {
      DataTable t(connection_.get(), u"books", table, u"LEDGER");
      ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
      EXPECT_EQ(t.RecordCount(), testing::kRows);
      t.CloseTable();
    }
    ASSERT_EQ(catalogue.ReadDDF(u"LEDGER"), QzAccess::Success);
    ASSERT_EQ(catalogue.AddColumn(u"MORE", ColumnType::String, 4), QzAccess::Success);
    EXPECT_EQ(catalogue.RewriteDDF(), QzAccess::Success);
  }
}

// A deletion of a table whose process stops at any of its file operations can be made again,
// and the class's tables can be changed afterwards: no registration is left without its table.
TEST_F(RestructureTest, ATableDeletionStoppedAtAnyFileOperationCanBeMadeAgain) {
  connection_->Close();
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    TestDir run;
    const platform::os::ExitStatus status = testing::ChangeStoppedAtCall(
        dir_, run, n, [](QGDataBase& c) { c.DeleteTable(u"books", u"CASH", u"LEDGER"); });
    ASSERT_TRUE(status.exited) << status.Describe();
    ASSERT_NE(status.code, 3);

    QzZWConnector again(Wide(run.path()));
    ASSERT_EQ(again.Open(), QzAccess::Success);
    QGDataBase catalogue(&again);
    std::optional<std::u16string> id;
    if (catalogue.GetClassID(u"books", u"CASH", &id) == QzAccess::Success) {
      EXPECT_EQ(catalogue.DeleteTable(u"books", u"CASH", u"LEDGER"), QzAccess::Success);
    }
    EXPECT_EQ(catalogue.GetClassID(u"books", u"CASH", &id), QzAccess::NotFound);
    EXPECT_FALSE(std::filesystem::exists(run / "books/CASH.dbf"));
    EXPECT_FALSE(std::filesystem::exists(run / "books/CASH.cdx"));
    testing::WidenLedger(&catalogue);
    EXPECT_EQ(catalogue.RewriteDDF(), QzAccess::Success);
    if (status.code == 4 || HasFailure()) break;
  }
}

// A deletion of a database whose process stops at any file operation while it empties the
// folder can be made again: no table is left that cannot be opened for it. (One that stops after
// the folder has gone keeps the registry rows.)
TEST_F(RestructureTest, ADatabaseDeletionStoppedAtAnyFileOperationCanBeMadeAgain) {
  connection_->Close();
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    TestDir run;
    const platform::os::ExitStatus status = testing::ChangeStoppedAtCall(
        dir_, run, n, [](QGDataBase& c) { c.DeleteDataBase(u"books"); });
    ASSERT_TRUE(status.exited) << status.Describe();
    ASSERT_NE(status.code, 3);

    if (std::filesystem::exists(run / "books")) {
      QzZWConnector again(Wide(run.path()));
      ASSERT_EQ(again.Open(), QzAccess::Success);
      QGDataBase catalogue(&again);
      EXPECT_EQ(catalogue.DeleteDataBase(u"books"), QzAccess::Success);
      EXPECT_FALSE(std::filesystem::exists(run / "books"));
      std::vector<std::u16string> names;
      ASSERT_EQ(catalogue.GetAllTable(u"books", &names), QzAccess::Success);
      EXPECT_TRUE(names.empty());
    }
    if (status.code == 4 || HasFailure()) break;
  }
}

TEST_F(RestructureTest, NothingIsDoneWithoutAnOpenConnection) {
  QGDataBase catalogue(connection_.get());
  testing::WidenLedger(&catalogue);
  connection_->Close();
  EXPECT_EQ(catalogue.RewriteDDF(), QzAccess::NotConnected);
  EXPECT_EQ(Check(), Layout::kOld);
}

// ---- Random layouts --------------------------------------------------------------------------

// A column of a random layout.
struct RandomColumn {
  std::u16string name;
  ColumnType type;
  int32_t length = 0, back = 0;  // the length, or a number's front digits; decimals, time digits
};

struct RandomLayout {
  std::vector<RandomColumn> columns;
  std::vector<std::vector<std::u16string>> keys;
};

// A row: each column's value as text, by name.
using RandomRow = std::map<std::u16string, std::string>;

std::string Hex(const ByteArray& bytes) {
  std::string text;
  for (const uint8_t b : bytes)
    text += "0123456789abcdef"[b >> 4], text += "0123456789abcdef"[b & 15];
  return text;
}

std::string ValueText(DataTable& t, const RandomColumn& c) {
  switch (c.type) {
    case ColumnType::String: {
      std::string text;
      for (const char16_t unit : t.GetString(c.name)) text += std::to_string(unit) + ",";
      return text;
    }
    case ColumnType::Numeric: {
      // By value: 0.50 and 0.5 are one number.
      std::string text = t.GetDecimal(c.name).ToString();
      if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
      }
      return text == "-0" ? "0" : text;
    }
    case ColumnType::Date: return t.GetDateTime(c.name).ToString();
    case ColumnType::Period: return t.GetPeriod(c.name).ToString();
    default: return Hex(t.GetByteArray(c.name));
  }
}

RandomColumn RandomColumnOf(std::mt19937& random, std::u16string name) {
  const auto pick = [&](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  RandomColumn c{std::move(name), static_cast<ColumnType>(pick(1, 5))};
  switch (c.type) {
    case ColumnType::String: c.length = pick(1, 10); break;
    case ColumnType::Numeric: c.length = pick(1, 7), c.back = pick(0, 4); break;
    case ColumnType::Date: c.length = 8, c.back = 2 * pick(0, 3); break;
    case ColumnType::Period: c.length = 6; break;
    default: c.length = pick(1, 6); break;
  }
  return c;
}

std::string Describe(const RandomLayout& layout) {
  std::string text;
  for (const RandomColumn& c : layout.columns) {
    text += std::string(c.name.begin(), c.name.end()) + ":" +
            std::to_string(static_cast<int>(c.type)) + "/" + std::to_string(c.length) + "." +
            std::to_string(c.back) + " ";
  }
  for (const auto& key : layout.keys) {
    text += "key";
    for (const std::u16string& name : key) text += " " + std::string(name.begin(), name.end());
    text += "; ";
  }
  return text;
}

void Define(QGDataBase* catalogue, const RandomLayout& layout) {
  catalogue->Initialize();
  catalogue->SetDDFHeader(u"RANDOM", u"RANDOM", 1, u"1", u"", u"");
  for (const RandomColumn& c : layout.columns) {
    if (c.type == ColumnType::Numeric || c.type == ColumnType::Date) {
      ASSERT_EQ(catalogue->AddColumn(c.name, c.type, c.length, c.back), QzAccess::Success);
    } else {
      ASSERT_EQ(catalogue->AddColumn(c.name, c.type, c.length), QzAccess::Success);
    }
  }
  for (const auto& key : layout.keys) ASSERT_EQ(catalogue->SetKey(key), QzAccess::Success);
}

// A random value of the column, set in the cursor's buffer.
void SetRandom(std::mt19937& random, DataTable& t, const RandomColumn& c, int id) {
  const auto pick = [&](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  switch (c.type) {
    case ColumnType::String: {
      std::u16string s;
      // Letters, blanks between them, and characters beyond ASCII.
      const std::u16string letters = u"AZaz09 -\u00e9\u4e2d\u6587\uff21";
      for (int n = pick(0, c.length); n > 0; --n) {
        s += letters[static_cast<size_t>(pick(0, static_cast<int>(letters.size()) - 1))];
      }
      t.Set(c.name, s);
      break;
    }
    case ColumnType::Numeric: {
      std::string digits = pick(0, 1) ? "-" : "";
      for (int n = pick(1, c.length); n > 0; --n) digits += static_cast<char>('0' + pick(0, 9));
      if (c.back > 0) {
        digits += '.';
        for (int n = pick(1, c.back); n > 0; --n) digits += static_cast<char>('0' + pick(0, 9));
      }
      if (c.name == u"ID") digits = std::to_string(id);
      t.Set(c.name, Decimal::Parse(digits));
      break;
    }
    case ColumnType::Date:
      t.Set(c.name,
            DateTime(pick(1950, 2030), pick(1, 12), pick(1, 28), c.back >= 2 ? pick(0, 23) : 0,
                     c.back >= 4 ? pick(0, 59) : 0, c.back >= 6 ? pick(0, 59) : 0));
      break;
    case ColumnType::Period: t.Set(c.name, Period(pick(1990, 2030), pick(1, 12))); break;
    default: {
      ByteArray bytes(static_cast<size_t>(c.length));
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(pick(0, 255));
      t.Set(c.name, bytes);
      break;
    }
  }
}

// Every row of a table by its ID, each column's value as text.
std::map<std::string, RandomRow> ReadRandomRows(QzZWConnector* connection,
                                                const std::u16string& table,
                                                const RandomLayout& layout) {
  std::map<std::string, RandomRow> rows;
  DataTable t(connection, u"db", table, u"RANDOM");
  EXPECT_EQ(t.OpenTable({}), QzAccess::Success);
  EXPECT_EQ(t.ValidateIndex(), QzAccess::Success);
  t.InitKey();
  while (t.ReadNext() == QzAccess::Success) {
    RandomRow row;
    for (const RandomColumn& c : layout.columns) row[c.name] = ValueText(t, c);
    rows[t.GetDecimal(u"ID").ToString()] = row;
  }
  return rows;
}

// Tables of random layouts full of random rows restructured to other random layouts: columns
// kept, widened, narrowed, retyped, renamed, added, removed and moved, keys changed. Each
// column keeps its value, or starts as a new row has it, or the change is refused and the class
// stays as it was; and every table of the class agrees.
TEST(RestructureRandom, EachRowConvertsAsItsColumnsSay) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto pick = [&](int from, int to) {
      return std::uniform_int_distribution<int>(from, to)(random);
    };
    TestDir dir;
    QzZWConnector connection(Wide(dir.path()));
    ASSERT_EQ(connection.Open(), QzAccess::Success);
    std::filesystem::create_directories(dir / "db");

    // The old layout: ID, then random columns; key 1 is ID, maybe after another column.
    RandomLayout before;
    before.columns.push_back({u"ID", ColumnType::Numeric, 6, 0});
    for (int n = pick(1, 5); n > 0; --n) {
      before.columns.push_back(RandomColumnOf(random, u"C" + Wide(std::to_string(n))));
    }
    before.keys.push_back({u"ID"});
    if (pick(0, 1)) before.keys.push_back({before.columns[1].name, u"ID"});
    QGDataBase catalogue(&connection);
    Define(&catalogue, before);
    ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
    const std::vector<std::u16string> tables = {u"T1", u"T2"};
    for (const std::u16string& table : tables) {
      ASSERT_EQ(catalogue.WriteTable(u"db", table, u"RANDOM"), QzAccess::Success);
      DataTable t(&connection, u"db", table, u"RANDOM");
      ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
      for (int id = 1; id <= 8; ++id) {
        t.InitializeBuffer();
        for (const RandomColumn& c : before.columns) SetRandom(random, t, c, id);
        ASSERT_EQ(t.Write(), QzAccess::Success);
      }
      // A deleted row is not copied.
      t.InitializeBuffer();
      t.Set(u"ID", pick(1, 8));
      ASSERT_EQ(t.Read(), QzAccess::Success);
      ASSERT_EQ(t.Delete(), QzAccess::Success);
    }
    std::map<std::u16string, std::map<std::string, RandomRow>> old_rows;
    for (const std::u16string& table : tables) {
      old_rows[table] = ReadRandomRows(&connection, table, before);
    }

    // The new layout: each old column kept, changed, renamed or dropped; new ones added.
    RandomLayout after;
    after.columns.push_back(before.columns[0]);
    for (size_t i = 1; i < before.columns.size(); ++i) {
      RandomColumn c = before.columns[i];
      switch (pick(0, 5)) {
        case 0: break;                                                  // kept
        case 1: c.length = std::max(1, c.length + pick(-2, 3)); break;  // wider or narrower
        case 2: c.back = std::max(0, c.back + pick(-2, 2)); break;
        case 3: c = RandomColumnOf(random, c.name); break;  // maybe retyped
        case 4: c.name += u"X"; break;                      // renamed
        default: continue;                                  // dropped
      }
      if (c.type == ColumnType::Date) c.length = 8, c.back = std::min(c.back, 9);
      if (c.type == ColumnType::Period) c.length = 6, c.back = 0;
      if (c.type == ColumnType::String || c.type == ColumnType::Binary) c.back = 0;
      after.columns.push_back(c);
    }
    for (int n = pick(0, 2); n > 0; --n) {
      after.columns.push_back(RandomColumnOf(random, u"N" + Wide(std::to_string(n))));
    }
    std::shuffle(after.columns.begin(), after.columns.end(), random);
    after.keys.push_back({u"ID"});
    if (pick(0, 1)) {
      // A key over up to two random columns, which may or may not tell the rows apart.
      std::vector<std::u16string> key;
      for (int n = pick(1, 2); n > 0; --n) {
        const std::u16string& name =
            after.columns[static_cast<size_t>(pick(0, static_cast<int>(after.columns.size()) - 1))]
                .name;
        if (std::find(key.begin(), key.end(), name) == key.end()) key.push_back(name);
      }
      if (key != after.keys[0]) after.keys.push_back(key);
    }
    Define(&catalogue, after);
    SCOPED_TRACE(Describe(before) + " -> " + Describe(after));

    // What each new column holds, from what each old column held.
    const RandomLayout& old_layout = before;
    bool refused = false;
    std::map<std::u16string, std::map<std::string, RandomRow>> expected;
    for (const std::u16string& table : tables) {
      for (const auto& [id, old_row] : old_rows[table]) {
        RandomRow row;
        for (const RandomColumn& c : after.columns) {
          const auto old = std::find_if(old_layout.columns.begin(), old_layout.columns.end(),
                                        [&](const RandomColumn& o) { return o.name == c.name; });
          if (old == old_layout.columns.end() || old->type != c.type) {
            row[c.name] = "";  // filled in below from a new row
            continue;
          }
          const std::string& value = old_row.at(c.name);
          switch (c.type) {
            case ColumnType::String:
              refused |= c.length < old->length;
              row[c.name] = value;
              break;
            case ColumnType::Numeric:
              refused |= c.length < old->length || c.back < old->back;
              row[c.name] = value;
              break;
            case ColumnType::Date:
              refused |= c.back != old->back;
              row[c.name] = value;
              break;
            case ColumnType::Period: row[c.name] = value; break;
            default:
              // A byte fewer refuses the change, as a character fewer does.
              refused |= c.length < old->length;
              row[c.name] = (value + std::string(2 * static_cast<size_t>(c.length), '0'))
                                .substr(0, 2 * static_cast<size_t>(c.length));
              break;
          }
        }
        expected[table][id] = row;
      }
    }
    const QzAccess status = catalogue.RewriteDDF();
    EXPECT_FALSE(std::filesystem::exists(dir / "_DDFTEMP"));
    if (refused) {
      ASSERT_EQ(status, QzAccess::Failed);
      for (const std::u16string& table : tables) {
        EXPECT_EQ(ReadRandomRows(&connection, table, before), old_rows[table]);
      }
      continue;
    }
    // A new key that does not tell the rows apart refuses the change.
    if (status == QzAccess::Failed && after.keys.size() == 2) {
      bool duplicate = false;
      for (const std::u16string& table : tables) {
        std::set<std::vector<std::string>> seen;
        for (const auto& [id, row] : expected[table]) {
          std::vector<std::string> key;
          for (const std::u16string& name : after.keys[1]) key.push_back(row.at(name));
          duplicate |= !seen.insert(key).second;
        }
      }
      EXPECT_TRUE(duplicate) << "refused";
      for (const std::u16string& table : tables) {
        EXPECT_EQ(ReadRandomRows(&connection, table, before), old_rows[table]);
      }
      continue;
    }
    ASSERT_EQ(status, QzAccess::Success);
    for (const std::u16string& table : tables) {
      // A new row's values, as a table made now of the new layout has them.
      ASSERT_EQ(catalogue.WriteTable(u"db", u"NEW" + table, u"RANDOM"), QzAccess::Success);
      RandomRow empty;
      {
        DataTable fresh(&connection, u"db", u"NEW" + table, u"RANDOM");
        ASSERT_EQ(fresh.OpenTable({}), QzAccess::Success);
        fresh.InitializeBuffer();
        fresh.Set(u"ID", 1);
        ASSERT_EQ(fresh.Write(), QzAccess::Success);
      }
      empty = ReadRandomRows(&connection, u"NEW" + table, after).at("1");
      for (auto& [id, row] : expected[table]) {
        for (const RandomColumn& c : after.columns) {
          const auto old = std::find_if(old_layout.columns.begin(), old_layout.columns.end(),
                                        [&](const RandomColumn& o) { return o.name == c.name; });
          if (old == old_layout.columns.end() || old->type != c.type) row[c.name] = empty[c.name];
        }
      }
      const auto rows = ReadRandomRows(&connection, table, after);
      ASSERT_EQ(expected[table].size(), 7u);
      EXPECT_EQ(rows.size(), expected[table].size());
      for (const auto& [id, row] : expected[table]) {
        ASSERT_TRUE(rows.count(id)) << "row " << id;
        for (const auto& [name, value] : row) {
          EXPECT_EQ(rows.at(id).at(name), value)
              << "row " << id << ", column " << std::string(name.begin(), name.end());
        }
      }
    }
  }
}

}  // namespace
}  // namespace merovane
