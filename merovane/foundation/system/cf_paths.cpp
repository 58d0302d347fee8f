// Path texts, the current path and the form path of the common functions.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/system/cf_system.h"
#include "foundation/system/native_path.h"
#include "platform/os/codepage.h"
#include "platform/os/locale.h"
#include "platform/os/path.h"
#include "platform/os/process.h"

namespace merovane {
namespace {

using cf_detail::CopyNarrow;
namespace os = platform::os;

// The offset of the last separator ('\' or '/'), or npos. The second byte of a two-byte
// character can be 0x5C, '\', so the text is walked character by character.
size_t LastSeparator(std::string_view path) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (os::cp950::IsLeadByte(byte) && i + 1 < path.size()) {
      ++i;
    } else if (byte == '\\' || byte == '/') {
      last = i;
    }
  }
  return last;
}

// The offset of the last '.' of the file name part, or npos.
size_t LastDot(std::string_view path) {
  const size_t separator = LastSeparator(path);
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return dot;
  return separator != std::string_view::npos && dot < separator ? std::string_view::npos : dot;
}

// Copies text into buf when it fits with its terminator.
bool Put(std::string_view text, char* buf, int size) {
  if (buf == nullptr || size <= 0 || text.size() >= static_cast<size_t>(size)) return false;
  std::copy_n(text.data(), text.size(), buf);
  buf[text.size()] = '\0';
  return true;
}

// The directory of the executable, with its trailing separator.
std::string ModuleDirectory() {
  const std::string executable = os::ExecutablePath();
  return std::string(os::DirectoryOf(executable)) + '/';
}

}  // namespace

bool cfPathChangeFileName(char* pPath, int iPathSize, const char* pNewFileName) {
  if (pPath == nullptr || pNewFileName == nullptr) return false;
  const size_t separator = LastSeparator(pPath);
  if (separator == std::string_view::npos) return false;
  pPath[separator + 1] = '\0';
  const size_t length = std::strlen(pPath), add = std::strlen(pNewFileName);
  if (iPathSize <= 0 || length + add >= static_cast<size_t>(iPathSize)) return false;
  std::copy_n(pNewFileName, add + 1, pPath + length);
  return true;
}

bool cfPathCutFileName(char* pPath) {
  if (pPath == nullptr) return false;
  const std::string_view path(pPath);
  const size_t separator = LastSeparator(path);
  if (separator == std::string_view::npos || separator + 1 == path.size()) return false;
  pPath[separator + 1] = '\0';
  return true;
}

bool cfPathCutExt(char* pPath) {
  if (pPath == nullptr) return false;
  const size_t dot = LastDot(pPath);
  if (dot == std::string_view::npos) return false;
  pPath[dot] = '\0';
  return true;
}

bool cfPathChangeExt(char* pPath, const char* pNewExt) {
  if (pPath == nullptr || pNewExt == nullptr) return false;
  const std::string_view path(pPath);
  const size_t dot = LastDot(path);
  const size_t stem = dot == std::string_view::npos ? path.size() : dot;
  const size_t add = std::strlen(pNewExt);
  if (stem + 1 + add >= static_cast<size_t>(kMaxPath)) return false;
  pPath[stem] = '.';
  std::copy_n(pNewExt, add + 1, pPath + stem + 1);
  return true;
}

bool cfPathGetFileName(char* pPath) {
  if (pPath == nullptr) return false;
  const std::string_view path(pPath);
  const size_t separator = LastSeparator(path);
  if (separator == std::string_view::npos) return false;
  std::memmove(pPath, pPath + separator + 1, path.size() - separator);
  return true;
}

bool cfPathCheckExt(const char* pPath, const char* pExt) {
  if (pPath == nullptr || pExt == nullptr) return false;
  const std::string_view path(pPath), ext(pExt);
  for (size_t dot = path.rfind('.'); dot != std::string_view::npos;
       dot = dot == 0 ? std::string_view::npos : path.rfind('.', dot - 1)) {
    // Character by character: the second byte of a two-byte character is no letter.
    if (os::locale::CompareIgnoringCase(path.substr(dot + 1), ext) == 0) return true;
  }
  return false;
}

bool cfGetCurPath(char* pBuf, int iBufSize, const char* pFile, bool bModuleFile) {
  std::string path;
  if (bModuleFile) {
    path = ModuleDirectory();
  } else {
    path = os::CurrentDirectory();
    if (path.empty()) return false;
    if (path.back() != '/') path += '/';
  }
  if (pFile != nullptr) {
    std::string native;
    if (!cf_detail::NativeOf(pFile, &native)) return false;
    const bool absolute = !native.empty() && native.front() == '/';
    path = absolute && !bModuleFile ? native : path + native;
  }
  return CopyNarrow(path, pBuf, iBufSize);
}

bool cfGetFormPath(char* pBuf, int iBufSize, const char* pFile) {
  if (pBuf == nullptr) return false;
  char directory[kMaxPath];
  if (!CopyNarrow(ModuleDirectory(), directory, kMaxPath)) return false;
  const std::string text = std::string(directory) + "Form/" + (pFile != nullptr ? pFile : "");
  // The caller gets 20 bytes of room beyond the path.
  if (text.size() + 20 > static_cast<size_t>(std::max(iBufSize, 0))) return false;
  return Put(text, pBuf, iBufSize);
}

}  // namespace merovane
