// The server's configuration file (yelt.cfg) and its agent's file, loaded into the form and
// saved from it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace setorix {

// The full path of `file_name` in the folder of the program's executable, into `buffer`;
// false (after a message when the path has no folder) when it cannot be built.
bool GetConfigPath(char* buffer, int size, const char* file_name);

void LoadConfig(const std::string& path);
void LoadAgentConfig(const std::string& path);

// Writes the form back to yelt.cfg, replacing the file in one step, and the credentials to
// yelt.pwd in the current folder. True when both were written; on a failure its message has
// been shown and both files are as they were.
bool SaveConfig();
// True unless the form holds what the last completed save wrote.
bool FormChangedSinceSave();

// The keys whose text in the form is longer than the file keeps (the bytes it keeps): a save
// would cut them.
struct TooLongText {
  std::string key;
  size_t limit;
};
std::vector<TooLongText> TextsTooLong();

// Writes yelt.pwd in the current folder from the login name and password boxes. When the load
// found the file but could not read it and both boxes are still empty, the file is kept as it
// is and the result is true.
bool WriteCredentials();

}  // namespace setorix
