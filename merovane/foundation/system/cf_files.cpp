// Files, directory searches and the file dialog of the common functions.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/system/cf_system.h"
#include "foundation/system/native_path.h"
#include "foundation/text/ascii.h"
#include "platform/desktop/dialogs.h"
#include "platform/os/clock.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/path.h"
#include "platform/os/utf.h"

namespace merovane {
namespace {

using cf_detail::NativeOf;
namespace os = platform::os;

constexpr uint32_t kOpenFlags = 0x82024, kSaveFlags = 0x80026;
constexpr int kFilterRoom = 255;

// "YYYYMMDDhhmmss" of a moment in local time, with its terminator.
void WriteStamp(int64_t seconds, int64_t nanoseconds, char* out) {
  const os::SystemTime t = os::LocalTimeOf(seconds, nanoseconds);
  char stamp[128];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", t.date.year % 10000, t.date.month,
                t.date.day, t.hour, t.minute, t.second);
  std::copy_n(stamp, 15, out);
}

// Matches a name against a pattern of '*' and '?', ignoring ASCII case. "*.*" matches every
// name, as it always has, dot or none.
bool Matches(std::string_view name, std::string_view pattern) {
  if (pattern == "*.*") return true;
  size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

struct Search {
  std::vector<std::string> names;  // native names still to hand out
  size_t next = 0;
};

}  // namespace

bool cfReadFile(const char* pFileName, void* pBuf, uint32_t ulBufSize) {
  std::string path;
  if (pBuf == nullptr || !NativeOf(pFileName, &path)) return false;
  os::File file;
  if (os::File::Open(path, os::OpenMode::kRead, &file) != os::kOk) return false;
  uint64_t size = 0;
  if (file.Size(&size) != os::kOk || size > ulBufSize) return false;
  size_t got = 0;
  return file.ReadAt(0, std::span(static_cast<std::byte*>(pBuf), ulBufSize), &got) == os::kOk;
}

bool cfWriteFile(const char* pFileName, const void* pData, uint32_t ulDataSize) {
  std::string path;
  if ((pData == nullptr && ulDataSize > 0) || !NativeOf(pFileName, &path)) return false;
  const auto* bytes = static_cast<const std::byte*>(pData);
  return os::ReplaceFile(path, std::span(bytes, ulDataSize)) == os::kOk;
}

bool cfGetFileTime(const char* pFilePath, char* pCreateTime, char* pLastModifyTime,
                   char* pLastAccessTime) {
  std::string path;
  os::FileTimes times;
  if (!NativeOf(pFilePath, &path) || os::IsDirectory(path) ||
      os::GetFileTimes(path, &times) != os::kOk) {
    return false;
  }
  if (pCreateTime != nullptr) {
    WriteStamp(times.created_seconds, times.created_nanoseconds, pCreateTime);
  }
  if (pLastModifyTime != nullptr) {
    WriteStamp(times.modified_seconds, times.modified_nanoseconds, pLastModifyTime);
  }
  if (pLastAccessTime != nullptr) {
    WriteStamp(times.accessed_seconds, times.accessed_nanoseconds, pLastAccessTime);
  }
  return pCreateTime != nullptr || pLastModifyTime != nullptr || pLastAccessTime != nullptr;
}

uint32_t cfGetFileSize(const char* pFilePath) {
  std::string path;
  if (!NativeOf(pFilePath, &path)) return 0;
  os::File file;
  uint64_t size = 0;
  if (os::IsDirectory(path) || os::File::Open(path, os::OpenMode::kRead, &file) != os::kOk ||
      file.Size(&size) != os::kOk) {
    return 0;
  }
  return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

bool cfIsFileExist(const char* pFilePath) {
  std::string path;
  os::File file;
  return NativeOf(pFilePath, &path) && !os::IsDirectory(path) &&
         os::File::Open(path, os::OpenMode::kRead, &file) == os::kOk;
}

bool cfDeleteFile(const char* pFile) {
  std::string path;
  return NativeOf(pFile, &path) && !os::IsDirectory(path) && os::Remove(path) == os::kOk;
}

bool cfCopyFile(const char* pExistFile, const char* pNewFile, bool bOverWrite) {
  std::string from, to;
  return NativeOf(pExistFile, &from) && NativeOf(pNewFile, &to) &&
         os::CopyFile(from, to, bOverWrite) == os::kOk;
}

void* cfGetFirstFile(const char* pPath, const char* pFileExt, char* pBuf, int iBufSize) {
  if (pPath == nullptr || pFileExt == nullptr) return nullptr;
  const std::string joined = std::string(pPath) + pFileExt;
  if (joined.size() >= 255) return nullptr;
  std::string native;
  if (!NativeOf(joined.c_str(), &native)) return nullptr;
  const std::string_view directory = os::DirectoryOf(native);
  const std::string pattern(os::BaseNameOf(native));
  std::vector<std::string> names;
  if (os::ListDirectory(directory.empty() ? "." : std::string(directory), &names) != os::kOk) {
    return nullptr;
  }
  std::sort(names.begin(), names.end());
  auto* search = new Search();
  for (const std::string& name : names) {
    if (Matches(name, pattern)) search->names.push_back(name);
  }
  // No name, or a first name that does not fit: nothing is left open.
  return cfGetNextFile(search, pBuf, iBufSize) ? search : nullptr;
}

bool cfGetNextFile(void* hFind, char* pBuf, int iBufSize) {
  auto* search = static_cast<Search*>(hFind);
  if (search == nullptr) return false;
  while (search->next < search->names.size()) {
    const std::string& name = search->names[search->next++];
    bool undecoded = false, unshown = false;
    const std::string narrow = os::cp950::ToNarrow(os::Utf8ToUtf16(name, &undecoded), &unshown);
    if (undecoded || unshown) continue;  // a name that no 8-bit path could reach
    if (pBuf == nullptr || iBufSize <= 0 || narrow.size() >= static_cast<size_t>(iBufSize)) break;
    std::copy_n(narrow.c_str(), narrow.size() + 1, pBuf);
    return true;
  }
  delete search;
  return false;
}

bool cfGetFileName(HWND hOwner, const char* pFilter, int iFiltSize, char* pBuf, int iBufSize,
                   uint8_t byType) {
  if (pBuf == nullptr || iBufSize <= 0 || (byType != 1 && byType != 2)) return false;
  if (iFiltSize < 0 || iFiltSize > kFilterRoom || (pFilter == nullptr && iFiltSize > 0)) {
    return false;
  }
  platform::desktop::FileDialog dialog;
  dialog.owner = hOwner;
  dialog.save = byType == 1;
  dialog.title = dialog.save ? "Save File" : "Open File";
  dialog.flags = dialog.save ? kSaveFlags : kOpenFlags;
  dialog.filter.assign(pFilter != nullptr ? pFilter : "", static_cast<size_t>(iFiltSize));
  dialog.default_extension = "0";
  dialog.file_name.assign(pBuf, strnlen(pBuf, static_cast<size_t>(iBufSize)));
  if (!platform::desktop::ShowFileDialog(dialog)) return false;
  if (dialog.file_name.size() >= static_cast<size_t>(iBufSize)) return false;
  std::copy_n(dialog.file_name.c_str(), dialog.file_name.size() + 1, pBuf);
  return true;
}

}  // namespace merovane
