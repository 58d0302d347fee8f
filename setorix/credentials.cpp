#include "setorix/credentials.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/crypto/crypto.h"
#include "platform/os/bytes.h"
#include "platform/os/file.h"
#include "platform/os/path.h"

namespace setorix {
namespace {

namespace crypto = platform::crypto;
namespace os = platform::os;

std::string MachineKey(const Keys& keys) {
  return crypto::ComputerName() + keys.machine_key_suffix;
}

// The length of a terminated text that must end inside its half of the area; -1 when not.
int TextLength(const char* text) {
  const void* end = std::memchr(text, '\0', kAreaHalf);
  return end == nullptr ? -1 : static_cast<int>(static_cast<const char*>(end) - text);
}

}  // namespace

bool EncryptBuffer(uint8_t* data, uint32_t* length, uint32_t buffer_size, const char* pass_phrase) {
  if (data == nullptr || length == nullptr || pass_phrase == nullptr) return false;
  if (*length > buffer_size) return false;  // RC4 adds nothing, but the input must fit.
  crypto::Rc4(crypto::DeriveRc4Key(pass_phrase), std::span(data, *length));
  return true;
}

bool DecryptBuffer(uint8_t* data, uint32_t* length, const char* pass_phrase) {
  if (data == nullptr || length == nullptr || pass_phrase == nullptr) return false;
  crypto::Rc4(crypto::DeriveRc4Key(pass_phrase), std::span(data, *length));
  return true;
}

bool WriteUserFile(const char16_t* path, const char* area, const Keys& keys) {
  if (path == nullptr || area == nullptr) return false;
  const int login = TextLength(area), password = TextLength(area + kAreaHalf);
  if (login < 0 || password < 0) return false;
  const size_t used = 4 + static_cast<size_t>(login) + static_cast<size_t>(password);
  if (used > kBlockSize) return false;

  std::vector<uint8_t> block(kBlockSize, 0);
  os::StoreU16(reinterpret_cast<std::byte*>(block.data()), static_cast<uint16_t>(login));
  for (int i = 0; i < login; ++i)
    block[2 + i] = static_cast<uint8_t>(static_cast<uint8_t>(area[i]) + keys.name_shift);
  uint8_t* second = block.data() + 2 + login;
  os::StoreU16(reinterpret_cast<std::byte*>(second), static_cast<uint16_t>(password));
  for (int i = 0; i < password; ++i)
    second[2 + i] =
        static_cast<uint8_t>(static_cast<uint8_t>(area[kAreaHalf + i]) + keys.name_shift);
  auto length = static_cast<uint32_t>(used);
  if (!EncryptBuffer(block.data(), &length, kBlockSize, keys.pass_phrase.c_str())) return false;

  os::ByteWriter file;
  file.U32(kMarkerPassPhrase);
  file.Bytes(block.data(), block.size());
  return os::ReplaceFile(os::NativePath(std::u16string_view(path)), file.bytes(), 0600) == os::kOk;
}

bool ReadUserFile(const char16_t* path, char* area, const Keys& keys) {
  if (path == nullptr || area == nullptr) return false;
  // The layout's bytes and no more: whatever a longer file holds after them is not read.
  std::vector<std::byte> content(kFileSize);
  os::File file;
  if (os::File::Open(os::NativePath(std::u16string_view(path)), os::OpenMode::kRead, &file) !=
          os::kOk ||
      file.ReadExactAt(0, content) != os::kOk)
    return false;
  const uint32_t marker = os::LoadU32(content.data());
  std::string phrase;
  if (marker == kMarkerPassPhrase)
    phrase = keys.pass_phrase;
  else if (marker == kMarkerMachineKey)
    phrase = MachineKey(keys);
  else
    return false;

  std::vector<uint8_t> block(kBlockSize);
  std::memcpy(block.data(), content.data() + 4, kBlockSize);
  auto length = static_cast<uint32_t>(kBlockSize);
  if (!DecryptBuffer(block.data(), &length, phrase.c_str())) return false;

  // Both lengths must leave their texts inside the block.
  os::ByteReader reader(block.data(), block.size());
  const uint16_t login = reader.U16();
  const auto login_bytes = reader.Bytes(login);
  const uint16_t password = reader.U16();
  const auto password_bytes = reader.Bytes(password);
  if (!reader.ok()) return false;

  std::vector<char> decoded(kAreaSize, '\0');
  for (size_t i = 0; i < login; ++i)
    decoded[i] = static_cast<char>(static_cast<uint8_t>(login_bytes[i]) - keys.name_shift);
  for (size_t i = 0; i < password; ++i)
    decoded[kAreaHalf + i] =
        static_cast<char>(static_cast<uint8_t>(password_bytes[i]) - keys.name_shift);
  std::memcpy(area, decoded.data(), kAreaSize);
  return true;
}

bool ReadWriteUserFile(const char16_t* path, char* area, int mode) {
  if (path == nullptr || area == nullptr) return false;
  Keys keys;
  if (mode == kWriteUserFile) return LoadKeys(true, &keys) && WriteUserFile(path, area, keys);
  return LoadKeys(false, &keys) && ReadUserFile(path, area, keys);
}

}  // namespace setorix
