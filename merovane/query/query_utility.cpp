// Paths, unique names and times.
#include "query/query_utility.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/system/native_path.h"
#include "platform/os/calendar.h"
#include "platform/os/clock.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/path.h"
#include "platform/os/process.h"
#include "platform/os/utf.h"
#include "query/query_strings.h"

namespace merovane {
namespace {

// Splits and joins code page 950 paths, makes temporary files and identifying texts, and converts
// and compares times. Both SetFilePath forms pass their own create and free calls to StorePath,
// which cuts the path with Split, so heap and pool results follow the same rules. Paths from the
// platform layer are native text and go through NarrowOf before they reach a caller. Times meet in
// FILETIME ticks: GetFileTime fills calendar fields and converts them, while comparing two file
// times converts them back to fields.
constexpr size_t kExtensionLength = 4;  // the point and three letters
constexpr size_t kMaxPath = 260;
constexpr int64_t kTicksPerMillisecond = 10000;
constexpr int64_t kMillisecondsPerDay = 86400000;

// The code page 950 form of a native path; false when the code page cannot hold all of it, so
// that the form would name another file.
bool NarrowOf(const std::string& native, std::string* narrow) {
  // *narrow is overwritten even when the result is false, so a caller must test the result before
  // using the text.
  bool malformed = false;
  bool lost = false;
  *narrow = platform::os::cp950::ToNarrow(platform::os::Utf8ToUtf16(native, &malformed), &lost);
  return !malformed && !lost;
}

// The parts of a path: where its folder ends (0 for none) and its file name.
struct PathParts {
  size_t folder_length;
  std::string_view name;
};

// The last separator that is a character of its own: the second byte of a two-byte character
// may be a backslash.
size_t LastSeparator(std::string_view path) {
  size_t last = std::string_view::npos;
  // Stepping by whole characters keeps a trail byte from being taken for a separator: in the pair
  // 0xA5 0x5C the loop moves from the first byte past the second, although 0x5C alone is a
  // backslash.
  for (size_t i = 0; i < path.size(); i += platform::os::cp950::CharacterLength(path, i)) {
    if (path[i] == '\\' || path[i] == '/') last = i;
  }
  return last;
}

PathParts Split(std::string_view path, bool keep_extension) {
  const size_t separator = LastSeparator(path);
  PathParts parts{0, path};
  if (separator != std::string_view::npos) {
    // A separator at index 0 leaves the folder length at 0, so "\list.txt" yields a name but no
    // folder. For "C:\data\list.txt" the separator is at index 7 and the folder takes 8
    // characters, separator included.
    if (separator > 0) parts.folder_length = separator + 1;
    parts.name = path.substr(separator + 1);
  }
  if (!keep_extension) {
    // The longer name loses four characters without a search for the point: "list.txt" becomes
    // "list". The short branch cuts at the last point, so "a.b" becomes "a" and ".txt" becomes
    // empty.
    if (parts.name.size() > kExtensionLength) {
      parts.name.remove_suffix(kExtensionLength);
    } else if (const size_t point = parts.name.rfind('.'); point != std::string_view::npos) {
      parts.name = parts.name.substr(0, point);
    }
  }
  return parts;
}

// Creates the folder and name texts through `create`, all or nothing.
template <typename Create, typename Free>
int16_t StorePath(const char* path, char** folder, char** name, bool keep_extension,
                  bool has_extension, Create create, Free free) {
  if (path == nullptr || path[0] == '\0') return -1;
  const std::string_view text(path);
  if (has_extension && text.size() <= kExtensionLength) return -1;
  const PathParts parts = Split(text, keep_extension);
  // Both texts are held in locals until the two copies have succeeded, so a failure leaves the
  // caller's pointers as they were.
  char* new_folder = nullptr;
  char* new_name = nullptr;
  // An empty part is skipped because CreateStr answers 0 for it, which the test against 1 would
  // report as a lack of memory.
  if (folder != nullptr && parts.folder_length > 0) {
    if (create(std::string(text.substr(0, parts.folder_length)), &new_folder) != 1) return -2;
  }
  if (name != nullptr && !parts.name.empty()) {
    if (create(std::string(parts.name), &new_name) != 1) {
      if (new_folder != nullptr) free(&new_folder);
      return -2;
    }
  }
  // A part the path does not have is stored as null, replacing whatever pointer the caller had
  // there without freeing it.
  if (folder != nullptr) *folder = new_folder;
  if (name != nullptr) *name = new_name;
  return 1;
}

int64_t FileTimeTicks(const FILETIME& time) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 0 give 4294967296 ticks.
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                              time.dwLowDateTime);
}

// Days from 1601-01-01, where file times count from, to 1970-01-01.
const int64_t kEpochDays = -platform::os::DaysFromCivil({1601, 1, 1});

}  // namespace

int16_t ConcateFilePath(const char* path, const char* name, char** out, LPMEM* pool) {
  if (name == nullptr || out == nullptr) return -1;
  // No separator is added, so "data" and "list" give "datalist". A null path leaves just the name.
  return ConcateStr(pool, path, name, out);
}

int16_t SetFilePath(const char* path, char** folder, char** name, bool keep_extension,
                    bool has_extension) {
  return StorePath(
      path, folder, name, keep_extension, has_extension,
      [](const std::string& text, char** out) { return CreateStr(text.c_str(), out); },
      [](char** text) { FreeStr(text); });
}

int16_t SetFilePath(const char* path, char** folder, char** name, LPMEM* pool, bool keep_extension,
                    bool has_extension) {
  // Checked here because StorePath would turn CreateStr's -1 for a null pool into -2.
  if (pool == nullptr) return -1;
  return StorePath(
      path, folder, name, keep_extension, has_extension,
      [pool](const std::string& text, char** out) { return CreateStr(pool, text.c_str(), out); },
      [pool](char** text) { FreeStr(pool, text); });
}

int16_t SetFileNameWithExePath(const char* name, char** out) {
  std::string executable;
  if (!NarrowOf(platform::os::ExecutablePath(), &executable) || executable.empty() ||
      executable.size() > kMaxPath)
    return -1;
  char* folder = nullptr;
  const int16_t split = SetFilePath(executable.c_str(), &folder, nullptr, true, true);
  if (split != 1) return split;
  // The folder is null when the path had no separator, and ConcateStr then takes it as empty. The
  // folder copy is released whether or not the join succeeds.
  const int16_t joined = ConcateStr(folder, name, out);
  if (folder != nullptr) FreeStr(&folder);
  return joined;
}

int16_t FileExist(const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  // A path that is not code page 950 text names no file.
  std::string native;
  return cf_detail::NativeOf(path, &native) && platform::os::Exists(native) ? 1 : -64;
}

int16_t GetTempFileName(char* buffer) {
  if (buffer == nullptr) return 0;
  // The counter is shared by all calls in the process and starts from the process id, so threads
  // draw different numbers and processes tend to start apart. An id of 0x1234 makes New1234.tmp
  // the first name tried.
  static std::atomic<uint32_t> next{platform::os::ProcessId()};
  const std::string folder = platform::os::TemporaryDirectory();
  for (uint32_t attempt = 0; attempt <= 0xFFFF; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, "New%04X.tmp", next.fetch_add(1) & 0xFFFF);
    const std::string path = platform::os::JoinPath(folder, name);
    platform::os::File file;
    // Creating the file is itself the test for a free name, which leaves no gap between looking
    // and taking. EEXIST moves on to the next number, up to 65536 tries; another error ends the
    // search.
    const platform::os::Error error =
        platform::os::File::Open(path, platform::os::OpenMode::kCreateNew, &file);
    if (error == EEXIST) continue;
    if (error != platform::os::kOk) return 0;
    std::string narrow;
    // The file already exists at this point, so a path that cannot be handed out has to be closed
    // and removed again. The limit counts the terminator.
    if (!NarrowOf(path, &narrow) || narrow.size() + 1 > kMaxPath) {
      file.Close();
      platform::os::Remove(path);
      return 0;
    }
    std::memcpy(buffer, narrow.c_str(), narrow.size() + 1);
    return 1;
  }
  return 0;
}

bool GetUniqueID(char* buffer, uint32_t size, uint32_t number) {
  if (buffer == nullptr || size < 60) return false;
  // A 32-bit value has at most ten digits, so padding to fifteen fixes the length at 49 characters
  // plus terminator. The same thread passing the same number gets the same text, so the caller
  // must vary the number.
  std::snprintf(buffer, size, "K_%015u%015u%015u_K", platform::os::ProcessId(),
                platform::os::ThreadId(), number);
  return true;
}

SYSTEMTIME FileTimeToSystemTime(const FILETIME& time) {
  const int64_t milliseconds = FileTimeTicks(time) / kTicksPerMillisecond;
  const int64_t days = milliseconds / kMillisecondsPerDay;
  // The rest of the day is peeled from the smallest unit up: 3723004 leaves 4 milliseconds, then
  // 3723 seconds leave 3, then 62 minutes leave 2 and 1 hour.
  int64_t rest = milliseconds % kMillisecondsPerDay;
  const int64_t since_epoch = days - kEpochDays;
  const platform::os::CivilDate date = platform::os::CivilFromDays(since_epoch);
  SYSTEMTIME result{};
  result.wYear = static_cast<uint16_t>(date.year);
  result.wMonth = static_cast<uint16_t>(date.month);
  result.wDay = static_cast<uint16_t>(date.day);
  result.wDayOfWeek = static_cast<uint16_t>(platform::os::DayOfWeek(since_epoch));
  result.wMilliseconds = static_cast<uint16_t>(rest % 1000);
  rest /= 1000;
  result.wSecond = static_cast<uint16_t>(rest % 60);
  rest /= 60;
  result.wMinute = static_cast<uint16_t>(rest % 60);
  result.wHour = static_cast<uint16_t>(rest / 60);
  return result;
}

FILETIME SystemTimeToFileTime(const SYSTEMTIME& time) {
  const int64_t days =
      platform::os::DaysFromCivil({time.wYear, time.wMonth, time.wDay}) + kEpochDays;
  // The day of the week plays no part here. Midnight on 1601-01-02 is one day, or 864000000000
  // ticks.
  const int64_t milliseconds = days * kMillisecondsPerDay +
                               ((time.wHour * 60 + time.wMinute) * 60 + time.wSecond) * 1000LL +
                               time.wMilliseconds;
  const auto ticks = static_cast<uint64_t>(milliseconds * kTicksPerMillisecond);
  return {static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

void GetFileTime(FILETIME* time) {
  if (time == nullptr) return;
  // The ticks hold local clock time, not UTC, so they should be compared with times taken the same
  // way.
  const platform::os::SystemTime now = platform::os::LocalNow();
  SYSTEMTIME fields{};
  fields.wYear = static_cast<uint16_t>(now.date.year);
  fields.wMonth = static_cast<uint16_t>(now.date.month);
  fields.wDay = static_cast<uint16_t>(now.date.day);
  fields.wHour = static_cast<uint16_t>(now.hour);
  fields.wMinute = static_cast<uint16_t>(now.minute);
  fields.wSecond = static_cast<uint16_t>(now.second);
  fields.wMilliseconds = static_cast<uint16_t>(now.millisecond);
  *time = SystemTimeToFileTime(fields);
}

int CompareTime(const SYSTEMTIME& left, const SYSTEMTIME& right) {
  // The fields are listed by hand because wDayOfWeek stands between month and day in the structure
  // and must not affect the order.
  const uint16_t SYSTEMTIME::*const kOrder[] = {
      &SYSTEMTIME::wYear,   &SYSTEMTIME::wMonth,  &SYSTEMTIME::wDay,         &SYSTEMTIME::wHour,
      &SYSTEMTIME::wMinute, &SYSTEMTIME::wSecond, &SYSTEMTIME::wMilliseconds};
  for (const auto field : kOrder) {
    if (left.*field != right.*field) return left.*field < right.*field ? -1 : 1;
  }
  return 0;
}

int CompareTime(const FILETIME& left, const FILETIME& right) {
  // Going through the fields drops anything below a millisecond, so ticks 10000 and 19999 compare
  // as equal.
  return CompareTime(FileTimeToSystemTime(left), FileTimeToSystemTime(right));
}

void DifferentTime(SYSTEMTIME start, SYSTEMTIME finish, char* buffer) {
  // Field by field from finish to start, each borrowing from the next larger unit.
  int32_t milliseconds = finish.wMilliseconds - start.wMilliseconds;
  // From 23:59:58.900 to 00:00:01.100 the milliseconds go from -800 to 200 and borrow a second,
  // the seconds from -58 to 2, the minutes from -60 to 0 and the hours from -24 to 0, giving "0
  // h:0 m:2 s:200 mil".
  int32_t borrow = milliseconds < 0 ? 1 : 0;
  milliseconds += borrow * 1000;
  int32_t seconds = finish.wSecond - start.wSecond - borrow;
  borrow = seconds < 0 ? 1 : 0;
  seconds += borrow * 60;
  int32_t minutes = finish.wMinute - start.wMinute - borrow;
  borrow = minutes < 0 ? 1 : 0;
  minutes += borrow * 60;
  int32_t hours = finish.wHour - start.wHour - borrow;
  // The date fields are not read, so a finish earlier in the day than the start counts as the next
  // day.
  if (hours < 0) hours += 24;
  char text[60];
  std::snprintf(text, sizeof text, "%u h:%u m:%u s:%u mil", static_cast<unsigned>(hours),
                static_cast<unsigned>(minutes), static_cast<unsigned>(seconds),
                static_cast<unsigned>(milliseconds));
  std::memcpy(buffer, text, std::strlen(text) + 1);
}

int GetWindowVerison() { return 0; }

}  // namespace merovane
