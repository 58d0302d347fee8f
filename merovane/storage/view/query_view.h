// A query view: a second table object over an open table that passes only the rows a query
// selects (row_test.h says how).
//
// The criteria are built once, when the view opens; from then on every move, count and DeleteAll
// of the view tests rows against them without allocating. The view borrows the table's context
// and handle and never closes them; it is let go when the table closes.
#pragma once

#include <vector>

#include "storage/table/codebase_tb.h"
#include "storage/view/view_criteria.h"

namespace merovane {

class DDFFmt;

// View criteria as the table object asks for them. Owns the CBQRYSTMT.
//
// A column whose field a tag's key copies byte for byte is tested on the key as well: the row
// test of that column reads only those bytes, so a key that fails it names a row that fails,
// and a step in that tag passes over the entry without reading the row.
class QueryCriteria final : public RowCriteria {
 public:
  explicit QueryCriteria(CBQRYSTMT* pCriteria) : criteria_(pCriteria) {}
  ~QueryCriteria() override { Ex_DestroyQRYSTMT(&criteria_); }
  QueryCriteria(const QueryCriteria&) = delete;
  QueryCriteria& operator=(const QueryCriteria&) = delete;

  bool Matches(CodeBaseTB& table) override;
  const platform::xbase::KeyScreen* ScreenFor(CodeBaseTB& table,
                                              platform::xbase::TAG4* tag) override;
  const CBQRYSTMT* criteria() const { return criteria_; }

 private:
  // A column of the criteria and where its field lies in the screened tag's keys.
  struct KeyColumn {
    const CBQRYINFO* info;
    uint32_t offset;
    uint32_t length;
  };
  static bool AcceptsKey(const void* owner, const uint8_t* key);

  CBQRYSTMT* criteria_;
  platform::xbase::TAG4* screened_tag_ = nullptr;  // what key_columns_ were found for
  std::vector<KeyColumn> key_columns_;
  platform::xbase::KeyScreen screen_{&AcceptsKey, this};
};

// Builds the criteria of `pQuery` against `pDDF`, the definition `pTable` was opened with, and
// opens a new table object for the same file name and context as a view over `pTable`. The
// caller deletes the view (after DropView, or with it). Null, with nothing left behind, when
// the query gives no criteria or the view cannot open.
CodeBaseTB* OpenQueryView(CodeBaseTB* pTable, const char16_t* pFileName, const char16_t* pQuery,
                          DDFFmt* pDDF);

}  // namespace merovane
