/*
 * Ties a heap record to an opened shared cell: the record is handed out only once its view points
 * at the cell's value, and closing gives up the cell before the record.
 */
#include "numbrel/file_object.h"

#include <new>
#include <string>
#include <string_view>

namespace numbrel {

FileObject* OpenCounter(const char16_t* name, platform::os::CellOpening how) noexcept {
  auto* object = new (std::nothrow) FileObject;
  if (object == nullptr) return nullptr;
  const std::u16string_view text =
      name == nullptr ? std::u16string_view() : std::u16string_view(name);
  try {
    if (platform::os::SharedCell::Open(text, how, &object->mapping) == platform::os::kOk) {
      object->view = object->mapping.value();
      return object;
    }
  } catch (const std::bad_alloc&) {
    // Building the object's name ran out of memory; the cell was not opened.
  }
  // Reached when the open reports failure and when it throws.
  delete object;
  return nullptr;
}

void CloseCounter(FileObject* object) noexcept {
  object->view = nullptr;
  object->mapping.Close();
  delete object;
}

}  // namespace numbrel
