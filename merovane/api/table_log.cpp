#include "api/table_log.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/os/clock.h"
#include "platform/os/file.h"
#include "platform/os/path.h"
#include "platform/os/process.h"
#include "platform/os/registry.h"
#include "platform/os/utf.h"

namespace merovane::table_log {
namespace {

constexpr std::string_view kKey = "Software\\Kestrion\\DataTable";
constexpr std::string_view kValue = "Log Path";

struct Writer {
  std::mutex lock;
  platform::os::File file;
  std::string path;    // of the file, to open it again in a forked process
  uint32_t owner = 0;  // the process that opened `file`
};

using detail::g_open;

Writer& TheWriter() {
  static Writer* writer = new Writer();  // lives to the end of the process, as the file does
  return *writer;
}

void WriteLine(Writer& writer, std::string_view text) {
  platform::os::SystemTime now = platform::os::LocalNow();
  char head[96];
  int n = std::snprintf(head, sizeof head, "%04d/%02d/%02d %02d:%02d:%02d--%u--%u--", now.date.year,
                        now.date.month, now.date.day, now.hour, now.minute, now.second,
                        platform::os::ProcessId(), platform::os::ThreadId());
  std::string line(head, n > 0 ? static_cast<size_t>(n) : 0);
  line.append(text);
  line.append("\r\n");
  std::lock_guard<std::mutex> guard(writer.lock);
  if (!g_open.load()) return;
  // A forked process shares its parent's open file, and so the whole-file lock, which would
  // then keep neither from writing over the other's lines: it writes through a file of its own.
  if (writer.owner != platform::os::ProcessId()) {
    platform::os::File own;
    if (platform::os::File::Open(writer.path, platform::os::OpenMode::kOpenOrCreate, &own) !=
        platform::os::kOk) {
      return;
    }
    writer.file = std::move(own);
    writer.owner = platform::os::ProcessId();
  }
  // The whole-file lock keeps lines of other processes whole too.
  if (writer.file.LockWhole() != platform::os::kOk) return;
  uint64_t size = 0;
  if (writer.file.Size(&size) == platform::os::kOk &&
      writer.file.WriteAt(size, std::as_bytes(std::span(line.data(), line.size()))) !=
          platform::os::kOk) {
    // What a full disk or a size limit let through is no line: taken back, under the lock, so
    // that the next line does not run on from its broken head.
    writer.file.Truncate(size);
  }
  writer.file.UnlockWhole();
}

// Opens the shared writer on `file` (a native path) unless it is open already.
void OpenWriter(const std::string& file) {
  Writer& writer = TheWriter();
  std::lock_guard<std::mutex> guard(writer.lock);
  if (g_open.load()) return;
  if (platform::os::File::Open(file, platform::os::OpenMode::kOpenOrCreate, &writer.file) ==
      platform::os::kOk) {
    writer.path = file;
    writer.owner = platform::os::ProcessId();
    g_open.store(true);
  }
}

}  // namespace

bool SetUp() {
  platform::os::registry::Value value;
  if (platform::os::registry::ReadValue(kKey, kValue, &value) !=
      platform::os::registry::Lookup::kFound) {
    return false;
  }
  if (value.type != platform::os::registry::ValueType::kString) {
    throw std::runtime_error("the registry value Log Path is not a string");
  }
  OpenWriter(platform::os::NativePath(value.data + "\\D_Datatable.txt"));
  return true;
}

std::string ModuleLogFolder() {
  const std::string module = platform::os::ModulePath(reinterpret_cast<const void*>(&SetUp));
  const size_t slash = module.rfind('/');
  if (slash == std::string::npos) return {};
  return module.substr(0, slash + 1) + "Log";
}

bool EnableLog() {
  const std::string folder = ModuleLogFolder();
  if (folder.empty()) return false;
  if (!platform::os::IsDirectory(folder)) platform::os::MakeDirectories(folder);
  OpenWriter(folder + "/D_Datatable.txt");
  return On();
}

void DebugLog(std::string_view utf8_text) {
  Writer& writer = TheWriter();
  if (!g_open.load(std::memory_order_relaxed)) return;
  WriteLine(writer, utf8_text);
}

void DebugLog(std::u16string_view text) {
  if (!On()) return;
  DebugLog(std::string_view(platform::os::Utf16ToUtf8(text)));
}

void Shut() {
  Writer& writer = TheWriter();
  std::lock_guard<std::mutex> guard(writer.lock);
  g_open.store(false);
  writer.file.Close();
}

}  // namespace merovane::table_log
