/*
 * Checks CpyTableByDDF, which copies the rows of a table in one layout into a table in another, by
 * running it on real tables in a test directory. Each test builds its layouts from field specs,
 * writes fixed-width text records through one handle, closes it, and passes the copy fresh handles
 * that it has not opened itself. The outcome is judged by the result code and, where rows matter,
 * by reading the new table back through its own layout. All tables share one engine context, which
 * has to outlive them.
 */
#include "storage/catalogue/restructure_copy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/context_setup.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/definition/tests/ddf_builder.h"
#include "storage/table/codebase_tb.h"
#include "test_dir.h"

namespace merovane {
namespace {

using testing::FieldSpec;
using testing::Numeric;
using testing::Text;

FieldSpec Date(const char16_t* name) { return testing::Date(name, 0); }
// A layout read from elsewhere may carry any of the three number codes.
FieldSpec WithMode(FieldSpec field, uint32_t mode) {
  field.mode = mode;
  return field;
}

// A layout of the columns given, keyed on its first column (or without keys).
std::unique_ptr<DDFFmt> Layout(const std::vector<FieldSpec>& columns, bool keyed = true) {
  // {{1}} is a single key made of column 1; columns are numbered from 1.
  return testing::MakeDDF(columns, keyed ? std::vector<std::vector<uint32_t>>{{1}}
                                         : std::vector<std::vector<uint32_t>>{});
}

class RestructureCopy : public ::testing::Test {
 protected:
  RestructureCopy() : code_(platform::xbase::InitTBCode4(false, true, 0)) {}
  ~RestructureCopy() override {
    // The tables work in the context code_, so they are destroyed before it is released.
    tables_.clear();
    platform::xbase::UnInitCode4(code_);
  }
  // Makes a handle without opening it. The fixture owns it through a unique_ptr, so the pointer
  // returned stays valid when later calls make the vector grow.
  CodeBaseTB* Table(const std::string& name) {
    const std::string path = dir_ / name;
    const std::u16string wide(path.begin(), path.end());
    tables_.push_back(std::make_unique<CodeBaseTB>(code_, wide.c_str()));
    return tables_.back().get();
  }
  // An old table holding the virtual records given.
  CodeBaseTB* OldTable(DDFFmt* ddf, const std::vector<std::u16string>& rows) {
    CodeBaseTB* table = Table("OLD");
    // Open creates the table when it is not there yet. The checks are EXPECT because ASSERT
    // returns without a value, which a function with a result cannot do.
    EXPECT_EQ(table->Open(ddf), 0);
    for (const std::u16string& row : rows) {
      EXPECT_EQ(table->Write(row.c_str(), static_cast<uint32_t>(row.size()), ddf), 0);
    }
    table->Close(false);
    // Destroys the handle just used, which is the last one pushed, and leaves `table` dangling.
    // The caller gets a new handle on the same files, so the copy has to open the table itself.
    tables_.pop_back();
    return Table("OLD");
  }
  std::vector<std::u16string> Rows(CodeBaseTB* table, DDFFmt* ddf) {
    std::vector<std::u16string> rows;
    // The buffer has 64 characters to spare beyond the record; each row is cut back to the record
    // size below.
    std::u16string record(ddf->GetRecSize() + 64, u'\0');
    const auto length = static_cast<uint32_t>(record.size());
    for (int32_t at = table->ReadFirst(1, record.data(), length, ddf); at == 0;
         at = table->ReadNextWithoutSeek(record.data(), length)) {
      rows.push_back(record.substr(0, ddf->GetRecSize()));
    }
    return rows;
  }

  TestDir dir_;
  platform::xbase::CODE4* code_;
  std::vector<std::unique_ptr<CodeBaseTB>> tables_;
};

TEST_F(RestructureCopy, ConvertsEveryColumnByNameAndValue) {
  // The three number codes are one type.
  auto old_ddf = Layout({Text(u"CODE", 10), WithMode(Numeric(u"QTY", 5, 0), kModeNumeric19),
                         WithMode(Numeric(u"AMT", 7, 0), kModeNumeric17), Text(u"OLDNAME", 2),
                         Text(u"RETYPED", 3)});
  // CODE and QTY grow, and AMT gains decimals. OLDNAME has no successor, RETYPED keeps its name
  // but changes type, and NEWNAME, DAY, PER and PIC are new.
  auto new_ddf = Layout({Text(u"CODE", 12),
                         Numeric(u"QTY", 7, 2),
                         Numeric(u"AMT", 7, 2),
                         Text(u"NEWNAME", 2),
                         Numeric(u"RETYPED", 2, 0),
                         Date(u"DAY"),
                         {u"PER", kModePeriod, 7, 6, 6, 0},
                         testing::Binary(u"PIC", 4)});
  CodeBaseTB* old_table =
      OldTable(old_ddf.get(), {u"A         +12345+0000007XYabc", u"B         -00042-0000000QQdef"});
  CodeBaseTB* new_table = Table("NEW");
  // Allowing nothing (0) is enough: dropping OLDNAME and the text of RETYPED does not count as a
  // loss that needs leave.
  ASSERT_EQ(CpyTableByDDF(old_table, new_table, old_ddf.get(), new_ddf.get(), 0), 0);
  // What columns without a usable source get: two blanks for NEWNAME, +00 for RETYPED (its old
  // "abc" is not converted), 19000101 for DAY, 000000 for PER, and two zero characters for PIC's
  // four bytes.
  const std::u16string added = u"  +0019000101000000" + std::u16string(2, u'\0');
  const std::vector<std::u16string> expected = {
      u"A           +0012345.00+0000007.00" + added,
      u"B           -0000042.00+0000000.00" + added,
  };
  const auto rows = Rows(new_table, new_ddf.get());
  ASSERT_EQ(rows.size(), 2u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i], expected[i].substr(0, new_ddf->GetRecSize()));
  }
}

// Each case changes one column and names the permission and the result expected. In these cases 1
// lets text and binary shrink, 2 lets binary shrink but not text, and 3 lets text shrink. A number
// that loses integer digits or decimals, a changed period or date, and an unknown type are refused
// even with 3.
TEST_F(RestructureCopy, RefusesWhatWouldLoseData) {
  const struct {
    FieldSpec from, to;
    int32_t allow;
    int32_t result;
  } cases[] = {
      {Numeric(u"N", 3, 2), Numeric(u"N", 3, 1), 3, kCopyNumberShorter},
      {Numeric(u"N", 3, 2), Numeric(u"N", 2, 2), 3, kCopyNumberShorter},
      {Text(u"N", 20), Text(u"N", 10), 0, kCopyTextShorter},
      {Text(u"N", 20), Text(u"N", 10), 2, kCopyTextShorter},
      {Text(u"N", 20), Text(u"N", 10), 1, 0},
      {Text(u"N", 20), Text(u"N", 10), 3, 0},
      {{u"N", kModeBinary, 8, 4, 8, 0}, {u"N", kModeBinary, 4, 2, 4, 0}, 0, kCopyOtherShorter},
      {{u"N", kModeBinary, 8, 4, 8, 0}, {u"N", kModeBinary, 4, 2, 4, 0}, 2, 0},
      // One byte fewer in as many characters: the last byte would be lost all the same.
      {testing::Binary(u"N", 6), testing::Binary(u"N", 5), 0, kCopyOtherShorter},
      {testing::Binary(u"N", 6), testing::Binary(u"N", 5), 1, 0},
      {{u"N", kModePeriod, 7, 6, 6, 0}, {u"N", kModePeriod, 5, 4, 4, 0}, 3, kCopyPeriodChanged},
      {Date(u"N"), {u"N", kModeDate, 15, 12, 8, 4}, 3, kCopyDateChanged},
      {Text(u"N", 2), {u"N", 20, 2, 2, 2, 0}, 3, kCopyBadType},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(run);
    auto old_ddf = Layout({Text(u"K", 1), c.from});
    auto new_ddf = Layout({Text(u"K", 1), c.to});
    std::u16string row(old_ddf->GetRecSize(), u'1');
    // K fills character 0, so the second column starts at 1, where a number has its sign.
    row[1] = u'+';
    // All the cases share one directory, so each gets table names of its own and never meets rows
    // left by an earlier one.
    const std::string suffix = std::to_string(run++);
    CodeBaseTB* old_table = Table("OLD" + suffix);
    ASSERT_EQ(old_table->Open(old_ddf.get()), 0);
    ASSERT_EQ(old_table->Write(row.c_str(), static_cast<uint32_t>(row.size()), old_ddf.get()), 0);
    old_table->Close(false);
    CodeBaseTB* reopened = Table("OLD" + suffix);
    EXPECT_EQ(CpyTableByDDF(reopened, Table("NEW" + suffix), old_ddf.get(), new_ddf.get(), c.allow),
              c.result);
  }
}

TEST_F(RestructureCopy, EmptyTablesMissingKeysAndWrongLayouts) {
  auto ddf = Layout({Text(u"A", 2)});
  CodeBaseTB* empty = OldTable(ddf.get(), {});
  CodeBaseTB* target = Table("NEW");
  // An empty source is no error: the copy succeeds and leaves a target that reads as having no
  // rows.
  EXPECT_EQ(CpyTableByDDF(empty, target, ddf.get(), ddf.get(), 0), 0);
  EXPECT_TRUE(Rows(target, ddf.get()).empty());
  EXPECT_EQ(CpyTableByDDF(nullptr, target, ddf.get(), ddf.get(), 0), 1);

  auto unkeyed = Layout({Text(u"A", 2)}, false);
  CodeBaseTB* plain = Table("PLAIN");
  // Opening creates PLAIN on disk, so the refusal below is due to the layout without keys and not
  // to a missing table.
  ASSERT_EQ(plain->Open(unkeyed.get()), 0);
  plain->Close(false);
  EXPECT_EQ(CpyTableByDDF(Table("PLAIN"), Table("NEW2"), unkeyed.get(), ddf.get(), 0), 1);

  // A table that does not have the old layout is not copied, and a missing one not made.
  auto wider = Layout({Text(u"A", 2), Text(u"B", 2)});
  // PLAIN has only column A, while this layout also claims a B.
  EXPECT_EQ(CpyTableByDDF(Table("PLAIN"), Table("NEW3"), wider.get(), ddf.get(), 0), 1);
  EXPECT_EQ(CpyTableByDDF(Table("MISSING"), Table("NEW4"), ddf.get(), ddf.get(), 0), 1);
}

}  // namespace
}  // namespace merovane
