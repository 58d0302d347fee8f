// The check and repair of a table header's record count against the file's length.
//
// The count is what the file's length holds: (length - header length) / record length. A
// header whose record length is 0, or a file shorter than its header, is not a count that a
// repair could mend, and a count beyond 32 bits cannot be written: those are left as they are.
#include <cstddef>

#include "platform/os/bytes.h"
#include "platform/xbase/engine.h"
#include "storage/table/codebase_tb.h"

namespace merovane {
namespace {

using namespace platform::xbase;

constexpr uint32_t kHeaderBytes = 32;
constexpr uint64_t kCountOffset = 4;

struct HeaderCount {
  bool wrong = false;
  uint32_t expected = 0;
};

// Reads the header of an open file and compares its count. 0, or the read's error.
int CompareCount(FILE4St* file, HeaderCount* out) {
  std::byte header[kHeaderBytes];
  const int read = file4readAll(file, 0, header, kHeaderBytes);
  if (read < 0) return read;
  const uint64_t length = file4lenLow(file);
  const uint32_t stored = platform::os::LoadU32(header + 4);
  const uint32_t header_length = platform::os::LoadU16(header + 8);
  const uint32_t record_length = platform::os::LoadU16(header + 10);
  if (record_length == 0 || length < header_length) return 0;
  uint64_t data_bytes = length - header_length;
  if (record_length == 1 && data_bytes > 0) {
    // With one-byte records the end mark would count as a row.
    unsigned char last = 0;
    if (file4readAll(file, length - 1, &last, 1) >= 0 && last == 0x1A) --data_bytes;
  }
  const uint64_t expected = data_bytes / record_length;
  if (expected > UINT32_MAX) return 0;
  out->expected = static_cast<uint32_t>(expected);
  out->wrong = stored != out->expected;
  return 0;
}

// Opens the named file exactly as given (no extension is added). 70 means there is nothing to
// check; the caller treats it as 0.
int OpenHeader(CODE4* code, char* name, FILE4St* file) {
  if (code == nullptr || name == nullptr) return e4parm;
  int size = 0;
  while (name[size] != '\0') ++size;
  c4trimN(name, size + 1);
  error4set(code, 0);
  return file4open(file, code, name, 1);
}

// The check, and with `mend` the repair: the out flag tells whether the count is wrong, resp.
// was rewritten. 0, or the file's error.
int16_t CheckCount(CODE4* code, char* name, bool mend, bool* flag) {
  if (flag != nullptr) *flag = false;
  FILE4St file;
  const int opened = OpenHeader(code, name, &file);
  if (opened == r4noOpen) return 0;
  if (opened != 0) return static_cast<int16_t>(opened);
  HeaderCount count;
  int result = CompareCount(&file, &count);
  if (result == 0 && count.wrong && !mend) {
    if (flag != nullptr) *flag = true;
  } else if (result == 0 && count.wrong) {
    std::byte bytes[4];
    platform::os::StoreU32(bytes, count.expected);
    result = file4write(&file, kCountOffset, bytes, 4);
    if (result == 0 && flag != nullptr) *flag = true;
  }
  const int closed = file4close(&file);
  return static_cast<int16_t>(result != 0 ? result : closed);
}

}  // namespace

int16_t CodeBaseTB::checkDbfHeader(CODE4* code, char* pName, bool* bCorrupted) {
  return CheckCount(code, pName, false, bCorrupted);
}

int16_t CodeBaseTB::fixDbfHeader(CODE4* code, char* pName, bool* bChangedMade) {
  return CheckCount(code, pName, true, bChangedMade);
}

}  // namespace merovane
