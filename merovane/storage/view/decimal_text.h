// Decimal texts compared by value: the stored numbers of a table ("+000012.50", "-12.5",
// "  12.50") and the prepared numbers of view criteria.
//
// A DecimalText points into the text it was read from and keeps only the digits that carry
// value: no leading zeros in the whole part, no trailing zeros in the fraction. So +00012.5,
// +0012.50 and 12.5 read the same, and -0 reads as 0. Reading and comparing allocate nothing.
#pragma once

#include <cstdint>

namespace merovane {

struct DecimalText {
  const char* whole = nullptr;  // the whole part's significant digits
  const char* fraction = nullptr;
  uint32_t whole_length = 0;
  uint32_t fraction_length = 0;
  bool negative = false;  // never set on zero
};

// Reads `length` bytes: blanks, an optional sign, digits with at most one point, blanks. An
// empty or all-blank text is zero. False, with *out unspecified, for anything else.
bool ReadDecimalText(const char* text, uint32_t length, DecimalText* out);

// Below 0, 0 or above 0 as a is smaller than, equal to or greater than b.
int CompareDecimalText(const DecimalText& a, const DecimalText& b);

}  // namespace merovane
