// Key orders and moves, in a table and in a view over it.
#include "table_fixture.h"

namespace merovane::testing {
namespace {

using namespace platform::xbase;

// Rows by ACCT and amount: key 1 orders them B, D, F; key 2 (amount) F, B, D.
class NavigationTest : public LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    Append(LedgerRecord(u"D", "202401", "20240101000000", "+0000030.00"));
    Append(LedgerRecord(u"B", "202401", "20240101000000", "+0000020.00"));
    Append(LedgerRecord(u"F", "202401", "20240101000000", "-0000010.00"));
  }

  // The ACCT of every row in the selected order, first to last, then last to first.
  std::u16string Walk(bool forward) {
    std::u16string seen;
    for (int r = forward ? table_.FindFirst() : table_.FindLast(); r == kTbOk;
         r = forward ? table_.FindNext() : table_.FindPrev())
      seen += CurrentAcct();
    return seen;
  }
};

TEST_F(NavigationTest, WalksEachKeyBothWays) {
  EXPECT_EQ(Walk(true), u"BDF");
  EXPECT_EQ(Walk(false), u"FDB");
  EXPECT_EQ(table_.SelectKeyIndex(2), 2);
  // In STRZERO's byte order a negative amount comes first: '-' is below '0'.
  EXPECT_EQ(Walk(true), u"FBD");
  EXPECT_EQ(table_.SelectKeyIndex(3), 0);  // no such key: the order stays
  EXPECT_EQ(table_.SelectKeyIndex(0), 0);
  EXPECT_EQ(Walk(false), u"DBF");
  uint32_t count = 0;
  EXPECT_EQ(table_.GetRecordCount(&count), kTbOk);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(table_.GetRecordCount(nullptr), kTbFail);
}

TEST_F(NavigationTest, SeeksAroundGivenKeyBytes) {
  const struct {
    const char16_t* acct;
    char how;  // n: FindNext, p: FindPrev, r: FindRec
    int32_t result;
    const char16_t* lands;
  } cases[] = {
      {u"B", 'r', kTbOk, u"B"},          {u"C", 'r', kTbNotFound, nullptr},
      {u"B", 'n', kTbOk, u"D"},          {u"C", 'n', kTbOk, u"D"},
      {u"F", 'n', kTbNotFound, nullptr}, {u"Z", 'n', kTbNotFound, nullptr},
      {u"D", 'p', kTbOk, u"B"},          {u"E", 'p', kTbOk, u"D"},
      {u"Z", 'p', kTbOk, u"F"},          {u"B", 'p', kTbNotFound, nullptr},
      {u"A", 'p', kTbNotFound, nullptr},
  };
  for (const auto& c : cases) {
    const std::string key = Key1(c.acct, "202401");
    const auto length = static_cast<int32_t>(key.size());
    const int32_t result = c.how == 'n'   ? table_.FindNext(key.data(), length)
                           : c.how == 'p' ? table_.FindPrev(key.data(), length)
                                          : table_.FindRec(key.data(), length);
    EXPECT_EQ(result, c.result) << c.how << " " << key.substr(0, 1);
    if (c.lands != nullptr) {
      EXPECT_EQ(CurrentAcct(), c.lands) << c.how;
    }
  }
  EXPECT_EQ(table_.FindNext("B", 0), kTbFail);
  EXPECT_EQ(table_.FindRec(nullptr, 4), kTbFail);
}

TEST_F(LedgerTest, AnEmptyTableHasNoRows) {
  EXPECT_EQ(table_.FindFirst(), kTbNotFound);
  EXPECT_EQ(table_.FindLast(), kTbNotFound);
  uint32_t count = 5;
  EXPECT_EQ(table_.GetRecordCount(&count), kTbOk);
  EXPECT_EQ(count, 0u);
  std::u16string row(ddf_->GetRecSize(), u' ');
  EXPECT_EQ(table_.ReadFirst(1, row.data(), static_cast<uint32_t>(row.size()), ddf_.get()),
            kTbNotFound);
}

TEST_F(NavigationTest, ReadFirstCopiesTheRowIntoABufferLongEnough) {
  std::u16string row(ddf_->GetRecSize(), u' ');
  const auto length = static_cast<uint32_t>(row.size());
  EXPECT_EQ(table_.ReadFirst(0, row.data(), length, nullptr), kTbFail);
  EXPECT_EQ(table_.ReadFirst(3, row.data(), length, nullptr), kTbFail);
  EXPECT_EQ(table_.ReadFirst(1, nullptr, length, nullptr), kTbFail);
  // A buffer of half the raw record's bytes holds the raw bytes, not the widened fields.
  EXPECT_EQ(table_.ReadFirst(1, row.data(), length - 1, nullptr), kTbShortBuffer);
  EXPECT_EQ(table_.ReadLast(2, row.data(), length, nullptr), kTbOk);
  EXPECT_EQ(row.substr(0, 1), u"D");
  EXPECT_EQ(table_.ReadFirst(1, row.data(), length, nullptr), kTbOk);
  EXPECT_EQ(row.substr(0, 1), u"B");
  EXPECT_EQ(table_.ReadNextWithoutSeek(row.data(), length), kTbOk);
  EXPECT_EQ(row.substr(0, 1), u"D");
  EXPECT_EQ(table_.ReadPrevWithoutSeek(row.data(), length), kTbOk);
  EXPECT_EQ(row.substr(0, 1), u"B");
  EXPECT_EQ(table_.ReadPrevWithoutSeek(row.data(), length), kTbFail);
}

// A move that cannot write the change made to the row it leaves says so: that is neither the
// end of the table nor a missing row.
TEST_F(NavigationTest, AMoveThatCannotWriteItsChangeSaysSo) {
  std::u16string row(ddf_->GetRecSize(), u' ');
  const auto length = static_cast<uint32_t>(row.size());
  for (const bool forward : {true, false}) {
    // B renamed D before a step on, D renamed F before a step back: key 1 would hold a name
    // twice.
    ASSERT_EQ(table_.ReadFirst(1, row.data(), length, nullptr), kTbOk);
    if (!forward) {
      ASSERT_EQ(table_.FindNext(), kTbOk);
    }
    std::u16string acct = forward ? u"D" : u"F";
    acct.resize(10, u' ');
    ASSERT_EQ(table_.SetField(1, kModeText, acct.data()), kTbOk);
    EXPECT_EQ(forward ? table_.ReadNextWithoutSeek(row.data(), length)
                      : table_.ReadPrevWithoutSeek(row.data(), length),
              r4unique)
        << forward;
  }
  // Nor is a seek that cannot write it a missing row.
  ASSERT_EQ(table_.FindFirst(), kTbOk);
  std::u16string acct = u"D";
  acct.resize(10, u' ');
  ASSERT_EQ(table_.SetField(1, kModeText, acct.data()), kTbOk);
  const std::string key = Key1(u"F", "202401");
  EXPECT_EQ(table_.FindRec(key.data(), static_cast<int32_t>(key.size())), r4unique);
  EXPECT_EQ(Walk(true), u"BDF");
}

// Passes the rows whose amount is negative or whose account is in a set.
class AmountOrAccount : public RowCriteria {
 public:
  explicit AmountOrAccount(std::u16string accounts, int* deleted = nullptr)
      : accounts_(std::move(accounts)), deleted_(deleted) {}
  ~AmountOrAccount() override {
    if (deleted_ != nullptr) ++*deleted_;
  }
  bool Matches(CodeBaseTB& table) override {
    if (*f4ptr(table.GetField(4)) == '-') return true;
    return accounts_.find(static_cast<char16_t>(*f4ptr(table.GetField(1)))) != std::u16string::npos;
  }

 private:
  std::u16string accounts_;
  int* deleted_;
};

TEST_F(NavigationTest, AViewSkipsTheRowsItDoesNotPass) {
  int freed = 0;
  CodeBaseTB view(code_.get(), path_.c_str());
  EXPECT_EQ(view.OpenView(&table_, nullptr), kTbFail);
  ASSERT_EQ(view.OpenView(&table_, new AmountOrAccount(u"D", &freed)), kTbOk);
  EXPECT_TRUE(view.IsView());
  std::u16string seen;
  for (int r = view.FindFirst(); r == kTbOk; r = view.FindNext()) seen += CurrentAcct();
  EXPECT_EQ(seen, u"DF");
  EXPECT_EQ(view.FindLast(), kTbOk);
  EXPECT_EQ(CurrentAcct(), u"F");
  uint32_t count = 0;
  EXPECT_EQ(view.GetRecordCount(&count), kTbOk);
  EXPECT_EQ(count, 2u);
  const std::string b = Key1(u"B", "202401");
  EXPECT_EQ(view.FindRec(b.data(), static_cast<int32_t>(b.size())), kTbNotFound);
  EXPECT_EQ(table_.FindRec(b.data(), static_cast<int32_t>(b.size())), kTbOk);

  // DeleteAll through the view deletes only what it passes.
  EXPECT_EQ(view.DeleteAll(), kTbOk);
  EXPECT_EQ(table_.GetRecordCount(&count), kTbOk);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(table_.FindFirst(), kTbOk);
  EXPECT_EQ(CurrentAcct(), u"B");
  EXPECT_EQ(view.DropView(), kTbOk);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(view.DropView(), kTbFail);
  EXPECT_EQ(table_.FindFirst(), kTbOk);  // the viewed table stays open
}

// A view shares the table's handle: a key it selects, or a key it gives the row, is the table's
// too, and the row the table found by key is still its row, to lock, change and delete.
TEST_F(NavigationTest, ARowFoundInTheTableStaysItsRowWhateverAViewDoesWithIt) {
  CodeBaseTB view(code_.get(), path_.c_str());
  ASSERT_EQ(view.OpenView(&table_, new AmountOrAccount(u"BDEF")), kTbOk);
  const std::string d = Key1(u"D", "202401");
  ASSERT_EQ(table_.FindRec(d.data(), static_cast<int32_t>(d.size())), kTbOk);
  ASSERT_EQ(view.SelectKeyIndex(2), 2);
  EXPECT_EQ(table_.LockCurrentRecord(true), kTbOk);
  EXPECT_EQ(table_.UnlockCurrentRecord(true), 0);

  ASSERT_EQ(view.SelectKeyIndex(1), 1);
  ASSERT_EQ(table_.FindRec(d.data(), static_cast<int32_t>(d.size())), kTbOk);
  const std::string e = LedgerRecord(u"E", "202401", "20240101000000", "+0000030.00");
  ASSERT_EQ(view.WriteRec(e.data(), 65, false), kTbOk);
  EXPECT_EQ(table_.LockCurrentRecord(true), kTbOk);
  EXPECT_EQ(CurrentAcct(), u"E");
  EXPECT_EQ(table_.UnlockCurrentRecord(true), 0);
  EXPECT_EQ(table_.DeleteCurrentRec(), kTbOk);
  EXPECT_EQ(Walk(true), u"BF");
}

TEST_F(NavigationTest, AViewLetsGoOfATableThatCloses) {
  CodeBaseTB view(code_.get(), path_.c_str());
  ASSERT_EQ(view.OpenView(&table_, new AmountOrAccount(u"BDF")), kTbOk);
  EXPECT_EQ(view.Close(false), kTbOk);  // closing a view leaves the table open
  EXPECT_EQ(table_.FindFirst(), kTbOk);
  CodeBaseTB second(code_.get(), path_.c_str());
  ASSERT_EQ(second.OpenView(&table_, new AmountOrAccount(u"BDF")), kTbOk);
  {
    CodeBaseTB third(code_.get(), path_.c_str());
    ASSERT_EQ(third.OpenView(&table_, new AmountOrAccount(u"B")), kTbOk);
  }  // a view destroyed before its table
  ASSERT_EQ(table_.Close(false), kTbOk);
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(second.GetDATA4(), nullptr);
  EXPECT_EQ(second.FindFirst(), kTbNotOpen);
  EXPECT_EQ(second.DeleteAll(), kTbFail);
  EXPECT_EQ(second.DropView(), kTbOk);
}

}  // namespace
}  // namespace merovane::testing
