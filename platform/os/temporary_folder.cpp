/*
 * Makes a uniquely named folder with mkdtemp and ties its removal to the lifetime of one object.
 * An empty path_ marks an object that owns nothing, so a moved-from one removes nothing.
 */
#include "platform/os/temporary_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/os/process.h"

namespace platform::os {

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
  std::string pattern = TemporaryDirectory() + "/" + std::string(prefix) + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a folder %s: %s\n", pattern.c_str(), std::strerror(errno));
    std::abort();
  }
  path_ = std::move(pattern);
}

TemporaryFolder::~TemporaryFolder() { Remove(); }

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : path_(std::exchange(other.path_, std::string())), kept_(other.kept_) {}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept {
  if (this != &other) {
    // The folder held so far goes first, because its path is overwritten next; a kept one stays on
    // disk.
    Remove();
    path_ = std::exchange(other.path_, std::string());
    kept_ = other.kept_;
  }
  return *this;
}

std::string TemporaryFolder::operator/(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void TemporaryFolder::Remove() {
  if (path_.empty() || kept_) return;
  std::error_code ignored;
  // With an error code this reports file system errors without throwing, as a destructor and a
  // noexcept move need.
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
}

}  // namespace platform::os
