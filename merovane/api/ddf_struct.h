// One definition as the host's definition record: the conversion that the catalogue's
// definition buffer and the direct reader of definition files share.
#pragma once

#include <string>

#include "kestrion/db_records.h"
#include "storage/definition/ddf_fmt.h"

namespace merovane {

// Fills `record` anew from `ddf`, with `classId` as its ClassID. Column types by ModeType: 12
// string of ActLen, 15 period of StorLen, 16 date of 8 with BackDec, 17 to 19 numeric of TxtLen
// with BackDec, 27 binary of ActLen. Bit 31 marks an encrypted column: with `encryptedColumns`
// it is the same column with `encrypted` set; without, it is a type like any other that the
// record cannot show. A field of such a type leaves the record empty and gives false. Absent
// texts become empty; key sets list their columns' names in key order.
bool ConvertDDFStruct(const DDFFmt& ddf, const std::u16string& classId, bool encryptedColumns,
                      AbstractConnector::DBConnection::DDFStruct* record);

}  // namespace merovane
