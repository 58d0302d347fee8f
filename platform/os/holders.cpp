#include "platform/os/holders.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace platform::os {
namespace {

constexpr off_t kGate = 0;
constexpr off_t kHolders = 1;

// One fcntl lock request on the byte at `offset`, retried when a signal interrupts it.
Error LockByte(int fd, int command, short type, off_t offset) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  for (;;) {
    if (fcntl(fd, command, &lock) != -1) return kOk;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

HolderEntry::~HolderEntry() {
  if (fd_ >= 0) close(fd_);  // Drops the gate and any lock on the holders' byte.
}

Error HolderEntry::Enter(const std::string& name, bool create, Seam seam, HolderEntry* entry) {
  const auto injected = [seam] { return seam == Seam::kThrough ? faults::ShouldFail() : kOk; };
  const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0);
  entry->seam_ = seam;
  entry->name_ = name;
  for (;;) {
    if (entry->fd_ >= 0) close(std::exchange(entry->fd_, -1));
    if (const Error error = injected()) return error;
    const int fd = shm_open(name.c_str(), flags, 0600);
    if (fd == -1) return errno;
    entry->fd_ = fd;
    if (const Error error = injected()) return error;
    if (const Error error = LockByte(fd, F_OFD_SETLKW, F_WRLCK, kGate)) return error;
    if (const Error error = injected()) return error;
    if (fstat(fd, &entry->status_) == -1) return errno;
    if (entry->status_.st_nlink == 0) continue;  // Its last holder removed it meanwhile.
    if (const Error error = injected()) return error;
    const Error error = LockByte(fd, F_OFD_SETLK, F_WRLCK, kHolders);
    if (error != kOk && error != EAGAIN && error != EACCES) return error;
    entry->alone_ = error == kOk;
    return kOk;
  }
}

void HolderEntry::Remove() { shm_unlink(name_.c_str()); }

Error HolderEntry::Hold() {
  if (seam_ == Seam::kThrough) {
    if (const Error injected = faults::ShouldFail()) return injected;
  }
  // Holding the gate, nobody else holds the byte exclusively: this never waits.
  return LockByte(fd_, F_OFD_SETLK, F_RDLCK, kHolders);
}

int HolderEntry::Finish() {
  // Releasing goes around the fault seam: an object must never stay locked.
  LockByte(fd_, F_OFD_SETLK, F_UNLCK, kGate);
  return std::exchange(fd_, -1);
}

Error LeaveHolders(int fd, const std::string& name) {
  // Closing the descriptor lets go of the object whatever happens here; the gate only decides
  // who removes the name. Without it the object stays behind, dead, for the next holder.
  Error error = LockByte(fd, F_OFD_SETLKW, F_WRLCK, kGate);
  struct stat status = {};
  if (error == kOk && fstat(fd, &status) == -1) error = errno;
  if (error == kOk && status.st_nlink > 0 && LockByte(fd, F_OFD_SETLK, F_WRLCK, kHolders) == kOk)
    shm_unlink(name.c_str());
  close(fd);
  return error;
}

}  // namespace platform::os
