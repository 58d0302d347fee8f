// The running process: its ids, its executable, the user's temporary folder and its rights.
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

// Ends this process at once with `code`: no destructor, exit handler or buffered output runs,
// so that what it held is left as a killed process would leave it.
[[noreturn]] void ExitAtOnce(int code);

// Gives up root for good: a process running as root becomes user and group 65534 ("nobody")
// with no other groups; any other process stays as it is. False when the change failed.
bool GiveUpRoot();

}  // namespace platform::os
