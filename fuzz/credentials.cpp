// The credentials file (yelt.pwd) through its reader, under fixed key settings: a file that
// reads gives a terminated login name and password, and writing them again gives a file that
// reads back to the same two texts.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check.h"
#include "setorix/credentials.h"
#include "setorix/keys.h"
#include "temp_folder.h"

namespace {

using namespace setorix;

std::u16string Wide(const std::string& path) { return std::u16string(path.begin(), path.end()); }

bool Terminated(const std::vector<char>& area, size_t at) {
  return std::memchr(area.data() + at, '\0', kAreaHalf) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Keys keys{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "K3S7R1", 7};
  const std::string path = fuzz::TempFolder() + "/yelt.pwd";
  const std::string copy = fuzz::TempFolder() + "/copy.pwd";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::vector<char> area(kAreaSize, '\x55');
  if (!ReadUserFile(Wide(path).c_str(), area.data(), keys)) return 0;
  FUZZ_CHECK(Terminated(area, 0) && Terminated(area, kAreaHalf));
  FUZZ_CHECK(WriteUserFile(Wide(copy).c_str(), area.data(), keys));
  std::vector<char> back(kAreaSize, '\x33');
  FUZZ_CHECK(ReadUserFile(Wide(copy).c_str(), back.data(), keys));
  FUZZ_CHECK(std::strcmp(area.data(), back.data()) == 0);
  FUZZ_CHECK(std::strcmp(area.data() + kAreaHalf, back.data() + kAreaHalf) == 0);
  return 0;
}
