#include "platform/forms/loader.h"

#include <dlfcn.h>

namespace platform::forms {

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    Free();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Library Library::Load(const std::string& path, std::string* error) {
  Library library;
  library.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library.handle_ == nullptr && error != nullptr) {
    const char* reason = dlerror();
    *error = reason != nullptr ? reason : path;
  }
  return library;
}

void* Library::Symbol(const char* name) const {
  return handle_ == nullptr ? nullptr : dlsym(handle_, name);
}

void Library::Free() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
}

std::string FolderOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  const std::string file = info.dli_fname;
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

}  // namespace platform::forms
