// Preparing the ranges of view criteria for the row test, and releasing them.
#pragma once

#include <cstdint>

#include "storage/view/view_criteria.h"

namespace merovane {

// The kind of table field a column of this ModeType is kept in.
CriteriaField CriteriaFieldOf(uint32_t mode_type);

// Sets the compare lengths, the pattern readings and, on number columns, the numbers of a range
// whose texts are in place. `decimals` is the column's BackDec. False when a number text is not
// in fixed-digit form or has more than 127 characters.
bool PrepareRange(CriteriaField field, uint32_t decimals, CBQRYRANGE* range);

// Frees the range's texts and numbers (not the range itself).
void ReleaseRange(CBQRYRANGE* range);

}  // namespace merovane
