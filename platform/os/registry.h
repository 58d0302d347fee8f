// The local machine's registry, kept in an INI file: a section per key, named by its path
// ("Software\Kestrion\DataTable"), a line per value. The file is $KESTRION_REGISTRY, else
// /etc/kestrion/registry.ini; it is read anew at every look-up, so a change shows at once.
//
// Key paths take '\' or '/' between levels and match ignoring ASCII case, as value names do. A
// key exists when its section does or when a key below it does, so the levels above a key need
// no section of their own.
//
// A value is a string, its bytes as they stand, unless it is written "dword:" followed by eight
// hexadecimal digits (a 32-bit number) or "hex:" followed by comma-separated byte pairs (binary
// data). The key's default value, the one with the empty name, is the line of the name "@".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::os::registry {

enum class ValueType { kString, kDword, kBinary };

struct Value {
  ValueType type = ValueType::kString;
  // The string's bytes, the number's four bytes little-endian first, or the binary data.
  std::string data;
};

enum class Lookup { kFound, kNoKey, kNoValue };

// The registry file's path.
std::string FilePath();

bool KeyExists(std::string_view key_path);

// Reads a value of the key. *value is changed only when the value is found.
Lookup ReadValue(std::string_view key_path, std::string_view name, Value* value);

}  // namespace platform::os::registry
