// The layout of a .dbf file: its header, field descriptors and our name extension.
//
// The header is checked as a whole when a table opens: lengths that disagree with the fields,
// offsets outside the record or a missing terminator make the file damaged, so that nothing
// later reads outside a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/xbase/engine.h"

namespace platform::xbase {

struct FieldLayout {
  std::string name;     // the full name, as created
  char type = 'C';      // the letter in the file; a binary 'C' is 'C' here
  bool binary = false;  // kept without code page translation
  uint32_t offset = 0;  // in the record; the deletion mark is at 0
  uint32_t length = 0;
  uint8_t decimals = 0;
};

inline constexpr size_t kPrefixLength = 32;
inline constexpr size_t kDescriptorLength = 32;
inline constexpr size_t kBacklinkLength = 263;
inline constexpr uint8_t kHasIndexFlag = 1;

struct TableLayout {
  uint32_t header_length = 0;
  uint32_t record_length = 0;
  uint8_t flags = 0;
  std::vector<FieldLayout> fields;

  uint64_t RecordOffset(uint32_t recno) const {
    return header_length + uint64_t{recno - 1} * record_length;
  }
  // The file length that `count` records give, with the end-of-file mark.
  uint64_t FileLength(uint32_t count) const {
    return header_length + uint64_t{count} * record_length + 1;
  }
  // The field whose full name is `name`; failing that, the one field that matches it ignoring
  // ASCII case. -1 when none or several.
  int Find(std::string_view name) const;
};

// Reads a header from the first bytes of a file (all of them, or at least the header).
int ParseLayout(std::span<const std::byte> bytes, TableLayout* layout);

// Builds the header of a new, empty table. e4recordLen for a record or header over 65,535
// bytes, e4fieldName for a bad or repeated name, e4parm for a bad kind or width.
int BuildLayout(const FIELD4INFO* fields, bool has_index, TableLayout* layout,
                std::vector<std::byte>* header);

// The header's date of last update, from today's date.
void StampDate(std::byte* header);

}  // namespace platform::xbase
