// INI files, read and written as the Windows private-profile calls do.
//
// A file is lines: "[section]", "key=value", comments that start with ';', and anything else,
// which is kept but means nothing. Section and key names match ignoring ASCII case; the first
// section of a name is the one read and changed. Names are code page 950 text, as the system's
// 8-bit text is: the second byte of a two-byte character is neither a letter nor a bracket. Values
// are bytes: no code page is applied and nothing but the blanks and tabs around them is taken away,
// so a value written here reads back exactly. A value that would lose something that way (a blank
// or tab at either end, or enclosing double quotes) is written inside double quotes, which reading
// takes away again.
//
// Writing keeps every other line as it was, comments and line ends included, and replaces the
// file in one step (write beside it, sync, rename). Names and values that would change the
// file's structure (a line break anywhere, '=' in a key, a ']' of its own in a section name) are
// refused.
//
// Caveat: the writes of one process are serialised, but two processes that change one file at
// the same moment may lose one of the two changes. A reader always sees a whole file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os/file.h"

namespace platform::os {

class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::string_view content);

  // A missing file gives ENOENT and leaves *ini empty.
  static Error Load(const std::string& path, IniFile* ini);
  Error Save(const std::string& path) const;
  std::string Text() const;

  bool HasSection(std::string_view section) const;
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Names as the file spells them, in file order, each once (ignoring case).
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;
  // The keys of the section with their values, in file order and each time the file gives them:
  // one pass over the section's lines, for a caller that reads many of its keys.
  std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

  // Set changes the key's value in place, or adds the key at the end of its section, or the
  // section at the end of the file. False, changing nothing, for a name or value it refuses.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  void RemoveKey(std::string_view section, std::string_view key);
  void RemoveSection(std::string_view section);

 private:
  // The range of lines [header, end) of the first section of this name, or false.
  bool FindSection(std::string_view section, size_t* header, size_t* end) const;
  // The line of the key within [first, end), or `end`.
  size_t FindKey(size_t first, size_t end, std::string_view key) const;

  std::vector<std::string> lines_;
  std::string line_end_ = "\n";
  bool ends_with_line_end_ = true;
};

// GetPrivateProfileString: the value of the key (or default_value when it has none) copied into
// buffer, truncated to size - 1 bytes and terminated; the bytes copied. A null section lists the
// section names and a null key the section's key names, each terminated and the list closed by
// a second terminator (truncated to size - 2 bytes). A cut never falls inside a two-byte
// character: one that does not fit whole is left out.
size_t GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                               char* buffer, size_t size, const std::string& path);

// WritePrivateProfileString: sets the value; a null value removes the key and a null key the
// whole section. False when the section is null, a name or value is refused, or the file
// cannot be written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& path);

}  // namespace platform::os
