#include "platform/os/path.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/os/file.h"
#include "platform/os/utf.h"

namespace platform::os {
namespace {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// The entry of `directory` that `name` stands for, or `name` itself.
std::string Resolve(const std::string& directory, std::string_view name) {
  const std::string as_written = JoinPath(directory, name);
  if (name == "." || name == ".." || Exists(as_written)) return std::string(name);
  std::vector<std::string> entries;
  if (ListDirectory(directory.empty() ? "." : directory, &entries) != kOk) {
    return std::string(name);
  }
  std::sort(entries.begin(), entries.end());
  for (const std::string& entry : entries) {
    if (EqualIgnoringAsciiCase(entry, name)) return entry;
  }
  return std::string(name);
}

}  // namespace

std::string NativePath(std::u16string_view path) { return NativePath(Utf16ToUtf8(path)); }

std::string NativePath(std::string_view utf8_path) {
  std::string result;
  if (!utf8_path.empty() && (utf8_path.front() == '/' || utf8_path.front() == '\\')) result = "/";
  size_t start = 0;
  while (start <= utf8_path.size()) {
    size_t end = utf8_path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = utf8_path.size();
    const std::string_view name = utf8_path.substr(start, end - start);
    if (!name.empty()) {
      const std::string resolved = Resolve(result, name);
      result = result.empty() ? resolved : JoinPath(result, resolved);
    }
    start = end + 1;
  }
  return result;
}

std::string_view DirectoryOf(std::string_view native_path) {
  const size_t slash = native_path.find_last_of('/');
  if (slash == std::string_view::npos) return {};
  return slash == 0 ? native_path.substr(0, 1) : native_path.substr(0, slash);
}

std::string_view BaseNameOf(std::string_view native_path) {
  const size_t slash = native_path.find_last_of('/');
  return slash == std::string_view::npos ? native_path : native_path.substr(slash + 1);
}

std::string JoinPath(std::string_view left, std::string_view right) {
  if (left.empty()) return std::string(right);
  std::string joined(left);
  if (joined.back() != '/') joined.push_back('/');
  while (!right.empty() && right.front() == '/') right.remove_prefix(1);
  joined.append(right);
  return joined;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

}  // namespace platform::os
