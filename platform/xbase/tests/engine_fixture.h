// What the engine's tests share: a context over a fresh folder and a small ledger table.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/xbase/context_setup.h"
#include "platform/xbase/engine.h"
#include "test_dir.h"

namespace platform::xbase {

class Context {
 public:
  explicit Context(bool large = true, bool exclusive = false)
      : code_(InitTBCode4(exclusive, large, 0)) {}
  ~Context() { UnInitCode4(code_); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  CODE4* get() const { return code_; }
  CODE4* operator->() const { return code_; }

 private:
  CODE4* code_;
};

// ACCT text 12, SEQ numeric 9, AMOUNT numeric 11.2; unique tags on ACCT+SEQ and SEQ, and
// DEL4REUSE.
inline DATA4* CreateLedger(CODE4* code, const std::string& path) {
  const FIELD4INFO fields[] = {{"ACCT", 'C', 12, 0, 0},
                               {"SEQ", 'N', 9, 0, 0},
                               {"AMOUNT", 'N', 11, 2, 0},
                               {nullptr, 0, 0, 0, 0}};
  const TAG4INFO tags[] = {{"TAG      1", "ACCT+STRZERO(SEQ,9,0)", ".NOT. DELETED()", e4unique, 0},
                           {"TAG      2", "STRZERO(SEQ,9,0)", ".NOT. DELETED()", e4unique, 0},
                           {"DEL4REUSE", nullptr, nullptr, 0, 0},
                           {nullptr, nullptr, nullptr, 0, 0}};
  return d4create(code, path.c_str(), fields, tags);
}

inline void Assign(DATA4* data, const char* field, const std::string& value) {
  f4assignN(d4field(data, field), value.data(), static_cast<uint32_t>(value.size()));
}

inline std::string Value(DATA4* data, const char* field) {
  FIELD4* f = d4field(data, field);
  return std::string(f4ptr(f), f4len(f));
}

inline std::string Digits(long long value, int width) {
  std::string text = std::to_string(value);
  return std::string(width > static_cast<int>(text.size()) ? width - text.size() : 0, ' ') + text;
}

inline int AppendRow(DATA4* data, const std::string& acct, long long seq,
                     const std::string& amount) {
  d4appendStart(data, 0);
  d4blank(data);
  Assign(data, "ACCT", acct);
  Assign(data, "SEQ", Digits(seq, 9));
  if (!amount.empty()) Assign(data, "AMOUNT", amount);
  const int result = d4append(data);
  if (result == 0) d4unlockRecord(data, d4recNoLow(data));
  return result;
}

// Makes the ledger at `path` with `rows` rows of account "A", numbered from 1, and closes it;
// false when any step fails.
inline bool MakeLedger(CODE4* code, const std::string& path, int rows) {
  DATA4* data = CreateLedger(code, path);
  if (data == nullptr) return false;
  bool ok = true;
  for (int i = 1; ok && i <= rows; ++i) ok = AppendRow(data, "A", i, "1.00") == 0;
  return d4close(data) == 0 && ok;
}

// The ledger table made in one context (a) and open in a second one (b), which conflict as two
// processes do.
class TwoContexts : public ::testing::Test {
 protected:
  void SetUp() override {
    a = CreateLedger(one.get(), dir / "t.dbf");
    ASSERT_NE(a, nullptr);
    b = d4open(two.get(), (dir / "t.dbf").c_str());
    ASSERT_NE(b, nullptr);
  }
  void TearDown() override {
    if (b != nullptr) d4close(b);
    if (a != nullptr) d4close(a);
  }

  TestDir dir;
  Context one, two;
  DATA4* a = nullptr;
  DATA4* b = nullptr;
};

inline TAG4* Tag(DATA4* data, const char* name) {
  for (TAG4* tag = d4tagNext(data, nullptr); tag != nullptr; tag = d4tagNext(data, tag)) {
    if (std::strcmp(t4alias(tag), name) == 0) return tag;
  }
  return nullptr;
}

}  // namespace platform::xbase
