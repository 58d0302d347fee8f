/*
 * Parses text into a list of lines and answers each lookup by scanning them again, so an edit to
 * lines_ is seen by the next call without any index to update. FindSection turns a name into a
 * half-open range of lines, and keys are searched inside that range. The profile calls at the end
 * build a fresh IniFile each time: a read loads, looks up and copies out, while a write holds one
 * process-wide mutex from load to save. The line helpers return views into the line they are
 * given, so such a view must not be used after that line changes.
 */
#include "platform/os/ini.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/os/codepage.h"

namespace platform::os {
namespace {

// Gives " a b " back as "a b": first is 1, the last non-blank is 3, so 3 characters are kept. Text
// of blanks alone must return early, since substr would throw on npos.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Names are code page 950 text: a two-byte character is compared as it stands, since its second
// byte may look like a letter; only the letters that are characters of their own are folded.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // Equal sizes are what allow b to be indexed with positions that come from a.
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i < a.size(); i += cp950::CharacterLength(a, i)) {
    if (cp950::CharacterLength(a, i) == 2 ? a.substr(i, 2) != b.substr(i, 2)
                                          : lower(a[i]) != lower(b[i]))
      return false;
  }
  return true;
}

// The offset of the first `c` that is a character of its own, not the second byte of a
// two-byte character (which may be ']'), or npos.
size_t FindCharacter(std::string_view text, char c) {
  for (size_t i = 0; i < text.size(); i += cp950::CharacterLength(text, i)) {
    if (text[i] == c) return i;
  }
  return std::string_view::npos;
}

// The name of a section header line, or nullopt for any other line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  // A missing ']' gives npos, so the rest of the line is the name: "[Main" and "[ Main ] x" both
  // give "Main". "[]" gives an empty name rather than nullopt, and so still ends the section
  // before it.
  return Trim(line.substr(0, FindCharacter(line, ']')));
}

struct KeyLine {
  std::string_view key, value;
};

// The key and raw value of a "key=value" line, or nullopt.
std::optional<KeyLine> KeyOf(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
  // The first '=' splits the line, so "a = b = c" has the key "a" and the value "b = c". A plain
  // find is enough, because the second byte of a code page 950 character is 0x40 or above and '='
  // is 0x3D.
  const size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

std::string_view Unquote(std::string_view value) {
  // The size test keeps a lone quote, which is both front and back, from counting as a pair. One
  // pair is removed and no more, which Quote relies on.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Comparing sizes with Unquote detects a value that already has enclosing quotes: "a" with its
// quotes shrinks from 3 to 1, so it gets a second pair, and reading removes just that one. The
// test for an empty value must come first, as front() and back() need a character.
std::string Quote(std::string_view value) {
  const bool needs_quotes =
      !value.empty() && (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
                         value.back() == '\t' || Unquote(value).size() != value.size());
  return needs_quotes ? '"' + std::string(value) + '"' : std::string(value);
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// Blanks around the name are accepted here because Set trims it before writing the header.
bool AcceptableSection(std::string_view section) {
  return !Trim(section).empty() && !HasLineBreak(section) &&
         FindCharacter(section, ']') == std::string_view::npos;
}

// Blanks around a key are refused, as Set writes a new key exactly as given and reading would trim
// them. The test for emptiness comes first, so that front() has a character to look at.
bool AcceptableKey(std::string_view key) {
  const std::string_view trimmed = Trim(key);
  return !trimmed.empty() && trimmed == key && !HasLineBreak(key) &&
         key.find('=') == std::string_view::npos && key.front() != ';' && key.front() != '[';
}

// Copies a list of names, each terminated, closed by a second terminator, as the profile calls
// return them: truncated to size - 2 bytes when it does not fit.
size_t CopyList(const std::vector<std::string>& names, char* buffer, size_t size) {
  // Below two bytes, size - 2 would wrap around to a huge number. A single byte still gets its
  // terminator, and a buffer of size 0 is not touched.
  if (size < 2) {
    if (size == 1) buffer[0] = '\0';
    return 0;
  }
  std::string list;
  for (const std::string& name : names) list.append(name).push_back('\0');
  // The room before the closing terminators.
  const size_t length = cp950::FittingLength(list, size - 2);
  std::copy_n(list.data(), length, buffer);
  buffer[length] = '\0';
  if (length + 1 < size) buffer[length + 1] = '\0';
  return length;
}

size_t CopyValue(std::string_view value, char* buffer, size_t size) {
  // Size 0 leaves no room even for the terminator, and size - 1 would wrap around. The result does
  // not count the terminator.
  if (size == 0) return 0;
  const size_t length = cp950::FittingLength(value, size - 1);
  std::copy_n(value.data(), length, buffer);
  buffer[length] = '\0';
  return length;
}

// A static inside the function is constructed on first use, and the language makes that
// construction thread-safe.
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

IniFile::IniFile(std::string_view content) {
  if (content.find("\r\n") != std::string_view::npos) line_end_ = "\r\n";
  // Empty content counts as ending with a line end, so the first line added to a new file gets one
  // too.
  ends_with_line_end_ = content.empty() || content.back() == '\n';
  while (!content.empty()) {
    const size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    // A carriage return is a line end only before a line feed; one at the very end is data,
    // written back as it was.
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines_.emplace_back(line);
    // The last line had no line feed. Going on would compute npos + 1, which is 0, remove nothing
    // and loop forever.
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
}

// The reset comes before the read, so any failure, not just a missing file, leaves *ini empty.
// GetPrivateProfileString ignores the error and depends on this.
Error IniFile::Load(const std::string& path, IniFile* ini) {
  std::vector<std::byte> content;
  *ini = IniFile();
  if (const Error error = ReadWholeFile(path, &content); error != kOk) return error;
  *ini = IniFile(std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
  return kOk;
}

std::string IniFile::Text() const {
  std::string text;
  for (size_t i = 0; i < lines_.size(); ++i) {
    text += lines_[i];
    // Line ends go between lines, and after the last one only if the content had one there: "a\nb"
    // becomes two lines and comes back without a final line feed.
    if (i + 1 < lines_.size() || ends_with_line_end_) text += line_end_;
  }
  return text;
}

Error IniFile::Save(const std::string& path) const {
  const std::string text = Text();
  return ReplaceFile(path, std::as_bytes(std::span<const char>(text.data(), text.size())));
}

// With the lines "[A]", "x=1", "" and "[B]", section A gives header 0 and end 3: blank lines
// before the next header belong to the range. The outputs are written only on a match.
bool IniFile::FindSection(std::string_view section, size_t* header, size_t* end) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionOf(lines_[i]);
    if (!name || !EqualIgnoringCase(*name, Trim(section))) continue;
    *header = i;
    *end = i + 1;
    while (*end < lines_.size() && !SectionOf(lines_[*end])) ++*end;
    return true;
  }
  return false;
}

// The first match wins when a key is repeated, so Set changes the same line that Get reads. An
// empty range returns `end` at once.
size_t IniFile::FindKey(size_t first, size_t end, std::string_view key) const {
  for (size_t i = first; i < end; ++i) {
    const auto line = KeyOf(lines_[i]);
    if (line && EqualIgnoringCase(line->key, Trim(key))) return i;
  }
  return end;
}

bool IniFile::HasSection(std::string_view section) const {
  size_t header = 0, end = 0;
  return FindSection(section, &header, &end);
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  size_t header = 0, end = 0;
  if (!FindSection(section, &header, &end)) return std::nullopt;
  const size_t line = FindKey(header + 1, end, key);
  if (line == end) return std::nullopt;
  // KeyOf cannot be nullopt here, since FindKey has just parsed this same line to match it.
  return std::string(Unquote(KeyOf(lines_[line])->value));
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> names;
  for (const std::string& line : lines_) {
    const auto name = SectionOf(line);
    if (!name) continue;
    // Checking against the names found so far keeps file order and the first spelling, at a cost
    // that grows with the square of the number of sections.
    const bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
      return EqualIgnoringCase(n, *name);
    });
    if (!seen) names.emplace_back(*name);
  }
  return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  size_t header = 0, end = 0;
  if (!FindSection(section, &header, &end)) return names;
  for (size_t i = header + 1; i < end; ++i) {
    const auto line = KeyOf(lines_[i]);
    if (!line) continue;
    const bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
      return EqualIgnoringCase(n, line->key);
    });
    if (!seen) names.emplace_back(line->key);
  }
  return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::Entries(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  size_t header = 0, end = 0;
  if (!FindSection(section, &header, &end)) return entries;
  for (size_t i = header + 1; i < end; ++i) {
    // When a key is repeated, the first of its pairs is the one that Get returns.
    if (const auto line = KeyOf(lines_[i])) entries.emplace_back(line->key, Unquote(line->value));
  }
  return entries;
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  // Everything is checked before the first change to lines_, so a refusal leaves the object as it
  // was.
  if (!AcceptableSection(section) || !AcceptableKey(key) || HasLineBreak(value)) return false;
  const std::string line = std::string(key) + '=' + Quote(value);
  size_t header = 0, end = 0;
  if (!FindSection(section, &header, &end)) {
    // A blank line parts the new section from the text above, unless the file is empty or already
    // ends with one.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back('[' + std::string(Trim(section)) + ']');
    lines_.push_back(line);
    return true;
  }
  const size_t at = FindKey(header + 1, end, key);
  if (at != end) {
    // The key in `old` points into the line being replaced; the new text is built completely
    // before it is assigned.
    const auto old = KeyOf(lines_[at]);
    lines_[at] = std::string(old->key) + '=' + Quote(value);  // the file's spelling of the key
    return true;
  }
  // After the section's last line that is not blank, so that a blank line before the next
  // section stays where it is.
  size_t insert = end;
  while (insert > header + 1 && Trim(lines_[insert - 1]).empty()) --insert;
  // With "[A]", "x=1", "" and "[B]", end is 3 and insert drops to 2: the new line follows "x=1"
  // and the blank one moves down. A section with no content gets the line right after its header.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert), line);
  return true;
}

void IniFile::RemoveKey(std::string_view section, std::string_view key) {
  size_t header = 0, end = 0;
  if (!FindSection(section, &header, &end)) return;
  const size_t at = FindKey(header + 1, end, key);
  if (at != end) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
}

void IniFile::RemoveSection(std::string_view section) {
  size_t header = 0, end = 0;
  // Every section of this name goes, not just the first. Each erase shifts the lines, so the
  // search starts over.
  while (FindSection(section, &header, &end)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(end));
    // The blank lines that parted a last section from the one before it go with it.
    if (header == lines_.size()) {
      while (!lines_.empty() && Trim(lines_.back()).empty()) lines_.pop_back();
    }
  }
}

size_t GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                               char* buffer, size_t size, const std::string& path) {
  if (buffer == nullptr || size == 0) return 0;
  IniFile ini;
  IniFile::Load(path, &ini);  // A file that cannot be read has no keys.
  if (section == nullptr) return CopyList(ini.SectionNames(), buffer, size);
  if (key == nullptr) return CopyList(ini.KeyNames(section), buffer, size);
  // A key that is present with an empty value returns that empty value; the default is for a key
  // that is not there.
  if (const auto value = ini.Get(section, key)) return CopyValue(*value, buffer, size);
  std::string_view fallback = default_value != nullptr ? default_value : "";
  // Trailing spaces of the default are dropped. For a default of spaces alone, npos + 1 is 0,
  // which leaves it empty.
  fallback = fallback.substr(0, fallback.find_last_not_of(' ') + 1);
  return CopyValue(fallback, buffer, size);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& path) {
  if (section == nullptr) return false;
  // The lock must cover load, change and save together: two threads that loaded the same text
  // would otherwise each save it without the other's change.
  const std::lock_guard lock(WriteMutex());
  IniFile ini;
  const Error error = IniFile::Load(path, &ini);
  // A missing file starts out empty, but any other read error must stop here, or the save would
  // replace existing content with the new entry alone.
  if (error != kOk && error != ENOENT) return false;
  if (key == nullptr) {
    // With nothing to remove, the call succeeds without writing, so a removal never creates the
    // file.
    if (error == ENOENT || !ini.HasSection(section)) return true;
    ini.RemoveSection(section);
  } else if (value == nullptr) {
    if (error == ENOENT || !ini.Get(section, key)) return true;
    ini.RemoveKey(section, key);
  } else if (!ini.Set(section, key, value)) {
    return false;
  }
  return ini.Save(path) == kOk;
}

}  // namespace platform::os
