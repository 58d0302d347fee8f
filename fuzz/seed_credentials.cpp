// Writes seeds for the credentials target into the folder given: files of empty, short and
// double-byte login names and passwords, under the target's key settings.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "setorix/credentials.h"
#include "setorix/keys.h"

using namespace setorix;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const Keys keys{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "K3S7R1", 7};
  const struct {
    const char* login;
    const char* password;
  } seeds[] = {{"", ""}, {"sa", "secret"}, {"\xA4\xE9\xB4\xC1", "p\xA5\x7C"}};
  int n = 0;
  for (const auto& seed : seeds) {
    std::vector<char> area(kAreaSize, '\0');
    std::strcpy(area.data(), seed.login);
    std::strcpy(area.data() + kAreaHalf, seed.password);
    const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(n++);
    if (!WriteUserFile(std::u16string(path.begin(), path.end()).c_str(), area.data(), keys))
      return 1;
  }
  return 0;
}
