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

// The native path of the executable or shared library that holds `address` (a function or
// object of it), or "" when the system does not say.
std::string ModulePath(const void* address);

// The value of the environment variable `name`, or "" when it is unset or empty.
std::string EnvironmentValue(const char* name);

// The user's temporary folder: $TMPDIR when set, else /tmp. No trailing '/'.
std::string TemporaryDirectory();

}  // namespace platform::os
