// The row test: whether the current row of a table satisfies view criteria.
//
// Columns are and-linked. Within a column, ranges form groups: a range linked by "and" joins
// the next range into its group, one linked by "or" (or the last) ends its group, and the column
// holds when every range of some group holds. A range holds when its comparison and its
// patterns do:
//
//   text, period           the field's bytes against the value's UTF-16 bytes, each as a signed
//                          8-bit value in storage order, over the value's length
//   number                 by value: +00012.5, +0012.50 and a query's 12.5 are equal, -0 is 0
//   date, time, binary     the field's bytes against the value's, over the value's length
//
// Patterns on text columns: with no '*', the field begins with the pattern, '?' standing for
// any character; with a '*' after the start, only the part before it counts; "*T*" finds T
// anywhere, "*T?" wants T to end at the field's last character (its trailing blanks being
// characters too), and "*T" wants the field to end with T, trailing blanks of both aside. On date
// and time columns '?' stands for any digit; on number columns a pattern is a number the field must
// equal. No comparison reads past a field.
//
// The test reads each field once and allocates nothing.
#pragma once

#include <cstdint>

#include "platform/xbase/engine.h"
#include "storage/view/view_criteria.h"

namespace merovane {

// Gives field `field_no` (1-based) of the row under test, or null.
using RowFieldLookup = platform::xbase::FIELD4* (*)(const void* owner, uint32_t field_no);

// True when the current row satisfies the criteria; null criteria, or criteria without
// columns, are satisfied by every row. A column whose field the lookup cannot give fails.
bool MatchCriteriaRow(const CBQRYSTMT* pCriteria, RowFieldLookup lookup, const void* owner);

// Whether one column's ranges hold on a field of `length` bytes: the part of MatchCriteriaRow
// that reads that column, so the same bytes give the same answer wherever they were read.
bool ColumnHoldsOn(const CBQRYINFO& info, const char* bytes, uint32_t length);

}  // namespace merovane
