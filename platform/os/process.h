// The running process: its ids, its executable and the user's temporary folder.
#pragma once

#include <cstdint>
#include <string>

namespace platform::os {

uint32_t ProcessId();
// The kernel's id of the calling thread.
uint32_t ThreadId();

// The native path of the process's executable, or "" when the system does not say.
std::string ExecutablePath();

// The user's temporary folder: $TMPDIR when set, else /tmp. No trailing '/'.
std::string TemporaryDirectory();

}  // namespace platform::os
