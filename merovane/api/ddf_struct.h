// Definitions as the host sees them: a field as a column (the cursor's columns, the catalogue
// object's buffer and the direct reader of definition files all take it from here), and a
// whole definition as the host's definition record.
#pragma once

#include <string>

#include "kestrion/db_records.h"
#include "storage/definition/ddf_fmt.h"

namespace merovane {

// The column a field stands for, by the types below; false for a type that no column shows,
// with `column` then partly set.
bool ColumnOfField(const DDFFIELD& f, bool encryptedColumns,
                   AbstractConnector::DBConnection::DataTableColumn* column);

// Fills `record` anew from `ddf`, with `classId` as its ClassID. Column types by ModeType: 12
// string of ActLen, 15 period of StorLen, 16 date of 8 with BackDec, 17 to 19 numeric of TxtLen
// with BackDec, 27 binary of ActLen. Bit 31 marks an encrypted column: with `encryptedColumns`
// it is the same column with `encrypted` set; without, it is a type like any other that the
// record cannot show. A field of such a type leaves the record empty and gives false. Absent
// texts become empty; key sets list their columns' names in key order.
bool ConvertDDFStruct(const DDFFmt& ddf, const std::u16string& classId, bool encryptedColumns,
                      AbstractConnector::DBConnection::DDFStruct* record);

}  // namespace merovane
