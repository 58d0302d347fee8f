// Records laid out by a definition: key bytes, reads by key, batches, columns and streams.
#include <cstdio>

#include "damaged_index.h"
#include "table_fixture.h"

namespace merovane::testing {
namespace {

using namespace platform::xbase;

// Lays the record out by position: ACCT at 0-9 padded with spaces, the period at 10-15, the date
// at 16-29, the amount from 30, then four places for the binary column. An amount of 11 characters
// gives 10 + 6 + 14 + 11 + 4 = 45; an empty one gives a shorter string.
std::u16string Row(const char16_t* acct, const char16_t* amt) {
  std::u16string row = acct;
  row.resize(10, u' ');
  row += u"202401";
  row += u"20240101000000";
  row += amt;
  row += std::u16string(4, u'\0');
  return row;
}

TEST(CodeBaseTBKeys, NumericPartsPackAsTheIndexHoldsThem) {
  // One number of width 8 with 2 decimals.
  DDFFmt ddf;
  const uint32_t f = ddf.CreateField();
  ddf.SetFieldColID(f, u"AMT");
  ddf.SetFieldAttribute(f, kModeNumeric, 8, 8, 4, 2);
  const uint32_t k = ddf.CreateKeySet();
  ddf.SetKeyColNum(k, 1);
  ddf.SetKeyInfo(k, 1, f, 1, 1);
  TestDir dir;
  Context code;
  const std::u16string path = Wide(dir / "n.dbf");
  CodeBaseTB table(code.get(), path.c_str());
  ASSERT_EQ(table.Open(&ddf), kTbOk);
  // A text with more decimals than the key keeps is rounded half away from zero, as the index
  // rounds it.
  const struct {
    // The stored text puts the sign first, while the key pads with zeros before the sign:
    // "-0012.50" becomes "00-12.50". Minus zero gives the same key as plus zero, and a carry may
    // add a digit, as "+99.9999" rounds to 100.00 and gives "00100.00".
    const char16_t* stored;
    const char* key;
  } cases[] = {
      {u"+0012.50", "00012.50"}, {u"-0012.50", "00-12.50"}, {u"-0000.50", "000-0.50"},
      {u"+0000.00", "00000.00"}, {u"-0000.00", "00000.00"}, {u"+1234.56", "01234.56"},
      {u"-1234.56", "-1234.56"}, {u"+0012.5 ", "00012.50"}, {u"+012.345", "00012.35"},
      {u"-012.345", "00-12.35"}, {u"-000.005", "000-0.01"}, {u"+000.004", "00000.00"},
      {u"+99.9999", "00100.00"},
  };

  for (const auto& c : cases) {
    char* key = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(table.GetKeyRecord(1, c.stored, &key, &length, &ddf), kTbOk);
    EXPECT_EQ(std::string(key, length), c.key) << c.key;
    // The caller gives the key's block back together with its size, which is counted in two-byte
    // characters with room for a terminator: width 8 makes (8 + 1) * 2 = 18 bytes.
    table.FreeBlock(key, (ddf.GetDDFKeySet(1)->ulKeyLen + 1) * 2);
    // The index agrees: the row written with that text is found by that key.
    std::u16string row = c.stored;
    ASSERT_EQ(table.Write(row.data(), 8, &ddf), kTbOk) << c.key;
    EXPECT_EQ(table.FindRec(c.key, 8), kTbOk) << c.key;
    EXPECT_EQ(table.ChkIfRecExists(1, row.data(), &ddf), kTbOk) << c.key;
    // Several cases share a key, such as "00012.50" and "00000.00", so the table is emptied to let
    // the next lookup find just the row of its own case.
    ASSERT_EQ(table.DeleteAll(), kTbOk);
  }
}

TEST(CodeBaseTBKeys, APartOfAnUnknownTypeGivesNoKey) {
  DDFFmt ddf;
  const uint32_t f = ddf.CreateField();
  ddf.SetFieldColID(f, u"X");
  ddf.SetFieldAttribute(f, 20, 4, 4, 4, 0);
  const uint32_t k = ddf.CreateKeySet();
  ddf.SetKeyColNum(k, 1);
  ddf.SetKeyInfo(k, 1, f, 1, 1);
  // A key is built from the definition and the record's text alone, so this table needs neither a
  // context nor an open file.
  CodeBaseTB table(nullptr, u"none.dbf");
  // The pointer starts out non-null, so the check after the call can tell an output left alone
  // from one that was set to null.
  char* key = reinterpret_cast<char*>(&ddf);
  uint32_t length = 9;
  EXPECT_EQ(table.GetKeyRecord(1, u"abcd", &key, &length, &ddf), kTbBadType);
  EXPECT_EQ(key, reinterpret_cast<char*>(&ddf));  // nothing handed out
  EXPECT_EQ(table.GetKeyRecord(2, u"abcd", &key, &length, &ddf), kTbFail);
}

// Starts each test with the rows B, D and F, whose amounts rise with their names. Key 1 (ACCT,
// PER) and key 2 (AMT, ACCT) therefore give the same order, and a test can expect one sequence for
// both.
class DefinitionTest : public LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    for (const char16_t* acct : {u"B", u"D", u"F"}) {
      std::u16string row = Row(acct, u"+0000010.00");
      // Position 37 is the units digit of the amount, seven places after its sign. B is one past A
      // and gets +0000011.00; D gets 13.00 and F gets 15.00.
      row[30 + 7] = static_cast<char16_t>(u'0' + (acct[0] - u'A'));  // distinct amounts
      ASSERT_EQ(table_.Write(row.data(), Length(row), ddf_.get()), kTbOk);
    }
  }
  static uint32_t Length(const std::u16string& row) { return static_cast<uint32_t>(row.size()); }

  // The first character of each node, in list order.
  static std::u16string Initials(const RNEXT* list) {
    // On a list of rows this gives the ACCT initials. On a list of keys it does so for key 1 only,
    // since key 2 begins with the amount's sign.
    std::u16string out;
    for (; list != nullptr; list = list->pNext) out += list->pText[0];
    return out;
  }
};

TEST_F(DefinitionTest, ReadsByTheRecordsKey) {
  // The amount is left blank because key 1 needs only ACCT and PER. The read then fills the same
  // buffer with the stored row, whose amount is 13.00.
  std::u16string row = Row(u"D", u"");
  row.resize(ddf_->GetRecSize(), u' ');
  ASSERT_EQ(table_.Read(1, row.data(), Length(row), ddf_.get()), kTbOk);
  EXPECT_EQ(row.substr(30, 11), u"+0000013.00");
  EXPECT_EQ(table_.ReadNext(1, row.data(), Length(row), ddf_.get()), kTbOk);
  EXPECT_EQ(row[0], u'F');
  // Nothing follows F. The failed step leaves F as the starting point, so the ReadPrev after it
  // gives D and not B.
  EXPECT_EQ(table_.ReadNext(1, row.data(), Length(row), ddf_.get()), kTbNotFound);
  EXPECT_EQ(table_.ReadPrev(1, row.data(), Length(row), ddf_.get()), kTbOk);
  EXPECT_EQ(row[0], u'D');
  EXPECT_EQ(table_.ChkIfRecExists(1, row.data(), ddf_.get()), kTbOk);
  EXPECT_EQ(table_.Read(0, row.data(), Length(row), ddf_.get()), kTbFail);
  EXPECT_EQ(table_.Read(1, row.data(), Length(row) - 1, ddf_.get()), kTbShortBuffer);

  // A packed wide key: ACCT's 10 characters and PER's 6.
  uint32_t key_length = 0;
  ASSERT_EQ(table_.GetKeyLen(1, &key_length, ddf_.get()), kTbOk);
  EXPECT_EQ(key_length, 16u);
  std::u16string packed(16, u'\0');
  EXPECT_EQ(table_.GetKeyData(1, row.data(), Length(row), packed.data(), 15, ddf_.get()),
            kTbShortBuffer);
  ASSERT_EQ(table_.GetKeyData(1, row.data(), Length(row), packed.data(), 16, ddf_.get()), kTbOk);
  EXPECT_EQ(packed, u"D         202401");
  EXPECT_EQ(table_.ReadNextByKey(1, packed.data(), row.data(), Length(row), ddf_.get()), kTbOk);
  EXPECT_EQ(row[0], u'F');
  // The step starts from the packed key, not from the row just read: the buffer holds F by now,
  // yet the row before the key's D is B.
  EXPECT_EQ(table_.ReadPrevByKey(1, packed.data(), row.data(), Length(row), ddf_.get()), kTbOk);
  EXPECT_EQ(row[0], u'B');

  // Delete goes by key 1 whatever order is selected.
  table_.SelectKeyIndex(2);
  // The amount differs on purpose from the stored 15.00. A deletion that went by the selected key
  // 2 would not find this row, but ACCT and PER still match.
  row = Row(u"F", u"+0000099.00");
  EXPECT_EQ(table_.Delete(row.data(), Length(row), ddf_.get()), kTbOk);
  EXPECT_EQ(table_.ChkIfRecExists(1, row.data(), ddf_.get()), kTbNotFound);
  EXPECT_EQ(table_.Delete(row.data(), Length(row), ddf_.get()), kTbNotFound);
}

TEST_F(DefinitionTest, BatchesComeInKeyOrderBothWays) {
  LPMEM pool;
  MemCreate(&pool, 1024);
  RNEXT* rows = nullptr;
  RNEXT* keys = nullptr;
  uint32_t count = 0;
  std::u16string from = Row(u"D", u"+0000013.00");
  // The batch includes the starting row itself. Three rows are asked for and only D and F are
  // left, which still counts as success, with the count telling how many came.
  EXPECT_EQ(table_.ReadNextRange(1, from.data(), Length(from), 3, &count, &rows, &keys, &pool,
                                 ddf_.get()),
            kTbOk);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(Initials(rows), u"DF");
  EXPECT_EQ(Initials(keys), u"DF");
  EXPECT_EQ(keys->ulLen, 16u);
  CodeBaseTB::DestroyRNextEx(&pool, &rows, &keys);
  EXPECT_EQ(rows, nullptr);

  std::u16string to = Row(u"F", u"");
  // A batch read backwards from F takes F and the row before it, but its list still runs in
  // ascending key order: D, then F.
  EXPECT_EQ(
      table_.ReadPrevRange(1, to.data(), Length(from), 2, &count, &rows, &keys, &pool, ddf_.get()),
      kTbOk);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(Initials(rows), u"DF");
  EXPECT_EQ(Initials(keys), u"DF");
  CodeBaseTB::DestroyRNextEx(&pool, &rows, &keys);

  // The same reads from packed wide keys; key 2 packs AMT's number before ACCT.
  for (const uint32_t k : {1u, 2u}) {
    // Key 1 packs 10 + 6 = 16 characters, key 2 packs 11 of AMT and 10 of ACCT, 21 in all.
    std::u16string packed(k == 1 ? 16 : 21, u'\0');
    ASSERT_EQ(
        table_.GetKeyData(k, from.data(), Length(from), packed.data(), Length(packed), ddf_.get()),
        kTbOk);
    EXPECT_EQ(
        table_.ReadNextRangeByKey(k, packed.data(), 3, &count, &rows, &keys, &pool, ddf_.get()),
        kTbOk);
    EXPECT_EQ(Initials(rows), u"DF") << k;
    CodeBaseTB::DestroyRNextEx(&pool, &rows, &keys);
    EXPECT_EQ(
        table_.ReadPrevRangeByKey(k, packed.data(), 3, &count, &rows, &keys, &pool, ddf_.get()),
        kTbOk);
    EXPECT_EQ(Initials(rows), u"BD") << k;
    // The first node is the lowest key, B's. Under key 2 its first 11 characters are B's amount,
    // 11.00.
    EXPECT_EQ(std::u16string(keys->pText, keys->ulLen).substr(0, k == 1 ? 1 : 11),
              k == 1 ? u"B" : u"+0000011.00");
    CodeBaseTB::DestroyRNextEx(&pool, &rows, &keys);
  }

  // A range needs a starting row that exists. C is missing, so nothing is returned even though D
  // and F sort after it.
  std::u16string missing = Row(u"C", u"");
  EXPECT_EQ(table_.ReadNextRange(1, missing.data(), Length(from), 3, &count, &rows, &keys, &pool,
                                 ddf_.get()),
            kTbNotFound);
  EXPECT_EQ(table_.ReadAll(2, nullptr, 0, &count, &rows, &keys, &pool, ddf_.get()), kTbOk);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(Initials(rows), u"BDF");
  CodeBaseTB::DestroyRNextEx(&pool, &rows, &keys);
  // Each batch above went back to the pool through DestroyRNextEx, so nothing may still be in use
  // when the pool is destroyed.
  EXPECT_EQ(pool.lUsage, 0);
  MemDestroy(pool);
}

// A batch that a failed move cuts short, or cannot start, is not handed out as a whole one.
TEST_F(LedgerTest, BatchesThatAMoveFailsGiveItsCode) {
  // Enough rows to spread a tag over several leaves, which the damage further down relies on.
  for (int i = 0; i < 1000; ++i) {
    char acct[8];
    std::snprintf(acct, sizeof acct, "A%04d", i);
    Append(LedgerRecord(Wide(acct), "202401", "20240101000000", "+0000001.00"));
  }
  LPMEM pool;
  MemCreate(&pool, 1024);
  RNEXT* rows = nullptr;
  RNEXT* keys = nullptr;
  // A value that no call here would give, so that the zero expected after a failure proves the
  // count was reset.
  uint32_t count = 7;
  // A change that the first move cannot write: the row renamed as the next one.
  std::u16string from = Row(u"A0000", u"+0000001.00");
  ASSERT_EQ(table_.Read(1, from.data(), static_cast<uint32_t>(from.size()), ddf_.get()), kTbOk);
  std::u16string taken = u"A0001";
  taken.resize(10, u' ');
  // SetField only changes the current row in memory. The next move has to write it first, and
  // there key 1 refuses a second A0001.
  ASSERT_EQ(table_.SetField(1, kModeText, taken.data()), kTbOk);
  EXPECT_EQ(table_.ReadAll(1, nullptr, 0, &count, &rows, &keys, &pool, ddf_.get()), r4unique);
  ASSERT_EQ(table_.SetField(1, kModeText, taken.data()), kTbOk);
  EXPECT_EQ(table_.ReadNextRange(1, from.data(), static_cast<uint32_t>(from.size()), 5, &count,
                                 &rows, &keys, &pool, ddf_.get()),
            r4unique);
  EXPECT_EQ(count, 0u);
  // The refused change is gone once the call has failed, so this read can move freely and returns
  // all 1000 rows.
  ASSERT_EQ(table_.ReadAll(1, nullptr, 0, &count, &rows, &keys, &pool, ddf_.get()), kTbOk);
  EXPECT_EQ(count, 1000u);
  CodeBaseTB::DestroyRNextEx(&pool, &rows, &keys);

  // Every leaf after the first of its tag holds more entries than a block can.
  ASSERT_EQ(table_.Close(false), kTbOk);
  // At least one leaf must have been damaged, or the read below would meet no error. The first
  // leaf stays intact, so the read collects rows before it fails and has to give them back: null
  // lists, a zero count and no pool usage.
  ASSERT_GT(DamageLeavesAfterTheFirst(dir_ / "ledger.cdx"), 0);
  ASSERT_EQ(table_.Open(nullptr), kTbOk);
  count = 7;
  EXPECT_LT(table_.ReadAll(1, nullptr, 0, &count, &rows, &keys, &pool, ddf_.get()), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(rows, nullptr);
  EXPECT_EQ(keys, nullptr);
  EXPECT_EQ(pool.lUsage, 0);
  MemDestroy(pool);
}

TEST_F(DefinitionTest, ColumnsAreCutAndPutByNameOrIndex) {
  std::u16string row = Row(u"AB\t ", u"+0000001.00");
  char16_t buffer[12];
  // With the last argument true, trailing blanks are cut, the tab as well as the spaces. With
  // false, all 10 characters are kept.
  EXPECT_EQ(table_.GetColumnData(u"ACCT", row.data(), Length(row), buffer, 12, ddf_.get(), true),
            kTbOk);
  EXPECT_EQ(std::u16string(buffer), u"AB");
  EXPECT_EQ(table_.GetColumnData(0u, row.data(), Length(row), buffer, 12, ddf_.get(), false),
            kTbOk);
  EXPECT_EQ(std::u16string(buffer, 10), u"AB\t       ");
  // The buffer is measured against the column's full width of 10, so 9 is refused although the
  // trimmed text has only two characters.
  EXPECT_EQ(table_.GetColumnData(u"ACCT", row.data(), Length(row), buffer, 9, ddf_.get(), true),
            kTbFail);
  EXPECT_EQ(table_.GetColumnData(u"acct", row.data(), Length(row), buffer, 12, ddf_.get(), true),
            kTbFail);
  EXPECT_EQ(table_.SetColumnData(u"AMT", row.data(), Length(row), u"-0000002.00", 11, ddf_.get()),
            kTbOk);
  EXPECT_EQ(row.substr(30, 11), u"-0000002.00");
  uint32_t length = 0;
  // Column indexes here start at 0, so AMT is 3 and 5 is past the end. The field numbers of
  // GetColNo and the typed readers start at 1, where AMT is 4.
  EXPECT_EQ(table_.GetColumnLen(3u, &length, ddf_.get()), kTbOk);
  EXPECT_EQ(length, 11u);
  // The length of a binary column is in bytes. Its 7 bytes take only 4 of the record's 45 places,
  // two bytes to a place.
  EXPECT_EQ(table_.GetColumnLen(u"BLOB", &length, ddf_.get()), kTbOk);
  EXPECT_EQ(length, 7u);
  EXPECT_EQ(table_.GetColumnLen(5u, &length, ddf_.get()), kTbFail);
  EXPECT_EQ(table_.GetRecordLen(&length, ddf_.get()), kTbOk);
  EXPECT_EQ(length, 45u);
  EXPECT_EQ(table_.InitRec(row.data(), Length(row)), kTbOk);
  EXPECT_EQ(row, std::u16string(45, u' '));
}

TEST(CodeBaseTBColumns, ABinaryColumnReachesNoFurtherThanItsPlaces) {
  // Seven bytes of binary take four places of the record, whichever column follows.
  CodeBaseTB table(nullptr, u"none.dbf");
  const auto first = MakeDDF({Binary(u"BIN", 7), Text(u"NAME", 3)}, {});
  std::u16string row = u"abcdXYZ";
  // Seven characters are offered but only the first four fit the column's places; writing more
  // would overwrite NAME.
  EXPECT_EQ(table.SetColumnData(u"BIN", row.data(), 7, u"0123456", 7, first.get()), kTbOk);
  EXPECT_EQ(row, u"0123XYZ");
  char16_t buffer[8];
  ASSERT_EQ(table.GetColumnData(0u, row.data(), 7, buffer, 8, first.get(), false), kTbOk);
  EXPECT_EQ(std::u16string(buffer, 8), std::u16string(u"0123\0\0\0\0", 8));

  // Last in the record, it is read whole, and the stream stops at the record's end.
  const auto last = MakeDDF({Text(u"NAME", 3), Binary(u"BIN", 7)}, {});
  const std::u16string record = u"XYZabcd";
  // The extra Qs lie past the record's end. RecordToStream is given no record length, so one of
  // them would show up in the stream if it read too far.
  const std::u16string beyond = record + u"QQQ";
  ASSERT_EQ(table.GetColumnData(u"BIN", record.data(), 7, buffer, 8, last.get(), false), kTbOk);
  EXPECT_EQ(std::u16string(buffer, 4), u"abcd");
  char* stream = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(table.RecordToStream(beyond.data(), &stream, &size, last.get()), kTbOk);
  // NAME takes a length byte and 3 * 2 bytes, BIN a length byte and 4 * 2 bytes: 15 in all, with
  // BIN's length at offset 7.
  ASSERT_EQ(size, 1u + 6 + 1 + 8);
  EXPECT_EQ(stream[7], 8);
  EXPECT_EQ(std::string(stream + 8, 8), std::string("a\0b\0c\0d\0", 8));
  table.FreeBlock(stream, size);
}

TEST(CodeBaseTBStream, LongTextsTakeAThreeByteLength) {
  DDFFmt ddf;
  for (const auto& [name, length] : {std::pair{u"LONG", 250u}, std::pair{u"SHORT", 3u}}) {
    const uint32_t f = ddf.CreateField();
    ddf.SetFieldColID(f, name);
    ddf.SetFieldAttribute(f, kModeText, length, length, length, 0);
  }
  std::u16string row = std::u16string(200, u'x') + std::u16string(50, u' ') + u"ab ";
  CodeBaseTB table(nullptr, u"none.dbf");
  char* stream = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(table.RecordToStream(row.data(), &stream, &size, &ddf), kTbOk);
  ASSERT_EQ(size, 3u + 400 + 1 + 4);
  // After trimming, LONG has 200 characters or 400 bytes, which is 0x190. That is too much for one
  // byte, so an FF mark comes first and then the length, low byte first: 90 01.
  EXPECT_EQ(std::string(stream, 3), std::string("\xFF\x90\x01", 3));
  EXPECT_EQ(stream[3], 'x');
  EXPECT_EQ(stream[4], '\0');
  // SHORT starts at 3 + 400 = 403. The literal is split after \x04 because the letter a is a hex
  // digit and would otherwise be read as part of the escape.
  EXPECT_EQ(std::string(stream + 403, 5), std::string("\x04"
                                                      "a\0b\0",
                                                      5));
  uint32_t at = 403;
  unsigned char length = 0;
  // Unpacking moves the offset past the bytes it took, from 403 to 404, so calls can follow one
  // another through a stream.
  EXPECT_EQ(CodeBaseTB::UnPackBytes(stream, &at, 1, &length), kTbOk);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(at, 404u);
  EXPECT_EQ(CodeBaseTB::UnPackBytes(stream, &at, 1, nullptr), kTbFail);
  table.FreeBlock(stream, size);
}

TEST_F(DefinitionTest, TypedReadersTakeTheirOwnFieldKinds) {
  const std::string raw =
      LedgerRecord(u"Z", "202403", "20240315103045", "-0000012.50", std::string("\x01\x02\x03", 3));
  Append(raw);
  int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0;
  EXPECT_EQ(table_.ReadPeriodField(2, &a, &b), kTbOk);
  EXPECT_EQ(std::pair(a, b), std::pair(2024, 3));
  EXPECT_EQ(table_.ReadPeriodField(1, &a, &b), kTbWrongKind);  // 'Z' but 20 bytes wide
  ASSERT_EQ(table_.ReadDateField(3, &a, &b, &c, &d, &e, &f, &g), kTbOk);
  EXPECT_EQ(std::vector<int32_t>({a, b, c, d, e, f, g}),
            std::vector<int32_t>({2024, 3, 15, 10, 30, 45, 0}));
  EXPECT_EQ(table_.ReadDateField(4, &a, &b, &c, &d, &e, &f, &g), kTbWrongKind);
  char16_t text[12] = {};
  EXPECT_EQ(table_.ReadNumField(4, text, 12), kTbOk);
  EXPECT_EQ(std::u16string(text), u"-0000012.50");
  EXPECT_EQ(table_.ReadNumField(4, text, 10), kTbShortBuffer);
  EXPECT_EQ(table_.ReadNumField(1, text, 12), kTbWrongKind);
  // The check goes by the field's width of 10, not by the stored text: "Z" alone would fit in 9.
  EXPECT_EQ(table_.ReadTCharField(1, text, 9), kTbShortBuffer);
  EXPECT_EQ(table_.ReadTCharField(3, text, 12), kTbWrongKind);
  EXPECT_EQ(table_.ReadTCharField(0, text, 12), kTbFail);
  EXPECT_EQ(table_.ReadTCharField(6, text, 12), kTbFail);
  const char* bytes = nullptr;
  ASSERT_EQ(table_.ReadBinaryField(5, &bytes), kTbOk);
  // The data may contain zero bytes, so the comparison takes an explicit length. The byte after
  // the three given ones reads as zero.
  EXPECT_EQ(std::string(bytes, 4), std::string("\x01\x02\x03\x00", 4));

  uint32_t number = 0;
  EXPECT_EQ(table_.GetColNo(u"AMT", &number), kTbOk);
  EXPECT_EQ(number, 4u);
  EXPECT_EQ(table_.GetColNo(u"NONE", &number), kTbFail);
  LPMEM pool;
  MemCreate(&pool, 256);
  CB_COL_INFO info{};
  ASSERT_TRUE(table_.GetColInfo(&info, u"AMT", &pool));
  EXPECT_EQ(std::u16string(info.name), u"AMT");
  EXPECT_EQ(info.number, 4);
  EXPECT_EQ(info.kind, 3);
  EXPECT_EQ(info.width, 11);
  EXPECT_EQ(info.decimals, 2);
  EXPECT_EQ(info.offset, 20 + 12 + 2 * 14);  // the virtual record's bytes before it
  EXPECT_FALSE(table_.GetColInfo(&info, 6u, &pool));
  MemDestroy(pool);
}

TEST(CodeBaseTBReaders, TheDigitsAfterTheSecondsAreFractionsOfASecond) {
  // Date fields that keep one, two and three digits after the seconds.
  const auto ddf = MakeDDF({Date(u"D7", 7), Date(u"D8", 8), Date(u"D9", 9)}, {});
  TestDir dir;
  Context code;
  const std::u16string path = Wide(dir / "dates.dbf");
  CodeBaseTB table(code.get(), path.c_str());
  ASSERT_EQ(table.Open(ddf.get()), kTbOk);
  // The three values follow each other with no separator, 15 + 16 + 17 = 48 bytes, and each field
  // is found by its width alone.
  const std::string raw =
      "202403151030455"
      "2024031510304578"
      "20240315103045789";
  ASSERT_EQ(table.WriteRec(raw.data(), static_cast<uint32_t>(raw.size()), true), kTbOk);
  const struct {
    uint32_t field;
    int32_t milli;
  } cases[] = {{1, 500}, {2, 780}, {3, 789}};
  // The digits count as decimal places of a second, not as a plain number: 5 means 500
  // milliseconds, 78 means 780 and 789 stays 789.
  for (const auto& c : cases) {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milli = -1;
    ASSERT_EQ(table.ReadDateField(c.field, &year, &month, &day, &hour, &minute, &second, &milli),
              kTbOk);
    EXPECT_EQ(std::vector<int32_t>({year, month, day, hour, minute, second, milli}),
              std::vector<int32_t>({2024, 3, 15, 10, 30, 45, c.milli}))
        << c.field;
  }
}

}  // namespace
}  // namespace merovane::testing
