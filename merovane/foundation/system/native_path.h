// Between the kit's 8-bit code page 950 paths and native ones.
#pragma once

#include <string>
#include <string_view>

namespace merovane::cf_detail {

// False for a null path or one that is not valid code page 950 text.
bool NativeOf(const char* path, std::string* native);

// Copies a native (UTF-8) path or name into buf as code page 950 text; false when it does not
// fit in size bytes with its terminator, or has characters that code page cannot hold.
bool CopyNarrow(std::string_view utf8, char* buf, int size);

}  // namespace merovane::cf_detail
