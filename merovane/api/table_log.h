// The table cursors' log: one writer for the process, switched on by the registry value
// "Log Path" of Software\Kestrion\DataTable, appending lines to D_Datatable.txt in that folder.
//
// Lines are "<local time>--<process id>--<thread id>--<text>" with CR LF, in UTF-8. Each line
// is one write under a lock shared by the threads of the process and, on the file, by every
// process, so lines stay whole. With the log off nothing is formatted: callers test On()
// before they build a text.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace merovane::table_log {

// Reads the registry and, when "Log Path" is there, opens the shared writer if it is not open
// yet. True when the registry names a log. Throws std::runtime_error when the value is not a
// string.
bool SetUp();

// The same with the folder "Log" beside this library's own file, made when missing, in place of
// the registry value. True when the writer is open afterwards.
bool EnableLog();

// The folder EnableLog writes in, "" when the library's file is not known.
std::string ModuleLogFolder();

namespace detail {
// Whether the shared writer is open. Every call of a cursor asks, so the flag stands apart from
// the writer, and is read where it is asked.
inline constinit std::atomic<bool> g_open{false};
}  // namespace detail

// True while the shared writer is open.
inline bool On() { return detail::g_open.load(std::memory_order_relaxed); }

// Writes one line when the writer is open.
void DebugLog(std::u16string_view text);
void DebugLog(std::string_view utf8_text);

// Closes the shared writer (for tests that change the registry).
void Shut();

}  // namespace merovane::table_log
