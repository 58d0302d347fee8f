// Whether an open table is the one a definition describes, and whether the catalogue gives a
// table another class.
#pragma once

#include <string>
#include <string_view>

#include "storage/catalogue/codebase_db.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/table/codebase_tb.h"

namespace merovane::api {

// The same fields in the same order with the kinds and widths the definition gives them,
// and a tag for every key set.
bool MatchesDefinition(CodeBaseTB& tb, const DDFFmt& ddf);

// Whether (db, table) is registered with a class other than `classId`, as the registry compares
// class IDs (without their trailing blanks and tabs). False when it is not registered.
bool RegisteredWithAnother(CodeBaseDB* db, const std::u16string& dbName,
                           const std::u16string& tbName, std::u16string_view classId);

}  // namespace merovane::api
