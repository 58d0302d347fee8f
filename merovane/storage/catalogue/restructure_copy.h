// The restructure copy: every row of a table laid out by an old definition copied into a table
// laid out by a new one, each column converted by name.
#pragma once

#include <cstdint>

namespace merovane {

class CodeBaseTB;
class DDFFmt;

// Results beside 0 (every row copied, or none to copy) and 1 (a null argument, a table that
// did not open, a failed read):
inline constexpr int32_t kCopyBadType = 29;         // a new column of a type without conversion
inline constexpr int32_t kCopyTextShorter = 101;    // text would shorten, and that is not allowed
inline constexpr int32_t kCopyNumberShorter = 102;  // a number would lose front digits or decimals
inline constexpr int32_t kCopyOtherShorter = 103;   // binary would shorten, and that is not allowed
inline constexpr int32_t kCopyPeriodChanged = 104;
inline constexpr int32_t kCopyDateChanged = 105;

// Opens the old table (which must exist with the old definition's field and key counts) and
// the new one (created from the new definition when missing), both objects constructed on one
// context and not yet open, and appends every row of the old table, in the order of its key 1,
// to the new one. A column is found in the old layout by its exact name; of the same type
// (17, 18 and 19 are one type) its value is converted, otherwise the new column gets its
// initial value in stored form: blanks, zeros with the point, 19000101 and zero time digits,
// the period 000000, zero bytes. Numbers are converted by value. iAllowTrunc: 1 or 3 let text
// shorten; any value above 0 lets binary shorten. Anything else: the write's result (7 for a
// duplicate key). The first failing row ends the copy, and the tables stay open.
int32_t CpyTableByDDF(CodeBaseTB* pOldTable, CodeBaseTB* pNewTable, DDFFmt* pOldDDF,
                      DDFFmt* pNewDDF, int32_t iAllowTrunc);

}  // namespace merovane
