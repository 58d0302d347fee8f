// Configuration files (yelt.cfg is one) through the INI reader: every section and key the text
// holds is read, the text written back reads the same, and a value set reads back exactly.
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "check.h"
#include "platform/os/ini.h"

namespace {

using platform::os::IniFile;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  IniFile ini(text);
  const std::string written = ini.Text();
  const IniFile again(written);
  FUZZ_CHECK(again.Text() == written);

  std::string first_section, first_key;
  for (const std::string& section : ini.SectionNames()) {
    FUZZ_CHECK(ini.HasSection(section));
    FUZZ_CHECK(again.HasSection(section));
    for (const std::string& key : ini.KeyNames(section)) {
      const std::optional<std::string> value = ini.Get(section, key);
      FUZZ_CHECK(value.has_value());
      FUZZ_CHECK(again.Get(section, key) == value);
      if (first_key.empty()) {
        first_section = section;
        first_key = key;
      }
    }
  }

  // A value made of the input's first bytes, set and read back.
  const std::string value(text.substr(0, std::min<size_t>(text.size(), 40)));
  const std::string section = first_section.empty() ? "Main" : first_section;
  const std::string key = first_key.empty() ? "Key" : first_key;
  if (ini.Set(section, key, value)) {
    FUZZ_CHECK(ini.Get(section, key) == value);
    const IniFile reread(ini.Text());
    FUZZ_CHECK(reread.Get(section, key) == value);
  }
  ini.RemoveKey(section, key);
  FUZZ_CHECK(!ini.Get(section, key).has_value() || ini.KeyNames(section).size() > 0);
  ini.RemoveSection(section);
  (void)ini.Text();
  return 0;
}
