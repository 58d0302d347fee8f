// DataTable: the query view, its copies into memory and the nested table description.
//
// A query becomes a second table object over the cursor's own (storage/view/query_view.h); while
// it is set that view is the table object in use, so every read, count and delete-all of the
// cursor passes through its row test.
#include "api/data_table_state.h"
#include "merovane/column_type_converter.h"
#include "merovane/data_table.h"
#include "storage/view/query_view.h"

namespace merovane {

using cursor::Log;
using cursor::LogOn;

QzAccess DataTable::SetQuery(const std::u16string& query, bool /*full*/) {
  State& s = *s_;
  if (LogOn()) Log(u"SetQuery Start");
  QzAccess result = QzAccess::QueryViewFailed;
  if (s.table_mode != TableMode::Table || !s.table_tb || !s.ddf) {
    result = QzAccess::NotAllowed;
  } else if (query.find(u'\0') != std::u16string::npos) {
    // The query reaches the parser as a terminated text, which would end at the zero character
    // and lose every condition after it.
  } else if (CodeBaseTB* view =
                 OpenQueryView(s.table_tb.get(), s.path.c_str(), query.c_str(), s.ddf.get())) {
    s.view_tb.reset(view);
    s.tb = view;
    s.table_mode = TableMode::QueryView;
    result = QzAccess::Success;
  }
  if (LogOn()) Log(u"SetQuery End");
  return result;
}

QzAccess DataTable::ClearQuery() {
  State& s = *s_;
  if (LogOn()) Log(u"ClearQuery Start");
  QzAccess result = QzAccess::Failed;
  if (s.table_mode == TableMode::QueryView && s.view_tb) {
    s.view_tb->DropView();  // frees the criteria
    s.view_tb.reset();
    s.tb = s.table_tb.get();
    s.table_mode = TableMode::Table;
    result = QzAccess::Success;
  }
  if (LogOn()) Log(u"ClearQuery End");
  return result;
}

namespace {

DetachedTable EmptyCopy(const DataTable::State& s) {
  DetachedTable table;
  table.TableName = s.table_name;
  for (const DataTableColumn& column : s.columns)
    table.Columns.push_back(
        {column.columnName, ColumnTypeConverter::ColumnType2SystemType(column.type)});
  return table;
}

}  // namespace

// Reading starts with ReadFirst: a first ReadNext would seek past the key of the initial
// values and leave out every record whose key is not above it.
static void CopyRows(DataTable& cursor, const DataTable::State& s, DetachedTable* table) {
  for (QzAccess read = cursor.ReadFirst(); read == QzAccess::Success; read = cursor.ReadNext())
    table->Rows.push_back(s.Values());
}

DetachedTable DataTable::ToSystemDataTable() {
  DetachedTable table = EmptyCopy(*s_);
  InitializeBuffer();
  CopyRows(*this, *s_, &table);
  return table;
}

DetachedTable DataTable::ToSystemDataTable(const std::u16string& zeplCriteria,
                                           bool isGetAllColumn) {
  DetachedTable table = EmptyCopy(*s_);
  InitializeBuffer();
  if (SetQuery(zeplCriteria, isGetAllColumn) == QzAccess::Success) {
    CopyRows(*this, *s_, &table);
    ClearQuery();
  }
  return table;
}

void DataTable::TableInfo::SetTableInfo(DataTable& table) {
  TableName = table.TableName();
  DataBaseName = table.DataBaseName();
  ClassID = table.ClassID();
  ZEPLQuery = table.ZEPLQuery();
  const bool opened_here = !table.OpenTableStatus();
  if (opened_here) table.OpenTableInput({});
  KeyFieldInfo.clear();
  for (int32_t k = 1; k <= table.KeyIndexCount(); ++k) {
    Columns columns;
    table.GetKeyIndexInformation(k, &columns);
    KeyFieldInfo.push_back(std::move(columns));
  }
  // Closing without clearing keeps the definition and its using count for the next open.
  if (opened_here) table.CloseTable(false);
}

}  // namespace merovane
