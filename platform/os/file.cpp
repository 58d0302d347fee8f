/*
 * Wraps POSIX calls so that a failure comes back as an errno value, most of them through Checked,
 * which consults the fault seam and retries interrupted calls. File owns a descriptor and Mapping
 * an address range; both hand it over on a move and release it on destruction. The whole-file
 * writers build on them: CreateBeside finds a fresh name, WriteBeside fills, syncs and closes the
 * file, and ReplaceFile renames it or CreateWholeFile links it into place before the directory is
 * synced.
 */
#include "platform/os/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string>
#include <utility>

#include "platform/os/faults.h"

namespace platform::os {
namespace {

// Runs a system call through the fault seam, retrying when a signal interrupts it.
template <typename Call>
Error Checked(Call call) {
  // Asked once per operation, not per retry, so an interrupted call still counts as one. `call`
  // must return -1 with errno set on failure; a system call that reports otherwise needs
  // translating first.
  if (const Error injected = faults::ShouldFail()) return injected;
  for (;;) {
    if (call() != -1) return kOk;
    if (errno != EINTR) return errno;
  }
}

int FlagsOf(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead: return O_RDONLY;
    case OpenMode::kReadWrite: return O_RDWR;
    case OpenMode::kCreateNew: return O_RDWR | O_CREAT | O_EXCL;
    case OpenMode::kOpenOrCreate: return O_RDWR | O_CREAT;
    case OpenMode::kCreateAlways: return O_RDWR | O_CREAT | O_TRUNC;
  }
  return O_RDONLY;
}

Error RangeLock(int fd, int command, short type, uint64_t offset, uint64_t length) {
  // Zeroed because the open-file-description commands require l_pid to be 0. A length of 0 covers
  // everything from the offset to the end of the file, however far it grows.
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  return Checked([&] { return fcntl(fd, command, &lock); });
}

}  // namespace

File::~File() { Close(); }

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

Error File::Open(const std::string& path, OpenMode mode, File* file, unsigned permissions) {
  // Whatever `file` held is given up first, so after a failed open it is closed rather than still
  // on its old file.
  file->Close();
  int fd = -1;
  const Error error = Checked([&] {
    // A descriptor inherited by a started program would keep this File's locks alive after Close,
    // since they last until every duplicate is closed; O_CLOEXEC prevents that across exec.
    fd = open(path.c_str(), FlagsOf(mode) | O_CLOEXEC, permissions);
    return fd;
  });
  if (error != kOk) return error;
  file->fd_ = fd;
  file->path_ = path;
  return kOk;
}

Error File::ReadAt(uint64_t offset, std::span<std::byte> out, size_t* got) const {
  *got = 0;
  // A read may bring less than asked. With 10 bytes wanted at offset 100 and 6 received, the next
  // round asks for 4 at 106. Each round passes the seam as an operation of its own.
  while (*got < out.size()) {
    ssize_t n = 0;
    const Error error = Checked([&] {
      n = pread(fd_, out.data() + *got, out.size() - *got, static_cast<off_t>(offset + *got));
      return n;
    });
    if (error != kOk) return error;
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return kOk;
}

Error File::ReadExactAt(uint64_t offset, std::span<std::byte> out) const {
  size_t got = 0;
  if (const Error error = ReadAt(offset, out, &got)) return error;
  return got == out.size() ? kOk : ENODATA;
}

Error File::WriteAt(uint64_t offset, std::span<const std::byte> data) {
  size_t done = 0;
  // A disk that fills up may take part of the data first; the next round then reports ENOSPC, and
  // the part already written stays in the file.
  while (done < data.size()) {
    ssize_t n = 0;
    const Error error = Checked([&] {
      n = pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
      return n;
    });
    if (error != kOk) return error;
    done += static_cast<size_t>(n);
  }
  return kOk;
}

Error File::Size(uint64_t* size) const {
  struct stat info = {};
  const Error error = Checked([&] { return fstat(fd_, &info); });
  *size = error == kOk ? static_cast<uint64_t>(info.st_size) : 0;
  return error;
}

Error File::IsStillAtPath(bool* same) const {
  *same = false;
  struct stat own = {};
  struct stat named = {};
  if (const Error error = Checked([&] { return fstat(fd_, &own); })) return error;
  // Follows symbolic links as open did, so a link is compared by its target.
  const Error error = Checked([&] { return stat(path_.c_str(), &named); });
  // A missing name is an answer, not a failure: *same stays false. Otherwise device and inode
  // together identify the file, as inode numbers repeat across file systems.
  if (error == ENOENT) return kOk;
  if (error != kOk) return error;
  *same = own.st_dev == named.st_dev && own.st_ino == named.st_ino;
  return kOk;
}

Error File::Truncate(uint64_t size) {
  return Checked([&] { return ftruncate(fd_, static_cast<off_t>(size)); });
}

Error File::Allocate(uint64_t offset, uint64_t length) {
  // posix_fallocate returns its error instead of setting errno, so Checked cannot run it and both
  // the seam and the retry are spelled out.
  if (const Error injected = faults::ShouldFail()) return injected;
  int result = 0;
  do {
    result = posix_fallocate(fd_, static_cast<off_t>(offset), static_cast<off_t>(length));
  } while (result == EINTR);
  return result;
}

Error File::Sync() {
  return Checked([&] { return fsync(fd_); });
}

Error File::TryLock(uint64_t offset, uint64_t length, LockKind kind) {
  const Error error =
      RangeLock(fd_, F_OFD_SETLK, kind == LockKind::kShared ? F_RDLCK : F_WRLCK, offset, length);
  // POSIX lets a conflict be reported as either value; callers need to test only for EAGAIN.
  return error == EACCES ? EAGAIN : error;
}

Error File::Lock(uint64_t offset, uint64_t length, LockKind kind) {
  return RangeLock(fd_, F_OFD_SETLKW, kind == LockKind::kShared ? F_RDLCK : F_WRLCK, offset,
                   length);
}

Error File::Unlock(uint64_t offset, uint64_t length) {
  return RangeLock(fd_, F_OFD_SETLK, F_UNLCK, offset, length);
}

Error File::HeldByAnother(uint64_t offset, uint64_t length, bool* held) {
  struct flock lock = {};
  // Probing for an exclusive lock meets shared and exclusive holders alike. The kernel overwrites
  // l_type with the holder's kind, or with F_UNLCK when nothing conflicts; this File's own locks
  // never do. *held is left untouched on error.
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  const Error error = Checked([&] { return fcntl(fd_, F_OFD_GETLK, &lock); });
  if (error == kOk) *held = lock.l_type != F_UNLCK;
  return error;
}

Error File::LockWhole() {
  // Unlike an exclusive byte-range lock, flock does not ask for a descriptor open for writing,
  // which is what lets a directory be locked.
  return Checked([&] { return flock(fd_, LOCK_EX); });
}

Error File::UnlockWhole() {
  return Checked([&] { return flock(fd_, LOCK_UN); });
}

Error File::Close() {
  if (fd_ < 0) return kOk;
  // The descriptor is gone whatever close() says, so it is not retried.
  const int fd = std::exchange(fd_, -1);
  path_.clear();
  // Some file systems report a delayed write error only here, which is why WriteBeside checks the
  // result.
  return close(fd) == 0 ? kOk : errno;
}

Mapping::~Mapping() { Unmap(); }

Mapping::Mapping(Mapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

Mapping& Mapping::operator=(Mapping&& other) noexcept {
  if (this != &other) {
    Unmap();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

Error Mapping::Map(const File& file, size_t size, bool writable, Mapping* mapping) {
  mapping->Unmap();
  // mmap refuses a length of 0, so an empty mapping succeeds with nothing mapped and data() null.
  if (size == 0) return kOk;
  void* address = MAP_FAILED;
  const Error error = Checked([&] {
    address =
        mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, file.fd_, 0);
    return address == MAP_FAILED ? -1 : 0;
  });
  if (error != kOk) return error;
  // The mapping no longer depends on the descriptor: it stays valid after `file` is closed.
  mapping->data_ = static_cast<std::byte*>(address);
  mapping->size_ = size;
  return kOk;
}

Error Mapping::Sync(size_t offset, size_t length) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // msync wants a page-aligned start. With 4096-byte pages, offset 5000 and length 100 give start
  // 4096 and a length of 5100 - 4096 = 1004.
  const size_t start = offset / page * page;
  return Checked([&] { return msync(data_ + start, offset + length - start, MS_SYNC); });
}

void Mapping::Unmap() {
  if (data_ != nullptr) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

bool Exists(const std::string& path) {
  struct stat info = {};
  return stat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat info = {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsSymbolicLink(const std::string& path) {
  struct stat info = {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

Error Remove(const std::string& path) {
  return Checked([&] { return unlink(path.c_str()); });
}

Error RemoveDirectory(const std::string& path) {
  return Checked([&] { return rmdir(path.c_str()); });
}

Error MakeDirectories(const std::string& path) {
  if (path.empty() || IsDirectory(path)) return kOk;
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    // Parents come first: "a/b/c" makes "a", then "a/b", then itself. The recursion ends at an
    // existing directory, at the root or at a name without a slash.
    if (const Error error = MakeDirectories(path.substr(0, slash))) return error;
  }
  const Error error = Checked([&] { return mkdir(path.c_str(), 0755); });
  // Another process may have made the directory since the check above; a plain file of that name
  // remains an error.
  return error == EEXIST && IsDirectory(path) ? kOk : error;
}

Error SyncDirectory(const std::string& path) {
  int fd = -1;
  const Error error = Checked([&] {
    fd = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd;
  });
  if (error != kOk) return error;
  const Error synced = Checked([&] { return fsync(fd); });
  close(fd);
  return synced;
}

Error Rename(const std::string& from, const std::string& to) {
  // Once this succeeds the change is visible, so an error from the directory sync below does not
  // mean that `to` still has its old content.
  if (const Error error = Checked([&] { return rename(from.c_str(), to.c_str()); })) return error;
  const size_t slash = to.find_last_of('/');
  return SyncDirectory(slash == std::string::npos ? "." : to.substr(0, slash == 0 ? 1 : slash));
}

Error ListDirectory(const std::string& path, std::vector<std::string>* names) {
  names->clear();
  if (const Error injected = faults::ShouldFail()) return injected;
  DIR* directory = opendir(path.c_str());
  if (directory == nullptr) return errno;
  while (const dirent* entry = readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names->emplace_back(name);
  }
  closedir(directory);
  return kOk;
}

Error ReadWholeFile(const std::string& path, std::vector<std::byte>* content) {
  content->clear();
  File file;
  if (const Error error = File::Open(path, OpenMode::kRead, &file)) return error;
  uint64_t size = 0;
  if (const Error error = file.Size(&size)) return error;
  content->resize(size);
  size_t got = 0;
  if (const Error error = file.ReadAt(0, *content, &got)) return error;
  // Cuts the buffer to what was read, in case the file shrank after Size; bytes appended since
  // then are not included.
  content->resize(got);
  return kOk;
}

namespace {

constexpr std::string_view kBesideMark = ".new-";

// The process number of a name that CreateBeside gave for the file named `base`
// (`<base>.new-<pid>-<n>`), or 0 when `name` is not one.
pid_t WriterOf(std::string_view name, std::string_view base) {
  // For base "a.db", the name "a.db.new-1234-7" leaves "1234-7" and yields 1234. The match is
  // strict because the caller deletes what it accepts: "a.db.new-1234-7.bak" gives 0.
  if (name.size() <= base.size() + kBesideMark.size() || name.substr(0, base.size()) != base ||
      name.substr(base.size(), kBesideMark.size()) != kBesideMark)
    return 0;
  const std::string_view rest = name.substr(base.size() + kBesideMark.size());
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
  // The number must fill the whole stretch before the dash. Zero and negatives are refused because
  // kill would take them for process groups.
  if (error != std::errc() || end != rest.data() + dash || pid <= 0) return 0;
  for (const char c : rest.substr(dash + 1)) {
    if (c < '0' || c > '9') return 0;
  }
  return pid;
}

}  // namespace

void RemoveDeadWritersFiles(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string_view base = slash == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
  // Outside the fault seam: housekeeping whose failure changes nothing for the write that
  // calls it.
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return;
  const pid_t me = getpid();
  // Names are collected first and unlinked after closedir, so the directory does not change while
  // it is being read.
  std::vector<std::string> dead;
  while (const dirent* entry = readdir(directory)) {
    // Signal 0 delivers nothing and only tests for existence. EPERM means a live process of
    // another user, so ESRCH alone counts as dead.
    const pid_t writer = WriterOf(entry->d_name, base);
    // Only a process that is certainly gone: one that lives (or whose number came round
    // again) may still write its file, and this process's own names may be another thread's.
    if (writer != 0 && writer != me && kill(writer, 0) != 0 && errno == ESRCH) {
      dead.emplace_back(entry->d_name);
    }
  }
  closedir(directory);
  for (std::string& name : dead) unlink(name.insert(0, folder + '/').c_str());
}

Error CreateBeside(const std::string& path, File* file, std::string* name, unsigned permissions) {
  // Shared by all threads, so each attempt in this process gets its own number; the process number
  // separates it from other processes.
  static std::atomic<uint64_t> serial{0};
  RemoveDeadWritersFiles(path);
  Error error = kOk;
  // A name left by a writer that died, whose process number came round again, is passed over.
  do {
    *name = path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    error = File::Open(*name, OpenMode::kCreateNew, file, permissions);
  } while (error == EEXIST);
  return error;
}

Error WriteBeside(const std::string& path, std::span<const std::byte> content, unsigned permissions,
                  std::string* temporary) {
  File file;
  Error error = CreateBeside(path, &file, temporary, permissions);
  if (error != kOk) return error;
  error = file.WriteAt(0, content);
  if (error == kOk) error = file.Sync();
  if (error == kOk) error = file.Close();
  // Calls unlink directly, not Remove, so that a seam armed to fail every later operation cannot
  // keep the cleanup from happening.
  if (error != kOk) unlink(temporary->c_str());
  return error;
}

namespace {

// The owner and group of the file that `status` describes, for the file `path` that replaces it,
// where the writer may give them (an administrator saving a service's private file must not
// leave it to himself alone), else the group alone; where neither is allowed it is the
// writer's, as any new file of his.
void GiveOwner(const struct stat& status, const std::string& path) {
  if (status.st_uid == geteuid() && status.st_gid == getegid()) return;
  // Giving a file away usually needs privilege, while passing it to one of the writer's own groups
  // does not. The second try therefore sends -1, which leaves the owner as it is.
  if (Checked([&] { return chown(path.c_str(), status.st_uid, status.st_gid); }) != kOk)
    Checked([&] { return chown(path.c_str(), static_cast<uid_t>(-1), status.st_gid); });
}

}  // namespace

void KeepOwnerOf(const std::string& replaced, const std::string& path) {
  struct stat existing = {};
  if (stat(replaced.c_str(), &existing) == 0) GiveOwner(existing, path);
}

Error ReplaceFile(const std::string& path, std::span<const std::byte> content,
                  unsigned permissions) {
  // The new file takes the old one's place, not more rights than it had: a file kept private
  // stays private whoever rewrites it.
  struct stat existing = {};
  const bool replaces = stat(path.c_str(), &existing) == 0;
  // Only takes bits away: 0644 over a 0600 file gives 0600, and over a 0755 file stays 0644.
  if (replaces) permissions &= existing.st_mode & 07777;
  std::string temporary;
  Error error = WriteBeside(path, content, permissions, &temporary);
  if (error != kOk) return error;
  // Done before the rename, so the final name never shows the new file under the wrong owner while
  // this runs.
  if (replaces) GiveOwner(existing, temporary);
  error = Rename(temporary, path);
  if (error != kOk) unlink(temporary.c_str());
  return error;
}

Error CreateWholeFile(const std::string& path, std::span<const std::byte> content,
                      unsigned permissions) {
  std::string temporary;
  Error error = WriteBeside(path, content, permissions, &temporary);
  if (error != kOk) return error;
  // Linking, unlike renaming, never replaces a file that another writer made meanwhile.
  error = Checked([&] { return link(temporary.c_str(), path.c_str()); });
  // After a successful link both names stand for one file, so dropping this one leaves `path`
  // intact; after a failed link it removes the only copy. The directory sync below then covers
  // both changes.
  unlink(temporary.c_str());
  if (error != kOk) return error;
  const size_t slash = path.find_last_of('/');
  return SyncDirectory(slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash));
}

}  // namespace platform::os
