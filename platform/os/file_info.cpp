// File times, copies, and a file that fills its file system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/os/faults.h"
#include "platform/os/file.h"
#include "platform/os/path.h"

namespace platform::os {

Error GetFileTimes(const std::string& path, FileTimes* times) {
  if (const Error injected = faults::ShouldFail()) return injected;
  struct statx status = {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &status) != 0) {
    return errno;
  }
  const bool born = (status.stx_mask & STATX_BTIME) != 0;
  const struct statx_timestamp& created = born ? status.stx_btime : status.stx_ctime;
  *times = {created.tv_sec,           created.tv_nsec,         status.stx_mtime.tv_sec,
            status.stx_mtime.tv_nsec, status.stx_atime.tv_sec, status.stx_atime.tv_nsec};
  return kOk;
}

Error CopyPermissions(const std::string& from, const std::string& to) {
  if (const Error injected = faults::ShouldFail()) return injected;
  struct stat status = {};
  if (stat(from.c_str(), &status) != 0) return errno;
  return chmod(to.c_str(), status.st_mode & 0777) == 0 ? kOk : errno;
}

Error CopyFile(const std::string& from, const std::string& to, bool overwrite) {
  File source;
  if (const Error error = File::Open(from, OpenMode::kRead, &source); error != kOk) return error;
  if (!overwrite && Exists(to)) return EEXIST;
  // The copy is open to whom the source is (less the umask, as for any new file), so that a
  // private file's copy is not readable by everyone.
  struct stat status = {};
  if (stat(from.c_str(), &status) != 0) return errno;
  // Written beside the target under a name of its own, then renamed over it (or, without
  // overwrite, linked to it, which fails if someone made it meanwhile).
  std::string temporary;
  File target;
  if (const Error error = CreateBeside(to, &target, &temporary, status.st_mode & 0777);
      error != kOk)
    return error;
  std::array<std::byte, 1 << 16> chunk;
  uint64_t offset = 0;
  Error error = kOk;
  for (;;) {
    size_t got = 0;
    if ((error = source.ReadAt(offset, chunk, &got)) != kOk || got == 0) break;
    if ((error = target.WriteAt(offset, std::span(chunk.data(), got))) != kOk) break;
    offset += got;
  }
  if (error == kOk) error = target.Sync();
  target.Close();
  if (error == kOk) {
    if (overwrite) {
      error = Rename(temporary, to);
    } else if (link(temporary.c_str(), to.c_str()) != 0) {
      error = errno;
    } else {
      error =
          SyncDirectory(std::string(DirectoryOf(to)).empty() ? "." : std::string(DirectoryOf(to)));
    }
  }
  if (error != kOk || !overwrite) Remove(temporary);
  return error;
}

Error FillFileSystem(const std::string& path, uint64_t room) {
  File file;
  if (const Error error = File::Open(path, OpenMode::kCreateAlways, &file, 0600)) return error;
  const std::vector<std::byte> zeros(1 << 16);
  uint64_t end = 0;
  Error error = kOk;
  while ((error = file.WriteAt(end, zeros)) == kOk) end += zeros.size();
  if (error != ENOSPC) return error;
  // The last write may have gone in part: the file says how much it holds.
  if ((error = file.Size(&end)) != kOk) return error;
  return file.Truncate(end > room ? end - room : 0);
}

}  // namespace platform::os
