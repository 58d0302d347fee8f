// The record value buffer and its stored forms: a cursor's columns from a definition, the
// buffer's initial values, and the three byte forms that cross into storage: the raw record
// read (every field's stored bytes back to back), the raw record written, and the bytes of a
// key that a seek looks for.
//
//   text     ActLen UTF-16LE characters, blank-padded; read back without the padding blanks
//   period   six UTF-16 digits YYYYPP, zero bytes after them in a wider field; the empty
//            period is 000000, in records and keys alike
//   numeric  ActLen 8-bit characters: a sign, then digits and point right-aligned, '0'-filled
//            on the left; keys hold the index's zero-filled form with exactly BackDec decimals
//   date     8 + BackDec 8-bit digits YYYYMMDD[HHMM[SS[mmm]]]; before 1900: 1900-01-01
//   binary   2 x StorLen bytes, zero-filled; never part of a positioning key
//
// Reading fills the buffer's values in place, so a steady scan allocates nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kestrion/db_records.h"
#include "kestrion/qz_access.h"
#include "kestrion/value.h"
#include "storage/definition/ddf_fmt.h"

namespace merovane::record {

using AbstractConnector::DBConnection::DataTableColumn;
using Kestrion::QzAccess;
using Kestrion::Value;

// One column per field, in field order, and the name map. A field of a type that no column
// shows is added with type None and ends the build: false. Throws std::invalid_argument for a
// repeated column name.
bool InitColumnLists(const DDFFmt& ddf, std::vector<DataTableColumn>* columns,
                     std::map<std::u16string, int32_t>* names);

// The columns of a key set in key order; empty for a key number that is no key set.
std::vector<DataTableColumn> KeyColumns(const DDFFmt& ddf,
                                        const std::vector<DataTableColumn>& columns,
                                        uint32_t keyNo);

// Sets *value to "", 0, DateTime::MinValue(), Period::MinValue(), `length` zero bytes, or no
// value for None. In place: a value of the column's kind keeps its storage, so that a steady
// run of keyed reads and writes allocates nothing for it.
void SetInitialValue(const DataTableColumn& column, Value* value);

// Where each field lies in a raw record read, and how it reads: taken from the definition once,
// so that reading a row looks nothing up.
struct FieldSlot {
  size_t offset = 0;  // bytes into the raw record
  size_t width = 0;   // bytes
  uint32_t mode = 0;  // the field's ModeType
  uint32_t act_len = 0;
  uint32_t back_dec = 0;
  uint32_t txt_len = 0;
  // WriteRecord writes `width` bytes for this field, so that a row's bytes can stand in for
  // its value.
  bool copyable = false;
};
// A key set as PackKey packs it: each part's field and how it packs, and the key's width.
struct KeyPart {
  uint32_t field_no = 0;  // from 1
  FieldSlot slot;         // the layout's, or what the part needs of a field that it lacks
  bool in_layout = false;
};
struct KeyPlan {
  std::vector<KeyPart> parts;
  size_t width = 0;        // bytes of the key
  uint32_t top_field = 0;  // the highest field number of a part
  // False for a key set that is not there or has no parts, or with a part whose field is not
  // there or has no packed form (binary): such a key never packs.
  bool packs = false;
};
struct RecordLayout {
  std::vector<FieldSlot> fields;  // in field order, up to the first that no column shows
  uint32_t field_count = 0;       // the definition's fields
  size_t length = 0;              // bytes that `fields` take
  std::vector<KeyPlan> keys;      // key set 1 first
  bool Complete() const { return fields.size() == field_count; }
};
// The bytes a field takes in a row, as WriteRecord writes it.
size_t StoredWidth(const DDFFIELD& f);

RecordLayout LayoutOf(const DDFFmt& ddf);
// The plan of key set `keyNo`, with the slots of `layout` (LayoutOf) where it has them.
KeyPlan KeyPlanOf(const DDFFmt& ddf, const RecordLayout* layout, uint32_t keyNo);

// One field's value from a raw record that reaches the field's end.
void ReadField(const FieldSlot& field, const uint8_t* raw, Value* slot);

// Fills `buffer` (one value per field) from a raw record. Success, NotAllowed (19) for a field
// type no column shows, Failed when the record is shorter than the definition's fields.
QzAccess ReadRecord(const RecordLayout& layout, const uint8_t* raw, size_t length,
                    std::vector<Value>* buffer);
QzAccess ReadRecord(const DDFFmt& ddf, const uint8_t* raw, size_t length,
                    std::vector<Value>* buffer);

// Builds the raw record of `buffer` into *raw. Failed for a buffer of another length than the
// fields, a value of another kind than its field's, or a numeric field of 95 characters or
// more; ValueTooLong (20) for a number whose integer part is wider than its field. Decimals
// beyond the field's are cut.
QzAccess WriteRecord(const DDFFmt& ddf, const std::vector<Value>& buffer,
                     std::vector<uint8_t>* raw);
// The same, except that each field whose `kept` byte is set is copied as it stands from `row`,
// a raw record read under `layout`, whatever its buffer value holds: a column that nobody has
// looked at or changed since the read keeps the bytes it was read from, and costs neither a
// decoding nor an encoding. Only a copyable field may be kept (else Failed). Null `kept`
// builds every field from the buffer. `layout`, when given, is the definition's (LayoutOf), so
// that no field is looked up; null `layout` takes it from the definition.
// On a failure *raw is left empty.
QzAccess WriteRecord(const DDFFmt& ddf, const std::vector<Value>& buffer,
                     const RecordLayout* layout, const uint8_t* row, const uint8_t* kept,
                     std::vector<uint8_t>* raw);

// The key bytes of key set `keyNo` from the buffer; false (and *key emptied) without that key
// set, for a binary or unknown part, or a value that does not pack. `layout`, when given, is the
// definition's (LayoutOf), so that the key set and its parts' fields are not looked up again. With
// it, a field whose `kept` byte is set is taken from `row`, a raw record read under `layout`,
// whatever its buffer value holds: the key is the one the index holds for the row, which is
// what decoding the field from the row would pack unless the row stores it in a form of its
// own (a number with more decimals than its key keeps, a blank date, an unreadable period).
bool PackKey(const DDFFmt& ddf, uint32_t keyNo, const std::vector<Value>& buffer,
             std::vector<uint8_t>* key, const RecordLayout* layout = nullptr,
             const uint8_t* row = nullptr, const uint8_t* kept = nullptr);

}  // namespace merovane::record
