// A ledger class with several tables full of rows, the widened layout a restructure gives it,
// and the check that a class is wholly old or wholly new.
//
// Tables of class LEDGER: books/LEDGER, books/CASH and arch/OLD, kRows rows each. The new
// layout widens MEMO (16 to 24) and AMOUNT (9.2 to 12.3, moved to the end) and adds NOTE.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ledger_fixture.h"

namespace merovane::testing {

inline constexpr int kRows = 12;
inline const std::vector<std::pair<std::u16string, std::u16string>> kLedgerTables = {
    {u"books", u"LEDGER"}, {u"books", u"CASH"}, {u"arch", u"OLD"}};

inline std::string Amount(int entry) { return std::to_string(entry * 37) + ".25"; }
inline std::u16string Memo(int entry) { return u"memo " + Wide(std::to_string(entry)); }

// Writes the class's tables and rows through an open connection whose catalogue holds LEDGER.
inline void FillLedgerTables(QzZWConnector* connection, const std::string& engine) {
  QGDataBase catalogue(connection);
  for (const auto& [db, table] : kLedgerTables) {
    std::filesystem::create_directories(engine + "/" + std::string(db.begin(), db.end()));
    ASSERT_EQ(catalogue.WriteTable(db, table, u"LEDGER"), QzAccess::Success);
    DataTable t(connection, db, table, u"LEDGER");
    ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
    for (int entry = 1; entry <= kRows; ++entry) {
      t.InitializeBuffer();
      t.Set(u"ACCT", u"A" + Wide(std::to_string(entry % 3)));
      t.Set(u"PERIOD", Period(2024, 1 + entry % 12));
      t.Set(u"ENTRY", entry);
      t.Set(u"POSTED", DateTime(2024, 1 + entry % 12, 1 + entry % 28, entry % 24, 0));
      t.Set(u"MEMO", Memo(entry));
      t.Set(u"AMOUNT", Decimal::Parse(Amount(entry)));
      ASSERT_EQ(t.Write(), QzAccess::Success);
    }
    t.CloseTable();
  }
}

// The buffer set to the new layout of LEDGER.
inline void WidenLedger(QGDataBase* catalogue) {
  ASSERT_EQ(catalogue->ReadDDF(u"LEDGER"), QzAccess::Success);
  ASSERT_EQ(catalogue->DeleteColumn(u"MEMO"), QzAccess::Success);
  ASSERT_EQ(catalogue->AddColumn(u"MEMO", ColumnType::String, 24), QzAccess::Success);
  ASSERT_EQ(catalogue->DeleteColumn(u"AMOUNT"), QzAccess::Success);
  ASSERT_EQ(catalogue->AddColumn(u"AMOUNT", ColumnType::Numeric, 12, 3), QzAccess::Success);
  ASSERT_EQ(catalogue->AddColumn(u"NOTE", ColumnType::String, 8), QzAccess::Success);
}

enum class Layout { kOld, kNew, kBroken };

// Opens the engine directory anew and says which layout the class has, after checking that
// its definition, every table and every row agree with it, that every index is sound, and that
// nothing of a restructure is left. kBroken, with the reason in *why, otherwise.
inline Layout CheckLedger(const std::string& engine, std::string* why) {
  QzZWConnector connection(Wide(engine));
  if (connection.Open() != QzAccess::Success) return *why = "open", Layout::kBroken;
  QGDataBase catalogue(&connection);
  for (auto id = catalogue.GetFirstClassID(); id; id = catalogue.GetNextClassID(*id)) {
    if (id->rfind(u"_TEMP_DDF_", 0) == 0) return *why = "temporary definition", Layout::kBroken;
  }
  if (catalogue.ReadDDF(u"LEDGER") != QzAccess::Success) return *why = "read", Layout::kBroken;
  const DDFStruct ddf = catalogue.GetCurrentDDF();
  Layout layout = Layout::kBroken;
  if (ddf.ColumnList.size() == 7 && ddf.ColumnList[5].columnName == u"AMOUNT" &&
      ddf.ColumnList[5].backDecimal == 2) {
    layout = Layout::kOld;
  } else if (ddf.ColumnList.size() == 8 && ddf.ColumnList[6].columnName == u"AMOUNT" &&
             ddf.ColumnList[6].backDecimal == 3 && ddf.ColumnList[7].columnName == u"NOTE") {
    layout = Layout::kNew;
  }
  if (layout == Layout::kBroken) return *why = "definition", Layout::kBroken;
  for (const auto& [db, table] : kLedgerTables) {
    DataTable t(&connection, db, table, u"LEDGER");
    const std::string name(table.begin(), table.end());
    if (t.OpenTable({}) != QzAccess::Success) return *why = "open " + name, Layout::kBroken;
    if (t.RecordCount() != kRows) return *why = "rows of " + name, Layout::kBroken;
    if (t.ValidateIndex() != QzAccess::Success) return *why = "index of " + name, Layout::kBroken;
    std::vector<bool> seen(kRows + 1, false);
    t.InitKey();
    while (t.ReadNext() == QzAccess::Success) {
      const auto entry = static_cast<int>(t.GetLong(u"ENTRY"));
      if (entry < 1 || entry > kRows || seen[entry] ||
          t.GetDecimal(u"AMOUNT") != Decimal::Parse(Amount(entry)) ||
          t.GetString(u"MEMO") != Memo(entry) ||
          (layout == Layout::kNew && !t.GetString(u"NOTE").empty())) {
        return *why = "values of " + name, Layout::kBroken;
      }
      seen[entry] = true;
    }
    for (int entry = 1; entry <= kRows; ++entry) {
      if (!seen[entry]) return *why = "a row missing in " + name, Layout::kBroken;
    }
    t.CloseTable();
  }
  const std::filesystem::path pending = std::filesystem::path(engine) / "_DDFTEMP";
  if (std::filesystem::exists(pending) && !std::filesystem::is_empty(pending)) {
    return *why = "left in _DDFTEMP", Layout::kBroken;
  }
  connection.Close();
  return layout;
}

}  // namespace merovane::testing
