// The catalogue rows that the definition writer appends, from a definition buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrion/db_records.h"
#include "storage/catalogue/catalogue_layouts.h"
#include "storage/catalogue/pending_change.h"

namespace merovane::api {

// What one column becomes in the catalogue.
struct ColumnRow {
  int32_t col_type, actual_len, store_len, front_dec, back_dec, width;
};

// False for a column type outside 1 to 5 or lengths that no table field can take.
bool ColumnRowOf(const AbstractConnector::DBConnection::DataTableColumn& column, ColumnRow* row);

// Why a definition buffer cannot be written, or null when it can.
const char* WriteProblem(const AbstractConnector::DBConnection::DDFStruct& ddf);

// The rows of a buffer that WriteProblem passed: its header, the column row of column `place`
// and the key row of key set `place` (0-based).
CatalogueRow HeaderRow(const AbstractConnector::DBConnection::DDFStruct& ddf);
CatalogueRow ColumnRowOfPlace(const AbstractConnector::DBConnection::DDFStruct& ddf, size_t place);
CatalogueRow KeyRowOfPlace(const AbstractConnector::DBConnection::DDFStruct& ddf, size_t place);
// All of them as the catalogue stores them: the header first, then the columns, then the key
// sets.
std::vector<PendingRow> DefinitionRows(const AbstractConnector::DBConnection::DDFStruct& ddf);

}  // namespace merovane::api
