// The shared block of a named object lives in a shared-memory file of its own, whose life the
// holder locks of holders.h order: the handle that finds itself alone makes the block anew,
// whatever an earlier holder left there, or removes the file when it cannot; the last handle
// to close removes it too.
#include "platform/os/named.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/os/holders.h"

namespace platform::os {
namespace named_detail {

inline constexpr uint32_t kMagic = 0x4B4E4F42;  // "KNOB"

struct Block {
  uint32_t magic;
  uint32_t kind;
  pthread_mutex_t mutex;
  pthread_cond_t changed;
  int32_t count;    // a semaphore's count; an event's 1 when set, else 0
  int32_t maximum;  // a semaphore's maximum
  int32_t manual;   // an event: 1 for manual reset
};

}  // namespace named_detail

namespace {

using named_detail::Block;

// The shared-memory name of an object: bytes that are safe in a file name stay, others become
// %XX, and a name too long for a file is cut and made unique with a hash of the whole.
std::string ShmName(std::string_view name) {
  std::string encoded = "/kestrion.";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= 'a' && byte <= 'z') || byte == '_' || byte == '-' || byte == '.') {
      encoded.push_back(c);
    } else {
      constexpr char kHex[] = "0123456789ABCDEF";
      encoded.push_back('%');
      encoded.push_back(kHex[byte >> 4]);
      encoded.push_back(kHex[byte & 15]);
    }
  }
  if (encoded.size() > 200) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    constexpr char kHex[] = "0123456789abcdef";
    encoded.resize(180);
    encoded.push_back('#');
    for (int shift = 60; shift >= 0; shift -= 4) encoded.push_back(kHex[hash >> shift & 15]);
  }
  return encoded;
}

void InitBlock(Block* block, uint32_t kind, int32_t count, int32_t maximum, bool manual) {
  pthread_mutexattr_t mutex_attr;
  pthread_mutexattr_init(&mutex_attr);
  pthread_mutexattr_setpshared(&mutex_attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&mutex_attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&block->mutex, &mutex_attr);
  pthread_mutexattr_destroy(&mutex_attr);
  pthread_condattr_t cond_attr;
  pthread_condattr_init(&cond_attr);
  pthread_condattr_setpshared(&cond_attr, PTHREAD_PROCESS_SHARED);
  pthread_condattr_setclock(&cond_attr, CLOCK_MONOTONIC);
  pthread_cond_init(&block->changed, &cond_attr);
  pthread_condattr_destroy(&cond_attr);
  block->kind = kind;
  block->count = count;
  block->maximum = maximum;
  block->manual = manual ? 1 : 0;
  block->magic = named_detail::kMagic;
}

// Holds a block's mutex. A holder that died left only whole counts behind (every change is a
// single store), so its mutex is taken over as it stands.
class BlockLock {
 public:
  explicit BlockLock(Block* block) : block_(block) {
    if (pthread_mutex_lock(&block_->mutex) == EOWNERDEAD) pthread_mutex_consistent(&block_->mutex);
  }
  ~BlockLock() { pthread_mutex_unlock(&block_->mutex); }
  BlockLock(const BlockLock&) = delete;
  BlockLock& operator=(const BlockLock&) = delete;

  // Waits for a change until the deadline (none when null); false when it passed.
  bool WaitUntil(const timespec* deadline) {
    const int result = deadline == nullptr
                           ? pthread_cond_wait(&block_->changed, &block_->mutex)
                           : pthread_cond_timedwait(&block_->changed, &block_->mutex, deadline);
    if (result == EOWNERDEAD) pthread_mutex_consistent(&block_->mutex);
    return result != ETIMEDOUT;
  }

 private:
  Block* block_;
};

timespec DeadlineAfter(uint32_t milliseconds) {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  now.tv_sec += milliseconds / 1000;
  now.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000;
  if (now.tv_nsec >= 1000000000) {
    now.tv_sec += 1;
    now.tv_nsec -= 1000000000;
  }
  return now;
}

// Empties the file and writes the block's bytes as zeros. Writing them, rather than growing the
// file over a hole, makes a full file system an error here, not a SIGBUS when InitBlock touches
// the mapping.
Error MakeBlockRoom(int fd) {
  if (ftruncate(fd, 0) != 0) return errno;
  const Block zeros = {};
  const auto* bytes = reinterpret_cast<const char*>(&zeros);
  for (size_t done = 0; done < sizeof zeros;) {
    const ssize_t n = pwrite(fd, bytes + done, sizeof zeros - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += static_cast<size_t>(n);
  }
  return kOk;
}

// Takes one count of the block, waiting for it; `consume` is false for a manual-reset event.
WaitResult Take(Block* block, uint32_t milliseconds, bool consume) {
  if (block == nullptr) return WaitResult::kFailed;
  const timespec deadline = DeadlineAfter(milliseconds);
  const timespec* until = milliseconds == kWaitForever ? nullptr : &deadline;
  BlockLock lock(block);
  while (block->count == 0) {
    if (!lock.WaitUntil(until) && block->count == 0) return WaitResult::kTimedOut;
  }
  if (consume) --block->count;
  return WaitResult::kSignalled;
}

}  // namespace

NamedObject::~NamedObject() { Close(); }

NamedObject::NamedObject(NamedObject&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)),
      fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)) {}

NamedObject& NamedObject::operator=(NamedObject&& other) noexcept {
  if (this != &other) {
    Close();
    block_ = std::exchange(other.block_, nullptr);
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
  }
  return *this;
}

Error NamedObject::Attach(std::string_view name, Kind kind, int32_t count, int32_t maximum,
                          bool manual, bool* existed) {
  Close();
  if (existed != nullptr) *existed = false;
  if (name.empty()) {
    void* memory =
        mmap(nullptr, sizeof(Block), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return errno;
    block_ = static_cast<Block*>(memory);
    InitBlock(block_, static_cast<uint32_t>(kind), count, maximum, manual);
    return kOk;
  }

  const std::string shm_name = ShmName(name);
  HolderEntry entry;
  if (const Error error = HolderEntry::Enter(shm_name, true, HolderEntry::Seam::kAround, &entry))
    return error;
  const int fd = entry.fd();
  const bool alone = entry.alone();
  // An object that nobody else holds and that could not be started takes its name with it, so
  // that a failure leaves nothing behind in the shared-memory namespace.
  const auto fail = [&entry, alone](Error error) {
    if (alone) entry.Remove();
    return error;
  };
  if (alone) {
    if (const Error error = MakeBlockRoom(fd)) return fail(error);
  }
  if (!alone && static_cast<size_t>(entry.status().st_size) < sizeof(Block)) return EINVAL;
  void* memory = mmap(nullptr, sizeof(Block), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) return fail(errno);
  auto* block = static_cast<Block*>(memory);
  if (alone) {
    InitBlock(block, static_cast<uint32_t>(kind), count, maximum, manual);
  } else if (block->magic != named_detail::kMagic || block->kind != static_cast<uint32_t>(kind)) {
    munmap(memory, sizeof(Block));
    return EINVAL;
  }
  if (const Error error = entry.Hold()) {
    munmap(memory, sizeof(Block));
    return fail(error);
  }
  block_ = block;
  fd_ = entry.Finish();
  name_ = shm_name;
  if (existed != nullptr) *existed = !alone;
  return kOk;
}

void NamedObject::Close() {
  if (block_ == nullptr) return;
  munmap(block_, sizeof(Block));
  block_ = nullptr;
  if (fd_ < 0) return;
  LeaveHolders(std::exchange(fd_, -1), name_);
  name_.clear();
}

Error NamedSemaphore::Create(std::string_view name, int32_t initial, int32_t maximum,
                             NamedSemaphore* semaphore, bool* existed) {
  if (maximum < 1 || initial < 0 || initial > maximum) return EINVAL;
  return semaphore->Attach(name, Kind::kSemaphore, initial, maximum, false, existed);
}

WaitResult NamedSemaphore::Wait(uint32_t milliseconds) { return Take(block_, milliseconds, true); }

Error NamedSemaphore::Release(int32_t count, int32_t* previous) {
  if (block_ == nullptr) return EBADF;
  if (count < 1) return EINVAL;
  BlockLock lock(block_);
  if (count > block_->maximum - block_->count) return EOVERFLOW;
  if (previous != nullptr) *previous = block_->count;
  block_->count += count;
  pthread_cond_broadcast(&block_->changed);
  return kOk;
}

Error NamedEvent::Create(std::string_view name, bool manual_reset, bool initially_set,
                         NamedEvent* event, bool* existed) {
  return event->Attach(name, Kind::kEvent, initially_set ? 1 : 0, 1, manual_reset, existed);
}

Error NamedEvent::Set() {
  if (block_ == nullptr) return EBADF;
  BlockLock lock(block_);
  block_->count = 1;
  pthread_cond_broadcast(&block_->changed);
  return kOk;
}

Error NamedEvent::Reset() {
  if (block_ == nullptr) return EBADF;
  BlockLock lock(block_);
  block_->count = 0;
  return kOk;
}

WaitResult NamedEvent::Wait(uint32_t milliseconds) {
  return Take(block_, milliseconds, block_ != nullptr && block_->manual == 0);
}

}  // namespace platform::os
