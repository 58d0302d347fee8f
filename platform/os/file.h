// Files, mappings and byte-range locks, over POSIX.
//
// Every call returns an Error: 0 on success, else the errno value that the system gave (or that
// the fault seam injected, see faults.h). Paths are native UTF-8 paths; path.h turns the
// host's wide paths into them.
//
// Locks are open-file-description locks: they belong to the File that took them, so two Files
// of one process conflict as two processes do, closing one File never drops the locks of
// another, and a process that dies holds nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::os {

using Error = int;
inline constexpr Error kOk = 0;

enum class OpenMode {
  kRead,          // existing file, read only
  kReadWrite,     // existing file
  kCreateNew,     // read and write; fails with EEXIST when the file exists
  kOpenOrCreate,  // read and write; created empty when missing
  kCreateAlways,  // read and write; created or truncated
};

enum class LockKind { kShared, kExclusive };

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // New files get `permissions` (before the umask).
  static Error Open(const std::string& path, OpenMode mode, File* file,
                    unsigned permissions = 0644);

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // Reads up to out.size() bytes; *got says how many came (fewer only at the end of the file).
  Error ReadAt(uint64_t offset, std::span<std::byte> out, size_t* got) const;
  // Reads exactly out.size() bytes; a file that ends first gives ENODATA.
  Error ReadExactAt(uint64_t offset, std::span<std::byte> out) const;
  // Writes every byte, or fails.
  Error WriteAt(uint64_t offset, std::span<const std::byte> data);
  Error Size(uint64_t* size) const;
  // Whether the path it was opened by still names this file: false once the file has been
  // removed, or another put in its place.
  Error IsStillAtPath(bool* same) const;
  Error Truncate(uint64_t size);
  // Makes the file at least offset + length bytes long with real blocks behind them, so that
  // a full disk is an error here rather than a signal when a mapping is touched.
  Error Allocate(uint64_t offset, uint64_t length);
  Error Sync();

  // Byte-range locks. TryLock fails with EAGAIN while another File holds a conflicting lock;
  // Lock waits for it.
  Error TryLock(uint64_t offset, uint64_t length, LockKind kind);
  Error Lock(uint64_t offset, uint64_t length, LockKind kind);
  Error Unlock(uint64_t offset, uint64_t length);
  // Whether another File holds a lock anywhere in the range.
  Error HeldByAnother(uint64_t offset, uint64_t length, bool* held);
  // A lock on the whole file, or a directory opened with kRead, that waits for its holder: two
  // Files conflict as two processes do.
  Error LockWhole();
  Error UnlockWhole();

  Error Close();

 private:
  friend class Mapping;
  int fd_ = -1;
  std::string path_;
};

// A shared mapping of the first `size` bytes of a file. Growing the file leaves the mapping
// as it was; map again to see the new length.
class Mapping {
 public:
  Mapping() = default;
  ~Mapping();
  Mapping(Mapping&& other) noexcept;
  Mapping& operator=(Mapping&& other) noexcept;
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  static Error Map(const File& file, size_t size, bool writable, Mapping* mapping);

  std::byte* data() const { return data_; }
  size_t size() const { return size_; }
  bool IsMapped() const { return data_ != nullptr; }
  // Writes the changed pages in [offset, offset + length) to the file and waits.
  Error Sync(size_t offset, size_t length);
  void Unmap();

 private:
  std::byte* data_ = nullptr;
  size_t size_ = 0;
};

// Whole files and directories.
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
// Whether the path is a symbolic link itself, whatever it points to.
bool IsSymbolicLink(const std::string& path);
Error Remove(const std::string& path);
Error RemoveDirectory(const std::string& path);
// Creates the directory and any missing parents; an existing one is fine.
Error MakeDirectories(const std::string& path);
// Replaces `to` with `from` in one step and makes the change durable.
Error Rename(const std::string& from, const std::string& to);
Error SyncDirectory(const std::string& path);
// The names in a directory, without "." and "..".
Error ListDirectory(const std::string& path, std::vector<std::string>* names);
Error ReadWholeFile(const std::string& path, std::vector<std::byte>* content);
// Creates a new file beside `path` under a name that no other writer, thread or process, uses at
// the same time, and gives that name: where a file is written before it is renamed or linked in.
// The name is `<path>.new-<process number>-<n>`. Such files of writers of `path` that have died
// are removed first (RemoveDeadWritersFiles).
Error CreateBeside(const std::string& path, File* file, std::string* name,
                   unsigned permissions = 0644);
// Removes the files that CreateBeside made beside `path` for processes that no longer exist: what
// a writer killed half-way left. The files of a process that lives stay, as do this process's
// own, which another of its threads may be writing.
void RemoveDeadWritersFiles(const std::string& path);
// Writes `content` to a new file beside `path` (CreateBeside) and syncs it, so that once renamed
// into place the name never stands for a file without its content; gives its name. Nothing is
// left on failure.
Error WriteBeside(const std::string& path, std::span<const std::byte> content, unsigned permissions,
                  std::string* temporary);
// Writes beside the file, syncs, and renames over it: the old content or the new, never neither.
// Writers that replace one file at the same time each write a file of their own: the last
// rename wins, whole. The new file has `permissions` less any that the file it replaces lacked,
// and that file's owner and group as far as the writer may give them.
Error ReplaceFile(const std::string& path, std::span<const std::byte> content,
                  unsigned permissions = 0644);
// Gives `path`, a new file about to replace `replaced`, the owner and group of `replaced` as far
// as this process may give them (the group alone where only that is allowed), so that a file
// rewritten by an administrator stays its owner's. Nothing happens when `replaced` is missing
// or already this process's; a change that is not allowed leaves `path` the writer's.
void KeepOwnerOf(const std::string& replaced, const std::string& path);
// Makes the new file `path` with `content` in one step, the same way: nobody sees it half
// written. EEXIST, leaving it alone, when `path` exists, also when another writer made it
// meanwhile.
Error CreateWholeFile(const std::string& path, std::span<const std::byte> content,
                      unsigned permissions = 0644);

// A file's times, in seconds and nanoseconds since 1970-01-01 UTC. `created` is the birth time
// where the file system records one, else the time of the last change.
struct FileTimes {
  int64_t created_seconds, created_nanoseconds;
  int64_t modified_seconds, modified_nanoseconds;
  int64_t accessed_seconds, accessed_nanoseconds;
};
Error GetFileTimes(const std::string& path, FileTimes* times);

// Copies a file's content; the copy has the source's permission bits, less the umask. Without
// `overwrite`, an existing `to` gives EEXIST; with it, `to` is replaced in one step (written
// beside, synced, renamed).
Error CopyFile(const std::string& from, const std::string& to, bool overwrite);

// Gives `to` the permission bits that `from` has, so that a file made to take another's place
// is open to whom that one is.
Error CopyPermissions(const std::string& from, const std::string& to);

// For tests and tools on a full disk: writes the new file `path` until its file system has no
// room left, then cuts it to leave `room` bytes free. Any error but that of a full file system
// is given back.
Error FillFileSystem(const std::string& path, uint64_t room);

}  // namespace platform::os
