// A table with a column of every kind, its definition, and the rows that view criteria select.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/codepage.h"
#include "platform/os/utf.h"
#include "platform/xbase/context_setup.h"
#include "platform/xbase/engine.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/view/row_test.h"
#include "storage/view/view_criteria.h"
#include "test_dir.h"

namespace merovane {

// One column of the fixture: its definition attributes and its engine field.
struct ViewColumn {
  const char16_t* name;
  uint32_t mode, act_len, stor_len, txt_len, back_dec;
  char kind;       // engine field kind
  uint16_t width;  // engine field bytes
  uint16_t decimals;
};

// NAME text(10), AMT number(5, 2), QTY number(4, 0), DAY date, PER period.
inline constexpr ViewColumn kViewColumns[] = {
    {u"NAME", 12, 10, 10, 10, 0, 'Z', 20, 0}, {u"AMT", 18, 9, 9, 5, 2, 'N', 9, 2},
    {u"QTY", 18, 5, 5, 4, 0, 'N', 5, 0},      {u"DAY", 16, 8, 8, 8, 0, 'C', 8, 0},
    {u"PER", 15, 6, 6, 6, 0, 'Z', 12, 0},
};
inline constexpr int kNameField = 1, kAmtField = 2, kQtyField = 3, kDayField = 4, kPerField = 5;

// A row as its fields' texts: wide columns as UTF-8 (padded to their width), the others as the
// bytes they store.
struct ViewRow {
  std::string name, amt, qty, day, per;
};

inline void FillDefinition(DDFFmt* ddf) {
  for (const ViewColumn& c : kViewColumns) {
    const uint32_t no = ddf->CreateField();
    ddf->SetFieldColID(no, c.name);
    ddf->SetFieldAttribute(no, c.mode, c.act_len, c.stor_len, c.txt_len, c.back_dec);
  }
}

class ViewTable : public ::testing::Test {
 protected:
  void SetUp() override {
    FillDefinition(&ddf_);
    code_ = platform::xbase::InitTBCode4(false, true, 0);
    std::vector<std::string> names;
    std::vector<platform::xbase::FIELD4INFO> fields;
    for (const ViewColumn& c : kViewColumns) names.push_back(platform::os::cp950::ToNarrow(c.name));
    for (size_t i = 0; i < names.size(); ++i) {
      const ViewColumn& c = kViewColumns[i];
      fields.push_back({names[i].c_str(), static_cast<int16_t>(c.kind), c.width, c.decimals, 0});
    }
    fields.push_back({nullptr, 0, 0, 0, 0});
    const platform::xbase::TAG4INFO tags[] = {{nullptr, nullptr, nullptr, 0, 0}};
    data_ = platform::xbase::d4create(code_, (dir_ / "view.dbf").c_str(), fields.data(), tags);
    ASSERT_NE(data_, nullptr);
  }
  void TearDown() override { platform::xbase::UnInitCode4(code_); }

  static void AssignWide(platform::xbase::FIELD4* field, const std::string& utf8) {
    std::u16string wide = platform::os::Utf8ToUtf16(utf8);
    wide.resize(platform::xbase::f4len(field) / 2, u' ');
    platform::xbase::f4assignN(field, reinterpret_cast<const char*>(wide.data()),
                               static_cast<uint32_t>(wide.size() * 2));
  }
  static void AssignBytes(platform::xbase::FIELD4* field, const std::string& bytes) {
    platform::xbase::f4assignN(field, bytes.data(), static_cast<uint32_t>(bytes.size()));
  }

  void Append(const ViewRow& row) {
    using namespace platform::xbase;
    ASSERT_EQ(d4appendStart(data_, 0), 0);
    d4blank(data_);
    AssignWide(d4fieldJ(data_, kNameField), row.name);
    AssignBytes(d4fieldJ(data_, kAmtField), row.amt);
    AssignBytes(d4fieldJ(data_, kQtyField), row.qty);
    AssignBytes(d4fieldJ(data_, kDayField), row.day);
    AssignWide(d4fieldJ(data_, kPerField), row.per);
    ASSERT_EQ(d4append(data_), 0);
    ASSERT_EQ(d4unlock(data_), 0);
  }
  void Append(const std::vector<ViewRow>& rows) {
    for (const ViewRow& row : rows) Append(row);
  }

  static platform::xbase::FIELD4* FieldOf(const void* owner, uint32_t no) {
    return platform::xbase::d4fieldJ(static_cast<platform::xbase::DATA4*>(const_cast<void*>(owner)),
                                     static_cast<int>(no));
  }

  // The record numbers of the rows that the criteria select, in record order.
  std::vector<uint32_t> Selected(const CBQRYSTMT* criteria) {
    using namespace platform::xbase;
    std::vector<uint32_t> rows;
    d4tagSelect(data_, nullptr);
    for (int rc = d4top(data_); rc == 0 && !d4eof(data_); rc = d4skip(data_, 1))
      if (MatchCriteriaRow(criteria, &FieldOf, data_)) rows.push_back(d4recNoLow(data_));
    return rows;
  }

  // The rows a query selects; {0} when it gives no criteria.
  std::vector<uint32_t> Query(const std::u16string& query) {
    CBQRYSTMT* criteria = Gen_CBQRYSTMT(query.c_str(), &ddf_, true);
    if (criteria == nullptr) return {0};
    std::vector<uint32_t> rows = Selected(criteria);
    Ex_DestroyQRYSTMT(&criteria);
    return rows;
  }
  std::vector<uint32_t> Query(const std::string& utf8) {
    return Query(platform::os::Utf8ToUtf16(utf8));
  }

  TestDir dir_;
  DDFFmt ddf_;
  platform::xbase::CODE4* code_ = nullptr;
  platform::xbase::DATA4* data_ = nullptr;
};

}  // namespace merovane
