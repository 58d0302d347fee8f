// A measuring run of the engine on a ledger table: append, read by key, scan, update and delete,
// timed per operation in processor time. It asserts nothing about speed and is disabled by default;
// run it with
//   platform_xbase_tests --gtest_also_run_disabled_tests --gtest_filter='*Measure*'
// and KESTRION_MEASURE_ROWS=N (default 100000).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "platform/xbase/context_setup.h"
#include "platform/xbase/engine.h"
#include "platform/xbase/tests/engine_fixture.h"
#include "test_dir.h"

namespace platform::xbase {
namespace {

// The thread's own processor time, system calls included: on a busy machine it stays near what
// an idle one would show, where the wall clock does not.
struct Clock {
  using time_point = double;
  static double now() {
    timespec at{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return at.tv_sec * 1e9 + at.tv_nsec;
  }
};

DATA4* CreateMeasureLedger(CODE4* code, const std::string& path) {
  const FIELD4INFO fields[] = {{"ACCT", 'C', 12, 0, 0},   {"SEQ", 'N', 9, 0, 0},
                               {"PERIOD", 'C', 6, 0, 0},  {"POSTED", 'C', 8, 0, 0},
                               {"AMOUNT", 'N', 11, 2, 0}, {"MEMO", 'C', 40, 0, 0},
                               {nullptr, 0, 0, 0, 0}};
  const TAG4INFO tags[] = {
      {"TAG      1", "ACCT+STRZERO(SEQ,9,0)", ".NOT. DELETED()", e4unique, 0},
      {"TAG      2", "POSTED+STRZERO(SEQ,9,0)", ".NOT. DELETED()", e4unique, 0},
      {"DEL4REUSE", nullptr, nullptr, 0, 0},
      {nullptr, nullptr, nullptr, 0, 0}};
  return d4create(code, path.c_str(), fields, tags);
}

std::string Account(uint32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "AC%010u", number);
  return text;
}

std::string Key(const std::string& acct, long long seq) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%09lld", seq);
  return acct + digits;
}

void Report(const char* name, Clock::time_point start, long long count) {
  const double ns = Clock::now() - start;
  std::printf("%-8s %10lld ops %9.3f us/op\n", name, count, ns / 1000.0 / count);
}

TEST(EngineMeasure, DISABLED_Ledger) {
  const char* rows_text = std::getenv("KESTRION_MEASURE_ROWS");
  const long long rows = rows_text != nullptr ? std::atoll(rows_text) : 100000;
  TestDir dir;
  Context context;
  DATA4* data = CreateMeasureLedger(context.get(), dir.path() + "/ledger");
  ASSERT_NE(data, nullptr);
  std::mt19937 random(7);  // 32-bit draws
  const auto draw = [&](uint32_t range) { return static_cast<unsigned>(random() % range); };
  std::vector<std::string> accts(rows + 1);
  FIELD4* acct = d4field(data, "ACCT");
  FIELD4* seq = d4field(data, "SEQ");
  FIELD4* period = d4field(data, "PERIOD");
  FIELD4* posted = d4field(data, "POSTED");
  FIELD4* amount = d4field(data, "AMOUNT");
  FIELD4* memo = d4field(data, "MEMO");
  std::vector<FIELD4*> all = {acct, seq, period, posted, amount, memo};

  auto start = Clock::now();
  for (long long i = 1; i <= rows; ++i) {
    accts[i] = Account(draw(5000));
    char date[16];
    std::snprintf(date, sizeof date, "%04u%02u%02u", 2020 + draw(3), 1 + draw(12), 1 + draw(28));
    d4appendStart(data, 0);
    d4blank(data);
    f4assignN(acct, accts[i].data(), 12);
    const std::string digits = Digits(i, 9);
    f4assignN(seq, digits.data(), 9);
    f4assignN(period, date, 6);
    f4assignN(posted, date, 8);
    f4assignN(amount, "    1234.56", 11);
    f4assignN(memo, "a memo of the ledger row", 24);
    ASSERT_EQ(d4append(data), 0);
    d4unlockRecord(data, d4recNoLow(data));
  }
  Report("append", start, rows);

  d4tagSelect(data, Tag(data, "TAG      1"));
  const long long reads = rows;
  uint64_t sum = 0;
  start = Clock::now();
  for (long long i = 0; i < reads; ++i) {
    const long long s = 1 + random() % rows;
    const std::string key = Key(accts[s], s);
    ASSERT_EQ(d4seekN(data, key.data(), static_cast<int16_t>(key.size())), 0);
    for (FIELD4* f : all) sum += static_cast<uint8_t>(f4ptr(f)[f4len(f) - 1]);
  }
  Report("read", start, reads);

  start = Clock::now();
  long long scanned = 0;
  for (int r = d4top(data); r == 0 && !d4eof(data); r = d4skip(data, 1)) {
    for (FIELD4* f : all) sum += static_cast<uint8_t>(f4ptr(f)[0]);
    ++scanned;
  }
  Report("scan", start, scanned);
  ASSERT_EQ(scanned, rows);

  const long long changes = rows / 5;
  std::vector<long long> order(rows);
  for (long long i = 0; i < rows; ++i) order[i] = i + 1;
  std::shuffle(order.begin(), order.end(), random);
  start = Clock::now();
  for (long long i = 0; i < changes; ++i) {
    const long long s = order[i];
    const std::string key = Key(accts[s], s);
    ASSERT_EQ(d4seekN(data, key.data(), static_cast<int16_t>(key.size())), 0);
    f4assignN(amount, "    4321.00", 11);
    ASSERT_EQ(d4skip(data, 0), 0);
  }
  Report("update", start, changes);

  start = Clock::now();
  for (long long i = changes; i < 2 * changes; ++i) {
    const long long s = order[i];
    const std::string key = Key(accts[s], s);
    ASSERT_EQ(d4seekN(data, key.data(), static_cast<int16_t>(key.size())), 0);
    d4delete(data);
    ASSERT_EQ(d4skip(data, 0), 0);
  }
  Report("delete", start, changes);
  std::printf("checksum %llu\n", static_cast<unsigned long long>(sum));
  d4close(data);
}

}  // namespace
}  // namespace platform::xbase
