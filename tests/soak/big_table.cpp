// big_table [--folder DIR] [--gigabytes N] [--connector]
//
// Takes one table beyond 4 GB (default 4.5 GB), closes it, reopens it and checks it: every
// row's content read back in key order and by key, the rows past the 4 GB mark rewritten and
// deleted, the index checked against the rows and rebuilt. A one-time check of the file
// offsets; it needs the disk space and is not part of the test suite. With --connector the
// table is made and checked through the public classes instead of the engine's calls.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "big_connector_table.h"
#include "platform/os/process.h"
#include "platform/os/temporary_folder.h"
#include "platform/xbase/context_setup.h"
#include "platform/xbase/engine.h"

namespace {

using namespace platform::xbase;

constexpr uint32_t kWidth = 60000;

void Check(const char* what, int result) {
  if (result != r4success) {
    throw std::runtime_error(std::string(what) + ": code " + std::to_string(result));
  }
}

std::string Key(uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%09u", n);
  return text;
}

// Row n's text: its number, then bytes that differ from row to row and along the row.
void Fill(uint32_t n, char* out) {
  uint64_t x = n * 0x9e3779b97f4a7c15ull + 1;
  for (uint32_t i = 0; i < kWidth; i += 8) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    for (uint32_t j = 0; j < 8 && i + j < kWidth; ++j)
      out[i + j] = static_cast<char>('A' + (x >> (j * 5)) % 26);
  }
  std::memcpy(out, Key(n).data(), 9);
}

class Table {
 public:
  explicit Table(const std::string& path, bool create) : code_(InitTBCode4(false, true, 0)) {
    code4largeOn(code_);
    if (create) {
      const FIELD4INFO fields[] = {
          {"N", 'N', 9, 0, 0}, {"BODY", 'C', kWidth, 0, 0}, {nullptr, 0, 0, 0, 0}};
      const TAG4INFO tags[] = {{"BYN", "STRZERO(N,9,0)", ".NOT. DELETED()", e4unique, 0},
                               {nullptr, nullptr, nullptr, 0, 0}};
      data_ = d4create(code_, path.c_str(), fields, tags);
    } else {
      data_ = d4open(code_, path.c_str());
    }
    if (data_ == nullptr) Check(create ? "create" : "open", code_->errorCode);
    n_ = d4field(data_, "N");
    body_ = d4field(data_, "BODY");
    tag_ = d4tagNext(data_, nullptr);
  }
  ~Table() {
    if (data_ != nullptr) d4close(data_);
    UnInitCode4(code_);
  }
  DATA4* data() const { return data_; }
  FIELD4* n() const { return n_; }
  FIELD4* body() const { return body_; }
  TAG4* tag() const { return tag_; }

 private:
  CODE4* code_;
  DATA4* data_ = nullptr;
  FIELD4 *n_ = nullptr, *body_ = nullptr;
  TAG4* tag_ = nullptr;
};

void ExpectRow(Table& t, uint32_t n, const char* expected, const char* when) {
  if (c4atol(f4ptr(t.n()), 9) != static_cast<int32_t>(n) ||
      std::memcmp(f4ptr(t.body()), expected, kWidth) != 0) {
    throw std::runtime_error(std::string(when) + ": row " + std::to_string(n) + " differs");
  }
}

int Run(const std::string& folder, double gigabytes) {
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/big.dbf";
  std::filesystem::remove(path);
  std::filesystem::remove(folder + "/big.cdx");
  const auto rows = static_cast<uint32_t>(gigabytes * 1e9 / (kWidth + 10)) + 1;
  std::string body(kWidth, ' ');
  const auto start = std::chrono::steady_clock::now();
  {
    Table t(path, true);
    for (uint32_t n = 1; n <= rows; ++n) {
      Check("append start", d4appendStart(t.data(), 0));
      d4blank(t.data());
      const std::string key = std::to_string(n);
      f4assignN(t.n(), (std::string(9 - key.size(), ' ') + key).data(), 9);
      Fill(n, body.data());
      f4assignN(t.body(), body.data(), kWidth);
      Check("append", d4append(t.data()));
      Check("unlock", d4unlockRecord(t.data(), d4recNoLow(t.data())));
    }
  }
  const uintmax_t size = std::filesystem::file_size(path);
  std::cout << "big_table: " << rows << " rows, " << size << " bytes written\n";
  if (size <= (uintmax_t{1} << 32)) throw std::runtime_error("the table did not pass 4 GB");
  // The first row whose record starts beyond 4 GB.
  const uint32_t beyond = static_cast<uint32_t>(((uint64_t{1} << 32) / (kWidth + 10)) + 2);
  {
    Table t(path, false);
    if (d4recCount(t.data()) != rows) throw std::runtime_error("the row count changed");
    Check("index check", d4check(t.data()));
    d4tagSelect(t.data(), t.tag());
    uint32_t n = 0;
    int step = d4top(t.data());
    for (; step == r4success; step = d4skip(t.data(), 1)) {
      Fill(++n, body.data());
      ExpectRow(t, n, body.data(), "the walk in key order");
    }
    if (step != r4eof || n != rows) throw std::runtime_error("the walk ended early");
    // Rewrite and delete rows past the mark, then read them back by key.
    for (uint32_t m = beyond; m <= rows; m += 97) {
      Check("seek", d4seekN(t.data(), Key(m).data(), 9));
      Check("lock", d4lock(t.data(), d4recNoLow(t.data())));
      if (m % 2 == 0) {
        d4delete(t.data());
      } else {
        Fill(m + rows, body.data());
        f4assignN(t.body(), body.data(), kWidth);
      }
      Check("unlock", d4unlock(t.data()));
    }
  }
  {
    Table t(path, false);
    Check("reindex", d4reindex(t.data()));
    Check("index check after the rebuild", d4check(t.data()));
    d4tagSelect(t.data(), t.tag());
    for (uint32_t m = beyond; m <= rows; m += 97) {
      const int found = d4seekN(t.data(), Key(m).data(), 9);
      if (m % 2 == 0) {
        if (found == r4success) throw std::runtime_error("a deleted row past 4 GB is back");
        continue;
      }
      Check("seek past 4 GB", found);
      Fill(m + rows, body.data());
      ExpectRow(t, m, body.data(), "a rewritten row past 4 GB");
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "big_table: reopened and checked in " << seconds << " s in all\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  double gigabytes = 4.5;
  bool connector = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else if (arg == "--gigabytes" && i + 1 < argc) {
      gigabytes = std::atof(argv[++i]);
    } else if (arg == "--connector") {
      connector = true;
    } else {
      std::cerr << "usage: big_table [--folder DIR] [--gigabytes N] [--connector]\n";
      return 2;
    }
  }
  std::optional<platform::os::TemporaryFolder> own_folder;
  if (folder.empty()) {
    own_folder.emplace("merovane-big-");
    folder = own_folder->path();
  }
  try {
    return connector ? big_table::RunConnector(folder, gigabytes) : Run(folder, gigabytes);
  } catch (const std::exception& error) {
    std::cerr << "big_table: " << error.what() << " (files kept in " << folder << ")\n";
    if (own_folder) own_folder->Keep();
    return 1;
  }
}
