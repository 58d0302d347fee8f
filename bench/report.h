// The figures of a run: one line per operation, printed as a table and written as JSON.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

struct Figure {
  std::string name;
  double merovane_ns = 0;  // per operation, or per row for the walks
  double sqlite_ns = 0;
  double target = 0;         // how many times as fast Merovane should be; 0 for none
  bool whole_table = false;  // one operation over every row, not a time per row or per call
  double ratio() const { return merovane_ns > 0 ? sqlite_ns / merovane_ns : 0; }
  bool met() const { return target <= 0 || ratio() >= target; }
};

// The private memory of a process that has the ledger open and has walked it: what its own
// mappings hold. The shared mappings of the table files are the page cache and count for none.
struct Footprint {
  double merovane_mb = 0;
  double sqlite_mb = 0;
  static constexpr double kLimitMb = 16;  // for Merovane
};

void PrintTable(std::ostream& out, const std::vector<Figure>& figures);
void PrintFootprint(std::ostream& out, const Footprint& footprint);
// How much slower each operation of `figures` is than in an earlier run on `rows_ratio` times
// fewer rows, with `limit` as the most allowed; a whole-table operation is judged per row.
// Operations the earlier run lacks are left out.
void PrintGrowth(std::ostream& out, const std::vector<Figure>& figures,
                 const std::vector<Figure>& earlier, double rows_ratio, double limit);
// [{"name": ..., "merovane_ns": ..., "sqlite_ns": ...}, ...]
void WriteJson(std::ostream& out, const std::vector<Figure>& figures);
// What WriteJson wrote: names and times, without targets. False when the text is not such a list.
bool ReadJson(std::istream& in, std::vector<Figure>* figures);

}  // namespace bench
