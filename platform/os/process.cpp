#include "platform/os/process.h"

#include <dlfcn.h>
#include <grp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform::os {

uint32_t ProcessId() { return static_cast<uint32_t>(getpid()); }

uint32_t ThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

std::string ModulePath(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  std::string file = info.dli_fname;
  // The main program may be named as it was started: make the name absolute.
  if (!file.empty() && file.front() != '/') {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(file, error);
    if (!error) file = full.lexically_normal().string();
  }
  return file;
}

std::string EnvironmentValue(const char* name) {
  const char* value = name != nullptr ? std::getenv(name) : nullptr;
  return value != nullptr ? std::string(value) : std::string();
}

std::string TemporaryDirectory() {
  std::string folder = EnvironmentValue("TMPDIR");
  if (folder.empty()) folder = "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

void ExitAtOnce(int code) { _exit(code); }

bool GiveUpRoot() {
  if (getuid() != 0 && geteuid() != 0) return true;
  constexpr uid_t kNobody = 65534;
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

}  // namespace platform::os
