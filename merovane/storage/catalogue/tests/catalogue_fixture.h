// A catalogue in a fresh engine directory, rows to fill it with, and child processes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/os/child_process.h"
#include "storage/catalogue/codebase_db.h"
#include "test_dir.h"

namespace merovane::testing {

// Builds catalogue rows in memory, writes them through a CodeBaseDB in a fresh directory and turns
// what comes back into values that are easy to compare. The row builders each fill a CatalogueRow
// for one table, and Put finds the part to write from that table. WriteLedger joins them into a
// whole class, with the header first. CatalogueTest owns the directory and the catalogue, and
// Reopen replaces the catalogue while the files stay. The builders do not check their values, so
// tests can also write unsound rows.
inline std::u16string Wide(const std::string& text) { return {text.begin(), text.end()}; }
// Keeps the low byte of each unit, so only ASCII comes through unchanged: 總 (0x7E3D) would turn
// into "=" (0x3D).
inline std::string Narrow(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) out += static_cast<char>(c);
  return out;
}

// A text as a text field stores it: UTF-16LE, blank-padded to `characters`.
inline std::string Padded(std::u16string_view text, size_t characters) {
  std::string bytes;
  // A text longer than the field is cut. Padded(u"A", 2) gives the bytes 41 00 20 00.
  for (size_t i = 0; i < characters; ++i) {
    const char16_t c = i < text.size() ? text[i] : u' ';
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// The using count of a class ID; -1 when it has no header row.
inline int32_t Users(CodeBaseDB& db, const char16_t* id) {
  // Starts at a value other than -1, so that a call that sets nothing is not mistaken for a
  // missing header.
  int32_t users = -7;
  db.GetUsingCount(id, &users);
  return users;
}

// Takes a new[] text from the catalogue and frees it.
inline std::u16string Take(char16_t* text) {
  // A marker keeps a null result apart from an empty text.
  if (text == nullptr) return u"(null)";
  std::u16string copy(text);
  delete[] text;
  return copy;
}

// Tests fill this by position, so the order of the members matters. The lengths go to kActualLen,
// kStoreLen and kFrontDec: AMT has 7 digits before the point and 2 after, stored as 9, with an
// actual length of 11.
struct ColumnSpec {
  std::u16string name;
  uint32_t mode, act, stor, txt, dec;
  std::vector<uint8_t> description = {};
};

inline CatalogueRow HeaderRow(std::u16string_view id, uint32_t version = 1) {
  CatalogueRow row(CatalogueTable::kYelt);
  row.SetText(catalogue_field::kRecordID, id);
  row.SetText(catalogue_field::kTableID, u"T-" + std::u16string(id));
  row.SetText(catalogue_field::kBuild, u"b7");
  row.SetNumber(catalogue_field::kVersion, version);
  row.SetText(catalogue_field::kRemark, u"remark");
  row.SetText(catalogue_field::kHeaderDspt, u"總帳 ledger");
  return row;
}

inline CatalogueRow ColumnRow(std::u16string_view id, uint32_t number, const ColumnSpec& c) {
  namespace f = catalogue_field;
  CatalogueRow row(CatalogueTable::kYeltDdf);
  row.SetText(f::kRecordID, id);
  row.SetNumber(f::kFieldNo, number);
  row.SetText(f::kColName, c.name);
  row.SetNumber(f::kColType, c.mode);
  row.SetNumber(f::kActualLen, c.act);
  row.SetNumber(f::kStoreLen, c.stor);
  row.SetNumber(f::kFrontDec, c.txt);
  row.SetNumber(f::kBackDec, c.dec);
  row.SetBytes(f::kColDspt, c.description);
  // The length is a field of its own beside the bytes, so a test can overwrite it to make the two
  // disagree.
  row.SetNumber(f::kColDsptLen, c.description.size());
  return row;
}

// The lists are joined with "+" in key order, so "3+1" means column 3, then column 1. Starts and
// lengths follow the same order.
inline CatalogueRow KeyRow(std::u16string_view id, uint32_t number, std::u16string_view columns,
                           std::u16string_view starts = u"", std::u16string_view lengths = u"") {
  CatalogueRow row(CatalogueTable::kYeltKey);
  row.SetText(catalogue_field::kRecordID, id);
  row.SetNumber(catalogue_field::kKeyNo, number);
  row.SetText(catalogue_field::kKeyCols, columns);
  row.SetText(catalogue_field::kStartPos, starts);
  row.SetText(catalogue_field::kContLen, lengths);
  return row;
}

inline CatalogueRow ItemRow(std::u16string_view id, uint32_t data_id,
                            const std::vector<uint8_t>& bytes) {
  CatalogueRow row(CatalogueTable::kYeltHeaderDetail);
  row.SetText(catalogue_field::kRecordID, id);
  row.SetNumber(catalogue_field::kFieldID, data_id);
  row.SetBytes(catalogue_field::kValue, bytes);
  row.SetNumber(catalogue_field::kValueLen, bytes.size());
  return row;
}

// A row of any other table gives 0, which names none of the four parts.
inline int32_t PartOf(const CatalogueRow& row) {
  switch (row.table()) {
    case CatalogueTable::kYelt: return kPartHeader;
    case CatalogueTable::kYeltHeaderDetail: return kPartHeaderDetail;
    case CatalogueTable::kYeltDdf: return kPartBody;
    case CatalogueTable::kYeltKey: return kPartKey;
    default: return 0;
  }
}

inline int32_t Put(CodeBaseDB& db, const CatalogueRow& row, bool unlock = true) {
  return db.WriteDDFRec(row.data(), row.size(), PartOf(row), unlock);
}

// A ledger of the five column types with two keys: (ACCT) and (DAY, ACCT).
inline const std::vector<ColumnSpec>& LedgerColumns() {
  // Built once and kept for the whole run, so references to its entries stay valid.
  static const std::vector<ColumnSpec> columns = {
      {u"ACCT", 12, 10, 10, 10, 0, {0x41, 0x00, 0xFF}},
      {u"AMT", 18, 11, 9, 7, 2},
      {u"DAY", 16, 12, 12, 8, 4},
      {u"PER", 15, 6, 6, 6, 0},
      {u"BLOB", 27, 7, 4, 7, 0},
  };
  return columns;
}

inline void WriteLedger(CodeBaseDB& db, std::u16string_view id, bool with_item = true) {
  // ASSERT_EQ returns only from this function, which must therefore return void. The calling test
  // goes on, with the failure recorded.
  ASSERT_EQ(Put(db, HeaderRow(id, 3)), kDbOk);
  uint32_t number = 0;
  // Numbers the columns from 1 without a gap, since a definition ends at the first missing number.
  for (const ColumnSpec& c : LedgerColumns()) ASSERT_EQ(Put(db, ColumnRow(id, ++number, c)), 0);
  ASSERT_EQ(Put(db, KeyRow(id, 1, u"1", u"1", u"10")), kDbOk);
  ASSERT_EQ(Put(db, KeyRow(id, 2, u"3+1", u"21+1", u"12+10")), kDbOk);
  if (with_item) {
    ASSERT_EQ(Put(db, ItemRow(id, 9, {1, 2, 3, 4})), kDbOk);
  }
}

// A fresh engine directory and its catalogue.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { Reopen(); }
  void Reopen() {
    // Destroys the old catalogue before the new one is built. Assignment alone would have both
    // alive on the same files for a moment.
    db_.reset();
    db_ = std::make_unique<CodeBaseDB>(Wide(dir_.path()).c_str());
  }
  CodeBaseDB& db() { return *db_; }
  std::string MasterFile(const std::string& name) const { return dir_ / ("master/" + name); }

  // Declared before the catalogue, so it is destroyed after it.
  TestDir dir_;
  std::unique_ptr<CodeBaseDB> db_;
};

using platform::os::ChildProcess;
using platform::os::Pipe;

}  // namespace merovane::testing
