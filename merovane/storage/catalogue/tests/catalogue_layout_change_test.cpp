// A layout change of one thread, as the other threads of the catalogue and other processes
// see it; the pending folders and records of intent that recovery reads.
#include <thread>

#include "catalogue_fixture.h"
#include "storage/catalogue/pending_change.h"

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
