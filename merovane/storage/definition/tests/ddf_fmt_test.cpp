#include "storage/definition/ddf_fmt.h"

#include <gtest/gtest.h>

#include "storage/definition/tran_info.h"

namespace merovane {
namespace {

// The SYSCLASSID layout: three text fields of 55, 55 and 50 characters.
void BuildClassTable(DDFFmt* ddf) {
  const struct {
    const char16_t* name;
    uint32_t length;
  } fields[] = {{u"DataBase", 55}, {u"TableName", 55}, {u"ClassID", 50}};
  for (const auto& f : fields) {
    const uint32_t number = ddf->CreateField();
    ASSERT_NE(number, 0u);
    ASSERT_TRUE(ddf->SetFieldColID(number, f.name));
    ASSERT_TRUE(ddf->SetFieldAttribute(number, kModeText, f.length, f.length, f.length, 0));
  }
}

TEST(DDFFmt, PositionsFieldsInTheOrderTheyAreGiven) {
  DDFFmt ddf;
  BuildClassTable(&ddf);
  EXPECT_EQ(ddf.GetRecSize(), 160u);
  EXPECT_EQ(ddf.GetDDFField(1)->StartPos, 1u);
  EXPECT_EQ(ddf.GetDDFField(2)->StartPos, 56u);
  EXPECT_EQ(ddf.GetDDFField(3)->StartPos, 111u);
  EXPECT_EQ(ddf.GetDDFField(0), nullptr);
  EXPECT_EQ(ddf.GetDDFField(4), nullptr);
  EXPECT_EQ(ddf.GetDDFField_by_Col(u"TableName")->ulFieldNo, 2u);
  EXPECT_EQ(ddf.GetDDFField_by_Col(u"tablename"), nullptr);
  EXPECT_EQ(ddf.GetDDFField_by_Col(nullptr), nullptr);
  // 3 per text field plus 2 × name length + 1 per name.
  EXPECT_EQ(ddf.GetHeaderFieldInfoLen(), 3 * 3 + (2 * 8 + 1) + (2 * 9 + 1) + (2 * 7 + 1));
}

TEST(DDFFmt, BinaryAndNumericFieldsAdvanceByTheirOwnRules) {
  DDFFmt ddf;
  const uint32_t binary = ddf.CreateField();
  ASSERT_TRUE(ddf.SetFieldAttribute(binary, kModeBinary, 7, 99, 7, 0));
  EXPECT_EQ(ddf.GetDDFField(binary)->StorLen, 4u);
  EXPECT_EQ(ddf.GetRecSize(), 4u);
  EXPECT_EQ(ddf.GetPackedRecSize(), 6u);
  const uint32_t numeric = ddf.CreateField();
  ASSERT_TRUE(ddf.SetFieldAttribute(numeric, kModeNumeric, 11, 10, 8, 2));
  EXPECT_EQ(ddf.GetDDFField(numeric)->StartPos, 5u);
  EXPECT_EQ(ddf.GetDDFField(numeric)->ulStorStart, 5u);
  const uint32_t next = ddf.CreateField();
  ASSERT_TRUE(ddf.SetFieldAttribute(next, kModePeriod, 6, 6, 6, 0));
  EXPECT_EQ(ddf.GetDDFField(next)->StartPos, 16u);     // numeric advances by ActLen
  EXPECT_EQ(ddf.GetDDFField(next)->ulStorStart, 15u);  // storage by StorLen
  EXPECT_FALSE(ddf.SetFieldAttribute(9, kModeText, 1, 1, 1, 0));
}

// Attributes that would carry the record past 32-bit offsets are refused and change nothing:
// the next field's place would wrap to 0, which reads as a field never placed.
TEST(DDFFmt, AttributesPastThirtyTwoBitOffsetsAreRefused) {
  DDFFmt ddf;
  const uint32_t first = ddf.CreateField();
  ASSERT_TRUE(ddf.SetFieldAttribute(first, kModeText, 12, 12, 12, 0));
  const uint32_t second = ddf.CreateField();
  EXPECT_FALSE(ddf.SetFieldAttribute(second, kModeText, 5, UINT32_MAX, 5, 0));
  EXPECT_FALSE(ddf.SetFieldAttribute(second, kModeNumeric, UINT32_MAX - 5, 9, 8, 0));
  EXPECT_EQ(ddf.GetDDFField(second)->StartPos, 0u);
  EXPECT_FALSE(ddf.SetFieldAttribute(first, kModeText, 12, UINT32_MAX, 12, 0));  // again
  EXPECT_EQ(ddf.GetDDFField(first)->StorLen, 12u);
  EXPECT_EQ(ddf.GetRecSize(), 12u);
  EXPECT_EQ(ddf.GetPackedRecSize(), 16u);
  ASSERT_TRUE(ddf.SetFieldAttribute(second, kModeText, 4, 4, 4, 0));
  EXPECT_EQ(ddf.GetDDFField(second)->StartPos, 13u);
}

TEST(DDFFmt, KeySetsTakeTheirFieldsLengthsAndSortByFieldNumber) {
  DDFFmt ddf;
  BuildClassTable(&ddf);
  const uint32_t key = ddf.CreateKeySet();
  ASSERT_TRUE(ddf.SetKeyColNum(key, 3));
  ASSERT_TRUE(ddf.SetKeyInfo(key, 1, 3, 1, 1));
  ASSERT_TRUE(ddf.SetKeyInfo(key, 2, 1, 1, 1));
  ASSERT_TRUE(ddf.SetKeyInfo(key, 3, 2, 1, 1));
  const DDFKEYSET* set = ddf.GetDDFKeySet(key);
  EXPECT_EQ(set->ulKeyLen, 160u);
  EXPECT_EQ(set->pKeyInfo[0].ContLen, 50u);
  EXPECT_EQ(set->pKeyInfo[1].ulKeyOffset, 50u);
  EXPECT_EQ(set->pKeyInfo[1].StartPos, 1u);
  EXPECT_EQ(set->pKeyInfo[2].ulKeyOffset, 105u);
  ddf.SortKeyInfoArray();
  EXPECT_EQ(set->pSortKeyInfo[0].ulFieldNo, 1u);
  EXPECT_EQ(set->pSortKeyInfo[1].ulFieldNo, 2u);
  EXPECT_EQ(set->pSortKeyInfo[2].ulFieldNo, 3u);
  EXPECT_EQ(set->pKeyInfo[0].ulFieldNo, 3u);  // key order untouched
  EXPECT_EQ(ddf.GetHeaderKeyInfoCount(), 1 + 3);

  // A missing field keeps what was passed and adds nothing to the key; zeros are refused.
  const uint32_t other = ddf.CreateKeySet();
  ASSERT_TRUE(ddf.SetKeyColNum(other, 2));
  EXPECT_TRUE(ddf.SetKeyInfo(other, 1, 7, 12, 34));
  EXPECT_EQ(ddf.GetDDFKeySet(other)->pKeyInfo[0].StartPos, 12u);
  EXPECT_EQ(ddf.GetDDFKeySet(other)->ulKeyLen, 0u);
  EXPECT_FALSE(ddf.SetKeyInfo(other, 2, 0, 1, 1));
  EXPECT_FALSE(ddf.SetKeyInfo(other, 3, 1, 1, 1));  // beyond the key set's places
  EXPECT_FALSE(ddf.SetKeyColNum(9, 1));
  // A count whose entries cannot be had leaves the key set without a count.
  const uint32_t huge = ddf.CreateKeySet();
  EXPECT_FALSE(ddf.SetKeyColNum(huge, 0x7FFFFFFF));
  EXPECT_EQ(ddf.GetDDFKeySet(huge)->ulFieldNum, 0u);
  EXPECT_EQ(ddf.GetHeaderKeyInfoCount(), 1 + 3 + 1 + 2 + 1);
}

TEST(DDFFmt, ReservedItemsKeepTheirOrderAndASharedPoolOutlivesIt) {
  QzMem pool(4096, u"Test");
  {
    DDFFmt ddf(&pool);
    const uint8_t first[] = {1, 2, 3};
    ASSERT_TRUE(ddf.AddReservBuf(40, first, sizeof first));
    ASSERT_TRUE(ddf.AddReservBuf(41, nullptr, 0));
    const RESERVFIELD* item = ddf.GetReservList();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->DataID, 40u);
    EXPECT_EQ(item->pData[2], 3);
    EXPECT_EQ(item->pNext->DataID, 41u);
    EXPECT_TRUE(ddf.SetRecID(u"LEDGER"));
    EXPECT_FALSE(ddf.SetRecID(nullptr));
    BuildClassTable(&ddf);
  }
  // Everything the definition took from the shared pool went back to it.
  EXPECT_EQ(pool.QzMemUsage(), 0);
  void* block = pool.QzAlloc(10);
  EXPECT_NE(block, nullptr);
  pool.QzFree(block, 10);
}

TEST(DDFTranInfo, GrantsOneOwnerAndCountsUsers) {
  DDFTranInfo gate;
  EXPECT_TRUE(gate.IsGateOpen());
  EXPECT_FALSE(gate.OpenGate());
  EXPECT_TRUE(gate.CloseGate());
  EXPECT_FALSE(gate.IsGateOpen());
  EXPECT_TRUE(gate.OpenGate());
  EXPECT_TRUE(gate.TranLock(1, 2));
  EXPECT_TRUE(gate.TranLock(1, 2));
  EXPECT_FALSE(gate.TranLock(1, 3));
  EXPECT_TRUE(gate.IsTranUser(1, 2));
  EXPECT_FALSE(gate.TranUnlock(1, 3));
  EXPECT_TRUE(gate.TranUnlock(1, 2));
  EXPECT_TRUE(gate.TranUnlock(1, 3));  // not held
  EXPECT_FALSE(gate.DecUsrCnt());
  gate.IncUsrCnt();
  EXPECT_TRUE(gate.DecUsrCnt());
  EXPECT_EQ(gate.GetUsrCnt(), 0u);
}

}  // namespace
}  // namespace merovane
