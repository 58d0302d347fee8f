// What the table object's tests share: a ledger definition with all five column types and two
// keys, a table made from it in a fresh folder, and stored records built field by field.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/context_setup.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/definition/tests/ddf_builder.h"
#include "storage/table/codebase_tb.h"
#include "test_dir.h"

namespace merovane::testing {

// ACCT text 10, PER period, DUE date with six time digits, AMT number 11.2, BLOB binary 7.
// Key 1: ACCT + PER; key 2: AMT + ACCT.
inline std::unique_ptr<DDFFmt> LedgerDefinition() {
  return MakeDDF({{u"ACCT", kModeText, 10, 10, 10, 0},
                  {u"PER", kModePeriod, 6, 6, 6, 0},
                  {u"DUE", kModeDate, 14, 14, 8, 6},
                  {u"AMT", kModeNumeric, 11, 11, 7, 2},
                  {u"BLOB", kModeBinary, 7, 4, 7, 0}},
                 {{1, 2}, {4, 1}}, u"LEDGER");
}

// The raw record of a ledger row: ACCT blank-padded UTF-16, PER six UTF-16 digits, DUE digits,
// AMT sign and digits, BLOB bytes; 65 bytes.
inline std::string LedgerRecord(std::u16string acct, const char* per, const char* due,
                                const char* amt, std::string blob = std::string(8, '\0')) {
  acct.resize(10, u' ');
  std::string raw(reinterpret_cast<const char*>(acct.data()), 20);
  for (const char* p = per; *p != '\0'; ++p) raw += std::string{*p, '\0'};
  raw += due;
  raw += amt;
  blob.resize(8, '\0');
  raw += blob;
  return raw;
}

// The STRZERO key part of AMT and the key bytes of both keys.
inline std::string Key1(std::u16string acct, const char* per) {
  acct.resize(10, u' ');
  std::string key(reinterpret_cast<const char*>(acct.data()), 20);
  for (const char* p = per; *p != '\0'; ++p) key += std::string{*p, '\0'};
  return key;
}

class Context {
 public:
  explicit Context(bool exclusive = false)
      : code_(platform::xbase::InitTBCode4(exclusive, true, 0)) {}
  ~Context() { platform::xbase::UnInitCode4(code_); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  platform::xbase::CODE4* get() const { return code_; }

 private:
  platform::xbase::CODE4* code_;
};

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::u16string Wide(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

// A ledger table, created on first open, in a fresh folder.
class LedgerTest : public ::testing::Test {
 protected:
  LedgerTest()
      : ddf_(LedgerDefinition()),
        path_(Wide(dir_ / "ledger.dbf")),
        table_(code_.get(), path_.c_str()) {}

  void SetUp() override { ASSERT_EQ(table_.Open(ddf_.get()), kTbOk); }

  void Append(const std::string& raw) {
    ASSERT_EQ(table_.WriteRec(raw.data(), static_cast<uint32_t>(raw.size()), true), kTbOk);
  }

  // ACCT of the current row, without its padding.
  std::u16string CurrentAcct() {
    char16_t text[10];
    EXPECT_EQ(table_.ReadTCharField(1, text, 10), kTbOk);
    std::u16string acct(text, 10);
    acct.erase(acct.find_last_not_of(u' ') + 1);
    return acct;
  }

  // Every row's raw record, in key 1 order, one after another.
  std::string RowsInKeyOrder() {
    std::string rows;
    char back[65];
    char* out = back;
    for (int r = table_.FindFirst(); r == kTbOk; r = table_.FindNext()) {
      if (table_.ReadRec(&out) != kTbOk) {
        ADD_FAILURE() << "a row in key order could not be read";
        break;
      }
      rows.append(back, 65);
    }
    return rows;
  }

  TestDir dir_;
  Context code_;
  std::unique_ptr<DDFFmt> ddf_;
  std::u16string path_;
  CodeBaseTB table_;
};

}  // namespace merovane::testing
