// The library's C interface. Each value operation is one atomic instruction on the shared
// cell; the cell's 32-bit arithmetic wraps, which atomic operations define for signed types.
#include <atomic>
#include <cstdint>

#include "numbrel.h"
#include "numbrel/file_object.h"

namespace {

using platform::os::CellOpening;

constexpr int16_t kVersion = 3;

std::atomic_ref<int32_t> Cell(FileObject* object) {
  return std::atomic_ref<int32_t>(*object->view);
}

bool Usable(const FileObject* object) { return object != nullptr && object->view != nullptr; }

// `value` plus `delta`, wrapping as the cell does, without a signed overflow here.
int32_t Wrapped(int32_t value, int32_t delta) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
}

int16_t Step(FileObject* object, int32_t delta, int32_t* value) {
  if (!Usable(object) || value == nullptr) return NUMBREL_BAD_HANDLE;
  *value = Wrapped(Cell(object).fetch_add(delta), delta);
  return NUMBREL_DONE;
}

}  // namespace

extern "C" {

FileObject* CreateFileObject(const char16_t* name) {
  return numbrel::OpenCounter(name, CellOpening::kCreateNew);
}

FileObject* OpenFileObjectEx(const char16_t* name) {
  return numbrel::OpenCounter(name, CellOpening::kOpenOrCreate);
}

FileObject* OpenFileObject(const char16_t* name) {
  return numbrel::OpenCounter(name, CellOpening::kOpenExisting);
}

int16_t DestroyFileObject(FileObject* object) {
  if (!Usable(object) || !object->mapping.IsOpen()) return NUMBREL_BAD_HANDLE;
  numbrel::CloseCounter(object);
  return NUMBREL_DONE;
}

int16_t AddValue(FileObject* object, int32_t value) {
  if (!Usable(object)) return NUMBREL_BAD_HANDLE;
  Cell(object).fetch_add(value);
  return NUMBREL_DONE;
}

int16_t SetValue(FileObject* object, int32_t value) {
  if (!Usable(object)) return NUMBREL_BAD_HANDLE;
  Cell(object).store(value);
  return NUMBREL_DONE;
}

int16_t GetValue(FileObject* object, int32_t* value) {
  if (!Usable(object) || value == nullptr) return NUMBREL_BAD_HANDLE;
  *value = Cell(object).load();
  return NUMBREL_DONE;
}

int16_t Increment(FileObject* object, int32_t* value) { return Step(object, 1, value); }

int16_t Decrement(FileObject* object, int32_t* value) { return Step(object, -1, value); }

int16_t GetDLLVersion() { return kVersion; }

}  // extern "C"
