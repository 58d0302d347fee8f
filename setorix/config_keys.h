// The keys of the configuration file that load and save by one of the common patterns: the
// section of each, the control that it is bound to and what the load and the save do with it.
#pragma once

#include <cstddef>
#include <string_view>

namespace setorix {

inline constexpr char kMain[] = "Main";
inline constexpr char kSqlInfo[] = "SQL Info";
inline constexpr char kChecking[] = "Checking";
inline constexpr char kReplication[] = "Replication";
inline constexpr char kDebug[] = "Debug";
// The read buffers: most keys take 4096 bytes, the table lists 1024.
inline constexpr size_t kLong = 4096, kShort = 1024;

// kText puts the value in as it is; kUpper upper-cases it; kSelect upper-cases it and selects
// the item of that text; kTrimmed trims blanks and tabs; the two defaults replace an empty
// value, or one whose leading number is 0, with the entry's value.
enum class Load { kText, kUpper, kSelect, kTrimmed, kDefaultWhenEmpty, kDefaultWhenZero };
// kText writes the control's text; kFixed the entry's value whatever the form shows; kItem the
// selected item's text; kEdit a combo box's edit text.
enum class Save { kText, kFixed, kItem, kEdit };

// A key whose load and save follow one of the common patterns.
struct Entry {
  const char* id;
  const char* section;
  const char* key;
  const char* control;
  Load load;
  Save save;
  const char* value = nullptr;  // the default shown, or the fixed value saved
  size_t size = kLong;          // the read buffer, on load and save
};

// The entry of an id of the file's tables ("M1", "S9", ...); every id used is in the table.
const Entry& ConfigEntry(std::string_view id);

}  // namespace setorix
