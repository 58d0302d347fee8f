// A layout change of one thread, as the other threads of the catalogue and other processes
// see it; the pending folders and records of intent that recovery reads.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

#include "catalogue_fixture.h"
#include "platform/os/faults.h"
#include "platform/os/file.h"
#include "storage/catalogue/pending_change.h"
#include "storage/definition/ddf_fmt.h"

namespace merovane {
namespace {

using namespace testing;

template <typename Body>
auto OnOtherThread(Body body) {
  decltype(body()) result{};
  std::thread([&] { result = body(); }).join();
  return result;
}

TEST_F(CatalogueTest, ALayoutChangeKeepsOtherThreadsAndProcessesOutOfItsClass) {
  WriteLedger(db(), u"A");
  WriteLedger(db(), u"B");
  ASSERT_TRUE(db().BeginLayoutChange(u"A", "mine"));
  EXPECT_FALSE(OnOtherThread([&] { return db().BeginLayoutChange(u"B", "other"); }));
  ASSERT_EQ(db().LockClassID(u"A", 1, true), kDbOk);

  // Other threads get no definition of A, cannot delete it or write rows of it, and their
  // unlocking leaves A's lock in place; B is theirs as before.
  EXPECT_EQ(OnOtherThread([&] { return db().GetDDFFmt(u"A", true, false); }), nullptr);
  EXPECT_EQ(OnOtherThread([&] { return db().DeleteDDF(u"A", true, true); }), kDbInUse);
  EXPECT_EQ(OnOtherThread([&] { return Put(db(), ColumnRow(u"A", 9, LedgerColumns()[0])); }),
            kDbInUse);
  std::unique_ptr<DDFFmt> b(OnOtherThread([&] { return db().GetDDFFmt(u"B", false, true); }));
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(OnOtherThread([&] { return db().UnlockClassID(); }), kDbOk);
  ChildProcess elsewhere = ChildProcess::Fork([&] {
    CodeBaseDB mine(Wide(dir_.path()).c_str());
    return mine.LockClassID(u"A", 1, true);
  });
  EXPECT_EQ(elsewhere.Wait().code, platform::xbase::r4locked);
  std::unique_ptr<DDFFmt> own(db().GetDDFFmt(u"A", false, true));
  EXPECT_NE(own, nullptr);

  EXPECT_EQ(db().UnlockClassID(), kDbOk);
  db().EndLayoutChange();
  std::unique_ptr<DDFFmt> after(OnOtherThread([&] { return db().GetDDFFmt(u"A", false, true); }));
  EXPECT_NE(after, nullptr);
}

// A restructure of L in another process that has written its intent (NewLayoutOfL) and holds the
// folder and, with `lock_header`, L's header lock, until it is killed. An intent that gives L
// `version` and takes away its last column.
PendingIntent NewLayoutOfL(uint32_t version) {
  PendingIntent intent;
  const auto add = [&](const CatalogueRow& row) {
    intent.rows.push_back({PartOf(row), std::string(row.data(), row.size())});
  };
  add(HeaderRow(u"L", version));
  for (uint32_t n = 1; n < LedgerColumns().size(); ++n)
    add(ColumnRow(u"L", n, LedgerColumns()[n - 1]));
  add(KeyRow(u"L", 1, u"1"));
  return intent;
}

ChildProcess StartChange(const std::string& engine, uint32_t version, bool lock_header) {
  const PendingIntent intent = NewLayoutOfL(version);
  Pipe ready;
  ChildProcess child = ChildProcess::Fork([&] {
    CodeBaseDB mine(Wide(engine).c_str());
    PendingFolder folder;
    if (PendingFolder::Create(PendingRoot(Wide(engine)), &folder) != platform::os::kOk ||
        folder.WriteOwner({PendingKind::kRestructure, u"L", u""}) != platform::os::kOk ||
        (lock_header && mine.LockClassID(u"L", 1, true) != kDbOk) ||
        folder.WriteIntent(intent) != platform::os::kOk || ready.Write("x") != platform::os::kOk)
      return 1;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  });
  ready.CloseWriting();
  EXPECT_TRUE(ready.ReadByte());
  return child;
}

// The change's process is killed before each file operation of a read of L in turn. Killed once
// the read's recovery has found the change running, it leaves the read waiting for the header
// lock; granted, the read finds the intent, finishes the change and reads L anew.
TEST_F(CatalogueTest, AReaderOutlivingAChangeThatHeldTheHeaderFinishesItAndReadsTheClass) {
  namespace faults = platform::os::faults;
  WriteLedger(db(), u"L");
  const std::string root = PendingRoot(Wide(dir_.path()));
  // While a change with an intent runs, the class has no definition. The read looks twice, the
  // same way: the file operations of its first look bound those before it waits for the lock.
  uint64_t calls = 0;
  {
    ChildProcess running = StartChange(dir_.path(), 2, false);
    faults::RunAtCall(UINT64_MAX, [] {});
    EXPECT_EQ(db().GetDDFFmt(u"L", false, false), nullptr);
    calls = faults::CallCount();
    faults::Disarm();
    running.Kill();
    running.Wait();
  }
  ASSERT_GT(calls, 0u);
  for (uint64_t n = 1; n <= calls / 2 + 1 && !HasFailure(); ++n) {
    const auto version = static_cast<uint32_t>(100 + n);
    ChildProcess change = StartChange(dir_.path(), version, true);
    faults::RunAtCall(n, [&] {
      change.Kill();
      change.Wait();
    });
    const std::unique_ptr<DDFFmt> ddf(db().GetDDFFmt(u"L", false, false));
    faults::Disarm();
    ASSERT_NE(ddf, nullptr) << "killed at operation " << n;
    EXPECT_EQ(ddf->GetDDFVersion(), version) << n;
    EXPECT_EQ(ddf->GetTotalFieldNum(), LedgerColumns().size() - 1) << n;
    EXPECT_EQ(ddf->GetTotalKeyNum(), 1u) << n;
    EXPECT_TRUE(PendingFolders(root).empty()) << n;
  }
}

std::string TextOf(const std::string& path) {
  std::vector<std::byte> bytes;
  if (platform::os::ReadWholeFile(path, &bytes) != platform::os::kOk) return "(none)";
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A stopped restructure is finished by moving the two files of each copy that its intent names
// over their table. Whatever else its folder holds (files that a copy killed half-way left, a
// copy of a table it does not name) is not moved beside a live table: it goes with the folder.
TEST_F(CatalogueTest, ARecoveryMovesOnlyTheCopiesThatItsIntentNames) {
  namespace os = platform::os;
  WriteLedger(db(), u"L");
  const std::string books = dir_ / "books";
  ASSERT_EQ(os::MakeDirectories(books), os::kOk);
  std::ofstream(books + "/T.dbf") << "old table";
  std::ofstream(books + "/T.cdx") << "old index";
  const std::string root = PendingRoot(Wide(dir_.path()));
  {
    PendingFolder folder;
    ASSERT_EQ(PendingFolder::Create(root, &folder), os::kOk);
    ASSERT_EQ(folder.WriteOwner({PendingKind::kRestructure, u"L", u""}), os::kOk);
    std::ofstream(folder.CopyPath(1, ".dbf")) << "new table";
    std::ofstream(folder.CopyPath(1, ".cdx")) << "new index";
    for (const char* stray :
         {"copy-1.dbf.new-4194304-0", "copy-1.cdx.new4194304", "copy-1.tmp", "copy-2.dbf"})
      std::ofstream(folder.File(stray)) << "stray";
    PendingIntent intent = NewLayoutOfL(9);
    intent.tables = {{u"books", u"T"}};
    ASSERT_EQ(folder.WriteIntent(intent), os::kOk);
  }  // the change stops: its lock goes with it
  db().RecoverPendingChanges();
  std::vector<std::string> names;
  ASSERT_EQ(os::ListDirectory(books, &names), os::kOk);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"T.cdx", "T.dbf"}));
  EXPECT_EQ(TextOf(books + "/T.dbf"), "new table");
  EXPECT_EQ(TextOf(books + "/T.cdx"), "new index");
  EXPECT_FALSE(os::Exists(root));
  const std::unique_ptr<DDFFmt> ddf(db().GetDDFFmt(u"L", false, false));
  ASSERT_NE(ddf, nullptr);
  EXPECT_EQ(ddf->GetDDFVersion(), 9u);
}

// An intent names its tables as the registry holds them, a folder and a file name each. One that
// names a path instead is no intent of this system: nothing is moved by it, inside the engine
// directory or out of it.
TEST_F(CatalogueTest, ARecoveryMovesNothingOutsideTheTablesOfItsIntent) {
  namespace fs = std::filesystem;
  WriteLedger(db(), u"L");
  ASSERT_TRUE(fs::create_directories(dir_ / "books/sub"));
  const std::string root = PendingRoot(Wide(dir_.path()));
  const struct {
    std::u16string db, table;
    std::string reached;  // where the copy would land
  } cases[] = {
      {u"..", u"ESCAPED", dir_ / "../ESCAPED.dbf"},
      {u"books", u"../ESCAPED", dir_ / "ESCAPED.dbf"},
      {u"books", u"sub/T", dir_ / "books/sub/T.dbf"},
      {u"books/sub", u"T", dir_ / "books/sub/T.dbf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reached);
    {
      PendingFolder folder;
      ASSERT_EQ(PendingFolder::Create(root, &folder), platform::os::kOk);
      ASSERT_EQ(folder.WriteOwner({PendingKind::kRestructure, u"L", u""}), platform::os::kOk);
      std::ofstream(folder.CopyPath(1, ".dbf")) << "moved";
      PendingIntent intent = NewLayoutOfL(9);
      intent.tables = {{c.db, c.table}};
      ASSERT_EQ(folder.WriteIntent(intent), platform::os::kOk);
    }  // the change stops
    db().RecoverPendingChanges();
    EXPECT_FALSE(fs::exists(c.reached));
    fs::remove(c.reached);
    EXPECT_FALSE(fs::exists(root));
    const std::unique_ptr<DDFFmt> ddf(db().GetDDFFmt(u"L", false, false));
    ASSERT_NE(ddf, nullptr);
    EXPECT_NE(ddf->GetDDFVersion(), 9u);
  }
}

TEST(PendingChange, IntentsDecodeOnlyWhole) {
  PendingIntent intent;
  intent.tables = {{u"books", u"LEDGER"}, {u"arch", u"OLD"}};
  intent.rows = {{kPartHeader, std::string(320, 'h')}, {kPartKey, "k"}};
  intent.update_only = true;
  const std::vector<std::byte> bytes = EncodeIntent(intent);
  PendingIntent back;
  ASSERT_TRUE(DecodeIntent(bytes, &back));
  EXPECT_EQ(back.tables, intent.tables);
  ASSERT_EQ(back.rows.size(), 2u);
  EXPECT_EQ(back.rows[0].bytes, intent.rows[0].bytes);
  EXPECT_EQ(back.rows[1].part, kPartKey);
  EXPECT_TRUE(back.update_only);
  // Cut anywhere, or with a byte changed, it is no intent.
  for (size_t length = 0; length < bytes.size(); length += 7) {
    EXPECT_FALSE(DecodeIntent({bytes.begin(), bytes.begin() + static_cast<long>(length)}, &back))
        << length;
  }
  std::vector<std::byte> changed = bytes;
  changed[20] ^= std::byte{1};
  EXPECT_FALSE(DecodeIntent(changed, &back));

  PendingOwner owner{PendingKind::kRestructure, u"LEDGER", u"_TEMP_DDF_1-2-3"};
  PendingOwner read;
  ASSERT_TRUE(DecodeOwner(EncodeOwner(owner), &read));
  EXPECT_EQ(read.class_id, u"LEDGER");
  EXPECT_EQ(read.temp_class_id, u"_TEMP_DDF_1-2-3");
}

// A folder is claimed only once its change has stopped.
TEST(PendingChange, AFolderIsClaimedOnlyWhenItsChangeHasStopped) {
  TestDir dir;
  const std::string root = dir / "_DDFTEMP";
  PendingFolder running;
  ASSERT_EQ(PendingFolder::Create(root, &running), platform::os::kOk);
  PendingFolder claim;
  EXPECT_FALSE(PendingFolder::Claim(root, running.name(), &claim));
  const std::string name = running.name();
  running = PendingFolder();  // the change stops: its lock goes with it
  EXPECT_TRUE(PendingFolder::Claim(root, name, &claim));
  EXPECT_EQ(claim.Remove(), platform::os::kOk);
  EXPECT_TRUE(PendingFolders(root).empty());
}

}  // namespace
}  // namespace merovane
