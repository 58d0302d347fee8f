// Using counts and layout locks, within a process and across processes.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "catalogue_fixture.h"

namespace merovane {
namespace {

using namespace testing;

TEST_F(CatalogueTest, UsingCountsNeverGoBelowZero) {
  WriteLedger(db(), u"A");
  WriteLedger(db(), u"B");
  EXPECT_EQ(db().SetUsingCount(u"A", 4), kDbOk);
  EXPECT_EQ(Users(db(), u"A"), 4);
  EXPECT_EQ(db().DecrementUsingCount(u"A"), kDbOk);
  EXPECT_EQ(Users(db(), u"A"), 3);
  EXPECT_EQ(db().SetUsingCount(u"A", -5), kDbOk);
  EXPECT_EQ(Users(db(), u"A"), 0);
  EXPECT_EQ(db().DecrementUsingCount(u"A"), kDbOk);
  EXPECT_EQ(Users(db(), u"A"), 0);

  EXPECT_EQ(db().SetUsingCount(u"A", 2), kDbOk);
  EXPECT_EQ(db().SetUsingCount(u"B", 7), kDbOk);
  EXPECT_EQ(db().SetUsingCount(nullptr, 0), kDbOk);
  EXPECT_EQ(Users(db(), u"A"), 0);
  EXPECT_EQ(Users(db(), u"B"), 0);

  int32_t users = 5;
  EXPECT_EQ(db().GetUsingCount(u"NONE", &users), kDbFail);
  EXPECT_EQ(users, -1);
  EXPECT_EQ(db().SetUsingCount(u"NONE", 1), kDbFail);
  EXPECT_EQ(db().DecrementUsingCount(u"NONE"), kDbFail);
  EXPECT_EQ(db().DecrementUsingCount(nullptr), kDbFail);
}

TEST_F(CatalogueTest, ALayoutLockKeepsItsRowThroughOtherCatalogueCalls) {
  WriteLedger(db(), u"A");
  ASSERT_EQ(db().LockClassID(u"A", 1, true), kDbOk);
  // Reading, counting and resetting leave the layout lock in place.
  delete db().GetDDFFmt(u"A", true, true);
  EXPECT_EQ(db().DecrementUsingCount(u"A"), kDbOk);
  EXPECT_EQ(db().SetUsingCount(nullptr, 0), kDbFail);  // would release it
  ChildProcess other = ChildProcess::Fork([&] {
    CodeBaseDB mine(Wide(dir_.path()).c_str());
    return mine.LockClassID(u"A", 1, true);
  });
  EXPECT_EQ(other.Wait().code, platform::xbase::r4locked);
  EXPECT_EQ(db().UnlockClassID(), kDbOk);
  EXPECT_EQ(db().GetCODE4()->lockAttempts, -1);
  ChildProcess after = ChildProcess::Fork([&] {
    CodeBaseDB mine(Wide(dir_.path()).c_str());
    return mine.LockClassID(u"A", 1, true);
  });
  EXPECT_EQ(after.Wait().code, kDbOk);
  EXPECT_EQ(db().LockClassID(u"NONE", 1, true), kDbFail);
  EXPECT_EQ(db().GetCODE4()->lockAttempts, -1);
}

// A second process holds A's header row (or the whole of YELT) until told to let go.
class HeldElsewhere {
 public:
  HeldElsewhere(const std::string& engine, const char16_t* id)
      : child_(ChildProcess::Fork([this, engine, id] {
          CodeBaseDB mine(Wide(engine).c_str());
          if (mine.LockClassID(id, 1, true) != kDbOk) return 1;
          held_.Write("x");
          release_.ReadByte();
          return mine.UnlockClassID();
        })) {
    held_.ReadByte();
  }
  int Release() {
    release_.Write("x");
    return child_.Wait().code;
  }

 private:
  Pipe held_;
  Pipe release_;
  ChildProcess child_;
};

TEST_F(CatalogueTest, ARowHeldElsewhereGivesLockedResultsAndChangesNothing) {
  WriteLedger(db(), u"A");
  ASSERT_EQ(db().SetUsingCount(u"A", 2), kDbOk);
  HeldElsewhere held(dir_.path(), u"A");

  EXPECT_EQ(db().LockClassID(u"A", 1, true), platform::xbase::r4locked);
  EXPECT_EQ(db().GetCODE4()->lockAttempts, -1);  // waiting without end again
  EXPECT_EQ(db().SetUsingCount(nullptr, 0), kDbFail);
  EXPECT_EQ(db().GetCODE4()->lockAttempts, -1);
  EXPECT_EQ(Users(db(), u"A"), 2);

  // Inside a layout lock of its own class B, this catalogue tries once for A's row.
  WriteLedger(db(), u"B");
  ASSERT_EQ(db().LockClassID(u"B", 1, true), kDbOk);
  EXPECT_EQ(db().GetDDFFmt(u"A", true, true), nullptr);
  EXPECT_EQ(db().DecrementUsingCount(u"A"), platform::xbase::r4locked);
  EXPECT_EQ(db().SetUsingCount(u"A", 0), platform::xbase::r4locked);
  EXPECT_EQ(db().DeleteDDF(u"A", true, true), kDbInUse);
  EXPECT_EQ(db().UnlockClassID(), kDbOk);
  EXPECT_EQ(Users(db(), u"A"), 2);
  EXPECT_EQ(held.Release(), kDbOk);
  EXPECT_EQ(db().DecrementUsingCount(u"A"), kDbOk);
  EXPECT_EQ(Users(db(), u"A"), 1);
}

TEST(CatalogueProcesses, FourThatCountUsersAtOnceEndAtTheExactTotal) {
  TestDir dir;
  const std::u16string engine = Wide(dir.path());
  {
    CodeBaseDB db(engine.c_str());
    WriteLedger(db, u"L");
  }
  constexpr int kOpens = 40;
  Pipe go;
  std::vector<ChildProcess> children;
  children.reserve(4);
  for (int i = 0; i < 4; ++i) {
    children.push_back(ChildProcess::Fork([&, i] {
      if (!go.ReadByte()) return 2;
      CodeBaseDB db(engine.c_str());
      for (int n = 0; n < kOpens; ++n) {
        DDFFmt* ddf = db.GetDDFFmt(u"L", true, n % 2 == 0);
        if (ddf == nullptr || ddf->GetTotalFieldNum() != 5) return 1;
        delete ddf;
        // Half the processes close again what they opened.
        if (i % 2 == 1 && db.DecrementUsingCount(u"L") != kDbOk) return 3;
      }
      return 0;
    }));
  }
  go.Write("xxxx");
  for (auto& child : children) EXPECT_EQ(child.Wait().code, 0);
  CodeBaseDB db(engine.c_str());
  EXPECT_EQ(Users(db, u"L"), 2 * kOpens);
}

// A writer in another process holds the header from its append to its last row: a reader
// waits and then sees every row, never a part.
TEST(CatalogueProcesses, ADefinitionBeingWrittenIsReadWholeOrNotAtAll) {
  TestDir dir;
  const std::u16string engine = Wide(dir.path());
  { CodeBaseDB db(engine.c_str()); }
  Pipe header_written;
  Pipe finish;
  ChildProcess writer = ChildProcess::Fork([&] {
    CodeBaseDB db(engine.c_str());
    if (Put(db, HeaderRow(u"W"), false) != kDbOk) return 1;
    if (Put(db, ColumnRow(u"W", 1, LedgerColumns()[0])) != kDbOk) return 1;
    header_written.Write("x");
    finish.ReadByte();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (uint32_t n = 2; n <= 5; ++n) {
      if (Put(db, ColumnRow(u"W", n, LedgerColumns()[n - 1])) != kDbOk) return 1;
    }
    if (Put(db, KeyRow(u"W", 1, u"1+2")) != kDbOk) return 1;
    return db.UnlockClassID();
  });
  ASSERT_TRUE(header_written.ReadByte());
  CodeBaseDB db(engine.c_str());
  finish.Write("x");
  std::unique_ptr<DDFFmt> ddf(db.GetDDFFmt(u"W", true, false));
  ASSERT_NE(ddf, nullptr);
  EXPECT_EQ(ddf->GetTotalFieldNum(), 5u);
  EXPECT_EQ(ddf->GetTotalKeyNum(), 1u);
  EXPECT_EQ(writer.Wait().code, kDbOk);
  EXPECT_EQ(Users(db, u"W"), 1);
}

TEST_F(CatalogueTest, ADefinitionThisCatalogueIsWritingIsNotReadYet) {
  ASSERT_EQ(Put(db(), HeaderRow(u"W"), false), kDbOk);
  ASSERT_EQ(Put(db(), ColumnRow(u"W", 1, LedgerColumns()[0])), kDbOk);
  EXPECT_EQ(db().GetDDFFmt(u"W", true, true), nullptr);
  ASSERT_EQ(Put(db(), ColumnRow(u"W", 2, LedgerColumns()[1])), kDbOk);
  ASSERT_EQ(db().UnlockClassID(), kDbOk);
  std::unique_ptr<DDFFmt> ddf(db().GetDDFFmt(u"W", true, true));
  ASSERT_NE(ddf, nullptr);
  EXPECT_EQ(ddf->GetTotalFieldNum(), 2u);
  EXPECT_EQ(Users(db(), u"W"), 1);
}

// A thread writing a definition holds its header until its own UnlockClassID. Another thread
// of the catalogue that writes a definition of its own, or changes a layout, and lets go of its
// rows lets go of nothing more: a process that read the first one meanwhile would find it in
// part.
TEST(CatalogueThreads, EachThreadLetsGoOfItsOwnHeadersOnly) {
  const struct {
    const char* what;
    std::function<void(CodeBaseDB&)> other;  // on another thread, while W is being written
  } cases[] = {
      {"a definition written",
       [](CodeBaseDB& db) {
         ASSERT_EQ(Put(db, HeaderRow(u"X"), false), kDbOk);
         ASSERT_EQ(Put(db, ColumnRow(u"X", 1, LedgerColumns()[0])), kDbOk);
         EXPECT_EQ(db.UnlockClassID(), kDbOk);
       }},
      {"a layout lock",
       [](CodeBaseDB& db) {
         WriteLedger(db, u"L");
         ASSERT_TRUE(db.BeginLayoutChange(u"L", "folder"));
         ASSERT_EQ(db.LockClassID(u"L", 1, true), kDbOk);
         EXPECT_EQ(db.UnlockClassID(), kDbOk);
         db.EndLayoutChange();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestDir dir;
    const std::u16string engine = Wide(dir.path());
    CodeBaseDB db(engine.c_str());
    ASSERT_EQ(Put(db, HeaderRow(u"W"), false), kDbOk);
    ASSERT_EQ(Put(db, ColumnRow(u"W", 1, LedgerColumns()[0])), kDbOk);
    std::thread([&] { c.other(db); }).join();
    ChildProcess reader = ChildProcess::Fork([&] {
      CodeBaseDB mine(engine.c_str());
      return mine.LockClassID(u"W", 1, true);
    });
    EXPECT_EQ(reader.Wait().code, platform::xbase::r4locked) << "W's header was let go";
    // The rest of W, then its own release.
    for (uint32_t n = 2; n <= 5; ++n) {
      ASSERT_EQ(Put(db, ColumnRow(u"W", n, LedgerColumns()[n - 1])), kDbOk);
    }
    ASSERT_EQ(Put(db, KeyRow(u"W", 1, u"1+2")), kDbOk);
    EXPECT_EQ(db.UnlockClassID(), kDbOk);
    EXPECT_EQ(db.GetCODE4()->lockAttempts, -1);
    ChildProcess after = ChildProcess::Fork([&] {
      CodeBaseDB mine(engine.c_str());
      std::unique_ptr<DDFFmt> ddf(mine.GetDDFFmt(u"W", false, false));
      return ddf == nullptr ? 1 : static_cast<int>(ddf->GetTotalFieldNum());
    });
    EXPECT_EQ(after.Wait().code, 5);
  }
}

// A definition that one thread is writing holds its header until that thread's UnlockClassID.
// Another thread's DeleteDDF meanwhile is refused, as a process's is kept waiting: it would
// take the header and the rows written so far, the writer would go on to report its definition
// written, and only the rows after them would be left, under no header.
TEST(CatalogueThreads, ADefinitionAnotherThreadIsWritingIsNotDeleted) {
  TestDir dir;
  CodeBaseDB db(Wide(dir.path()).c_str());
  ASSERT_EQ(Put(db, HeaderRow(u"W"), false), kDbOk);
  ASSERT_EQ(Put(db, ColumnRow(u"W", 1, LedgerColumns()[0])), kDbOk);
  int32_t deleted = kDbOk;
  std::thread([&] { deleted = db.DeleteDDF(u"W", true, true); }).join();
  EXPECT_EQ(deleted, kDbInUse);
  for (uint32_t n = 2; n <= 5; ++n) {
    ASSERT_EQ(Put(db, ColumnRow(u"W", n, LedgerColumns()[n - 1])), kDbOk);
  }
  ASSERT_EQ(Put(db, KeyRow(u"W", 1, u"1+2")), kDbOk);
  ASSERT_EQ(db.UnlockClassID(), kDbOk);
  std::unique_ptr<DDFFmt> ddf(db.GetDDFFmt(u"W", false, false));
  ASSERT_NE(ddf, nullptr);
  EXPECT_EQ(ddf->GetTotalFieldNum(), 5u);
  EXPECT_EQ(ddf->GetTotalKeyNum(), 1u);
  // Once written, the definition is the other thread's to delete.
  std::thread([&] { deleted = db.DeleteDDF(u"W", true, true); }).join();
  EXPECT_EQ(deleted, kDbOk);
  EXPECT_EQ(Users(db, u"W"), -1);
}

TEST(CatalogueThreads, ShareOneCatalogue) {
  TestDir dir;
  CodeBaseDB db(Wide(dir.path()).c_str());
  WriteLedger(db, u"L");
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const std::u16string table = u"t" + Wide(std::to_string(t));
      for (int n = 0; n < 20; ++n) {
        std::unique_ptr<DDFFmt> ddf(db.GetDDFFmt(u"L", true, true));
        if (ddf == nullptr) ++failures;
        if (n == 0 && db.SetSysClassID(kRegisterAdd, u"db", table.c_str(), u"L") != kDbOk)
          ++failures;
        if (db.GetFirstClassID() == nullptr) ++failures;
        if (db.DecrementUsingCount(u"L") != kDbOk) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(Users(db, u"L"), 0);
  char16_t* dbs = nullptr;
  char16_t* tbs = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(db.GetTablesWithClsID(u"L", &dbs, &tbs, &count), kDbOk);
  EXPECT_EQ(Take(tbs), u"t0,t1,t2,t3");
  delete[] dbs;
}

}  // namespace
}  // namespace merovane
