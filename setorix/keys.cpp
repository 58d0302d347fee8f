#include "setorix/keys.h"

#include <cerrno>
#include <span>
#include <string_view>

#include "platform/crypto/crypto.h"
#include "platform/os/file.h"
#include "platform/os/ini.h"
#include "platform/os/path.h"
#include "platform/os/process.h"
#include "setorix/rules.h"

namespace setorix {
namespace {

namespace os = platform::os;

constexpr char kSection[] = "Credentials";
constexpr size_t kPassPhraseLength = 26;
constexpr size_t kSuffixLength = 6;

// Letters and digits, so that the values stay plain text in the key file.
bool RandomText(size_t length, std::string* text) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  text->clear();
  while (text->size() < length) {
    uint8_t bytes[32];
    if (!platform::crypto::RandomBytes(bytes)) return false;
    for (uint8_t byte : bytes) {
      // 62 * 4 = 248: bytes above that would favour the first letters.
      if (byte < 248 && text->size() < length) *text += kAlphabet[byte % kAlphabet.size()];
    }
  }
  return true;
}

// Makes the key file, unless another writer made it first: EEXIST then, and its keys stand.
os::Error CreateKeyFile(const std::string& path, const Keys& keys) {
  os::IniFile ini;
  if (!ini.Set(kSection, "PassPhrase", keys.pass_phrase) ||
      !ini.Set(kSection, "MachineKeySuffix", keys.machine_key_suffix) ||
      !ini.Set(kSection, "NameShift", std::to_string(keys.name_shift)))
    return EINVAL;
  const std::string_view directory = os::DirectoryOf(path);
  if (!directory.empty()) {
    if (const os::Error error = os::MakeDirectories(std::string(directory))) return error;
  }
  const std::string text = ini.Text();
  return os::CreateWholeFile(path, std::as_bytes(std::span(text.data(), text.size())), 0600);
}

bool ReadKeyFile(const os::IniFile& ini, Keys* keys) {
  const auto phrase = ini.Get(kSection, "PassPhrase");
  const auto suffix = ini.Get(kSection, "MachineKeySuffix");
  const auto shift = ini.Get(kSection, "NameShift");
  if (!phrase || !suffix || !shift || shift->empty() ||
      shift->find_first_not_of("0123456789") != std::string::npos || shift->size() > 3)
    return false;
  const long value = LeadingNumber(*shift);
  if (value > 255) return false;
  keys->pass_phrase = *phrase;
  keys->machine_key_suffix = *suffix;
  keys->name_shift = static_cast<uint8_t>(value);
  return true;
}

}  // namespace

std::string KeyFilePath() {
  if (const std::string file = os::EnvironmentValue("SETORIX_KEYS"); !file.empty())
    return os::NativePath(file);
  std::string folder = os::EnvironmentValue("XDG_CONFIG_HOME");
  if (folder.empty() || folder.front() != '/') {
    const std::string home = os::EnvironmentValue("HOME");
    if (home.empty()) return {};
    folder = os::JoinPath(home, ".config");
  }
  return os::JoinPath(os::JoinPath(folder, "setorix"), "keys.ini");
}

bool MakeRandomKeys(Keys* keys) {
  uint8_t shift = 0;
  while (shift == 0)
    if (!platform::crypto::RandomBytes(std::span(&shift, 1))) return false;
  keys->name_shift = shift;
  return RandomText(kPassPhraseLength, &keys->pass_phrase) &&
         RandomText(kSuffixLength, &keys->machine_key_suffix);
}

bool LoadKeys(bool create, Keys* keys) {
  const std::string path = KeyFilePath();
  if (path.empty()) return false;
  os::IniFile ini;
  if (os::IniFile::Load(path, &ini) == os::kOk) return ReadKeyFile(ini, keys);
  if (!create) return false;
  if (!os::Exists(path)) {
    Keys made;
    if (!MakeRandomKeys(&made)) return false;
    const os::Error error = CreateKeyFile(path, made);
    if (error == os::kOk) {
      *keys = made;
      return true;
    }
    if (error != EEXIST) return false;
  }
  // Another writer made the file meanwhile, whole: its keys are the ones to write with.
  return os::IniFile::Load(path, &ini) == os::kOk && ReadKeyFile(ini, keys);
}

}  // namespace setorix
