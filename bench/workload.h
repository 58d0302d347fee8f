// The run: every phase of the ledger workload, on Merovane and on SQLite in turn, timed, with
// the checksums of both sides compared after each phase.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/report.h"
#include "bench/store.h"

namespace bench {

struct RunOptions {
  int64_t rows = 1'000'000;
  uint64_t seed = 20260101;
  std::string folder;                  // where both stores keep their files
  std::string executable;              // this program, started again for the concurrent appends
  std::string merovane = "connector";  // or "engine": the table engine beneath the connector
  int processes = 4;
  bool progress = true;  // a progress line on stderr
};

using StoreFactory = std::function<std::unique_ptr<LedgerStore>(const std::string& folder)>;

struct RunResult {
  std::vector<Figure> figures;
  Footprint footprint;
};

// Runs the workload. Throws std::runtime_error when a store fails or the sides disagree.
RunResult RunWorkload(const RunOptions& options);

// One of the concurrent appenders: opens the store of `side` in `folder`, waits for the
// monotonic moment `start_ns`, appends rows first, first + step, ... (count of them), and
// writes the moment it ended to `result`.
int RunAppendWorker(const RunOptions& options, const std::string& side, int64_t first, int64_t step,
                    int64_t count, int64_t start_ns, const std::string& result);

// Measures the footprint of `side`: opens its store in `folder`, walks it, and writes the
// private memory of this process, in bytes, to `result`.
int RunMemoryWorker(const RunOptions& options, const std::string& side, const std::string& result);

}  // namespace bench
