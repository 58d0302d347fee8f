// Whether an open table is the one a definition describes.
#pragma once

#include "storage/definition/ddf_fmt.h"
#include "storage/table/codebase_tb.h"

namespace merovane::api {

// The same fields in the same order with the kinds and widths the definition gives them,
// and a tag for every key set.
bool MatchesDefinition(CodeBaseTB& tb, const DDFFmt& ddf);

}  // namespace merovane::api
