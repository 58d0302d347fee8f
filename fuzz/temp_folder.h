// A private folder for the files a target writes, made at its first use and removed when the
// process ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline const std::string& TempFolder() {
  // Kept alive past the static destructors, for the exit handler that removes it.
  static const std::string* const folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kestrion-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    auto* made = new std::string(pattern);
    std::atexit([] { std::filesystem::remove_all(TempFolder()); });
    return made;
  }();
  return *folder;
}

}  // namespace fuzz
