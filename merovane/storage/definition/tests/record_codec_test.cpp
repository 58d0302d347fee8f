// Layout packets, record codecs and virtual-table operations of a definition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/definition/ddf_fmt.h"
#include "storage/definition/tests/ddf_builder.h"

namespace merovane {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::FillDDF;

// The packet is a two-byte section length and the columns, then a second length and the keys. For
// CODE the column section is 1 name length + 8 name bytes + 3 type bytes = 12, the key section is
// 2 (one column, number 1), and with both length fields the total is 18.
TEST(QueryClass, ColumnsKeysAndHeaderInBytes) {
  DDFFmt ddf;
  FillDDF(ddf, {{u"CODE", kModeText, 10, 10, 10, 0}}, {{1}});
  ASSERT_EQ(ddf.GetQueryLength(), 18u);
  Bytes packet(18);
  ASSERT_EQ(ddf.GetQueryClass(packet.data(), packet.size(), true), 18u);
  const Bytes expected = {12, 0, 8, 'C', 0, 'O', 0, 'D', 0, 'E', 0, 1, 10, 0, 2, 0, 1, 1};
  EXPECT_EQ(packet, expected);
  // One byte per name character saves four bytes, so the section length drops from 12 to 8 and the
  // packet from 18 to 14.
  Bytes narrow(18);
  narrow.resize(ddf.GetQueryClass(narrow.data(), narrow.size(), false));
  EXPECT_EQ(narrow, (Bytes{8, 0, 4, 'C', 'O', 'D', 'E', 1, 10, 0, 2, 0, 1, 1}));
  // One byte too few gives 0 rather than a shortened packet.
  EXPECT_EQ(ddf.GetQueryClass(packet.data(), 17, true), 0u);

  DDFFmt header;
  header.SetTabID(u"T");
  header.SetVersion(2);
  ASSERT_EQ(header.GetHeaderInfoLength(true), 14u);
  Bytes block(14);
  ASSERT_EQ(header.GetHeaderInfo(block.data(), block.size(), true), 14u);
  // The leading 2 is the byte length of T in UTF-16 and the later 2 is the version; the other
  // values are zero on this definition.
  EXPECT_EQ(block, (Bytes{2, 0, 'T', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(header.GetHeaderInfo(block.data(), 13, true), 0u);
}

TEST(QueryClass, SectionLengthsTellWhatWasWritten) {
  DDFFmt ddf;
  FillDDF(ddf, {{u"LONGER", kModeText, 2, 2, 2, 0}}, {{1}});
  ddf.SetFieldColID(1, u"A");  // named again: only the last name counts
  ddf.SetFieldAttribute(ddf.CreateField(), kModePeriod, 7, 6, 6, 0);  // a field without a name
  Bytes packet(64);
  packet.resize(ddf.GetQueryClass(packet.data(), packet.size(), true));
  // Field 1 takes 3 name and 3 type bytes; the unnamed field takes a zero name length and a single
  // type byte, which makes 8.
  const Bytes expected = {8, 0, 2, 'A', 0, 1, 2, 0, 0, 4,  // both columns: 8 bytes
                          2, 0, 1, 1};
  EXPECT_EQ(packet, expected);
  // The sum is 7, not the 8 of the packet, because the zero name byte of the unnamed field is not
  // counted.
  EXPECT_EQ(ddf.GetHeaderFieldInfoLen(), 3 + 3 + 1);  // name A, a text, a period

  // Fields with neither name nor type take a name byte each that the length does not count:
  // a buffer of that length is refused, and nothing is written past it.
  DDFFmt bare;
  for (int i = 0; i < 3; ++i) bare.CreateField();
  // The extra last byte lies beyond the size passed in and must keep its 0xA5.
  Bytes small(bare.GetQueryLength() + 1, 0xA5);
  EXPECT_EQ(bare.GetQueryClass(small.data(), bare.GetQueryLength(), true), 0u);
  EXPECT_EQ(small.back(), 0xA5);
}

TEST(QueryClass, LookupsAndBackup) {
  DDFFmt ddf;
  FillDDF(ddf, {{u"Code", kModeText, 4, 4, 4, 0}, {u"AMT", kModeNumeric, 9, 9, 6, 2}}, {{2, 1}});
  ddf.SetRemark(u"kept out of the copy");
  // The second argument asks for an exact match of case: CODE finds the field named Code only when
  // it is false.
  EXPECT_EQ(ddf.GetFieldNo(u"CODE", false), 1u);
  EXPECT_EQ(ddf.GetFieldNo(u"CODE", true), 0u);
  EXPECT_TRUE(ddf.IsKeySetColumn(1, 2));
  EXPECT_FALSE(ddf.IsKeySetColumn(1, 3));
  // IsKeySet compares the column order as well, so the same two columns the other way round are
  // not this key.
  const uint8_t order[] = {2, 1}, other[] = {1, 2};
  EXPECT_TRUE(ddf.IsKeySet(2, order));
  EXPECT_FALSE(ddf.IsKeySet(2, other));
  DDFFmt* copy = ddf.GetBackup();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetRemark(), nullptr);
  EXPECT_EQ(copy->GetTotalFieldNum(), 2u);
  EXPECT_EQ(copy->GetDDFKeySet(1)->ulKeyLen, ddf.GetDDFKeySet(1)->ulKeyLen);
  EXPECT_EQ(std::u16string(copy->GetDDFField(2)->ColID), u"AMT");
  // The backup belongs to the caller, who deletes it.
  delete copy;
}

// The shared definition has a text of 10, a number of 7 (sign, 3 digits, point, 2 decimals), a
// date of 8 and a period of 6 characters, 31 in all. Its one key joins NAME and DAY, 18
// characters.
class RecordCodec : public ::testing::Test {
 protected:
  void SetUp() override {
    FillDDF(ddf,
            {{u"NAME", kModeText, 10, 10, 10, 0},
             {u"AMT", kModeNumeric, 7, 7, 3, 2},
             {u"DAY", kModeDate, 8, 8, 8, 0},
             {u"PER", kModePeriod, 7, 6, 6, 0}},
            {{1, 3}});
  }
  static std::u16string Record(std::u16string_view name, std::u16string_view amount,
                               std::u16string_view day, std::u16string_view period) {
    // The parts are joined without separators or padding, so each argument must already have its
    // field's full width.
    std::u16string record(name);
    return record.append(amount).append(day).append(period);
  }
  DDFFmt ddf;
};

// An entry in the packet is a field number, a byte length and the value. Text, dates and periods
// go out in UTF-16 here, but a number keeps its nibble form in either width.
TEST_F(RecordCodec, PacksARecordInBytesAndReadsItBack) {
  ASSERT_EQ(ddf.GetRecSize(), 10u + 7 + 8 + 6);
  const std::u16string record = Record(u"AB        ", u"-012.50", u"19000101", u"202403");
  uint8_t* packet = nullptr;
  // The last argument leaves two bytes free at the front, and the returned length includes them;
  // reading back therefore starts at packet + 2 with length - 2.
  const uint32_t length = ddf.PackRecField(record.c_str(), &packet, true, 2);
  ASSERT_GT(length, 2u);
  const Bytes expected = {0,   0,                           // left for the caller
                          1,   4,  'A',  0,    'B',  0,     // text without blanks
                          2,   4,  0x02, 0x00, 0x12, 0x50,  // -012.50: f 3, d 2
                          3,   16, '0',  0,    '0',  0,    '0', 0, '0', 0, '0', 0, '0', 0,
                          '0', 0,  '0',  0,  // the empty date
                          4,   12, '2',  0,    '0',  0,    '2', 0, '4', 0, '0', 0, '3', 0};
  EXPECT_EQ(Bytes(packet, packet + length), expected);

  std::u16string back(ddf.GetRecSize(), u'?');
  ASSERT_TRUE(ddf.UnStrRec(packet + 2, length - 2, back.data(), back.size(), true, nullptr));
  EXPECT_EQ(back, record);
  // A packet cut inside its last value keeps what came before and reads nothing past it.
  std::u16string cut(ddf.GetRecSize(), u'?');
  // The last entry still announces 12 bytes but 10 remain, so the whole period is dropped and its
  // place is blank rather than partly filled.
  ASSERT_TRUE(ddf.UnStrRec(packet + 2, length - 4, cut.data(), cut.size(), true, nullptr));
  EXPECT_EQ(cut, Record(u"AB        ", u"-012.50", u"19000101", u"      "));
  // The block is freed by its own start and full length, not by the position where reading began.
  ddf.FreePackRecField(packet, length);

  std::u16string empty(ddf.GetRecSize(), u'?');
  // An empty record is not all blanks: the number becomes a signed zero and the date 19000101.
  ASSERT_TRUE(ddf.InitRecBuf(empty.data(), empty.size()));
  EXPECT_EQ(empty, Record(u"          ", u"+000.00", u"19000101", u"      "));
}

// A record array has one slot per field, the value of field n at index n - 1. Packing the array
// again must give the same bytes as packing the record.
TEST_F(RecordCodec, RecordArraysAndKeys) {
  const std::u16string record = Record(u"XY        ", u"+123.40", u"20240315", u"202401");
  uint8_t* packet = nullptr;
  const uint32_t length = ddf.PackRecField(record.c_str(), &packet, false, 0);
  DDFUNREC* ary = nullptr;
  ASSERT_TRUE(ddf.UnStrRec_To_RecAry(packet, length, 4, &ary));
  EXPECT_EQ(Bytes(ary[0].pData, ary[0].pData + ary[0].usLen), (Bytes{'X', 'Y'}));
  uint8_t* again = nullptr;
  uint32_t again_length = 0;
  ASSERT_TRUE(ddf.RecAry_To_UnStrRec(ary, 4, &again, &again_length, false));
  EXPECT_EQ(Bytes(again, again + again_length), Bytes(packet, packet + length));
  ddf.FreePackRecField(again, again_length);
  // The array is freed with the slot count it was made with, here 4 and below 2.
  ddf.Free_RecAry(ary, 4);
  // Two slots: the values of fields 3 and 4 are passed over.
  ASSERT_TRUE(ddf.UnStrRec_To_RecAry(packet, length, 2, &ary));
  ddf.Free_RecAry(ary, 2);
  ddf.FreePackRecField(packet, length);

  char16_t key[19];
  // The key needs 10 + 8 characters and a terminator, so 19 places suffice and 18 are refused.
  ASSERT_TRUE(ddf.Pack_Key(1, record.c_str(), key, 19));
  EXPECT_EQ(std::u16string(key), u"XY        20240315");
  EXPECT_FALSE(ddf.Pack_Key(1, record.c_str(), key, 18));
  char16_t full[18];
  // This call takes its buffer size in bytes and needs no terminator: 18 characters, 36 bytes, are
  // enough.
  EXPECT_EQ(ddf.GetKeyFormFullRecord(record.c_str(), 1, full, sizeof full), 1);

  // A key-value packet: NAME "Q", then the highest value for DAY.
  const Bytes key_packet = {1, 1, 'Q', 3, 0xFF, 0xFF, 0xFF};
  ASSERT_TRUE(ddf.UnStrKey(1, key_packet.data(), key_packet.size(), key, 19, false));
  // The high mark replaces just the first character of the empty date, so 9000101 stays behind it.
  // The literal is split because a hex escape takes in all hex digits that follow, and 9000101
  // would become part of it.
  EXPECT_EQ(std::u16string(key), std::u16string(u"Q         \xFFFF") + u"9000101");
  char16_t empty_key[18];
  // The empty key fills all 18 places without a terminator, hence the explicit length in the
  // comparison.
  ASSERT_TRUE(ddf.InitKeyBuf(1, empty_key, 18));
  EXPECT_EQ(std::u16string(empty_key, 18), u"          19000101");
}

// Mode 99 stands for a type the codec has no value form for. Entries carry field numbers, so
// leaving one out must not shift those after it.
TEST(RecordCodecNumbers, AFieldWithoutValueFormKeepsTheOthersNumbers) {
  DDFFmt ddf;
  FillDDF(ddf,
          {{u"A", kModeText, 1, 1, 1, 0}, {u"X", 99, 1, 1, 1, 0}, {u"B", kModeText, 1, 1, 1, 0}},
          {{1}});
  uint8_t* packet = nullptr;
  const uint32_t length = ddf.PackRecField(u"a?b", &packet, false, 0);
  // Field 2 has no entry; field 3's entry still names field 3.
  EXPECT_EQ(Bytes(packet, packet + length), (Bytes{1, 1, 'a', 3, 1, 'b'}));
  std::u16string back(3, u'.');
  ASSERT_TRUE(ddf.UnStrRec(packet, length, back.data(), back.size(), false, nullptr));
  // The middle character comes back as a blank: neither the original '?' nor the filler remains.
  EXPECT_EQ(back, u"a b");
  ddf.FreePackRecField(packet, length);
}

TEST(RecordCodecNumbers, ANumberOfMoreDigitsThanAPacketCarriesHasNoValue) {
  // Digit counts as a damaged definition file may give them; 506 digits still fit.
  const struct {
    // With a head byte and two digits to a byte, 506 digits take 1 + 253 = 254 bytes and 507 take
    // 255. Both large pairs add up to 0xFFFFFFFF, where one more wraps to 0 in 32 bits.
    uint32_t front, dec;
    bool carried;
  } cases[] = {
      {506, 0, true},
      {507, 0, false},
      {0xFFFFFFFE, 1, false},
      {0x80000000, 0x7FFFFFFF, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.front);
    DDFFmt ddf;
    FillDDF(ddf,
            {{u"A", kModeText, 1, 1, 1, 0},
             {u"N", kModeNumeric, 5, 5, c.front, c.dec},
             {u"B", kModeText, 1, 1, 1, 0}},
            {{1}});
    std::u16string empty(7, u'?');
    ASSERT_TRUE(ddf.InitRecBuf(empty.data(), empty.size()));
    // The field is five characters wide whatever its digit count, so the empty number shows as its
    // first five characters, +0000. A number that cannot be carried leaves blanks.
    EXPECT_EQ(empty, c.carried ? u" +0000 " : u"       ");

    uint8_t* packet = nullptr;
    const uint32_t length = ddf.PackRecField(u"a+1234b", &packet, false, 0);
    // The bytes are copied so that the packet can be freed before the checks.
    const Bytes bytes(packet, packet + length);
    ddf.FreePackRecField(packet, length);
    if (!c.carried) {
      EXPECT_EQ(bytes, (Bytes{1, 1, 'a', 3, 1, 'b'}));
    }
    std::u16string back(7, u'?');
    ASSERT_TRUE(ddf.UnStrRec(bytes.data(), bytes.size(), back.data(), back.size(), false, nullptr));
    EXPECT_EQ(back, c.carried ? u"a+1234b" : u"a     b");

    // A value for the field in a packet is passed over.
    const Bytes given = {2, 2, 0x11, 0x23, 3, 1, 'c'};
    ASSERT_TRUE(ddf.UnStrRec(given.data(), given.size(), back.data(), back.size(), false, nullptr));
    EXPECT_EQ(back, c.carried ? u" +2300c" : u"      c");
    DDFUNREC* ary = nullptr;
    ASSERT_TRUE(ddf.UnStrRec_To_RecAry(given.data(), given.size(), 3, &ary));
    uint32_t again_length = 0;
    ASSERT_TRUE(ddf.RecAry_To_UnStrRec(ary, 3, &packet, &again_length, false));
    const Bytes again(packet, packet + again_length);
    ddf.FreePackRecField(packet, again_length);
    ddf.Free_RecAry(ary, 3);
    if (!c.carried) {
      // Field 1 had no entry to begin with, and the value given for field 2 is not packed again.
      EXPECT_EQ(again, (Bytes{3, 1, 'c'}));
    }
  }
}

TEST(RecordCodecKeys, AKeyPartOfNoFieldPlacedNear32BitsIsRefused) {
  // A key part naming no field keeps the start and length its definition file gives; this
  // one starts so near 2^32 that its end wraps back into the record.
  DDFFmt ddf;
  FillDDF(ddf, {{u"A", kModeText, 40, 40, 40, 0}}, {});
  const uint32_t key = ddf.CreateKeySet();
  ASSERT_TRUE(ddf.SetKeyColNum(key, 2));
  // 0xFFFFFFF0 + 0x20 wraps to 0x10, that is 16, which lies inside the 40 characters; a 32-bit
  // check of the end alone would accept it.
  ASSERT_TRUE(ddf.SetKeyInfo(key, 1, 99, 0xFFFFFFF0u, 0x20));
  ASSERT_TRUE(ddf.SetKeyInfo(key, 2, 1, 1, 1));
  ddf.SortKeyInfoArray();
  const std::u16string record(40, u'x');
  char16_t buffer[64];
  // Packing a key, cutting it from a full record and unpacking it must each refuse the key set.
  EXPECT_FALSE(ddf.Pack_Key(key, record.c_str(), buffer, 64));
  EXPECT_EQ(ddf.GetKeyFormFullRecord(record.c_str(), key, buffer, sizeof buffer), 0);
  const Bytes packet = {1, 1, 'Q'};
  EXPECT_FALSE(ddf.UnStrKey(key, packet.data(), packet.size(), buffer, 64, false));
}

// Three fields are bound to physical tables, linked and swapped; then packets of table 3 move into
// a virtual record array and back out.
TEST(VirtualTable, FieldsLinksAndMoves) {
  DDFFmt ddf;
  for (int i = 0; i < 3; ++i) {
    const uint32_t number = ddf.CreateField();
    ddf.SetFieldAttribute(number, kModeText, 2, 2, 2, 0);
  }
  EXPECT_TRUE(ddf.SetFieldColIDEx(1, u"A", u"P1", 1, 1));
  EXPECT_TRUE(ddf.SetFieldColIDEx(2, u"B", u"P2", 2, 5));
  EXPECT_TRUE(ddf.SetFieldColIDEx(3, u"C", u"P3", 3, 1));
  // The definition has three fields, so there is no field 4 to bind.
  EXPECT_FALSE(ddf.SetFieldColIDEx(4, u"D", u"P", 1, 1));
  EXPECT_EQ(ddf.GetVrtTableFieldNo(2, 5), 2u);
  EXPECT_EQ(ddf.GetVrtTableFieldNo(3, 7), 0u);
  ASSERT_TRUE(ddf.SetVrtTabRelation(2, 3, 7));
  EXPECT_EQ(ddf.GetVrtTableFieldNo(3, 7), 2u);
  ASSERT_TRUE(ddf.SwapVrtTableIdx(1, 2));
  // Fields 1 and 2 trade tables, while field 3 and the link of field 2 to table 3 stay as they
  // were.
  EXPECT_EQ(ddf.GetDDFField(1)->lPhyTabIndex, 2);
  EXPECT_EQ(ddf.GetDDFField(2)->lPhyTabIndex, 1);
  EXPECT_EQ(ddf.GetDDFField(3)->lPhyTabIndex, 3);

  // Table 3's packet: column 1 "cc", column 7 "rr", column 9 beyond its slots.
  const Bytes packet = {1, 2, 'c', 'c', 7, 2, 'r', 'r', 9, 1, 'z'};
  DDFUNREC* ary = ddf.Alloc_RecAry(3);
  // The value must come from the definition's own pool, because the replacing move and Free_RecAry
  // give it back there.
  ary[1].pData = static_cast<uint8_t*>(ddf.GetMem()->QzAlloc(1));
  ary[1].pData[0] = 'o';
  ary[1].usLen = 1;
  // Without replacing, field 2 keeps its 'o' while the empty slot of field 3 takes column 1; one
  // moved value is enough for true.
  ASSERT_TRUE(ddf.PackPhyRec_To_VrtRec(8, packet.data(), packet.size(), 3, ary, false));
  EXPECT_EQ(Bytes(ary[1].pData, ary[1].pData + ary[1].usLen), Bytes{'o'});  // kept
  EXPECT_EQ(Bytes(ary[2].pData, ary[2].pData + ary[2].usLen), (Bytes{'c', 'c'}));
  ASSERT_TRUE(ddf.PackPhyRec_To_VrtRec(8, packet.data(), packet.size(), 3, ary, true));
  EXPECT_EQ(Bytes(ary[1].pData, ary[1].pData + ary[1].usLen), (Bytes{'r', 'r'}));
  uint8_t out[16];
  uint32_t length = 0;
  ASSERT_TRUE(ddf.GetPhyRec_From_VrtRec(ary, 3, out, sizeof out, &length));
  // Entries follow the virtual field order, not the column order, so column 7 of field 2 precedes
  // column 1 of field 3.
  EXPECT_EQ(Bytes(out, out + length), (Bytes{7, 2, 'r', 'r', 1, 2, 'c', 'c'}));
  // The first entry takes 4 of the 5 bytes and the second needs 4 more, so the call fails.
  EXPECT_FALSE(ddf.GetPhyRec_From_VrtRec(ary, 3, out, 5, &length));
  ddf.Free_RecAry(ary, 3);

  const uint32_t set = ddf.CreateKeySet();
  ddf.SetKeyColNum(set, 2);
  ddf.SetKeyInfo(set, 1, 1, 1, 1);
  ddf.SetKeyInfo(set, 2, 3, 1, 1);
  int32_t table = 0;
  uint32_t count = 0;
  uint8_t numbers[2];
  EXPECT_EQ(ddf.VrtGetPhyPrmyKeyIdx(&table, &count, numbers), 2);  // tables 2 and 3
  // Moving field 3 to column 4 of table 2 puts both key columns in one table, and the numbers
  // returned are then its columns 1 and 4.
  ASSERT_TRUE(ddf.SetFieldColIDEx(3, u"C", u"P2", 2, 4));
  EXPECT_EQ(ddf.VrtGetPhyPrmyKeyIdx(&table, &count, numbers), 1);
  EXPECT_EQ(table, 2);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(Bytes(numbers, numbers + 2), (Bytes{1, 4}));
}

TEST(AccessRight, ReadersWritersAndTheTransaction) {
  DDFFmt ddf;
  EXPECT_EQ(ddf.GetAccessRight(1, 2, 0, false), 1u);
  // This right must be given back before the transaction below, which waits until no holder is
  // left; on a single thread that wait would not end.
  ddf.FreeAccessRight(1);
  EXPECT_EQ(ddf.GetAccessRight(0, 2, 1, true), 0u);  // a transaction names its client
  EXPECT_EQ(ddf.GetAccessRight(1, 2, 1, true), 2u);
  EXPECT_EQ(ddf.GetAccessRight(1, 3, 0, false), 0u);  // locked: only the owner
  EXPECT_EQ(ddf.GetAccessRight(1, 2, 0, false), 1u);
  EXPECT_FALSE(ddf.TranUnlock(1, 3));
  EXPECT_TRUE(ddf.TranUnlock(1, 2));
  // Unlocking does not return the rights taken during the transaction; each is freed separately
  // before the count is 0 again.
  ddf.FreeAccessRight(2);
  ddf.FreeAccessRight(1);
  EXPECT_EQ(ddf.GetTranInfo()->GetUsrCnt(), 0u);
  EXPECT_EQ(ddf.GetAccessRight(1, 3, 0, false), 1u);
}

}  // namespace
}  // namespace merovane
