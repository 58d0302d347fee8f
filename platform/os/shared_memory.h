// Cells of shared memory that threads and processes find by name, and that live exactly as long
// as someone holds them.
//
// A named cell is a POSIX shared-memory object of the calling user, mode 0600, whose name is
// built from the user id and the caller's name: every UTF-16 name maps to its own object, none
// reaches outside the shared-memory namespace, and other users' cells of the same name are
// other cells. Names too long to spell out are hashed; the object keeps the full name, so that
// two names never share a cell (a 128-bit hash collision makes the second name fail instead).
//
// Lifetime. Each holder keeps the object open with a shared lock on it; the lock goes with the
// holder when it closes the cell or dies, `kill -9` included. Opening, creating and closing
// take a short exclusive gate lock on the object, so that they never race:
//   - whoever opens an object that nobody holds treats it as gone: creating resets it to zero,
//     opening an existing cell removes it and fails with ENOENT;
//   - the last holder to close removes the name;
//   - an opener that finds the name removed while it waited for the gate starts again, so one
//     name never has two cells.
// A cell whose last holder died stays in the namespace as a small dead object until that name
// is opened again.
//
// An unnamed cell is private to the process and to children that it forks while holding it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/file.h"

namespace platform::os {

enum class CellOpening {
  kCreateNew,     // fails with EEXIST while someone holds the name
  kOpenOrCreate,  // joins the live cell, or starts a new one at zero
  kOpenExisting,  // fails with ENOENT unless someone holds the name
};

class SharedCell {
 public:
  SharedCell() = default;
  ~SharedCell();
  SharedCell(SharedCell&& other) noexcept;
  SharedCell& operator=(SharedCell&& other) noexcept;
  SharedCell(const SharedCell&) = delete;
  SharedCell& operator=(const SharedCell&) = delete;

  // An empty name gives a new unnamed cell for the two creating modes, and EINVAL for
  // kOpenExisting. A failed open leaves nothing open: at most a dead object, which counts as
  // gone.
  static Error Open(std::u16string_view name, CellOpening how, SharedCell* cell);

  bool IsOpen() const { return value_ != nullptr; }
  // The 4-byte cell, aligned for atomic operations; valid until Close().
  int32_t* value() const { return value_; }
  // The shared-memory object's name ("/..."); empty for an unnamed cell.
  const std::string& object_name() const { return object_name_; }

  // Lets go of the cell; the last holder of a named cell removes it.
  Error Close();

 private:
  int fd_ = -1;
  int32_t* value_ = nullptr;
  std::string object_name_;
};

}  // namespace platform::os
