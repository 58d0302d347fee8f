// ConcateStr: appends formatted parts to a pool string.
#pragma once

#include <cstdint>

#include "foundation/memory/lpmem.h"

namespace merovane {

// Appends one part per letter of pFormat to the pool string *ppStr (null: none yet), which is
// replaced by a new pool string and freed. Letters, case ignored: C an int appended as the
// character of its low byte, I an int in decimal, S a string (a null one appends nothing).
// Other characters of the format are skipped and take no argument. 1 done (also when nothing
// was appended, which leaves the string alone), -2 out of memory (the string is left alone).
int16_t ConcateStr(LPMEM* lpMem, char** ppStr, const char* pFormat, ...);

}  // namespace merovane
