// bench [--rows N] [--json FILE] [--against FILE [--against-rows N]] [--folder DIR]
//       [--merovane connector|engine]
//
// Runs the ledger workload through Merovane and through SQLite, prints a table of the time per
// operation on each side and the private memory of each with the ledger open, and fails when
// the two sides disagree on any checksum. --against names the JSON of an earlier run on
// --against-rows rows (a tenth of --rows unless given): how much slower each operation has
// become since is printed too.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "bench/workload.h"
#include "platform/os/process.h"
#include "platform/os/temporary_folder.h"

namespace {

int Usage() {
  std::cerr << "usage: bench [--rows N] [--json FILE] [--against FILE] [--folder DIR]\n"
               "             [--merovane connector|engine]\n";
  return 2;
}

// A whole number of at least `least`.
int64_t Number(const char* text, int64_t least = 1) {
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || value < least) throw std::invalid_argument(text);
  return value;
}

// What a run was asked for.
struct Arguments {
  bench::RunOptions options;
  std::string json;
  std::string against;
  int64_t against_rows = 0;
};

// False on words it does not know or a bad number.
bool Parse(int argc, char** argv, Arguments* args) {
  bench::RunOptions& options = args->options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    if (arg == "--rows") {
      options.rows = Number(argv[++i]);
    } else if (arg == "--json") {
      args->json = argv[++i];
    } else if (arg == "--against") {
      args->against = argv[++i];
    } else if (arg == "--against-rows") {
      args->against_rows = Number(argv[++i]);
    } else if (arg == "--folder") {
      options.folder = argv[++i];
    } else if (arg == "--merovane") {
      options.merovane = argv[++i];
      if (options.merovane != "connector" && options.merovane != "engine") return false;
    } else {
      return false;
    }
  }
  return true;
}

// Runs the workload and prints its figures, and their growth since `earlier` when given.
void RunAndReport(const Arguments& args, const std::vector<bench::Figure>& earlier) {
  const bench::RunOptions& options = args.options;
  std::cerr << "bench: " << options.rows << " rows in " << options.folder << "\n";
  const bench::RunResult result = bench::RunWorkload(options);
  const std::vector<bench::Figure>& figures = result.figures;
  bench::PrintTable(std::cout, figures);
  bench::PrintFootprint(std::cout, result.footprint);
  if (!earlier.empty()) {
    std::cout << "\nagainst " << args.against << ":\n";
    const double earlier_rows = static_cast<double>(
        args.against_rows > 0 ? args.against_rows : std::max<int64_t>(options.rows / 10, 1));
    bench::PrintGrowth(std::cout, figures, earlier,
                       static_cast<double>(options.rows) / earlier_rows, 3);
  }
  if (!args.json.empty()) {
    std::ofstream out(args.json);
    bench::WriteJson(out, figures);
    out.close();  // what is still buffered is written only here, and may fail
    if (!out) throw std::runtime_error("cannot write " + args.json);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  bench::RunOptions& options = args.options;
  options.executable = platform::os::ExecutablePath();
  try {
    if (argc == 6 && std::string(argv[1]) == "--memory-worker") {
      options.folder = argv[2];
      options.merovane = argv[4];
      return bench::RunMemoryWorker(options, argv[3], argv[5]);
    }
    if (argc >= 11 && std::string(argv[1]) == "--append-worker") {
      options.folder = argv[2];
      options.merovane = argv[9];
      options.seed = static_cast<uint64_t>(Number(argv[10]));
      // An appender has no rows when there are fewer rows than appenders.
      return bench::RunAppendWorker(options, argv[3], Number(argv[4]), Number(argv[5]),
                                    Number(argv[6], 0), Number(argv[7]), argv[8]);
    }
    if (!Parse(argc, argv, &args)) return Usage();
  } catch (const std::invalid_argument&) {
    return Usage();
  }
  std::optional<platform::os::TemporaryFolder> own_folder;  // removed however the run ends
  if (options.folder.empty()) {
    own_folder.emplace("merovane-bench-");
    options.folder = own_folder->path();
  }
  std::vector<bench::Figure> earlier;
  if (!args.against.empty()) {
    std::ifstream in(args.against);
    if (!bench::ReadJson(in, &earlier)) {
      std::cerr << "bench: " << args.against << " holds no figures of an earlier run\n";
      return 2;
    }
  }
  try {
    RunAndReport(args, earlier);
  } catch (const std::exception& error) {
    std::cerr << "bench: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
