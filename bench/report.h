// The figures of a run: one line per operation, printed as a table and written as JSON.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace bench {

struct Figure {
  std::string name;
  double merovane_ns = 0;  // per operation, or per row for the walks
  double sqlite_ns = 0;
  double target = 0;  // how many times as fast Merovane should be; 0 for none
  double ratio() const { return merovane_ns > 0 ? sqlite_ns / merovane_ns : 0; }
  bool met() const { return target <= 0 || ratio() >= target; }
};

void PrintTable(std::ostream& out, const std::vector<Figure>& figures);
// [{"name": ..., "merovane_ns": ..., "sqlite_ns": ...}, ...]
void WriteJson(std::ostream& out, const std::vector<Figure>& figures);

}  // namespace bench
