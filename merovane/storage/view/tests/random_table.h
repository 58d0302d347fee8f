// A table of the random view test's definition in a fresh folder, opened through the storage
// layer, with room for a query view over it: the fixture of the view tests that change rows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "platform/os/utf.h"
#include "platform/xbase/context_setup.h"
#include "random_rows.h"
#include "storage/table/codebase_tb.h"
#include "test_dir.h"

namespace merovane::random_view {

// The ID of the row the table stands on.
inline int CurrentId(CodeBaseTB& table) {
  platform::xbase::FIELD4* field = table.GetField(1);
  return std::stoi(std::string(platform::xbase::f4ptr(field), platform::xbase::f4len(field)));
}

// A row whose other columns do not matter to the test.
inline Row MakeRow(int id, const std::u16string& name) {
  return Row{id, name, 100, 10, 20240101, 202401, 1200, 202401011200};
}

class RandomTableTest : public ::testing::Test {
 protected:
  // `seed` draws the stored forms of the rows written.
  explicit RandomTableTest(uint32_t seed) : random_(seed) {}
  void SetUp() override {
    code_ = platform::xbase::InitTBCode4(false, true, 0);
    table_ = std::make_unique<CodeBaseTB>(code_, path_.c_str());
    ASSERT_EQ(table_->Open(ddf_.get()), kTbOk);
  }
  void TearDown() override {
    view_.reset();
    table_.reset();
    platform::xbase::UnInitCode4(code_);
  }

  // Appends `row`, or writes it over the row `table` stands on.
  void Write(CodeBaseTB& table, const Row& row, bool append) {
    const std::string raw = RawRecord(row, &random_);
    ASSERT_EQ(table.WriteRec(raw.data(), static_cast<uint32_t>(raw.size()), append), kTbOk);
  }

  TestDir dir_;
  std::unique_ptr<DDFFmt> ddf_ = Definition();
  std::u16string path_ = platform::os::Utf8ToUtf16(dir_ / "table.dbf");
  platform::xbase::CODE4* code_ = nullptr;
  std::unique_ptr<CodeBaseTB> table_;
  std::unique_ptr<CodeBaseTB> view_;
  std::mt19937 random_;
};

}  // namespace merovane::random_view
