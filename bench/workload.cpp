/*
 * Drives two ledger stores through the same sequence of operations, times each side and stops with
 * an exception as soon as their results differ. A Runner holds both stores and goes through its
 * phases in a fixed order, since later ones build on the rows that earlier ones left. Phases that
 * return rows or counts are compared by checksum at once; those that only change the ledger are
 * checked by a full scan afterwards. The memory measurement and the concurrent appends start the
 * executable again as child processes, whose work is in RunMemoryWorker and RunAppendWorker. Those
 * processes report back through small result files in the ledger's folder.
 */
#include "bench/workload.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/os/child_process.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is not moved by changes to the wall time. On Linux its readings are also
// comparable between processes, which the concurrent appends need for their common start and for
// the end times they report.
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// A progress line on stderr, redrawn about every twentieth of a phase.
class Progress {
 public:
  Progress(std::string what, int64_t total, bool shown)
      : what_(std::move(what)), total_(total), shown_(shown) {
    Show(0);
  }
  ~Progress() {
    if (shown_) std::cerr << "\r" << std::string(60, ' ') << "\r" << std::flush;
  }
  void Tick(int64_t done) {
    // Below 20 the step total_ / 20 would be 0 and the remainder a division by zero, so short
    // phases are not redrawn. A total of 1000 redraws at every 50th step.
    if (total_ >= 20 && done % (total_ / 20) == 0) Show(done);
  }

 private:
  void Show(int64_t done) const {
    if (!shown_) return;
    // Phases that cannot tick pass a total of 0 and show 100% from the start.
    std::cerr << "\r  " << what_ << " " << (total_ > 0 ? done * 100 / total_ : 100) << "%   "
              << std::flush;
  }
  std::string what_;
  int64_t total_;
  bool shown_;
};

// The name appears in messages and is also the argument by which a child process chooses its store
// in MakeStore.
struct Side {
  std::string name;
  std::unique_ptr<LedgerStore> store;
};

// What the private mappings of this process hold, resident or swapped, in bytes. A shared
// mapping (the table files, the SQLite shared memory) is left out whatever this process did to
// it: its pages belong to the page cache.
uint64_t PrivateBytes() {
  std::ifstream in("/proc/self/smaps");
  std::string line;
  bool shared = false;
  uint64_t kilobytes = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string first, second;
    fields >> first >> second;
    if (first.empty()) continue;
    // Attribute lines look like "Private_Dirty: 12 kB", so a first word without a colon marks a
    // new mapping. The fourth permission character is 's' for shared and 'p' for private, and it
    // holds for the attribute lines that follow.
    if (first.back() != ':') {  // "start-end perms offset device inode path" opens a mapping
      shared = second.size() >= 4 && second[3] == 's';
    } else if (!shared &&
               (first == "Private_Clean:" || first == "Private_Dirty:" || first == "Swap:")) {
      kilobytes += std::strtoull(second.c_str(), nullptr, 10);
    }
  }
  // Reading to the end sets eof. A file that did not open fails without it, and would otherwise
  // pass as a footprint of 0.
  if (!in.eof()) throw std::runtime_error("cannot read /proc/self/smaps");
  return kilobytes * 1024;
}

std::unique_ptr<LedgerStore> MakeStore(const RunOptions& options, const std::string& side) {
  if (side == "sqlite") return MakeSqliteStore(options.folder);
  if (options.merovane == "engine") return MakeEngineStore(options.folder);
  return MakeMerovaneStore(options.folder);
}

void Agree(const std::string& what, uint64_t merovane, uint64_t sqlite) {
  if (merovane != sqlite) {
    throw std::runtime_error(what + ": Merovane gives " + std::to_string(merovane) + ", SQLite " +
                             std::to_string(sqlite));
  }
}

void AgreeSums(const std::string& what, const Checksum& merovane, const Checksum& sqlite) {
  // Row counts are compared first, so a lost or extra row is reported as such and not as a mere
  // checksum difference.
  Agree(what + " rows", static_cast<uint64_t>(merovane.rows()),
        static_cast<uint64_t>(sqlite.rows()));
  Agree(what + " checksum", merovane.value(), sqlite.value());
}

// Index 0 is Merovane and index 1 SQLite throughout; the `i == 0` choices below depend on that
// order. The options are held by reference and must outlive the runner.
class Runner {
 public:
  explicit Runner(const RunOptions& options) : options_(options), rows_(options.seed) {
    std::filesystem::create_directories(options.folder);
    sides_[0] = {"merovane", MakeStore(options, "merovane")};
    sides_[1] = {"sqlite", MakeStore(options, "sqlite")};
  }

  RunResult Run() {
    const int64_t n = options_.rows;
    // At least 1, so that the per-row divisions below stay defined: 10 rows give 2, and 3 rows
    // give 1.
    const int64_t fifth = std::max<int64_t>(n / 5, 1);
    for (Side& side : sides_) side.store->Create();

    std::vector<LedgerRow> appended;
    appended.reserve(static_cast<size_t>(n));
    // The rows are made before the clock starts, so the phase times the stores and not the
    // generator.
    for (int64_t seq = 1; seq <= n; ++seq) appended.push_back(rows_.Row(seq));
    Timed("append", 4, appended.size(), [&](Side& side, Progress& progress) {
      for (size_t i = 0; i < appended.size(); ++i) {
        side.store->Append(appended[i]);
        progress.Tick(static_cast<int64_t>(i) + 1);
      }
      return Checksum();
    });
    appended = {};
    Reopen();
    ScanPhase("scan", n);
    MeasureFootprint();

    const std::vector<int64_t> reads = rows_.Pick(n, fifth, 1);
    Timed("read", 2.5, reads.size(), [&](Side& side, Progress& progress) {
      Checksum sum;
      LedgerRow row;
      for (size_t i = 0; i < reads.size(); ++i) {
        const int64_t seq = reads[i];
        // The key is worked out again from the row's number, so no list of accounts has to be
        // kept.
        if (!side.store->Read(rows_.Account(seq), seq, &row)) Missing(side, "read", seq);
        sum.Add(row);
        progress.Tick(static_cast<int64_t>(i) + 1);
      }
      return sum;
    });

    const LedgerFilter filter{LedgerGenerator::AccountName(kAccounts / 2), 0};
    Timed("filter", 3, n, [&](Side& side, Progress&) {
      Checksum sum;
      // Timed compares checksums only, so the count travels in the seq of an otherwise default
      // row.
      LedgerRow count;
      count.seq = side.store->Filter(filter);
      sum.Add(count);
      return sum;
    });

    // One draw serves both phases: the first fifth is updated and the rest deleted. With 10 rows,
    // fifth is 2 and four numbers are drawn; indexes 0 and 1 are updated, 2 and 3 deleted.
    const std::vector<int64_t> changed = rows_.Pick(n, 2 * fifth, 2);
    Timed("update", 4, fifth, [&](Side& side, Progress& progress) {
      for (int64_t i = 0; i < fifth && i < static_cast<int64_t>(changed.size()); ++i) {
        const int64_t seq = changed[static_cast<size_t>(i)];
        if (!side.store->Update(rows_.Account(seq), seq, rows_.UpdatedAmount(seq))) {
          Missing(side, "update", seq);
        }
        progress.Tick(i + 1);
      }
      return Checksum();
    });
    Timed("delete", 4, fifth, [&](Side& side, Progress& progress) {
      for (int64_t i = fifth; i < static_cast<int64_t>(changed.size()); ++i) {
        const int64_t seq = changed[static_cast<size_t>(i)];
        if (!side.store->Delete(rows_.Account(seq), seq)) Missing(side, "delete", seq);
        progress.Tick(i - fifth + 1);
      }
      return Checksum();
    });
    CompareScans("after update and delete");

    Concurrent(n, fifth);
    CompareScans("after the concurrent appends");

    Timed("rebuild", 1, 1, [&](Side& side, Progress&) {
      side.store->RebuildIndex();
      return Checksum();
    });
    // Marks the figure that Timed has just pushed, so it must follow that call directly. With a
    // count of 1, the figure is the time of the entire rebuild.
    figures_.back().whole_table = true;
    CompareScans("after the rebuild");
    for (Side& side : sides_) side.store->Close();
    return {figures_, footprint_};
  }

 private:
  // Runs `phase` on each side, times it, compares what it returns.
  template <typename Phase>
  void Timed(const std::string& name, double target, size_t count, Phase phase) {
    Figure figure{name, 0, 0, target};
    Checksum sums[2];
    for (int i = 0; i < 2; ++i) {
      Progress progress(name + " " + sides_[i].name, static_cast<int64_t>(count),
                        options_.progress);
      const int64_t start = NowNs();
      sums[i] = phase(sides_[i], progress);
      const double ns = static_cast<double>(NowNs() - start) / static_cast<double>(count);
      (i == 0 ? figure.merovane_ns : figure.sqlite_ns) = ns;
    }
    // Compared before the figure is stored, so a phase on which the sides disagree is not
    // recorded.
    AgreeSums(name, sums[0], sums[1]);
    if (options_.progress) std::cerr << "  " << name << " done\n";
    figures_.push_back(figure);
  }

  void ScanPhase(const std::string& name, int64_t rows) {
    Checksum sums[2];
    Figure figure{name, 0, 0, 2};
    for (int i = 0; i < 2; ++i) {
      Progress progress(name + " " + sides_[i].name, 0, options_.progress);
      const int64_t start = NowNs();
      sums[i] = sides_[i].store->Scan();
      // The divisor is the number of rows the scan itself found, at least 1 so that an empty
      // ledger does not divide by zero.
      const double ns = static_cast<double>(NowNs() - start) /
                        static_cast<double>(std::max<int64_t>(sums[i].rows(), 1));
      (i == 0 ? figure.merovane_ns : figure.sqlite_ns) = ns;
    }
    AgreeSums(name, sums[0], sums[1]);
    // Two sides that lost the same rows would still agree with each other, so the count is also
    // held against what was written.
    Agree(name + " rows against the rows written", static_cast<uint64_t>(sums[0].rows()),
          static_cast<uint64_t>(rows));
    if (options_.progress) std::cerr << "  " << name << " done\n";
    figures_.push_back(figure);
  }

  void CompareScans(const std::string& when) {
    AgreeSums("scan " + when, sides_[0].store->Scan(), sides_[1].store->Scan());
  }

  void Reopen() {
    for (Side& side : sides_) {
      side.store->Close();
      side.store->Open();
    }
  }

  // Each side's footprint, from a process of its own: this one holds both sides and the rows.
  void MeasureFootprint() {
    for (int i = 0; i < 2; ++i) {
      const std::string result = options_.folder + "/memory.end";
      // A figure left by an earlier run must not be taken for this worker's.
      std::filesystem::remove(result);
      platform::os::ChildProcess worker = platform::os::ChildProcess::Start(
          options_.executable,
          {"--memory-worker", options_.folder, sides_[i].name, options_.merovane, result});
      if (!worker.Wait().Succeeded()) {
        throw std::runtime_error("memory: the " + sides_[i].name + " worker failed");
      }
      std::ifstream in(result);
      uint64_t bytes = 0;
      if (!(in >> bytes)) throw std::runtime_error("memory: the worker left no figure");
      const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
      (i == 0 ? footprint_.merovane_mb : footprint_.sqlite_mb) = mb;
    }
  }

  // Each side in turn: its store is closed, the workers append to it, and it is reopened.
  void Concurrent(int64_t n, int64_t total) {
    const int workers = options_.processes;
    Figure figure{"append4", 0, 0, 3};
    for (int i = 0; i < 2; ++i) {
      Progress progress("append4 " + sides_[i].name, 0, options_.progress);
      sides_[i].store->Close();
      const int64_t start = NowNs() + 500'000'000;  // time for every worker to open first
      std::vector<platform::os::ChildProcess> children;
      std::vector<std::string> ends;
      for (int w = 0; w < workers; ++w) {
        ends.push_back(options_.folder + "/worker" + std::to_string(w) + ".end");
        // The remainder goes to the first workers, one row each: 10 rows among 4 workers make 3,
        // 3, 2 and 2.
        const int64_t count = total / workers + (w < total % workers ? 1 : 0);
        children.push_back(platform::os::ChildProcess::Start(
            options_.executable,
            {"--append-worker", options_.folder, sides_[i].name, std::to_string(n + 1 + w),
             std::to_string(workers), std::to_string(count), std::to_string(start), ends.back(),
             options_.merovane, std::to_string(options_.seed)}));
      }
      int64_t end = start;
      for (int w = 0; w < workers; ++w) {
        if (!children[static_cast<size_t>(w)].Wait().Succeeded()) {
          throw std::runtime_error("append4: a " + sides_[i].name + " worker failed");
        }
        std::ifstream in(ends[static_cast<size_t>(w)]);
        int64_t worker_end = 0;
        if (!(in >> worker_end)) throw std::runtime_error("append4: a worker left no time");
        // The phase lasts until the slowest worker is done. Beginning with `start` keeps the time
        // from going negative.
        end = std::max(end, worker_end);
      }
      (i == 0 ? figure.merovane_ns : figure.sqlite_ns) =
          static_cast<double>(end - start) / static_cast<double>(total);
      sides_[i].store->Open();
    }
    if (options_.progress) std::cerr << "  append4 done\n";
    figures_.push_back(figure);
  }

  [[noreturn]] void Missing(const Side& side, const char* what, int64_t seq) {
    throw std::runtime_error(std::string(what) + ": " + side.name + " has no row " +
                             std::to_string(seq));
  }

  const RunOptions& options_;
  LedgerGenerator rows_;
  Side sides_[2];
  std::vector<Figure> figures_;
  Footprint footprint_;
};

}  // namespace

RunResult RunWorkload(const RunOptions& options) { return Runner(options).Run(); }

int RunAppendWorker(const RunOptions& options, const std::string& side, int64_t first, int64_t step,
                    int64_t count, int64_t start_ns, const std::string& result) {
  std::unique_ptr<LedgerStore> store = MakeStore(options, side);
  store->Open();
  const LedgerGenerator rows(options.seed);
  std::vector<LedgerRow> batch;
  // Built before the wait, so that only appends fall into the timed span.
  for (int64_t i = 0; i < count; ++i) batch.push_back(rows.Row(first + i * step));
  // A worker that is ready after start_ns does not sleep, and its delay counts in the measured
  // time.
  std::this_thread::sleep_for(std::chrono::nanoseconds(std::max<int64_t>(start_ns - NowNs(), 0)));
  for (const LedgerRow& row : batch) store->Append(row);
  // Taken before Close, so the cost of closing is left out.
  const int64_t end = NowNs();
  store->Close();
  std::ofstream out(result);
  out << end << "\n";
  return out ? 0 : 1;
}

int RunMemoryWorker(const RunOptions& options, const std::string& side, const std::string& result) {
  std::unique_ptr<LedgerStore> store = MakeStore(options, side);
  store->Open();
  // The checksum is dropped; the walk is there to bring the store's buffers and caches into use.
  // The measurement has to come before Close, which may release them.
  store->Scan();
  const uint64_t bytes = PrivateBytes();
  store->Close();
  std::ofstream out(result);
  out << bytes << "\n";
  return out ? 0 : 1;
}

}  // namespace bench
