#include "platform/os/registry.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/os/codepage.h"
#include "platform/os/ini.h"

namespace platform::os::registry {
namespace {

// Whether text[i] opens a two-byte code page 950 character, whose second byte may look like '\'
// or a letter.
bool IsPairAt(std::string_view text, size_t i) { return cp950::CharacterLength(text, i) == 2; }

// The key path with '\' between levels and no separator at either end.
std::string Canonical(std::string_view path) {
  std::string canonical;
  bool separator = false;  // what was put last is a separator
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsPairAt(path, i)) {
      canonical.append(path.substr(i++, 2));
      separator = false;
    } else if (path[i] == '\\' || path[i] == '/') {
      if (!canonical.empty() && !separator) {
        canonical.push_back('\\');
        separator = true;
      }
    } else {
      canonical.push_back(path[i]);
      separator = false;
    }
  }
  if (separator) canonical.pop_back();
  return canonical;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// True when `key` is `ancestor` or lies below it; both are canonical.
bool IsWithin(std::string_view key, std::string_view ancestor) {
  size_t i = 0;
  while (i < ancestor.size()) {
    if (i >= key.size()) return false;
    if (IsPairAt(key, i)) {
      if (i + 1 >= ancestor.size() || key.substr(i, 2) != ancestor.substr(i, 2)) return false;
      i += 2;
    } else if (Lower(key[i]) != Lower(ancestor[i])) {
      return false;
    } else {
      ++i;
    }
  }
  return i == key.size() || key[i] == '\\';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

std::optional<std::string> ParseDword(std::string_view digits) {
  if (digits.size() != 8) return std::nullopt;
  uint32_t number = 0;
  for (const char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    number = number << 4 | static_cast<uint32_t>(digit);
  }
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(number >> (8 * i) & 0xFF);
  return bytes;
}

std::optional<std::string> ParseBinary(std::string_view pairs) {
  std::string bytes;
  while (!pairs.empty()) {
    const size_t comma = pairs.find(',');
    std::string_view pair = pairs.substr(0, comma);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    while (!pair.empty() && pair.back() == ' ') pair.remove_suffix(1);
    if (pair.size() != 2 || HexDigit(pair[0]) < 0 || HexDigit(pair[1]) < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(HexDigit(pair[0]) << 4 | HexDigit(pair[1])));
    if (comma == std::string_view::npos) break;
    pairs.remove_prefix(comma + 1);
  }
  return bytes;
}

IniFile LoadRegistry() {
  IniFile ini;
  IniFile::Load(FilePath(), &ini);  // No file is an empty registry.
  return ini;
}

// Decodes a value line as the file holds it.
Value ParseValue(std::string_view text) {
  if (StartsWith(text, "dword:")) {
    if (auto bytes = ParseDword(text.substr(6))) return {ValueType::kDword, std::move(*bytes)};
  } else if (StartsWith(text, "hex:")) {
    if (auto bytes = ParseBinary(text.substr(4))) return {ValueType::kBinary, std::move(*bytes)};
  }
  return {ValueType::kString, std::string(text)};
}

}  // namespace

std::string FilePath() {
  const char* path = std::getenv("KESTRION_REGISTRY");
  return path != nullptr && *path != '\0' ? path : "/etc/kestrion/registry.ini";
}

bool KeyExists(std::string_view key_path) {
  const std::string key = Canonical(key_path);
  if (key.empty()) return true;  // the root
  for (const std::string& section : LoadRegistry().SectionNames()) {
    if (IsWithin(Canonical(section), key)) return true;
  }
  return false;
}

Lookup ReadValue(std::string_view key_path, std::string_view name, Value* value) {
  const std::string key = Canonical(key_path);
  const IniFile ini = LoadRegistry();
  bool key_found = key.empty();
  // The sections of one key may be spelt differently ("a\b", "A/B/"): any of them may hold it.
  for (const std::string& section : ini.SectionNames()) {
    const std::string canonical = Canonical(section);
    if (!IsWithin(canonical, key)) continue;
    key_found = true;
    if (canonical.size() != key.size()) continue;
    if (auto text = ini.Get(section, name.empty() ? "@" : name)) {
      *value = ParseValue(*text);
      return Lookup::kFound;
    }
  }
  return key_found ? Lookup::kNoValue : Lookup::kNoKey;
}

}  // namespace platform::os::registry
