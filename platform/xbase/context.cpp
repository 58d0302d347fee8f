// Contexts, plain files and the small text helpers.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include "platform/os/codepage.h"
#include "platform/os/path.h"
#include "platform/os/utf.h"
#include "platform/xbase/table.h"

namespace platform::xbase {

// Gives its argument back so that callers can report and return in one statement. A zero leaves
// errorCode as it was, so a later success never hides an earlier error.
int Fail(CODE4* code, int error) {
  if (code != nullptr && error != 0) code->errorCode = error;
  return error;
}

std::string TablePath(const CODE4* code, const char* name, bool add_extension) {
  // A null name counts as empty. A name of blanks alone also ends up empty, because npos + 1 wraps
  // to 0 and the erase then takes the whole text.
  std::string text = name == nullptr ? "" : name;
  // Trailing blanks are not part of a name.
  text.erase(text.find_last_not_of(' ') + 1);
  // Widening comes before the search for separators: in code page 950 the second byte of a
  // character can equal '\', which a search by bytes would take for a separator.
  std::u16string wide = code != nullptr && code->utf8Names == 1 ? platform::os::Utf8ToUtf16(text)
                                                                : platform::os::cp950::ToWide(text);
  if (add_extension) {
    const size_t separator = wide.find_last_of(u"/\\");
    const size_t dot = wide.find_last_of(u'.');
    // A dot before the last separator belongs to a directory, so "v1.2/orders" becomes
    // "v1.2/orders.dbf", while "orders.bak" keeps its own extension.
    if (dot == std::u16string::npos || (separator != std::u16string::npos && dot < separator))
      wide += u".dbf";
  }
  return platform::os::NativePath(wide);
}

std::string IndexPathFor(const std::string& table_path) {
  const size_t dot = table_path.find_last_of('.');
  const size_t slash = table_path.find_last_of('/');
  std::string base = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                         ? table_path
                         : table_path.substr(0, dot);
  // The first letter of the table's extension sets the case of the index's: "ORDERS.DBF" leads to
  // "ORDERS.CDX", "orders.dbf" to "orders.cdx".
  const bool upper = dot != std::string::npos && dot + 1 < table_path.size() &&
                     table_path[dot + 1] >= 'A' && table_path[dot + 1] <= 'Z';
  return platform::os::NativePath(std::string_view(base + (upper ? ".CDX" : ".cdx")));
}

// Overwrites the whole context, the state pointer included, so a context already in use has to go
// through code4initUndo first or its state is lost.
int code4initLow(CODE4* code, const char* /*defaultPath*/, int32_t /*version*/,
                 int32_t /*structSize*/, int32_t /*flags*/) {
  if (code == nullptr) return e4parm;
  *code = CODE4();
  code->state = new Code4State();
  return 0;
}

int code4initUndo(CODE4* code) {
  if (code == nullptr || code->state == nullptr) return e4parm;
  int result = 0;
  // The loop relies on d4close taking the table off this list even when it reports an error;
  // otherwise it would not end. A failure does not stop the remaining closes, and the last error
  // is the one returned.
  while (!code->state->tables.empty()) {
    if (const int error = d4close(code->state->tables.back())) result = error;
  }
  delete code->state;
  code->state = nullptr;
  return result;
}

void code4largeOn(CODE4* /*code*/) {}

int code4indexBlockSizeSet(CODE4* code, int32_t size) {
  if (code == nullptr || code->state == nullptr || (size != 512 && size != 4096)) return e4parm;
  code->state->block_size = static_cast<uint32_t>(size);
  return 0;
}

int code4limitKeySizeSet(CODE4* code, int32_t size) {
  if (code == nullptr || code->state == nullptr || size < 0) return e4parm;
  code->state->key_limit = size;
  return 0;
}

int code4unlockAutoSetDo(CODE4* code, int32_t on) {
  if (code == nullptr || code->state == nullptr) return e4parm;
  code->state->unlock_auto = on != 0;
  return 0;
}

int code4unlockAuto(CODE4* code) {
  if (code == nullptr || code->state == nullptr) return e4parm;
  return code->state->unlock_auto ? 1 : 0;
}

int error4set(CODE4* code, int value) {
  if (code == nullptr) return 0;
  const int previous = code->errorCode;
  code->errorCode = value;
  return previous;
}

// Skips leading blanks, takes one optional sign and stops at the first byte that is no digit: "
// -12.5" gives -12, and a blank field gives 0.
int32_t c4atol(const char* digits, int length) {
  int64_t value = 0;
  bool negative = false;
  int i = 0;
  while (i < length && digits[i] == ' ') ++i;
  if (i < length && (digits[i] == '-' || digits[i] == '+')) negative = digits[i++] == '-';
  for (; i < length && digits[i] >= '0' && digits[i] <= '9'; ++i) {
    // The cap at 2^40 keeps the next multiplication by ten far from overflowing 64 bits, yet lies
    // outside the 32-bit range, so the final clamp still saturates: fourteen nines give
    // 2147483647.
    value = std::min<int64_t>(value * 10 + (digits[i] - '0'), int64_t{1} << 40);
  }
  return static_cast<int32_t>(std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX));
}

// With size 4, "ab cd" is first cut to "ab " and then to "ab"; the terminator always lands within
// the first size bytes.
void c4trimN(char* text, int size) {
  if (text == nullptr || size <= 0) return;
  const size_t length = strnlen(text, static_cast<size_t>(size - 1));
  size_t end = length;
  while (end > 0 && text[end - 1] == ' ') --end;
  text[end] = '\0';
}

int file4open(FILE4St* file, CODE4* code, const char* name, int /*doAlloc*/) {
  using platform::os::OpenMode;
  const std::string path = TablePath(code, name, false);
  int error = platform::os::File::Open(path, OpenMode::kReadWrite, &file->file);
  // A file that may not be written is still opened for reading; only a later write to it then
  // fails.
  if (error == EACCES || error == EROFS)
    error = platform::os::File::Open(path, OpenMode::kRead, &file->file);
  if (error != 0) return Fail(code, r4noOpen);
  if (TakeOpenMark(file->file, code->accessMode == OPEN4DENY_RW) != 0) {
    file->file.Close();
    return Fail(code, r4noOpen);
  }
  return 0;
}

int file4repairHold(FILE4St* hold, CODE4* code, const char* name) {
  if (hold == nullptr || code == nullptr) return e4parm;
  const std::string path = TablePath(code, name, false);
  if (platform::os::File::Open(path, platform::os::OpenMode::kReadWrite, &hold->file) != 0)
    return Fail(code, r4noOpen);
  // The lock lasts as long as the open file, so success leaves the file open in `hold`. An
  // exclusive lock needs a file open for writing, hence no read-only fallback here.
  if (hold->file.Lock(kRepairByte, 1, platform::os::LockKind::kExclusive) != 0) {
    hold->file.Close();
    return Fail(code, e4lock);
  }
  return 0;
}

// Like file4write and file4close, returns its error without storing it in a context, unlike
// file4open.
int file4readAll(FILE4St* file, FILE4LONG position, void* buffer, uint32_t count) {
  if (!file->file.IsOpen()) return e4parm;
  if (file->file.ReadExactAt(position, std::span(static_cast<std::byte*>(buffer), count)) != 0)
    return e4read;
  return 0;
}

int file4write(FILE4St* file, FILE4LONG position, const void* buffer, uint32_t count) {
  if (!file->file.IsOpen()) return e4parm;
  if (file->file.WriteAt(position, std::span(static_cast<const std::byte*>(buffer), count)) != 0)
    return e4write;
  return 0;
}

// 0 stands for an empty file, a file that is not open and a failed size query alike.
FILE4LONG file4lenLow(FILE4St* file) {
  uint64_t size = 0;
  if (!file->file.IsOpen() || file->file.Size(&size) != 0) return 0;
  return size;
}

int file4close(FILE4St* file) { return file->file.Close() == 0 ? 0 : e4close; }

}  // namespace platform::xbase
