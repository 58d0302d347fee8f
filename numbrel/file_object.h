// The record behind a counter handle, and the ways of getting and releasing one.
#pragma once

#include <cstdint>

#include "platform/os/shared_memory.h"

// A counter handle: the shared cell that it holds, then the view of the cell's 32-bit value.
struct FileObject {
  platform::os::SharedCell mapping;
  int32_t* view = nullptr;
};

namespace numbrel {

// A new handle for the counter `name`, a NUL-terminated text (NULL stands for an empty one), or
// nullptr on any failure, with nothing left open.
FileObject* OpenCounter(const char16_t* name, platform::os::CellOpening how) noexcept;

// Releases a handle that OpenCounter gave; the last handle to a counter ends it.
void CloseCounter(FileObject* object) noexcept;

}  // namespace numbrel
