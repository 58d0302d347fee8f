// Key and filter expressions of tags.
//
// A key expression is a list of parts joined by '+': a field name, STRZERO(field, width,
// decimals) or RECNO(). A single numeric, date or integer field, or RECNO() alone, makes a
// binary key (see docs/table-files.md); anything else is a text key, the parts' bytes back to
// back. A filter is DELETED() under any number of .NOT. (or '!').
//
// Names: a bare name runs to the next '+', ',', parenthesis or blank; a name holding such a
// character is written in brackets, with ']' doubled. A name selects the field of exactly that
// name, or else the one field that matches it ignoring ASCII case; anything else is e4expr,
// and so is every function or form not listed here, so that no tag is kept that the engine
// cannot evaluate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/table_layout.h"

namespace platform::xbase {

enum class KeyType : uint8_t { kText, kNumber, kInteger };

class KeyExpression {
 public:
  static int Parse(std::string_view text, const TableLayout& layout, KeyExpression* out);

  uint32_t length() const { return length_; }
  KeyType type() const { return type_; }
  // The byte that pads keys: blank for text keys, zero for the others.
  uint8_t pad() const { return type_ == KeyType::kText ? 0x20 : 0x00; }
  // Writes the key of a record (deletion mark included) into `key`, length() bytes.
  void Evaluate(const uint8_t* record, uint32_t recno, uint8_t* key) const;
  // Whether two records of the same number hold the same bytes in every field the key reads,
  // and so have the same key.
  bool SameSource(const uint8_t* a, const uint8_t* b) const;
  // Where the key holds the bytes of the field at `offset` in the record, `length` long,
  // exactly as the record does: their offset in the key, or -1 when no part copies them.
  int64_t CopyOf(uint32_t offset, uint32_t length) const;

 private:
  enum class Kind : uint8_t { kBytes, kStrZero, kRecno, kNumber, kDate, kInteger };
  struct Part {
    Kind kind;
    uint32_t offset = 0;  // of the field in the record
    uint32_t field_length = 0;
    uint32_t width = 0;  // of the part in the key
    uint32_t decimals = 0;
  };
  std::vector<Part> parts_;
  uint32_t length_ = 0;
  KeyType type_ = KeyType::kText;
};

class FilterExpression {
 public:
  // An empty text is no filter: every row is in the tag.
  static int Parse(std::string_view text, FilterExpression* out);
  bool empty() const { return !present_; }
  bool Accepts(const uint8_t* record) const {
    if (!present_) return true;
    return (record[0] == '*') != negated_;
  }

 private:
  bool present_ = false;
  bool negated_ = false;
};

// The STRZERO text of a stored numeric field: the value rounded half away from zero to
// `decimals`, right-aligned in `width` with '-' before its first digit, blanks turned to '0';
// asterisks when it does not fit. Exact: no binary floating point is involved.
void StrZero(std::string_view stored, uint32_t width, uint32_t decimals, uint8_t* out);

// The 8-byte ordered form of a number, and of a 32-bit integer in 4 bytes.
void NumberKey(double value, uint8_t* out);
void IntegerKey(int32_t value, uint8_t* out);

}  // namespace platform::xbase
