// The registry of databases (SYSDATABASE) and tables (SYSCLASSID).
#include <algorithm>
#include <vector>

#include "platform/os/locale.h"
#include "storage/catalogue/catalogue_internal.h"
#include "storage/catalogue/codebase_db.h"

namespace merovane {

using namespace platform::xbase;
using catalogue::ExclusiveSection;
using catalogue::RowStartsWith;
using catalogue::SeekKey;
using catalogue::TextOf;
using catalogue::TrimmedClassID;
using catalogue::ViewOf;
namespace field = catalogue_field;

namespace {

// Used by the walks over a whole registry table and by the guard on "master"; the keyed lookups go
// through RegistryKey instead and do not ignore case this way.
bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return platform::os::locale::CompareIgnoringCase(a, b) == 0;
}

// The names joined by commas, as a new[] text; null for none.
char16_t* JoinNames(const std::vector<std::u16string>& names) {
  // Callers hand this null on together with a count of 0, so an empty list is a success and not an
  // error. With names the text looks like "a,b": the comma goes in before each name but the first.
  if (names.empty()) return nullptr;
  std::u16string text;
  for (const std::u16string& name : names) {
    if (!text.empty()) text += u',';
    text += name;
  }
  return catalogue::NewText(text);
}

}  // namespace

// Adds or removes the database's own row; the rows of its tables in SYSCLASSID are not touched
// here (DropDatabase takes both). Adding a name that is present and removing one that is absent
// both give kDbFail.
int32_t CodeBaseDB::SetSysDatabase(int32_t iAction, const char16_t* pDBName) {
  DATA4* data = Table(CatalogueTable::kSysDatabase);
  const std::u16string_view db = ViewOf(pDBName);
  if (data == nullptr || !IsDatabaseName(db)) return kDbFail;
  if (iAction != kRegisterAdd && iAction != kRegisterRemove) return kDbFail;
  // One section spans the seek and the change that relies on it, so the answer to "is it there"
  // still holds for this catalogue's threads when the row is written.
  ExclusiveSection section(*this, "SetSysDatabase--Enter\n", "SetSysDatabase--Leave\n");
  // CodeBase keeps an error code until it is cleared, and later calls fail while it is set. Each
  // operation here starts from zero so that an earlier failure does not decide its result.
  error4set(code_, 0);
  const SeekKey key = catalogue::RegistryKey(db);
  const bool found = catalogue::Seek(data, key) == 0;
  if (iAction == kRegisterRemove) {
    // The seek has left the table on the found row, which is the one removed; nothing may move the
    // table in between. The last argument is the result wanted when the row is locked.
    return found ? RemoveCurrentRow(data, key.data(), key.length, kDbDatabaseLocked) : kDbFail;
  }
  if (found) return kDbFail;
  CatalogueRow row(CatalogueTable::kSysDatabase);
  row.SetText(field::kDB, db);
  return AppendRow(data, row.data(), row.size(), true) == kDbOk ? kDbOk : kDbFail;
}

// The key is database and table together, so a pair has one class: to register it under another
// class, remove it first, then add it.
int32_t CodeBaseDB::SetSysClassID(int32_t iAction, const char16_t* pDBName, const char16_t* pTBName,
                                  const char16_t* pClassID) {
  DATA4* data = Table(CatalogueTable::kSysClassID);
  const std::u16string_view db = ViewOf(pDBName);
  const std::u16string_view tb = ViewOf(pTBName);
  if (data == nullptr || !IsDatabaseName(db) || !IsTableName(tb)) return kDbFail;
  if (iAction != kRegisterAdd && iAction != kRegisterRemove) return kDbFail;
  ExclusiveSection section(*this, "SetSysClassID--Enter\n", "SetSysClassID--Leave\n");
  error4set(code_, 0);
  const SeekKey key = catalogue::RegistryKey(db, tb);
  const bool found = catalogue::Seek(data, key) == 0;
  if (iAction == kRegisterRemove) {
    return found ? RemoveCurrentRow(data, key.data(), key.length, kDbLocked) : kDbFail;
  }
  const std::u16string_view class_id = ViewOf(pClassID);
  // The class ID is checked only on this path, so a removal ignores pClassID.
  if (found || !IsClassIDText(class_id)) return kDbFail;
  CatalogueRow row(CatalogueTable::kSysClassID);
  row.SetText(field::kDB, db);
  row.SetText(field::kTB, tb);
  row.SetText(field::kClsID, class_id);
  return AppendRow(data, row.data(), row.size(), true) == kDbOk ? kDbOk : kDbFail;
}

// Zero means registered. Any other value does not: kDbFail for unusable arguments, otherwise the
// seek's own CodeBase code, such as r4after or r4eof.
int32_t CodeBaseDB::CheckSysClassID(const char16_t* pDBName, const char16_t* pTBName) {
  DATA4* data = Table(CatalogueTable::kSysClassID);
  const std::u16string_view db = ViewOf(pDBName);
  const std::u16string_view tb = ViewOf(pTBName);
  if (data == nullptr || !IsDatabaseName(db) || !IsTableName(tb)) return kDbFail;
  ExclusiveSection section(*this, "CheckSysClassID--Enter\n", "CheckSysClassID--Leave\n");
  error4set(code_, 0);
  const SeekKey key = catalogue::RegistryKey(db, tb);
  // An existence test in the tag; the table does not move.
  return t4seekN(d4tagSelected(data), key.data(), static_cast<int16_t>(key.length), 0);
}

// The caller owns the returned text. Null stands for a bad name as well as for a table that is not
// registered.
char16_t* CodeBaseDB::GetClassIDOfTable(const char16_t* pDBName, const char16_t* pTBName) {
  DATA4* data = Table(CatalogueTable::kSysClassID);
  const std::u16string_view db = ViewOf(pDBName);
  const std::u16string_view tb = ViewOf(pTBName);
  if (data == nullptr || !IsDatabaseName(db) || !IsTableName(tb)) return nullptr;
  ExclusiveSection section(*this, "GetClassIDOfTable--Enter\n", "GetClassIDOfTable--Leave\n");
  error4set(code_, 0);
  if (catalogue::Seek(data, catalogue::RegistryKey(db, tb)) != 0) return nullptr;
  return catalogue::NewText(TextOf(data, field::kClsID));
}

// The names are gathered aside and handed over only after a walk that reached the end, so on
// failure the caller's vector is unchanged. An empty registry succeeds with an empty list.
int32_t CodeBaseDB::ListDatabases(std::vector<std::u16string>* pNames) {
  DATA4* data = Table(CatalogueTable::kSysDatabase);
  if (data == nullptr || pNames == nullptr) return kDbFail;
  ExclusiveSection section(*this, "GetAllDataBase--Enter\n", "GetAllDataBase--Leave\n");
  error4set(code_, 0);
  std::vector<std::u16string> names;
  int step = d4top(data);
  for (; step == 0; step = d4skip(data, 1)) names.push_back(TextOf(data, field::kDB));
  if (step != r4eof) return kDbFail;  // a list cut short is no list
  *pNames = std::move(names);
  return kDbOk;
}

int32_t CodeBaseDB::ListTables(const char16_t* pDBName, std::vector<std::u16string>* pNames) {
  DATA4* data = Table(CatalogueTable::kSysClassID);
  const std::u16string_view db = ViewOf(pDBName);
  if (data == nullptr || !IsDatabaseName(db) || pNames == nullptr) return kDbFail;
  ExclusiveSection section(*this, "GetAllTable--Enter\n", "GetAllTable--Leave\n");
  error4set(code_, 0);
  // The whole table: names that differ in case do not lie together in key order.
  std::vector<std::u16string> names;
  int step = d4top(data);
  for (; step == 0; step = d4skip(data, 1)) {
    // Asking for "sales" also lists tables registered under "SALES".
    if (SameIgnoringCase(TextOf(data, field::kDB), db)) names.push_back(TextOf(data, field::kTB));
  }
  if (step != r4eof) return kDbFail;
  *pNames = std::move(names);
  return kDbOk;
}

// The outputs are set only on kDbOk; the caller then owns the joined text.
int32_t CodeBaseDB::GetAllDataBase(char16_t** ppList, uint32_t* pulCount) {
  if (ppList == nullptr || pulCount == nullptr) return kDbFail;
  std::vector<std::u16string> names;
  if (const int32_t listed = ListDatabases(&names); listed != kDbOk) return listed;
  *ppList = JoinNames(names);
  *pulCount = static_cast<uint32_t>(names.size());
  return kDbOk;
}

int32_t CodeBaseDB::GetAllTable(const char16_t* pDBName, char16_t** ppList, uint32_t* pulCount) {
  if (ppList == nullptr || pulCount == nullptr) return kDbFail;
  std::vector<std::u16string> names;
  if (const int32_t listed = ListTables(pDBName, &names); listed != kDbOk) return listed;
  *ppList = JoinNames(names);
  *pulCount = static_cast<uint32_t>(names.size());
  return kDbOk;
}

// The two lists run in parallel: the Nth database goes with the Nth table. Tables t1 and t2 of A
// and t1 of B give "A,A,B" and "t1,t2,t1" with a count of 3, so a database name may repeat.
int32_t CodeBaseDB::GetTablesWithClsID(const char16_t* pClassID, char16_t** ppDBList,
                                       char16_t** ppTBList, uint32_t* pulCount) {
  DATA4* data = Table(CatalogueTable::kSysClassID);
  if (data == nullptr || pClassID == nullptr || ppDBList == nullptr || ppTBList == nullptr ||
      pulCount == nullptr)
    return kDbFail;
  const std::u16string_view class_id = ViewOf(pClassID);
  ExclusiveSection section(*this, "GetTablesWithClsID--Enter\n", "GetTablesWithClsID--Leave\n");
  error4set(code_, 0);
  std::vector<std::u16string> dbs;
  std::vector<std::u16string> tbs;
  int step = d4top(data);
  for (; step == 0; step = d4skip(data, 1)) {
    if (!SameIgnoringCase(TextOf(data, field::kClsID), class_id)) continue;
    dbs.push_back(TextOf(data, field::kDB));
    tbs.push_back(TextOf(data, field::kTB));
  }
  if (step != r4eof) return kDbFail;
  *ppDBList = JoinNames(dbs);
  *ppTBList = JoinNames(tbs);
  *pulCount = static_cast<uint32_t>(dbs.size());
  return kDbOk;
}

int32_t CodeBaseDB::ListTablesOfClass(
    const char16_t* pClassID, std::vector<std::pair<std::u16string, std::u16string>>* pTables) {
  DATA4* data = Table(CatalogueTable::kSysClassID);
  const std::u16string_view class_id = ViewOf(pClassID);
  if (data == nullptr || pTables == nullptr || !IsClassIDText(class_id)) return kDbFail;
  // From here on a failure leaves the vector empty; a refused argument, checked above, leaves it
  // as it was.
  pTables->clear();
  ExclusiveSection section(*this, "ListTablesOfClass--Enter\n", "ListTablesOfClass--Leave\n");
  error4set(code_, 0);
  int step = d4top(data);
  for (; step == 0; step = d4skip(data, 1)) {
    // CodeBase deletes a row by marking it, so a walk can still land on one. The class ID must
    // match exactly here, letter case included, unlike in GetTablesWithClsID.
    if (d4deleted(data) || TextOf(data, field::kClsID) != TrimmedClassID(class_id)) continue;
    std::pair<std::u16string, std::u16string> table(TextOf(data, field::kDB),
                                                    TextOf(data, field::kTB));
    // A table registered twice is listed once, at the place where it was first met.
    if (std::find(pTables->begin(), pTables->end(), table) == pTables->end()) {
      pTables->push_back(std::move(table));
    }
  }
  // The walk must have reached the end: a table passed over would keep the old layout.
  if (step != r4eof) {
    pTables->clear();
    return kDbFail;
  }
  return kDbOk;
}

// Removes registry rows only, first those of the tables, then the database's own; no table file is
// touched. "master" is refused in any letter case.
int32_t CodeBaseDB::DropDatabase(const char16_t* pDBName) {
  DATA4* tables = Table(CatalogueTable::kSysClassID);
  DATA4* databases = Table(CatalogueTable::kSysDatabase);
  const std::u16string_view db = ViewOf(pDBName);
  if (tables == nullptr || databases == nullptr || !IsDatabaseName(db) ||
      SameIgnoringCase(db, u"master"))
    return kDbFail;
  ExclusiveSection section(*this, "DropDatabase--Enter\n", "DropDatabase--Leave\n");
  error4set(code_, 0);

  // The database's tables lie together in key order, under its exact padded name. Their rows
  // are gathered first, so that a locked one that stays behind is passed only once.
  const SeekKey prefix = catalogue::RegistryKey(db);
  std::vector<uint32_t> rows;
  const int found = catalogue::Seek(tables, prefix);
  // With no tables the seek stops at a later key (r4after), which is as good as the end: rows
  // stays empty and the database's own row is still removed. Any other code is kept and fails
  // below, before anything has been removed.
  int step = found == 0 ? 0 : found == r4after ? r4eof : found;
  for (; step == 0 && RowStartsWith(tables, prefix.data(), prefix.length); step = d4skip(tables, 1))
    rows.push_back(d4recNoLow(tables));
  // Rows that a failed seek or step hid would stay registered under a database that is gone.
  if (step != 0 && step != r4eof) return kDbFail;

  // A row that could not be removed is reported, whatever went after it: a success would leave
  // it registered under a database that is gone.
  bool removed_any = false;
  bool left_behind = false;
  int32_t error = kDbOk;
  // Sorts each removal's outcome without stopping, so one stuck row does not keep the others. Of
  // the other errors the first is kept.
  const auto remove = [&](DATA4* data, int32_t locked_result) {
    const int32_t removed = RemoveCurrentRow(data, prefix.data(), prefix.length, locked_result);
    if (removed == locked_result) {
      left_behind = true;
    } else if (removed == kDbOk) {
      removed_any = true;
    } else if (removed != kDbFail && error == kDbOk) {
      error = removed;
    }
  };
  for (const uint32_t recno : rows) {
    if (const int went = d4go(tables, recno); went != 0) {
      if (error == kDbOk) error = went;
    } else {
      remove(tables, kDbLocked);
    }
  }
  // Tried even when a table's row stayed behind, so kDbLocked does not mean that nothing was
  // removed. A repeated call can take the remaining rows, and succeeds although the database's own
  // row has already gone.
  if (catalogue::Seek(databases, prefix) == 0) remove(databases, kDbDatabaseLocked);
  // A lock outranks other errors, and is reported as kDbLocked even when it was the database's own
  // row that was held.
  if (left_behind) return kDbLocked;
  if (error != kDbOk) return error;
  return removed_any ? kDbOk : kDbFail;
}

}  // namespace merovane
