// A folder of its own in the user's temporary folder, removed with everything in it when its
// owner goes: for the tests and tools that write files.
#pragma once

#include <string>
#include <string_view>

namespace platform::os {

class TemporaryFolder {
 public:
  // Makes a new folder, named `prefix` and six random characters, in TemporaryDirectory().
  // A process that cannot make it cannot do what it is for: it stops there, saying why.
  explicit TemporaryFolder(std::string_view prefix = "kestrion-");
  ~TemporaryFolder();
  TemporaryFolder(TemporaryFolder&& other) noexcept;
  TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the folder.
  std::string operator/(std::string_view name) const;

  // Leaves the folder and its files in place when this object goes, for someone to look at.
  void Keep() { kept_ = true; }

 private:
  void Remove();

  std::string path_;
  bool kept_ = false;
};

}  // namespace platform::os
