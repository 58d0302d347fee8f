// DataTable: the texts of the cursor's log lines.
#include <string>

#include "api/data_table_state.h"

namespace merovane::cursor {

// Neither overload tests LogOn; callers do so first, which also spares them building the text.
void Log(std::u16string_view text) { table_log::DebugLog(text); }
void Log(std::string_view text) { table_log::DebugLog(text); }

std::u16string Names(const DataTable::State& s) {
  return s.db_name + u" ; TableName:" + s.table_name;
}

std::u16string StatusName(QzAccess status) {
  std::u16string out;
  // Widens byte by byte, which is right only for ASCII names.
  for (const char* p = Kestrion::QzAccessName(status); *p; ++p) out += static_cast<char16_t>(*p);
  return out;
}

std::u16string Number(int64_t n) {
  std::u16string out;
  for (char c : std::to_string(n)) out += static_cast<char16_t>(c);
  return out;
}

std::u16string KeyStringDebug(const DataTable::State& s, int32_t keyIndex) {
  std::u16string out;
  // An index below 1 is not looked up and gives an empty text.
  const DDFKEYSET* key =
      keyIndex >= 1 ? s.ddf->GetDDFKeySet(static_cast<uint32_t>(keyIndex)) : nullptr;
  for (uint32_t i = 0; key && i < key->ulFieldNum; ++i) {
    // Field numbers count from 1, so field 3 is buffer column 2.
    size_t column = key->pKeyInfo[i].ulFieldNo - 1;
    out += u"'";
    // A column beyond the buffer still leaves its empty quotes, keeping the key's parts in place.
    if (column < s.BufferSize()) out += s.BufferAt(column).ToText();
    out += u"' ";
  }
  return out;
}

}  // namespace merovane::cursor
