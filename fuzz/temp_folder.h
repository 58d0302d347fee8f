// A private folder for the files a target writes, made at its first use and removed when the
// process ends.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/os/temporary_folder.h"

namespace fuzz {

inline const std::string& TempFolder() {
  // Kept alive past the static destructors, for the exit handler that removes it.
  static platform::os::TemporaryFolder* const folder = [] {
    auto* made = new platform::os::TemporaryFolder("kestrion-fuzz-");
    std::atexit([] { delete folder; });
    return made;
  }();
  return folder->path();
}

}  // namespace fuzz
