// File paths, unique names and times of the query language's utility set.
//
// Texts are 8-bit (code page 950). In paths '\' and '/' both separate; a path reaches the
// file system through the platform's path layer, so names match whatever their ASCII case.
#pragma once

#include <cstdint>

namespace merovane {

struct LPMEM;

// A moment as calendar fields; the day of the week is carried but never compared.
struct SYSTEMTIME {
  uint16_t wYear;
  uint16_t wMonth;
  uint16_t wDayOfWeek;  // 0 = Sunday
  uint16_t wDay;
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};

// A moment as 100-nanosecond intervals since 1601-01-01, split in two halves.
struct FILETIME {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};

// Folder path followed by file name, in the pool (the path is expected to end with a
// separator). -1 for a null name or out pointer, else ConcateStr's result.
int16_t ConcateFilePath(const char* path, const char* name, char** out, LPMEM* pool);

// Splits a path at its last separator: the folder with its separator (when the separator lies
// after the first character and a folder is asked for) and the file name after it (the whole
// path when there is none), less its extension unless keep_extension is set. The extension is
// the point and three letters; a name of four characters or fewer loses only what follows its
// last point. -1 for a null or empty path, or one said to have an extension that is 4
// characters or shorter; -2 no memory; else 1.
int16_t SetFilePath(const char* path, char** folder, char** name, bool keep_extension,
                    bool has_extension);
int16_t SetFilePath(const char* path, char** folder, char** name, LPMEM* pool, bool keep_extension,
                    bool has_extension);

// The folder of the running executable, with its separator, followed by `name`, on the general
// heap (free it with FreeStr). The result of SetFilePath or ConcateStr; -1 when the
// executable's path is not code page 950 text.
int16_t SetFileNameWithExePath(const char* name, char** out);

// 1 the path exists, -64 it does not, -1 a null or empty path.
int16_t FileExist(const char* path);

// Creates a new empty file named New followed by four hexadecimal digits and .tmp in the
// user's temporary folder and writes its full path into buffer (at least 260 bytes). 1, or 0
// when no file could be made or its path does not fit or is not code page 950 text.
int16_t GetTempFileName(char* buffer);

// "K_%015u%015u%015u_K" of the process id, the thread id and `number` (49 characters); false
// for a buffer below 60 bytes.
bool GetUniqueID(char* buffer, uint32_t size, uint32_t number);

// The current local time.
void GetFileTime(FILETIME* time);

// -1, 0 or 1 comparing year, month, day, hour, minute, second and milliseconds in that order.
int CompareTime(const SYSTEMTIME& left, const SYSTEMTIME& right);
int CompareTime(const FILETIME& left, const FILETIME& right);
// The calendar fields of a file time, and back.
SYSTEMTIME FileTimeToSystemTime(const FILETIME& time);
FILETIME SystemTimeToFileTime(const SYSTEMTIME& time);

// Writes "%u h:%u m:%u s:%u mil", the time from start to finish (whole days left out), into
// buffer, which must hold 60 bytes.
void DifferentTime(SYSTEMTIME start, SYSTEMTIME finish, char* buffer);

// The version code of the operating system when it is one of the versions the code table
// knows (1 to 8); 0 for any other, which is every system this library runs on.
int GetWindowVerison();

}  // namespace merovane
