/*
 * Converts through UTF-16 in both directions. A character lost on the way fails the call before
 * the output is written, so the caller's old value survives.
 */
#include "foundation/system/native_path.h"

#include <algorithm>

#include "platform/os/codepage.h"
#include "platform/os/path.h"
#include "platform/os/utf.h"

namespace merovane::cf_detail {

bool NativeOf(const char* path, std::string* native) {
  if (path == nullptr) return false;
  bool lost = false;
  const std::u16string wide = platform::os::cp950::ToWide(path, &lost);
  if (lost) return false;
  *native = platform::os::NativePath(wide);
  return true;
}

bool CopyNarrow(std::string_view utf8, char* buf, int size) {
  if (buf == nullptr || size <= 0) return false;
  bool lost = false;
  const std::u16string wide = platform::os::Utf8ToUtf16(utf8, &lost);
  if (lost) return false;
  const std::string narrow = platform::os::cp950::ToNarrow(wide, &lost);
  // The terminator needs its own byte: 8 bytes of text are refused at size 8 and fit at size 9.
  if (lost || narrow.size() >= static_cast<size_t>(size)) return false;
  std::copy_n(narrow.c_str(), narrow.size() + 1, buf);
  return true;
}

}  // namespace merovane::cf_detail
