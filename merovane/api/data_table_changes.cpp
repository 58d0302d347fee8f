// DataTable: the record as last read, and the buffer's changes against it.
#include "api/data_table_state.h"

namespace merovane {

using cursor::IndexOf;
using cursor::Log;
using cursor::LogOn;

static bool Differs(const DataTableColumn& column, const Value& a, const Value& b) {
  switch (column.type) {
    case ColumnType::Numeric: {
      const Decimal *x = a.Get<Decimal>(), *y = b.Get<Decimal>();
      return !(x && y) ? a != b : *x != *y;
    }
    case ColumnType::Date: {
      const DateTime *x = a.Get<DateTime>(), *y = b.Get<DateTime>();
      return !(x && y) ? a != b : *x != *y;
    }
    case ColumnType::Period: {
      const Period* x = a.Get<Period>();
      return x ? x->NotEquals(b) : a != b;
    }
    case ColumnType::Binary: return a != b;
    default: return a.ToText() != b.ToText();
  }
}

bool DataTable::IsRecordContentChange(Columns* changedColumns) {
  State& s = *s_;
  if (LogOn()) Log(u"IsRecordContentChange Start");
  Columns changed;
  if (s.BufferSize() == s.Org().size()) {
    for (size_t i = 0; i < s.BufferSize() && i < s.columns.size(); ++i) {
      if (Differs(s.columns[i], s.BufferAt(i), s.Org()[i])) changed.push_back(s.columns[i]);
    }
  }
  bool any = !changed.empty();
  if (changedColumns) *changedColumns = std::move(changed);
  if (LogOn()) {
    Log(std::u16string(u"IsRecordContentChange End--isContentChange:") +
        (any ? u"True" : u"False"));
  }
  return any;
}

bool DataTable::IsRecordContentChange() { return IsRecordContentChange(nullptr); }

bool DataTable::IsFieldContentChange(const std::u16string& columnName) {
  if (LogOn()) Log(u"IsFieldContentChange Start");
  State& s = *s_;
  bool changed = false;
  if (s.BufferSize() == s.Org().size()) {
    size_t at = static_cast<size_t>(IndexOf(s, columnName));
    changed = at < s.columns.size() && Differs(s.columns[at], s.BufferAt(at), s.Org()[at]);
  }
  if (LogOn()) Log(u"IsFieldContentChange End");
  return changed;
}

DataTable::Record DataTable::GetOrgRecord() {
  if (LogOn()) Log(u"GetOrgRecord Start");
  Record copy = s_->Org();
  if (LogOn()) Log(u"GetOrgRecord End");
  return copy;
}

Value DataTable::GetOrgField(const std::u16string& columnName) {
  if (LogOn()) Log(u"GetOrgField Start");
  size_t at = static_cast<size_t>(IndexOf(*s_, columnName));
  Value value = at < s_->Org().size() ? s_->Org()[at] : Value();
  if (LogOn()) Log(u"GetOrgField End");
  return value;
}

}  // namespace merovane
