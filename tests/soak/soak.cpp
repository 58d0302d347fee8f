// soak [--folder DIR] [--workers N] [--seconds S] [--kills K] [--seed N] [--tables DIR]
//      [--full KB] [--pause US]
//
// --pause sets the longest wait between two kills, in microseconds (31000 when not given); the
// wait is drawn at random up to it, at least a thirtieth of it.
// --tables puts the table on another file system than the journals; --full fills that file
// system up to its last KB kilobytes first, and lets changes be refused there.
// Several processes append, rewrite, delete, read, walk, query and reopen one ledger table through
// Merovane while the parent kills one of them at random, again and again. Each worker owns the
// rows whose SEQ it chose and checks every read against what the store had acknowledged to it;
// at the end the parent checks the whole table against every worker's journal.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/store.h"
#include "journal.h"
#include "platform/os/child_process.h"
#include "platform/os/file.h"
#include "platform/os/process.h"
#include "platform/os/temporary_folder.h"

namespace soak {
namespace {

using platform::os::ChildProcess;

constexpr uint64_t kSeed = 4242;

struct Options {
  std::string folder;
  int workers = 4;
  double seconds = 30;
  int64_t kills = -1;  // no limit
  uint64_t seed = 1;
  std::string tables;         // where the table lives; the folder when empty
  bool full = false;          // the table's file system fills up: changes may be refused
  uintmax_t room_kb = 2048;   // with --full: what is left free when the soak starts
  uint64_t pause_us = 31000;  // the longest wait between two kills, in microseconds
};

std::string JournalPath(const Options& options, int worker) {
  return options.folder + "/worker" + std::to_string(worker) + ".journal";
}

// Worker w owns the SEQ values w + 1, w + 1 + workers, ...
int64_t OwnSeq(const Options& options, int worker, int64_t k) {
  return worker + 1 + k * options.workers;
}

bench::LedgerRow Expected(const bench::LedgerGenerator& rows, int64_t seq, int64_t amount) {
  bench::LedgerRow row = rows.Row(seq);
  row.amount = amount;
  return row;
}

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// The row of `seq` as the store holds it must be `amount`, or absent when there is none.
void Expect(bench::LedgerStore& store, const bench::LedgerGenerator& rows, int64_t seq,
            std::optional<int64_t> amount, const std::string& when) {
  bench::LedgerRow row;
  const bool found = store.Read(rows.Account(seq), seq, &row);
  if (found != amount.has_value()) {
    Fail(when + ": row " + std::to_string(seq) +
         (found ? " is there but was deleted" : " is lost"));
  }
  if (found && row != Expected(rows, seq, *amount)) {
    Fail(when + ": row " + std::to_string(seq) + " holds " + std::to_string(row.amount) +
         ", acknowledged " + std::to_string(*amount));
  }
}

// Settles an open intent against the store: it took effect, or it did not; nothing else.
bool Settle(bench::LedgerStore& store, const bench::LedgerGenerator& rows, const Model& model,
            const Intent& intent) {
  bench::LedgerRow row;
  const bool found = store.Read(rows.Account(intent.seq), intent.seq, &row);
  const auto before = model.live().find(intent.seq);
  const std::optional<int64_t> old =
      before == model.live().end() ? std::nullopt : std::optional<int64_t>(before->second);
  const std::optional<int64_t> now =
      intent.op == Op::kDelete ? std::nullopt : std::optional<int64_t>(intent.amount);
  const std::optional<int64_t> seen = found ? std::optional<int64_t>(row.amount) : std::nullopt;
  if (found && row != Expected(rows, intent.seq, row.amount)) {
    Fail("row " + std::to_string(intent.seq) + " is damaged");
  }
  if (seen == now) return true;
  if (seen == old) return false;
  Fail("row " + std::to_string(intent.seq) + " is neither before nor after a killed change");
}

// Walks key 1, or the rows that `query` selects from it: keys strictly rising, every row one
// that the query matches, and the rows of this worker exactly those of its own that the query
// matches, as acknowledged.
void Walk(bench::LedgerStore& store, const bench::LedgerGenerator& rows, const Options& options,
          int worker, const Model& model, const std::optional<bench::LedgerFilter>& query) {
  bench::LedgerRow last;
  size_t own = 0;
  const auto check = [&](const bench::LedgerRow& row) {
    if (!last.acct.empty() &&
        (row.acct < last.acct || (row.acct == last.acct && row.seq <= last.seq))) {
      Fail("a walk of key 1 goes back from " + std::to_string(last.seq) + " to " +
           std::to_string(row.seq));
    }
    if (query && !query->Matches(row)) {
      Fail("a query gives row " + std::to_string(row.seq) + ", which it does not match");
    }
    last = row;
    if ((row.seq - 1) % options.workers != worker) return;
    const auto it = model.live().find(row.seq);
    if (it == model.live().end() || row != Expected(rows, row.seq, it->second)) {
      Fail("a walk finds row " + std::to_string(row.seq) + " not as acknowledged");
    }
    ++own;
  };
  size_t expected = model.live().size();
  if (query) {
    store.WalkMatching(*query, check);
    expected = 0;
    for (const auto& [seq, amount] : model.live())
      if (query->Matches(Expected(rows, seq, amount))) ++expected;
  } else {
    store.Walk(check);
  }
  if (own != expected) {
    Fail("a walk" + std::string(query ? " under a query" : "") + " finds " + std::to_string(own) +
         " of the worker's " + std::to_string(expected) + " rows");
  }
}

int RunWorker(const Options& options, int worker) {
  const bench::LedgerGenerator rows(kSeed);
  std::optional<Intent> open;
  std::string error;
  Model model = Model::Load(JournalPath(options, worker), &open, &error);
  if (!error.empty()) Fail(error);
  auto store = bench::MakeMerovaneStore(options.tables);
  store->Open();
  Journal journal(JournalPath(options, worker), model);
  if (open) {
    if (Settle(*store, rows, model, *open)) {
      model.Apply(*open);
      journal.Acknowledge();
    } else {
      journal.Abandon();
    }
  }
  std::mt19937_64 random(options.seed * 1000003 + static_cast<uint64_t>(worker) * 7919 +
                         static_cast<uint64_t>(platform::os::ProcessId()));
  int64_t next =
      (model.next_seq() == 0 ? 0 : (model.next_seq() - worker - 1) / options.workers + 1);
  auto pick_live = [&]() -> int64_t {
    if (model.live().empty()) return 0;
    auto it = model.live().lower_bound(
        OwnSeq(options, worker, static_cast<int64_t>(random() % (next + 1))));
    if (it == model.live().end()) it = model.live().begin();
    return it->first;
  };
  // One change under its intent. On a full disk a change may be refused: the store must then
  // hold the row as before or as after, which is settled at once.
  auto change = [&](const Intent& intent, const std::function<bool()>& run) {
    journal.Begin(intent);
    bool found = false;
    try {
      found = run();
    } catch (const std::runtime_error&) {
      if (!options.full) throw;
      if (Settle(*store, rows, model, intent)) {
        model.Apply(intent);
        journal.Acknowledge();
      } else {
        journal.Abandon();
      }
      return;
    }
    if (!found) Fail("row " + std::to_string(intent.seq) + " is lost");
    journal.Acknowledge();
    model.Apply(intent);
  };
  for (;;) {
    const uint64_t dice = random() % 100;
    const int64_t amount = static_cast<int64_t>(random() % 2'000'000'00) - 1'000'000'00;
    if (dice < 35 || model.live().empty()) {
      const Intent intent{Op::kAppend, OwnSeq(options, worker, next++), amount};
      change(intent, [&] {
        store->Append(Expected(rows, intent.seq, amount));
        return true;
      });
    } else if (dice < 60) {
      const Intent intent{Op::kUpdate, pick_live(), amount};
      change(intent, [&] { return store->Update(rows.Account(intent.seq), intent.seq, amount); });
    } else if (dice < 75) {
      const Intent intent{Op::kDelete, pick_live(), 0};
      change(intent, [&] { return store->Delete(rows.Account(intent.seq), intent.seq); });
    } else if (dice < 95) {
      const int64_t seq = OwnSeq(options, worker, static_cast<int64_t>(random() % (next + 1)));
      const auto it = model.live().find(seq);
      Expect(*store, rows, seq,
             it == model.live().end() ? std::nullopt : std::optional<int64_t>(it->second), "read");
    } else if (dice < 97) {
      const bench::LedgerFilter query{
          bench::LedgerGenerator::AccountName(static_cast<int32_t>(random() % bench::kAccounts)),
          amount};
      Walk(*store, rows, options, worker, model, query);
    } else if (dice < 99) {
      Walk(*store, rows, options, worker, model, std::nullopt);
    } else {
      store->Close();
      store->Open();
    }
  }
}

ChildProcess Start(const Options& options, int worker) {
  // A worker ends with the parent, however the parent ends: one left running would go on
  // changing the table of the next soak in the same folder.
  ChildProcess child = ChildProcess::Fork(
      [&options, worker] {
        try {
          RunWorker(options, worker);
        } catch (const std::exception& error) {
          std::cerr << "soak: worker " << worker << ": " << error.what() << "\n";
          return 3;
        }
        return 0;
      },
      {.die_with_parent = true});
  if (!child.started()) Fail("fork failed");
  return child;
}

// Kills a worker, which must only ever end by that kill.
void KillAndReap(ChildProcess& child, int worker) {
  const platform::os::ExitStatus status = child.Kill();
  if (status.signal != platform::os::kKillSignal) {
    Fail("worker " + std::to_string(worker) + " ended by itself (" + status.Describe() + ")");
  }
}

void Verify(const Options& options, int64_t* acknowledged) {
  const bench::LedgerGenerator rows(kSeed);
  auto store = bench::MakeMerovaneStore(options.tables);
  store->Open();
  int64_t live = 0;
  *acknowledged = 0;
  for (int worker = 0; worker < options.workers; ++worker) {
    std::optional<Intent> open;
    std::string error;
    Model model = Model::Load(JournalPath(options, worker), &open, &error);
    if (!error.empty()) Fail(error);
    if (open && Settle(*store, rows, model, *open)) model.Apply(*open);
    const int64_t top = model.next_seq();
    for (int64_t seq = worker + 1; seq <= top; seq += options.workers) {
      const auto it = model.live().find(seq);
      Expect(*store, rows, seq,
             it == model.live().end() ? std::nullopt : std::optional<int64_t>(it->second),
             "at the end");
    }
    live += static_cast<int64_t>(model.live().size());
    *acknowledged += model.acknowledged();
  }
  const bench::Checksum walk = store->Scan();
  if (walk.rows() != live) {
    Fail("a walk of key 1 finds " + std::to_string(walk.rows()) + " rows, the journals " +
         std::to_string(live));
  }
  store->RebuildIndex();
  if (store->Scan() != walk) Fail("the rebuilt index walks differently");
}

int Run(const Options& options) {
  std::filesystem::create_directories(options.folder);
  std::filesystem::create_directories(options.tables);
  for (int worker = 0; worker < options.workers; ++worker) {
    std::filesystem::remove(JournalPath(options, worker));
  }
  bench::MakeMerovaneStore(options.tables)->Create();
  if (options.full && platform::os::FillFileSystem(options.tables + "/filler",
                                                   options.room_kb * 1024) != platform::os::kOk) {
    Fail("cannot fill the file system of " + options.tables);
  }
  std::vector<ChildProcess> children;
  children.reserve(static_cast<size_t>(options.workers));
  for (int worker = 0; worker < options.workers; ++worker) {
    children.push_back(Start(options, worker));
  }
  std::mt19937_64 random(options.seed);
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(options.seconds);
  int64_t kills = 0;
  while (std::chrono::steady_clock::now() < end && (options.kills < 0 || kills < options.kills)) {
    const uint64_t least = options.pause_us / 31;
    std::this_thread::sleep_for(std::chrono::microseconds(
        least + random() % std::max<uint64_t>(1, options.pause_us - least)));
    const int worker = static_cast<int>(random() % static_cast<uint64_t>(options.workers));
    KillAndReap(children[static_cast<size_t>(worker)], worker);
    children[static_cast<size_t>(worker)] = Start(options, worker);
    ++kills;
  }
  for (int worker = 0; worker < options.workers; ++worker) {
    KillAndReap(children[static_cast<size_t>(worker)], worker);
  }
  int64_t acknowledged = 0;
  Verify(options, &acknowledged);
  std::cout << "soak: " << kills + options.workers << " kills of " << options.workers
            << " workers, " << acknowledged << " changes acknowledged, none lost\n";
  return 0;
}

void Usage() {
  std::cerr << "usage: soak [--folder DIR] [--workers N] [--seconds S] [--kills K] [--seed N]\n"
               "            [--tables DIR] [--full KB] [--pause US]\n";
}

}  // namespace
}  // namespace soak

int main(int argc, char** argv) {
  soak::Options options;
  for (int i = 1; i < argc; i += 2) {
    const std::string arg = argv[i];
    // An option without its value, as a lone --help, is a call for the usage, not a run.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value == nullptr) {
      soak::Usage();
      return 2;
    }
    if (arg == "--folder") {
      options.folder = value;
    } else if (arg == "--workers") {
      options.workers = std::max(1, std::atoi(value));
    } else if (arg == "--seconds") {
      options.seconds = std::atof(value);
    } else if (arg == "--kills") {
      options.kills = std::atoll(value);
    } else if (arg == "--seed") {
      options.seed = std::strtoull(value, nullptr, 10);
    } else if (arg == "--tables") {
      options.tables = value;
    } else if (arg == "--pause") {
      options.pause_us = std::max<uint64_t>(1, std::strtoull(value, nullptr, 10));
    } else if (arg == "--full") {
      options.full = true;
      options.room_kb = std::strtoull(value, nullptr, 10);
    } else {
      soak::Usage();
      return 2;
    }
  }
  std::optional<platform::os::TemporaryFolder> own_folder;
  if (options.folder.empty()) {
    own_folder.emplace("merovane-soak-");
    options.folder = own_folder->path();
  }
  if (options.tables.empty()) options.tables = options.folder;
  try {
    return soak::Run(options);
  } catch (const std::exception& error) {
    std::cerr << "soak: " << error.what() << "\n";
    std::cerr << "soak: the files are kept in " << options.folder << "\n";
    if (own_folder) own_folder->Keep();
    return 1;
  }
}
