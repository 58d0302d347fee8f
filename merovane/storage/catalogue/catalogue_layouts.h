// The six catalogue tables of an engine directory, kept in its `master` folder, and the forms
// of what they hold.
//
//   SYSDATABASE  one row per database            key DB
//   SYSCLASSID   one row per table               key DB+TB
//   YELT         one header row per class ID     key Record_ID
//   YELT_H_D     one row per reserved item       key Record_ID+STRZERO(Field_ID,11,0)
//   YELT_DDF     one row per column              key Record_ID+STRZERO(Field_No,11,0)
//   YELT_KEY     one row per key set             key Record_ID+STRZERO(Key_No,11,0)
//
// Their layouts are not stored anywhere: the table below builds them as definitions whenever a
// catalogue table is created or opened as a system table. Every writer of catalogue rows uses
// the same forms:
// - text fields hold UTF-16LE, blank-padded (U+0020) to the field; readers strip trailing
//   blanks and tabs. A text longer than its field is refused, never cut.
// - numbers are 8-bit text: '+' and the value's digits filled with '0' to the field's width
//   ("+%010d" in 11 characters, Col_Type "+%02d" in 3). Only values of 0 or more are written.
// - lists (Key_Cols, Start_Pos, Cont_Len) are numbers joined by '+' ("1+3") in UTF-16,
//   blank-padded to 50 characters.
// - Dspt of YELT_DDF and Value of YELT_H_D hold raw bytes from the start of the field; their
//   count is in Dspt_Len and Value_Len, and the rest of the field means nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace merovane {

class DDFFmt;

enum class CatalogueTable : uint8_t {
  kSysDatabase,
  kSysClassID,
  kYelt,
  kYeltHeaderDetail,
  kYeltDdf,
  kYeltKey,
};
inline constexpr CatalogueTable kCatalogueTables[] = {
    CatalogueTable::kSysDatabase,      CatalogueTable::kSysClassID, CatalogueTable::kYelt,
    CatalogueTable::kYeltHeaderDetail, CatalogueTable::kYeltDdf,    CatalogueTable::kYeltKey};

// One column of a catalogue layout: its definition lengths (ActLen / StorLen / TxtLen /
// BackDec) and where its stored bytes lie in a raw row.
struct CatalogueColumn {
  const char16_t* name;
  uint32_t mode;  // 12 text or 17 number
  uint32_t act_len;
  uint32_t stor_len;
  uint32_t txt_len;
  uint32_t back_dec;
  uint32_t offset;  // bytes from the start of the raw row
  uint32_t width;   // bytes: 2 x ActLen for text, ActLen for numbers
};

// The table's file name and class ID ("SYSDATABASE" and "CBSYSDATABASE", "YELT" and "YELT").
const char16_t* CatalogueTableName(CatalogueTable table);
const char16_t* CatalogueClassID(CatalogueTable table);
// The table's columns in field order (field n at index n - 1).
std::span<const CatalogueColumn> CatalogueColumns(CatalogueTable table);
// The bytes of a raw row: 110, 320, 774, 522, 389, 411.
uint32_t CatalogueRowLength(CatalogueTable table);

// The layouts as new definitions, each with its own pool (the caller deletes them).
DDFFmt* CreateSysDBDDF();
DDFFmt* CreateSysTableDDF();
DDFFmt* CreateHeaderDDF();
DDFFmt* CreateHeaderDetailDDF();
DDFFmt* CreateBodyDDF();
DDFFmt* CreateKeyDDF();
DDFFmt* CreateCatalogueDDF(CatalogueTable table);

// Field numbers of the layouts, 1-based as in the definitions.
namespace catalogue_field {
inline constexpr uint32_t kDB = 1, kTB = 2, kClsID = 3;  // SYSDATABASE: DB only
inline constexpr uint32_t kRecordID = 1;                 // YELT and its three detail tables
inline constexpr uint32_t kTableID = 2, kBuild = 3, kVersion = 4, kRemark = 5, kHeaderDspt = 6,
                          kUsingCnt = 7;                            // YELT
inline constexpr uint32_t kFieldID = 2, kValue = 3, kValueLen = 4;  // YELT_H_D
inline constexpr uint32_t kFieldNo = 2, kColName = 3, kColType = 4, kActualLen = 5, kStoreLen = 6,
                          kFrontDec = 7, kBackDec = 8, kColDspt = 9,
                          kColDsptLen = 10;                                       // YELT_DDF
inline constexpr uint32_t kKeyNo = 2, kKeyCols = 3, kStartPos = 4, kContLen = 5;  // YELT_KEY
}  // namespace catalogue_field

// What the catalogue fields hold at most, in characters (bytes for kMaxColumnDescription and
// kMaxReservedItem).
inline constexpr uint32_t kMaxClassID = 50;
inline constexpr uint32_t kMaxDatabaseName = 55;
inline constexpr uint32_t kMaxTableName = 55;
inline constexpr uint32_t kMaxTableID = 60;
inline constexpr uint32_t kMaxBuild = 16;
inline constexpr uint32_t kMaxRemark = 50;
inline constexpr uint32_t kMaxHeaderDescription = 200;
inline constexpr uint32_t kMaxColumnName = 60;
inline constexpr uint32_t kMaxColumnDescription = 100;
inline constexpr uint32_t kMaxReservedItem = 400;
inline constexpr uint32_t kMaxList = 50;
inline constexpr uint32_t kMaxColType = 99;
// The lengths of a column (YELT_DDF's Actual_Len to Back_Dec) that a definition is read with.
inline constexpr uint32_t kMaxColumnLength = 65535;

// A database or table name that can stand as one folder or file name and fits its registry
// field as written: not empty, not "." or "..", no '/', '\' or NUL, no trailing blank or tab,
// every character in code page 950 (the files' names), at most kMaxDatabaseName
// (kMaxTableName) characters.
bool IsCatalogueName(std::u16string_view name, uint32_t max_length);
inline bool IsDatabaseName(std::u16string_view name) {
  return IsCatalogueName(name, kMaxDatabaseName);
}
inline bool IsTableName(std::u16string_view name) { return IsCatalogueName(name, kMaxTableName); }
// A class ID: 1 to kMaxClassID characters, no NUL.
bool IsClassIDText(std::u16string_view class_id);

// A raw row of a catalogue table, built field by field in the stored forms above. It starts
// with every text field blank (U+0020), every number 0 and every list empty. A setter that
// is given a value its field cannot hold returns false and leaves the field as it was.
class CatalogueRow {
 public:
  explicit CatalogueRow(CatalogueTable table);

  bool SetText(uint32_t field, std::u16string_view text);
  bool SetNumber(uint32_t field, int64_t value);  // 0 or more, within the field's digits
  // Raw bytes from the start of the field; the rest of it stays blank.
  bool SetBytes(uint32_t field, std::span<const uint8_t> bytes);
  // The numbers joined by '+'; a negative number is written with its sign.
  bool SetList(uint32_t field, std::span<const int32_t> numbers);

  const char* data() const { return bytes_.data(); }
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  CatalogueTable table() const { return table_; }

 private:
  const CatalogueColumn* Column(uint32_t field) const;

  CatalogueTable table_;
  std::vector<char> bytes_;
};

// Readers of stored field bytes.
// The text of a text field with trailing blanks and tabs cut.
std::u16string CatalogueText(const char* bytes, uint32_t width);
// The value of a number field ("+0000000012" gives 12, a blank field 0); false for what is
// not a number.
bool CatalogueNumber(const char* bytes, uint32_t width, int64_t* value);
// Runs of up to 10 digits, each followed by at most one '+', up to the first other character;
// at most `numbers.size()` of them. The count read, or -1 when anything but blanks and tabs
// follows where the list stopped (a sign, a run too long, a stray letter).
int32_t ParseCatalogueList(std::u16string_view list, std::span<uint32_t> numbers);

// Seek keys, in a new[] buffer that the caller delete[]s; the result is the key's length in
// bytes, and 0 (with *ppKey null) for a mode without a key or a text too long for its field.
// PackISAMDDFKeyRec: mode 1 (YELT) the class ID blank-padded to 50 UTF-16 characters, 100
// bytes; modes 2, 3, 4 (YELT_H_D, YELT_DDF, YELT_KEY) the same and the number as the 11 digits
// "0%010d", 111 bytes; a number of 0 or less keeps the padding there (0x20 0x00 ...), which
// sorts below every digit, so that a seek stops on the class ID's first row.
// PackSysTabKeyRec: mode 5 (SYSCLASSID) the database and the table name, each padded to 55
// characters, 220 bytes; mode 6 (SYSDATABASE) the database name, 110 bytes.
inline constexpr int32_t kKeyYelt = 1;
inline constexpr int32_t kKeyYeltHeaderDetail = 2;
inline constexpr int32_t kKeyYeltDdf = 3;
inline constexpr int32_t kKeyYeltKey = 4;
inline constexpr int32_t kKeySysClassID = 5;
inline constexpr int32_t kKeySysDatabase = 6;
uint32_t PackISAMDDFKeyRec(char** ppKey, int32_t iMode, const char16_t* pClassID,
                           uint32_t ulClassIDLen, int64_t llNumber);
uint32_t PackSysTabKeyRec(char** ppKey, int32_t iMode, const char16_t* pFirst, uint32_t ulFirstLen,
                          const char16_t* pSecond, uint32_t ulSecondLen);

}  // namespace merovane
