// Definitions out of catalogue rows (GetDDFFmt) and deleting them (DeleteDDF).
#include <functional>

#include "catalogue_fixture.h"
#include "storage/table/tests/damaged_index.h"

namespace merovane {
namespace {

using namespace testing;

// Writes catalogue rows class by class and checks what GetDDFFmt assembles from them and what
// DeleteDDF takes away. A definition draws on a header row, column rows numbered from 1, key rows
// and, in a full load, descriptions and reserved items. The second argument of GetDDFFmt makes the
// using count in the header rise, and the third asks for a light definition without those extras.
// A count above zero makes DeleteDDF refuse. The caller owns each definition it gets, but deleting
// one does not lower the count.
std::vector<uint32_t> KeyColumns(const DDFFmt& ddf, uint32_t k) {
  std::vector<uint32_t> columns;
  // A key number without a key set gives an empty list, so a comparison fails instead of the test
  // crashing.
  const DDFKEYSET* key = ddf.GetDDFKeySet(k);
  for (uint32_t i = 0; key != nullptr && i < key->ulFieldNum; ++i)
    columns.push_back(key->pKeyInfo[i].ulFieldNo);
  return columns;
}

TEST_F(CatalogueTest, AFullDefinitionHasEverythingItsRowsHold) {
  WriteLedger(db(), u"LEDGER");
  std::unique_ptr<DDFFmt> ddf(db().GetDDFFmt(u"LEDGER", false, false));
  ASSERT_NE(ddf, nullptr);
  EXPECT_EQ(std::u16string(ddf->GetRecID()), u"LEDGER");
  EXPECT_EQ(std::u16string(ddf->GetTabID()), u"T-LEDGER");
  EXPECT_EQ(std::u16string(ddf->GetBuild()), u"b7");
  EXPECT_EQ(std::u16string(ddf->GetRemark()), u"remark");
  EXPECT_EQ(std::u16string(ddf->GetDescription()), u"總帳 ledger");
  EXPECT_EQ(ddf->GetDDFVersion(), 3u);
  ASSERT_EQ(ddf->GetTotalFieldNum(), LedgerColumns().size());
  for (uint32_t i = 1; i <= ddf->GetTotalFieldNum(); ++i) {
    // Definitions number their columns from 1, the vector from 0.
    const ColumnSpec& c = LedgerColumns()[i - 1];
    const DDFFIELD* f = ddf->GetDDFField(i);
    EXPECT_EQ(std::u16string(f->ColID), c.name);
    EXPECT_EQ(f->ModeType, c.mode);
    EXPECT_EQ(f->ActLen, c.act);
    EXPECT_EQ(f->StorLen, c.stor);
    EXPECT_EQ(f->TxtLen, c.txt);
    EXPECT_EQ(f->BackDec, c.dec);
    // Compared by length and not as a string, since ACCT's description has a zero byte in the
    // middle.
    EXPECT_EQ(std::vector<uint8_t>(f->pDesp, f->pDesp + f->ulDespLen), c.description);
  }
  // AMT counts with its actual length of 11, not its stored 9, whereas BLOB counts with its stored
  // 4, not its actual 7. The sum is 43.
  EXPECT_EQ(ddf->GetRecSize(), 10u + 11 + 12 + 6 + 4);
  ASSERT_EQ(ddf->GetTotalKeyNum(), 2u);
  // The key row holds "3+1", so DAY leads with 12 bytes and ACCT follows at offset 12 with 10,
  // which makes a key of 22.
  EXPECT_EQ(KeyColumns(*ddf, 2), (std::vector<uint32_t>{3, 1}));
  EXPECT_EQ(ddf->GetDDFKeySet(2)->ulKeyLen, 12u + 10);
  EXPECT_EQ(ddf->GetDDFKeySet(2)->pKeyInfo[1].ulKeyOffset, 12u);
  const RESERVFIELD* item = ddf->GetReservList();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->DataID, 9u);
  EXPECT_EQ(std::vector<uint8_t>(item->pData, item->pData + item->ulLen),
            (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(item->pNext, nullptr);
  // Loaded without counting, so the class still has no user.
  EXPECT_EQ(Users(db(), u"LEDGER"), 0);
}

TEST_F(CatalogueTest, ALightDefinitionHasOnlyColumnsAndKeys) {
  WriteLedger(db(), u"LEDGER");
  std::unique_ptr<DDFFmt> ddf(db().GetDDFFmt(u"LEDGER", true, true));
  ASSERT_NE(ddf, nullptr);
  EXPECT_EQ(std::u16string(ddf->GetRecID()), u"LEDGER");
  EXPECT_EQ(ddf->GetTabID(), nullptr);
  EXPECT_EQ(ddf->GetBuild(), nullptr);
  EXPECT_EQ(ddf->GetDescription(), nullptr);
  EXPECT_EQ(ddf->GetReservList(), nullptr);
  EXPECT_EQ(ddf->GetDDFField(1)->pDesp, nullptr);
  EXPECT_EQ(ddf->GetTotalFieldNum(), 5u);
  EXPECT_EQ(KeyColumns(*ddf, 1), (std::vector<uint32_t>{1}));
  EXPECT_EQ(KeyColumns(*ddf, 2), (std::vector<uint32_t>{3, 1}));
  // Positions count from 1: ACCT's 10 and AMT's 11 come before it, so DAY starts at 22. The key
  // row itself says 21, so a light load works the place out from the columns.
  EXPECT_EQ(ddf->GetDDFKeySet(2)->pKeyInfo[0].StartPos, 22u);  // DAY's own place
  EXPECT_EQ(Users(db(), u"LEDGER"), 1);
}

// Rows that make no sound definition, and rows that make a smaller one than they seem to.
// Columns that a damaged index cuts short make no definition, never a narrower one.
TEST_F(CatalogueTest, RowsCutShortByADamagedIndexMakeNoDefinition) {
  constexpr uint32_t kColumns = 2000;  // enough for several leaves of the column key
  ASSERT_EQ(Put(db(), HeaderRow(u"WIDE")), kDbOk);
  for (uint32_t n = 1; n <= kColumns; ++n)
    ASSERT_EQ(Put(db(), ColumnRow(u"WIDE", n, {u"C", 12, 1, 1, 1, 0})), kDbOk);
  ASSERT_EQ(Put(db(), KeyRow(u"WIDE", 1, u"1")), kDbOk);
  // Not counted as a user, so that the count checked at the end can come only from the loads after
  // the damage.
  std::unique_ptr<DDFFmt> whole(db().GetDDFFmt(u"WIDE", false, true));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->GetTotalFieldNum(), kColumns);

  // The catalogue is closed before its index file is changed, and Reopen then starts from the
  // damaged file.
  db_.reset();
  ASSERT_GT(DamageLeavesAfterTheFirst(MasterFile("YELT_DDF.cdx")), 0);
  Reopen();
  for (const bool light : {true, false}) {
    const std::unique_ptr<DDFFmt> cut(db().GetDDFFmt(u"WIDE", true, light));
    EXPECT_EQ(cut != nullptr ? cut->GetTotalFieldNum() : 0u, 0u) << light;
  }
  // Both loads above asked to be counted, so a zero shows that a failed load leaves no user
  // behind.
  EXPECT_EQ(Users(db(), u"WIDE"), 0);  // and no user counted for it
  // Nor are its rows taken for deleted when the deletion could not reach them.
  EXPECT_LT(db().DeleteDDF(u"WIDE", true, true), 0);
}

TEST_F(CatalogueTest, DefinitionsAreTakenOnlyFromSoundRowsOfTheirOwnClass) {
  using Rows = std::function<void(CodeBaseDB&)>;
  const ColumnSpec text{u"NAME", 12, 8, 8, 8, 0};
  const ColumnSpec number{u"QTY", 18, 6, 5, 5, 0};
  // The two results are separate because a light load does not look at descriptions or reserved
  // items, so a bad length there refuses only the full one. The field and key numbers are compared
  // only when a definition comes back.
  const struct {
    const char* what;
    Rows rows;
    bool light_ok, full_ok;
    uint32_t fields = 0, keys = 0;
  } cases[] = {
      {"no header", [&](CodeBaseDB& db) { Put(db, ColumnRow(u"C", 1, text)); }, false, false},
      {"no column", [&](CodeBaseDB& db) { Put(db, HeaderRow(u"C")); }, false, false},
      {"no key row",
       [&](CodeBaseDB& db) {
         Put(db, HeaderRow(u"C"));
         Put(db, ColumnRow(u"C", 1, text));
       },
       true, true, 1, 0},
      {"columns 1, 2, 4",
       [&](CodeBaseDB& db) {
         Put(db, HeaderRow(u"C"));
         Put(db, ColumnRow(u"C", 1, text));
         Put(db, ColumnRow(u"C", 2, number));
         // Number 3 is missing, so the columns end at 2 and this row is left out without refusing
         // the definition.
         Put(db, ColumnRow(u"C", 4, {u"X", 12, 1, 1, 1, 0}));
         Put(db, KeyRow(u"C", 1, u"2"));
       },
       true, true, 2, 1},
      {"the next class's rows go on the numbering",
       [&](CodeBaseDB& db) {
         Put(db, HeaderRow(u"C"));
         Put(db, ColumnRow(u"C", 1, text));
         // C2 begins with C and its rows carry the next numbers, so a reader that checked only the
         // number, or only the start of the ID, would take them for C's.
         Put(db, ColumnRow(u"C2", 2, number));
         Put(db, KeyRow(u"C", 1, u"1"));
         Put(db, KeyRow(u"C2", 2, u"1+2"));
       },
       true, true, 1, 1},
      {"a key on a missing column",
       [&](CodeBaseDB& db) {
         Put(db, HeaderRow(u"C"));
         Put(db, ColumnRow(u"C", 1, text));
         Put(db, KeyRow(u"C", 1, u"1+2"));
       },
       false, false},
      {"a key written with -1",
       [&](CodeBaseDB& db) {
         Put(db, HeaderRow(u"C"));
         Put(db, ColumnRow(u"C", 1, text));
         Put(db, KeyRow(u"C", 1, u"1+-1"));
       },
       false, false},
      {"a key without columns",
       [&](CodeBaseDB& db) {
         Put(db, HeaderRow(u"C"));
         Put(db, ColumnRow(u"C", 1, text));
         Put(db, KeyRow(u"C", 1, u""));
       },
       false, false},
      {"key parts counted by Key_Cols, not by Cont_Len",
       [&](CodeBaseDB& db) {
         Put(db, HeaderRow(u"C"));
         Put(db, ColumnRow(u"C", 1, text));
         Put(db, ColumnRow(u"C", 2, number));
         // Two columns but one start and one length: the key is still accepted, as the number of
         // parts comes from the column list.
         Put(db, KeyRow(u"C", 1, u"2+1", u"9", u"6"));
       },
       true, true, 2, 1},
      {"a text whose lengths disagree",
       [&](CodeBaseDB& db) {
         Put(db, HeaderRow(u"C"));
         Put(db, ColumnRow(u"C", 1, {u"NAME", 12, 30, 8, 8, 0}));
       },
       false, false},
      {"a number whose width is not its digits",
       [&](CodeBaseDB& db) {
         Put(db, HeaderRow(u"C"));
         // AMT in the ledger is sound with 7 digits before the point and 2 after, stored as 9.
         // Here the same digits come with a stored length of 7.
         Put(db, ColumnRow(u"C", 1, {u"QTY", 18, 6, 7, 7, 2}));
       },
       false, false},
      {"a date whose width is not its digits",
       [&](CodeBaseDB& db) {
         Put(db, HeaderRow(u"C"));
         // The ledger's DAY has 8 and 4, which make its width of 12. Here 8 and 2 make 10, and the
         // width still says 12.
         Put(db, ColumnRow(u"C", 1, {u"DAY", 16, 12, 12, 8, 2}));
       },
       false, false},
      {"a description longer than its field",
       [&](CodeBaseDB& db) {
         Put(db, HeaderRow(u"C"));
         CatalogueRow row = ColumnRow(u"C", 1, text);
         // Only the stated length changes, not the bytes. It is set after ColumnRow, which writes
         // the true length.
         row.SetNumber(catalogue_field::kColDsptLen, 101);
         Put(db, row);
       },
       true, false, 1, 0},
      {"a reserved item longer than its field",
       [&](CodeBaseDB& db) {
         Put(db, HeaderRow(u"C"));
         Put(db, ColumnRow(u"C", 1, text));
         CatalogueRow row = ItemRow(u"C", 1, {1});
         row.SetNumber(catalogue_field::kValueLen, 401);
         Put(db, row);
       },
       true, false, 1, 0},
      {"a length that is not a number",
       [&](CodeBaseDB& db) {
         Put(db, HeaderRow(u"C"));
         CatalogueRow row = ColumnRow(u"C", 1, text);
         // Field numbers count from 1 and the column array from 0, hence the subtraction.
         const CatalogueColumn& act =
             CatalogueColumns(CatalogueTable::kYeltDdf)[catalogue_field::kActualLen - 1];
         // SetNumber can write only numbers, so the letter goes straight into the bytes of the
         // row.
         const_cast<char*>(row.data())[act.offset + 5] = 'x';
         Put(db, row);
       },
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own directory, so no rows carry over. It is declared before the catalogue,
    // which is therefore destroyed first.
    TestDir dir;
    CodeBaseDB db(Wide(dir.path()).c_str());
    c.rows(db);
    for (const bool light : {true, false}) {
      std::unique_ptr<DDFFmt> ddf(db.GetDDFFmt(u"C", true, light));
      const bool ok = light ? c.light_ok : c.full_ok;
      EXPECT_EQ(ddf != nullptr, ok) << (light ? "light" : "full");
      if (ddf == nullptr) continue;
      EXPECT_EQ(ddf->GetTotalFieldNum(), c.fields);
      EXPECT_EQ(ddf->GetTotalKeyNum(), c.keys);
    }
    // The count rose once for each definition handed out, and never for a refused one.
    int32_t users = -1;
    // The case without a header has no count to read, so the check is skipped there.
    const bool header = db.GetUsingCount(u"C", &users) == kDbOk;
    if (header) {
      // Both loads ask to be counted: "no key row" ends at 2, and "a description longer than its
      // field" at 1, from the light load alone.
      EXPECT_EQ(users, (c.light_ok ? 1 : 0) + (c.full_ok ? 1 : 0));
    }
  }
}

TEST_F(CatalogueTest, TheCountRisesOnlyWithALoadedDefinition) {
  EXPECT_EQ(db().GetDDFFmt(u"NONE", true, true), nullptr);
  EXPECT_EQ(db().GetDDFFmt(nullptr, true, true), nullptr);
  EXPECT_EQ(db().GetDDFFmt(std::u16string(51, u'c').c_str(), true, true), nullptr);
  ASSERT_EQ(Put(db(), HeaderRow(u"H")), kDbOk);
  // The header exists but has no columns, so the load fails and must leave the count at 0.
  EXPECT_EQ(db().GetDDFFmt(u"H", true, true), nullptr);
  EXPECT_EQ(Users(db(), u"H"), 0);
  WriteLedger(db(), u"L");
  // Light and full loads count alike, and each definition is deleted at once, yet the count stays
  // at 3.
  for (int i = 0; i < 3; ++i) delete db().GetDDFFmt(u"L", true, i % 2 == 0);
  EXPECT_EQ(Users(db(), u"L"), 3);
}

TEST_F(CatalogueTest, ADuplicateHeaderIsRefused) {
  WriteLedger(db(), u"L");
  EXPECT_EQ(Put(db(), HeaderRow(u"L")), kDbDuplicate);
  EXPECT_EQ(Put(db(), ColumnRow(u"L", 2, LedgerColumns()[0])), kDbDuplicate);
}

TEST_F(CatalogueTest, DeletingADefinitionInUseChangesNothing) {
  WriteLedger(db(), u"L");
  delete db().GetDDFFmt(u"L", true, true);
  delete db().GetDDFFmt(u"L", true, true);
  EXPECT_EQ(db().DeleteDDF(u"L", true, true), kDbInUse);
  EXPECT_EQ(db().DeleteDDF(u"L", false, false), kDbInUse);
  // This load is not counted, so the 2 below comes from the two loads before the refused
  // deletions.
  std::unique_ptr<DDFFmt> ddf(db().GetDDFFmt(u"L", false, false));
  ASSERT_NE(ddf, nullptr);
  EXPECT_NE(ddf->GetReservList(), nullptr);
  EXPECT_EQ(Users(db(), u"L"), 2);
}

TEST_F(CatalogueTest, DeletingADefinitionRemovesEveryRowOfItsClass) {
  WriteLedger(db(), u"L");
  WriteLedger(db(), u"L2");
  // The false keeps the reserved item, while the header, columns and keys go.
  ASSERT_EQ(db().DeleteDDF(u"L", false, true), kDbOk);
  EXPECT_EQ(db().GetDDFFmt(u"L", false, false), nullptr);
  EXPECT_EQ(Users(db(), u"L"), -1);
  // The reserved item stays for the definition written next under the class ID.
  WriteLedger(db(), u"L", false);
  std::unique_ptr<DDFFmt> again(db().GetDDFFmt(u"L", false, false));
  ASSERT_NE(again, nullptr);
  // The ledger was written again without an item, so this one can only be the first ledger's.
  ASSERT_NE(again->GetReservList(), nullptr);

  // Without a header, and with rows numbered from 2, everything of the class goes.
  ASSERT_EQ(db().DeleteDDF(u"L", true, true), kDbOk);
  ASSERT_EQ(Put(db(), ColumnRow(u"L", 2, LedgerColumns()[0])), kDbOk);
  ASSERT_EQ(Put(db(), KeyRow(u"L", 3, u"1")), kDbOk);
  EXPECT_EQ(db().DeleteDDF(u"L", true, false), kDbOk);
  // It writes columns 1 to 5, so a column 2 left by the deletion would come back as kDbDuplicate.
  WriteLedger(db(), u"L");  // no duplicate left behind
  // L2 begins with L, so its five columns show that the deletions matched the whole class ID.
  std::unique_ptr<DDFFmt> other(db().GetDDFFmt(u"L2", false, false));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetTotalFieldNum(), 5u);
  EXPECT_EQ(db().DeleteDDF(nullptr, true, true), kDbFail);
}

}  // namespace
}  // namespace merovane
