// Shows the server configuration window for the yelt.cfg beside this program. The exit status
// is 0 when the configuration was saved, 1 when not.

#include <cstdio>

#include "setorix.h"

int main() {
  const bool saved = WinMaindll(nullptr, nullptr, nullptr, 1) != 0;
  std::puts(saved ? "tormel: configuration saved" : "tormel: configuration not saved");
  return saved ? 0 : 1;
}
