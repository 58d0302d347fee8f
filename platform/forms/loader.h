// Shared libraries loaded at run time, and where to find them.
#pragma once

#include <string>

namespace platform::forms {

inline constexpr char kFormSourceLibrary[] = "libkormast.so";
inline constexpr char kFormLibrary[] = "libzkwin.so";

class Library {
 public:
  Library() = default;
  ~Library() { Free(); }
  Library(Library&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Library& operator=(Library&& other) noexcept;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Loads `path`; on failure IsLoaded() is false and *error (when given) says why.
  static Library Load(const std::string& path, std::string* error = nullptr);

  bool IsLoaded() const { return handle_ != nullptr; }
  void* Symbol(const char* name) const;
  template <typename Function>
  Function Bind(const char* name) const {
    return reinterpret_cast<Function>(Symbol(name));
  }
  void Free();

 private:
  void* handle_ = nullptr;
};

// The folder of the shared object (or program) that holds `address`, "" when unknown.
std::string FolderOf(const void* address);

}  // namespace platform::forms
