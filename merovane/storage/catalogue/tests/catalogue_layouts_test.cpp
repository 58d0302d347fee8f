#include "storage/catalogue/catalogue_layouts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "catalogue_fixture.h"
#include "storage/definition/ddf_fmt.h"

namespace merovane {
namespace {

using testing::Padded;

// The bytes a key tag of key set 1 holds: text parts two bytes a character, numbers as
// STRZERO text of ActLen characters.
uint32_t KeyBytes(const DDFFmt& ddf) {
  const DDFKEYSET* key = ddf.GetDDFKeySet(1);
  uint32_t bytes = 0;
  for (uint32_t i = 0; i < key->ulFieldNum; ++i) {
    const DDFFIELD* field = key->pKeyInfo[i].pField;
    bytes += IsNumericMode(field->ModeType) ? field->ActLen : 2 * field->StorLen;
  }
  return bytes;
}

TEST(CatalogueLayouts, SizesFollowFromTheLayouts) {
  const struct {
    CatalogueTable table;
    const char16_t* name;
    uint32_t record, row, key, fields;
  } cases[] = {
      {CatalogueTable::kSysDatabase, u"SYSDATABASE", 55, 110, 110, 1},
      {CatalogueTable::kSysClassID, u"SYSCLASSID", 160, 320, 220, 3},
      {CatalogueTable::kYelt, u"YELT", 398, 774, 100, 7},
      {CatalogueTable::kYeltHeaderDetail, u"YELT_H_D", 272, 522, 111, 4},
      {CatalogueTable::kYeltDdf, u"YELT_DDF", 229, 389, 111, 10},
      {CatalogueTable::kYeltKey, u"YELT_KEY", 211, 411, 111, 5},
  };
  for (const auto& c : cases) {
    std::unique_ptr<DDFFmt> ddf(CreateCatalogueDDF(c.table));
    const std::u16string name = c.name;
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    EXPECT_EQ(CatalogueTableName(c.table), name);
    EXPECT_EQ(ddf->GetRecSize(), c.record);
    EXPECT_EQ(CatalogueRowLength(c.table), c.row);
    EXPECT_EQ(CatalogueRow(c.table).size(), c.row);
    EXPECT_EQ(KeyBytes(*ddf), c.key);
    EXPECT_EQ(ddf->GetTotalFieldNum(), c.fields);
    EXPECT_EQ(ddf->GetTotalKeyNum(), 1u);
    EXPECT_EQ(ddf->GetDDFVersion(), 1u);
    EXPECT_EQ(std::u16string(ddf->GetRecID()), CatalogueClassID(c.table));
    EXPECT_EQ(std::u16string(ddf->GetTabID()), CatalogueClassID(c.table));
  }
  EXPECT_EQ(std::u16string(CatalogueClassID(CatalogueTable::kSysClassID)), u"CBSYSCLASSID");
  EXPECT_EQ(std::u16string(CatalogueClassID(CatalogueTable::kYeltKey)), u"YELT_KEY");
}

TEST(CatalogueLayouts, ColumnTypeIsAThreeCharacterNumber) {
  std::unique_ptr<DDFFmt> ddf(CreateBodyDDF());
  const DDFFIELD* type = ddf->GetDDFField(catalogue_field::kColType);
  EXPECT_EQ(std::u16string(type->ColID), u"Col_Type");
  EXPECT_EQ(type->ActLen, 3u);
  const DDFFIELD* number = ddf->GetDDFField(catalogue_field::kFieldNo);
  EXPECT_EQ(number->ActLen, 11u);
  EXPECT_EQ(CatalogueColumns(CatalogueTable::kYeltDdf)[catalogue_field::kColType - 1].offset, 231u);
}

TEST(CatalogueRow, WritesTheStoredForms) {
  CatalogueRow row(CatalogueTable::kYeltDdf);
  EXPECT_TRUE(row.SetText(catalogue_field::kRecordID, u"X"));
  EXPECT_TRUE(row.SetNumber(catalogue_field::kFieldNo, 2));
  EXPECT_TRUE(row.SetText(catalogue_field::kColName, u"數量"));
  EXPECT_TRUE(row.SetNumber(catalogue_field::kColType, 18));
  const uint8_t description[] = {1, 2, 3};
  EXPECT_TRUE(row.SetBytes(catalogue_field::kColDspt, description));
  EXPECT_TRUE(row.SetNumber(catalogue_field::kColDsptLen, 3));
  const std::string bytes(row.data(), row.size());
  EXPECT_EQ(bytes.substr(0, 100), Padded(u"X", 50));
  EXPECT_EQ(bytes.substr(100, 11), "+0000000002");
  EXPECT_EQ(bytes.substr(111, 120), Padded(u"數量", 60));
  EXPECT_EQ(bytes.substr(231, 3), "+18");
  EXPECT_EQ(bytes.substr(234, 11), "+0000000000");
  EXPECT_EQ(bytes.substr(278, 100), std::string("\1\2\3", 3) + Padded(u"", 50).substr(3));
  EXPECT_EQ(bytes.substr(378, 11), "+0000000003");
}

TEST(CatalogueRow, RefusesWhatItsFieldsCannotHold) {
  CatalogueRow row(CatalogueTable::kYeltDdf);
  const std::string before(row.data(), row.size());
  EXPECT_FALSE(row.SetText(catalogue_field::kRecordID, std::u16string(51, u'a')));
  EXPECT_FALSE(row.SetText(catalogue_field::kFieldNo, u"1"));  // a number field
  EXPECT_FALSE(row.SetNumber(catalogue_field::kColType, 100));
  EXPECT_FALSE(row.SetNumber(catalogue_field::kFieldNo, -1));
  EXPECT_FALSE(row.SetNumber(catalogue_field::kFieldNo, 10000000000LL));
  EXPECT_FALSE(row.SetNumber(11, 1));
  EXPECT_FALSE(row.SetBytes(catalogue_field::kColDspt, std::vector<uint8_t>(101, 1)));
  EXPECT_EQ(std::string(row.data(), row.size()), before);
  EXPECT_TRUE(row.SetNumber(catalogue_field::kFieldNo, 9999999999LL));
  EXPECT_TRUE(row.SetText(catalogue_field::kRecordID, std::u16string(50, u'a')));
}

TEST(CatalogueRow, ListsJoinNumbersWithPlusSigns) {
  CatalogueRow row(CatalogueTable::kYeltKey);
  const int32_t columns[] = {1, 12, 3};
  EXPECT_TRUE(row.SetList(catalogue_field::kKeyCols, columns));
  const auto& column = CatalogueColumns(CatalogueTable::kYeltKey)[catalogue_field::kKeyCols - 1];
  EXPECT_EQ(std::string(row.data() + column.offset, column.width), Padded(u"1+12+3", 50));
  EXPECT_EQ(CatalogueText(row.data() + column.offset, column.width), u"1+12+3");
  const std::vector<int32_t> too_many(26, 1);  // 51 characters
  EXPECT_FALSE(row.SetList(catalogue_field::kKeyCols, too_many));
}

TEST(CatalogueList, ReadsRunsOfDigitsUpToThePadding) {
  const struct {
    const char16_t* text;
    int32_t count;
    uint32_t first, last;
  } cases[] = {
      {u"1+12+3    ", 3, 1, 3}, {u"7", 1, 7, 7},
      {u"      ", 0, 0, 0},     {u"", 0, 0, 0},
      {u"2+\t ", 1, 2, 2},      {u"1+-1", -1, 0, 0},  // a column that does not exist
      {u"-1", -1, 0, 0},        {u"1++2", -1, 0, 0},
      {u"1 2", -1, 0, 0},       {u"12345678901", -1, 0, 0},  // more than ten digits
      {u"1+2+3+4", -1, 0, 0},                                // more numbers than room
  };
  for (const auto& c : cases) {
    uint32_t numbers[3] = {};
    EXPECT_EQ(ParseCatalogueList(c.text, numbers), c.count)
        << std::string(c.text, c.text + std::u16string_view(c.text).size());
    if (c.count > 0) {
      EXPECT_EQ(numbers[0], c.first);
      EXPECT_EQ(numbers[c.count - 1], c.last);
    }
  }
}

TEST(CatalogueNumber, ReadsSignedDigitsAndBlankFields) {
  const struct {
    const char* text;
    bool ok;
    int64_t value;
  } cases[] = {
      {"+0000000012", true, 12}, {"+00", true, 0},          {"           ", true, 0},
      {"-0000000003", true, -3}, {"  42       ", true, 42}, {"+          ", false, 0},
      {"+00000x0012", false, 0}, {"12 3       ", false, 0},
  };
  for (const auto& c : cases) {
    int64_t value = -99;
    EXPECT_EQ(CatalogueNumber(c.text, static_cast<uint32_t>(std::strlen(c.text)), &value), c.ok)
        << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(CatalogueKeys, ClassIDKeysPadTheNameAndAppendTheNumber) {
  char* key = nullptr;
  ASSERT_EQ(PackISAMDDFKeyRec(&key, kKeyYeltDdf, u"ABC", 3, 1), 111u);
  EXPECT_EQ(std::string(key, 111), Padded(u"ABC", 50) + "00000000001");
  delete[] key;
  for (const int64_t number : {0, -1}) {
    ASSERT_EQ(PackISAMDDFKeyRec(&key, kKeyYeltKey, u"ABC", 3, number), 111u);
    EXPECT_EQ(std::string(key + 100, 11), std::string(" \0 \0 \0 \0 \0 ", 11));
    delete[] key;
  }
  ASSERT_EQ(PackISAMDDFKeyRec(&key, kKeyYelt, u"ABC", 3, 5), 100u);
  EXPECT_EQ(std::string(key, 100), Padded(u"ABC", 50));
  delete[] key;
  EXPECT_EQ(PackISAMDDFKeyRec(&key, kKeySysClassID, u"ABC", 3, 1), 0u);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(PackISAMDDFKeyRec(&key, kKeyYelt, std::u16string(51, u'a').c_str(), 51, 1), 0u);
  EXPECT_EQ(key, nullptr);
}

TEST(CatalogueKeys, RegistryKeysPadEachName) {
  char* key = nullptr;
  ASSERT_EQ(PackSysTabKeyRec(&key, kKeySysClassID, u"db1", 3, u"t1", 2), 220u);
  EXPECT_EQ(std::string(key, 220), Padded(u"db1", 55) + Padded(u"t1", 55));
  delete[] key;
  ASSERT_EQ(PackSysTabKeyRec(&key, kKeySysDatabase, u"db1", 3, nullptr, 0), 110u);
  EXPECT_EQ(std::string(key, 110), Padded(u"db1", 55));
  delete[] key;
  EXPECT_EQ(PackSysTabKeyRec(&key, kKeyYelt, u"db1", 3, nullptr, 0), 0u);
  EXPECT_EQ(PackSysTabKeyRec(&key, kKeySysClassID, u"db1", 3, std::u16string(56, u't').c_str(), 56),
            0u);
  EXPECT_EQ(key, nullptr);
}

TEST(CatalogueNames, AreOnePathComponentThatFitsTheRegistry) {
  const struct {
    std::u16string name;
    bool ok;
  } cases[] = {
      {u"ledger", true},
      {u"總帳", true},
      {std::u16string(55, u'a'), true},
      {std::u16string(56, u'a'), false},
      {u"", false},
      {u".", false},
      {u"..", false},
      {u"..a", true},
      {u"a/b", false},
      {u"a\\b", false},
      {std::u16string(u"a\0b", 3), false},
      {u"a\U0001F600", false},  // no such character in the files' code page
      {u"a ", false},
      {u" a", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsDatabaseName(c.name), c.ok) << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(IsTableName(c.name), c.ok);
  }
  EXPECT_TRUE(IsClassIDText(std::u16string(50, u'c')));
  EXPECT_FALSE(IsClassIDText(std::u16string(51, u'c')));
  EXPECT_FALSE(IsClassIDText(u""));
}

}  // namespace
}  // namespace merovane
