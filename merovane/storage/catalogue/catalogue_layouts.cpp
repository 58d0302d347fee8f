// The catalogue layouts as a table, and the definitions built from it.
#include "storage/catalogue/catalogue_layouts.h"

#include <array>
#include <cstddef>

#include "storage/definition/ddf_fmt.h"

namespace merovane {
namespace {

// Describes the six catalogue tables once, as constant column lists, and derives from them both
// the byte positions in a raw row and the definitions handed to callers. Each Spec list passes
// through Lay at compile time, which adds offsets and widths; LayoutOf then joins the columns with
// the table's names and its count of key fields. The accessors and CreateCatalogueDDF start from
// LayoutOf, so raw rows and definitions agree. The order of a list fixes both field numbers and
// offsets, so moving a column changes the stored format.
struct Spec {
  const char16_t* name;
  uint32_t mode;
  uint32_t act_len;
  uint32_t stor_len;
  uint32_t txt_len;
  uint32_t back_dec;
};

// The three lengths count characters; Lay doubles the first to get bytes, so DB with 55 takes 110.
constexpr Spec Text(const char16_t* name, uint32_t length) {
  return {name, kModeText, length, length, length, 0};
}
// Eleven stored characters hold a sign and ten digits, which makes 9999999999 the largest value.
constexpr Spec Number(const char16_t* name) { return {name, kModeNumeric17, 11, 10, 10, 0}; }

// Places each column after the one before it: text takes two bytes a character.
template <size_t N>
constexpr std::array<CatalogueColumn, N> Lay(const Spec (&specs)[N]) {
  std::array<CatalogueColumn, N> columns{};
  uint32_t offset = 0;
  for (size_t i = 0; i < N; ++i) {
    const Spec& s = specs[i];
    const uint32_t width = s.mode == kModeText ? 2 * s.act_len : s.act_len;
    // In YELT_H_D, Record_ID takes bytes 0 to 99, Field_ID starts at 100, Value at 111 and
    // Value_Len at 511, ending the row at 522.
    columns[i] = {s.name, s.mode, s.act_len, s.stor_len, s.txt_len, s.back_dec, offset, width};
    offset += width;
  }
  return columns;
}

constexpr Spec kSysDatabase[] = {Text(u"DB", 55)};
constexpr Spec kSysClassID[] = {Text(u"DB", 55), Text(u"TB", 55), Text(u"ClsID", 50)};
constexpr Spec kYelt[] = {Text(u"Record_ID", 50), Text(u"Table_ID", 60), Text(u"Build", 16),
                          Number(u"Version"),     Text(u"Remark", 50),   Text(u"Dspt", 200),
                          Number(u"Using_Cnt")};
constexpr Spec kYeltHeaderDetail[] = {Text(u"Record_ID", 50), Number(u"Field_ID"),
                                      Text(u"Value", 200), Number(u"Value_Len")};
// Col_Type is narrower than the other numbers: a sign and two digits, so at most 99.
constexpr Spec kYeltDdf[] = {Text(u"Record_ID", 50), Number(u"Field_No"),
                             Text(u"Col_Name", 60),  {u"Col_Type", kModeNumeric17, 3, 2, 2, 0},
                             Number(u"Actual_Len"),  Number(u"Store_Len"),
                             Number(u"Front_Dec"),   Number(u"Back_Dec"),
                             Text(u"Dspt", 50),      Number(u"Dspt_Len")};
constexpr Spec kYeltKey[] = {Text(u"Record_ID", 50), Number(u"Key_No"), Text(u"Key_Cols", 50),
                             Text(u"Start_Pos", 50), Text(u"Cont_Len", 50)};

constexpr auto kSysDatabaseColumns = Lay(kSysDatabase);
constexpr auto kSysClassIDColumns = Lay(kSysClassID);
constexpr auto kYeltColumns = Lay(kYelt);
constexpr auto kYeltHeaderDetailColumns = Lay(kYeltHeaderDetail);
constexpr auto kYeltDdfColumns = Lay(kYeltDdf);
constexpr auto kYeltKeyColumns = Lay(kYeltKey);

struct Layout {
  const char16_t* name;
  const char16_t* class_id;
  std::span<const CatalogueColumn> columns;
  // How many leading columns form the key. SYSCLASSID has 2: DB and TB are in it, ClsID is not.
  uint32_t key_fields;
};

const Layout& LayoutOf(CatalogueTable table) {
  // Indexed by the enumerator's value, so the entries must stay in the order of CatalogueTable.
  static const Layout kLayouts[] = {
      {u"SYSDATABASE", u"CBSYSDATABASE", kSysDatabaseColumns, 1},
      {u"SYSCLASSID", u"CBSYSCLASSID", kSysClassIDColumns, 2},
      {u"YELT", u"YELT", kYeltColumns, 1},
      {u"YELT_H_D", u"YELT_H_D", kYeltHeaderDetailColumns, 2},
      {u"YELT_DDF", u"YELT_DDF", kYeltDdfColumns, 2},
      {u"YELT_KEY", u"YELT_KEY", kYeltKeyColumns, 2},
  };
  return kLayouts[static_cast<size_t>(table)];
}

}  // namespace

const char16_t* CatalogueTableName(CatalogueTable table) { return LayoutOf(table).name; }
const char16_t* CatalogueClassID(CatalogueTable table) { return LayoutOf(table).class_id; }
std::span<const CatalogueColumn> CatalogueColumns(CatalogueTable table) {
  return LayoutOf(table).columns;
}

uint32_t CatalogueRowLength(CatalogueTable table) {
  const CatalogueColumn& last = LayoutOf(table).columns.back();
  // Columns lie without gaps, so the last one's end is the row length: in YELT, Using_Cnt at 763
  // plus 11 gives 774.
  return last.offset + last.width;
}

DDFFmt* CreateCatalogueDDF(CatalogueTable table) {
  const Layout& layout = LayoutOf(table);
  auto* ddf = new DDFFmt();
  // The class ID serves as the record ID and as the table ID.
  ddf->SetRecID(layout.class_id);
  ddf->SetTabID(layout.class_id);
  ddf->SetVersion(1);
  for (const CatalogueColumn& column : layout.columns) {
    const uint32_t field = ddf->CreateField();
    ddf->SetFieldColID(field, column.name);
    ddf->SetFieldAttribute(field, column.mode, column.act_len, column.stor_len, column.txt_len,
                           column.back_dec);
  }
  // The fields' own positions and lengths replace the 1 and 1 given for them.
  const uint32_t key = ddf->CreateKeySet();
  ddf->SetKeyColNum(key, layout.key_fields);
  // Place and field number are the same because key columns lead their layout: for YELT_DDF,
  // places 1 and 2 are Record_ID and Field_No.
  for (uint32_t place = 1; place <= layout.key_fields; ++place)
    ddf->SetKeyInfo(key, place, place, 1, 1);
  ddf->SortKeyInfoArray();
  return ddf;
}

DDFFmt* CreateSysDBDDF() { return CreateCatalogueDDF(CatalogueTable::kSysDatabase); }
DDFFmt* CreateSysTableDDF() { return CreateCatalogueDDF(CatalogueTable::kSysClassID); }
DDFFmt* CreateHeaderDDF() { return CreateCatalogueDDF(CatalogueTable::kYelt); }
DDFFmt* CreateHeaderDetailDDF() { return CreateCatalogueDDF(CatalogueTable::kYeltHeaderDetail); }
DDFFmt* CreateBodyDDF() { return CreateCatalogueDDF(CatalogueTable::kYeltDdf); }
DDFFmt* CreateKeyDDF() { return CreateCatalogueDDF(CatalogueTable::kYeltKey); }

}  // namespace merovane
