// The library's six exports.

#include <cstring>
#include <vector>

#include "setorix.h"
#include "setorix/credentials.h"
#include "setorix/editor.h"
#include "setorix/version.h"

#define SETORIX_EXPORT extern "C" __attribute__((visibility("default")))

SETORIX_EXPORT uint8_t WinMaindll(void* module, void*, void*, int show_mode) {
  return setorix::RunEditor(module, show_mode) ? 1 : 0;
}

SETORIX_EXPORT char* getversion(char* out) {
  if (out != nullptr) std::memcpy(out, setorix::kVersion, sizeof setorix::kVersion);
  return out;
}

SETORIX_EXPORT uint8_t SetUserInfo(const char16_t* path, const char* password,
                                   const char* login_name) {
  if (path == nullptr || password == nullptr || login_name == nullptr) return 0;
  std::vector<char> area(setorix::kAreaSize, '\0');
  const size_t login = std::strlen(login_name), secret = std::strlen(password);
  if (login >= setorix::kAreaHalf || secret >= setorix::kAreaHalf) return 0;
  std::memcpy(area.data(), login_name, login);
  std::memcpy(area.data() + setorix::kAreaHalf, password, secret);
  return setorix::ReadWriteUserFile(path, area.data(), setorix::kWriteUserFile) ? 1 : 0;
}

SETORIX_EXPORT uint8_t GetUserInfo(const char16_t* path, char* password, char* login_name) {
  if (path == nullptr) return 0;
  std::vector<char> area(setorix::kAreaSize, '\0');
  if (!setorix::ReadWriteUserFile(path, area.data(), setorix::kReadUserFile)) return 0;
  if (password != nullptr)
    std::memcpy(password, area.data() + setorix::kAreaHalf,
                std::strlen(area.data() + setorix::kAreaHalf) + 1);
  if (login_name != nullptr) std::memcpy(login_name, area.data(), std::strlen(area.data()) + 1);
  return 1;
}

SETORIX_EXPORT int Encrypt(CryptParam* param) {
  if (param == nullptr) return 0;
  return setorix::EncryptBuffer(param->data, &param->length, param->buffer_size, param->pass_phrase)
             ? 1
             : 0;
}

SETORIX_EXPORT int Decrypt(CryptParam* param) {
  if (param == nullptr) return 0;
  return setorix::DecryptBuffer(param->data, &param->length, param->pass_phrase) ? 1 : 0;
}
