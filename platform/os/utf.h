// UTF-16 and UTF-8, the two Unicode forms that the project exchanges with the system.
//
// A lone surrogate in UTF-16 becomes U+FFFD in UTF-8, and so does a malformed UTF-8 sequence in
// UTF-16; *lost, when given, is set when that happened.
#pragma once

#include <string>
#include <string_view>

namespace platform::os {

std::string Utf16ToUtf8(std::u16string_view text, bool* lost = nullptr);
std::u16string Utf8ToUtf16(std::string_view text, bool* lost = nullptr);

}  // namespace platform::os
