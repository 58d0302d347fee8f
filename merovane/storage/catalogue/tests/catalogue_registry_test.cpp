// The registry of databases and tables, and the class-ID walks.
#include "catalogue_fixture.h"
#include "storage/table/tests/damaged_index.h"

namespace merovane {
namespace {

using namespace testing;

// Joins both outputs of GetAllTable as list, slash, count: tables a and b read as "a,b/2", none as
// "(null)/0". The outputs start as a non-null pointer and 99, so a call that succeeds without
// setting them cannot pass for an empty result.
std::u16string Tables(CodeBaseDB& db, const char16_t* name) {
  char16_t* list = reinterpret_cast<char16_t*>(1);
  uint32_t count = 99;
  if (db.GetAllTable(name, &list, &count) != kDbOk) return u"(failed)";
  return Take(list) + u"/" + Wide(std::to_string(count));
}

// A null class ID becomes "(null)", so a failed lookup shows up as a plain mismatch; building a
// string from a null pointer would be undefined.
std::u16string Text(const char16_t* text) { return text == nullptr ? u"(null)" : text; }

TEST_F(CatalogueTest, DatabasesAreRegisteredOnce) {
  EXPECT_EQ(db().SetSysDatabase(kRegisterAdd, u"db1"), kDbOk);
  EXPECT_EQ(db().SetSysDatabase(kRegisterAdd, u"db1"), kDbFail);
  EXPECT_EQ(db().SetSysDatabase(kRegisterAdd, u"總帳"), kDbOk);
  char16_t* list = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(db().GetAllDataBase(&list, &count), kDbOk);
  // Key order is that of the UTF-16LE bytes: 總 (3D 7E) before d (64 00).
  EXPECT_EQ(Take(list), u"總帳,db1,master");
  // The two names added here and master, which the catalogue holds from the start.
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(db().SetSysDatabase(kRegisterRemove, u"db1"), kDbOk);
  EXPECT_EQ(db().SetSysDatabase(kRegisterRemove, u"db1"), kDbFail);
  // An action code that is neither add nor remove fails, and db2 is absent from the list read
  // next.
  EXPECT_EQ(db().SetSysDatabase(3, u"db2"), kDbFail);
  ASSERT_EQ(db().GetAllDataBase(&list, &count), kDbOk);
  EXPECT_EQ(Take(list), u"總帳,master");
}

TEST_F(CatalogueTest, ATableKeepsTheClassIDItWasRegisteredWith) {
  EXPECT_EQ(db().SetSysClassID(kRegisterAdd, u"db1", u"t1", u"A"), kDbOk);
  EXPECT_EQ(db().SetSysClassID(kRegisterAdd, u"db1", u"t1", u"B"), kDbFail);
  // Still A: the refused second registration did not overwrite the first.
  EXPECT_EQ(Take(db().GetClassIDOfTable(u"db1", u"t1")), u"A");
  EXPECT_EQ(db().CheckSysClassID(u"db1", u"t1"), kDbOk);
  // A missing table need only differ from kDbOk here, while an ill-formed name must give exactly
  // kDbFail.
  EXPECT_NE(db().CheckSysClassID(u"db1", u"t2"), kDbOk);
  EXPECT_EQ(db().GetClassIDOfTable(u"db1", u"T1"), nullptr);  // seeks compare exactly
  // Removal finds the row by database and table alone, so the class ID may be null. Adding needs
  // one, as the last check of this test shows.
  EXPECT_EQ(db().SetSysClassID(kRegisterRemove, u"db1", u"t1", nullptr), kDbOk);
  EXPECT_EQ(db().GetClassIDOfTable(u"db1", u"t1"), nullptr);
  EXPECT_EQ(db().SetSysClassID(kRegisterRemove, u"db1", u"t1", nullptr), kDbFail);
  EXPECT_EQ(db().SetSysClassID(kRegisterAdd, u"db1", u"t1", nullptr), kDbFail);
}

TEST_F(CatalogueTest, NamesThatAreNotOnePathComponentTouchNothing) {
  // In turn: empty, the two dot names, both path separators, a name that is too long at 56
  // characters, and a trailing blank or tab.
  const std::u16string bad[] = {u"",   u".",  u"..", u"a/b", u"a\\b", std::u16string(56, u'n'),
                                u"a ", u"a\t"};
  for (const std::u16string& name : bad) {
    SCOPED_TRACE(Narrow(name));
    EXPECT_EQ(db().SetSysDatabase(kRegisterAdd, name.c_str()), kDbFail);
    // The bad name stands first as the database, then as the table, so both arguments have to be
    // checked.
    EXPECT_EQ(db().SetSysClassID(kRegisterAdd, name.c_str(), u"t", u"A"), kDbFail);
    EXPECT_EQ(db().SetSysClassID(kRegisterAdd, u"db", name.c_str(), u"A"), kDbFail);
    EXPECT_EQ(db().CheckSysClassID(u"db", name.c_str()), kDbFail);
    EXPECT_EQ(db().DropDatabase(name.c_str()), kDbFail);
  }
  // Here both names are good and only the class ID is refused, for its 51 characters.
  EXPECT_EQ(db().SetSysClassID(kRegisterAdd, u"db", u"t", std::u16string(51, u'c').c_str()),
            kDbFail);
  EXPECT_EQ(db().SetSysDatabase(kRegisterAdd, nullptr), kDbFail);
  // After all the refusals the registry must read as new: master is the only database and db has
  // no tables.
  char16_t* list = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(db().GetAllDataBase(&list, &count), kDbOk);
  EXPECT_EQ(Take(list), u"master");
  EXPECT_EQ(Tables(db(), u"db"), u"(null)/0");
}

TEST_F(CatalogueTest, TablesOfADatabaseAreFoundWhateverTheCaseOfItsName) {
  // In key order DB1's rows and db1's lie apart, with DB2 between them.
  ASSERT_EQ(db().SetSysClassID(kRegisterAdd, u"DB1", u"upper", u"A"), kDbOk);
  ASSERT_EQ(db().SetSysClassID(kRegisterAdd, u"DB2", u"other", u"A"), kDbOk);
  ASSERT_EQ(db().SetSysClassID(kRegisterAdd, u"db1", u"lower", u"B"), kDbOk);
  // Asking for db1 also gives DB1's table. It comes first because the list keeps key order, and D
  // (44 00) sorts before d (64 00).
  EXPECT_EQ(Tables(db(), u"db1"), u"upper,lower/2");
  EXPECT_EQ(Tables(db(), u"Db1"), u"upper,lower/2");
  EXPECT_EQ(Tables(db(), u"none"), u"(null)/0");
  // A null name is an error, whereas an unknown one succeeds with an empty list.
  EXPECT_EQ(Tables(db(), nullptr), u"(failed)");

  // Dropping compares exactly: DB1's table stays.
  EXPECT_EQ(db().DropDatabase(u"db1"), kDbOk);
  EXPECT_EQ(Tables(db(), u"db1"), u"upper/1");
  // db1 was never added with SetSysDatabase, so its table row alone let the first drop succeed.
  // With that row gone, the second finds nothing to remove and fails.
  EXPECT_EQ(db().DropDatabase(u"db1"), kDbFail);
}

// Class IDs match whatever their case, so "ledger" finds both Ledger and LEDGER. The two lists run
// in parallel: entry i of the databases goes with entry i of the tables. db2 is registered first
// but listed second, which shows key order rather than order of insertion.
TEST_F(CatalogueTest, TablesOfAClassAreListedInRegistryOrder) {
  ASSERT_EQ(db().SetSysClassID(kRegisterAdd, u"db2", u"t2", u"Ledger"), kDbOk);
  ASSERT_EQ(db().SetSysClassID(kRegisterAdd, u"db1", u"t1", u"LEDGER"), kDbOk);
  ASSERT_EQ(db().SetSysClassID(kRegisterAdd, u"db1", u"t3", u"OTHER"), kDbOk);
  char16_t* dbs = nullptr;
  char16_t* tbs = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(db().GetTablesWithClsID(u"ledger", &dbs, &tbs, &count), kDbOk);
  EXPECT_EQ(Take(dbs), u"db1,db2");
  EXPECT_EQ(Take(tbs), u"t1,t2");
  EXPECT_EQ(count, 2u);
  // An unknown class is a success with nothing in it. count still holds 2 from the call before, so
  // the 0 below has to come from this one.
  ASSERT_EQ(db().GetTablesWithClsID(u"NONE", &dbs, &tbs, &count), kDbOk);
  EXPECT_EQ(dbs, nullptr);
  EXPECT_EQ(tbs, nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(db().GetTablesWithClsID(nullptr, &dbs, &tbs, &count), kDbFail);
}

TEST_F(CatalogueTest, DroppingADatabaseRemovesItsRowsButNeverMaster) {
  ASSERT_EQ(db().SetSysDatabase(kRegisterAdd, u"db1"), kDbOk);
  ASSERT_EQ(db().SetSysClassID(kRegisterAdd, u"db1", u"a", u"A"), kDbOk);
  ASSERT_EQ(db().SetSysClassID(kRegisterAdd, u"db1", u"b", u"A"), kDbOk);
  // db10 begins with db1, so a drop that matched by prefix would take its table too.
  ASSERT_EQ(db().SetSysClassID(kRegisterAdd, u"db10", u"c", u"A"), kDbOk);
  EXPECT_EQ(db().DropDatabase(u"db1"), kDbOk);
  EXPECT_EQ(Tables(db(), u"db1"), u"(null)/0");
  EXPECT_EQ(Tables(db(), u"db10"), u"c/1");
  char16_t* list = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(db().GetAllDataBase(&list, &count), kDbOk);
  EXPECT_EQ(Take(list), u"master");
  // Other names are dropped by exact spelling, but master is refused in either case.
  for (const char16_t* master : {u"master", u"MASTER"})
    EXPECT_EQ(db().DropDatabase(master), kDbFail);
  // The catalogue's own six tables are registered under master, and the refused drops left every
  // row in place.
  EXPECT_EQ(Tables(db(), u"master"), u"SYSCLASSID,SYSDATABASE,YELT,YELT_DDF,YELT_H_D,YELT_KEY/6");
}

// A registry that a damaged index cuts short gives no list and drops nothing.
TEST_F(CatalogueTest, RegistryWalksThatADamagedIndexCutsShortGiveNothing) {
  constexpr int kRows = 2000;  // enough for several leaves of each key
  for (int i = 0; i < kRows; ++i) {
    // Starting at 10000 gives every number five digits, so key order is numeric order and d10000
    // is the first row of both registries.
    const std::u16string name = Wide("d" + std::to_string(10000 + i));
    ASSERT_EQ(db().SetSysDatabase(kRegisterAdd, name.c_str()), kDbOk);
    ASSERT_EQ(db().SetSysClassID(kRegisterAdd, u"db", name.c_str(), u"C"), kDbOk);
  }
  // The catalogue is destroyed before its files are damaged, so that Reopen has to read the
  // damaged indexes from disk.
  db_.reset();
  for (const char* file : {"SYSDATABASE.cdx", "SYSCLASSID.cdx"})
    ASSERT_GT(DamageLeavesAfterTheFirst(MasterFile(file)), 0) << file;
  Reopen();
  char16_t* list = nullptr;
  char16_t* tables = nullptr;
  uint32_t count = 0;
  // The first leaf is intact, so each walk starts well and breaks off later. It must then fail
  // rather than hand back the rows read so far as if they were all.
  EXPECT_EQ(db().GetAllDataBase(&list, &count), kDbFail);
  EXPECT_EQ(db().GetAllTable(u"db", &list, &count), kDbFail);
  EXPECT_EQ(db().GetTablesWithClsID(u"C", &list, &tables, &count), kDbFail);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(db().DropDatabase(u"db"), kDbFail);
  // d10000 is the first row a drop meets. A drop that deleted while it walked would have removed
  // it before reaching the damage, so the rows must all be found before any is deleted.
  EXPECT_EQ(db().CheckSysClassID(u"db", u"d10000"), kDbOk);  // its first table stays
}

TEST_F(CatalogueTest, ClassIDsAreWalkedInKeyOrder) {
  EXPECT_EQ(db().GetFirstClassID(), nullptr);
  EXPECT_EQ(db().GetLastClassID(), nullptr);
  // Put in out of order, so that the walk below can only be right by following the key.
  for (const char16_t* id : {u"B", u"A", u"C"}) ASSERT_EQ(Put(db(), HeaderRow(id)), kDbOk);
  EXPECT_EQ(Text(db().GetFirstClassID()), u"A");
  EXPECT_EQ(Text(db().GetLastClassID()), u"C");
  EXPECT_EQ(Text(db().GetNextClassID(u"A")), u"B");
  EXPECT_EQ(Text(db().GetPrevClassID(u"B")), u"A");
  EXPECT_EQ(db().GetNextClassID(u"C"), nullptr);
  EXPECT_EQ(db().GetPrevClassID(u"A"), nullptr);
  EXPECT_EQ(db().GetNextClassID(u"AA"), nullptr);  // not a class ID, though B follows it
  EXPECT_EQ(db().GetNextClassID(nullptr), nullptr);
  // GetNextClassID needs its argument to exist, while GetClassIDAfter takes any string and gives
  // the first class ID beyond it: both A and AA lead to B.
  EXPECT_EQ(Text(db().GetClassIDAfter(u"A")), u"B");
  EXPECT_EQ(Text(db().GetClassIDAfter(u"AA")), u"B");
  ASSERT_EQ(db().DeleteDDF(u"B", true, true), kDbOk);
  EXPECT_EQ(Text(db().GetNextClassID(u"A")), u"C");
  // A walk that goes on after a class ID deleted since it was read reaches the rest.
  EXPECT_EQ(db().GetNextClassID(u"B"), nullptr);
  EXPECT_EQ(Text(db().GetClassIDAfter(u"B")), u"C");
  EXPECT_EQ(db().GetClassIDAfter(u"C"), nullptr);
  EXPECT_EQ(db().GetClassIDAfter(u"D"), nullptr);
  EXPECT_EQ(db().GetClassIDAfter(nullptr), nullptr);
}

}  // namespace
}  // namespace merovane
