// Reading a DATEFORMAT from a regional date separator and short date pattern (yyyy/M/d,
// dd-MMM-yy...). GetLocaleFormat (date_mask.h) reads the user's own.
#pragma once

#include <string_view>

#include "foundation/format/date_format.h"

namespace merovane {

// The rules of GetLocaleFormat on a given separator and pattern.
bool MaskFromDatePattern(std::string_view separator, std::string_view pattern, DATEFORMAT* mask);

}  // namespace merovane
