// Host paths to native ones.
//
// The host writes paths as on Windows: '\' and '/' both separate, and names match whatever
// their ASCII case. NativePath turns such a path into a UTF-8 path for the system: each
// separator becomes '/', and a component that does not exist as written is replaced by the one
// entry of its directory that matches it ignoring ASCII case (the first in name order when
// several do). Components that match nothing are kept as written, so that a path to a file
// about to be created comes out as the caller wrote it.
#pragma once

#include <string>
#include <string_view>

namespace platform::os {

std::string NativePath(std::u16string_view path);
std::string NativePath(std::string_view utf8_path);

// The folder part of a native path ("" for a bare name) and its last component.
std::string_view DirectoryOf(std::string_view native_path);
std::string_view BaseNameOf(std::string_view native_path);

// Joins native path parts with single '/'.
std::string JoinPath(std::string_view left, std::string_view right);

// The process's current directory ("" when unknown).
std::string CurrentDirectory();

}  // namespace platform::os
