// A seeded run of cursor operations on a table of every column type, checked after each step
// against a plain model of the rows: a map by key 1. Writes, keyed reads by each key, rewrites
// (of key 1's columns or not), deletes, the steps at either end and from a row, counts, query
// walks, closing and reopening, index checks and rebuilds; each step on one of two cursors of the
// table. MEROVANE_DIFF_SEEDS, MEROVANE_DIFF_FIRST (the first seed) and MEROVANE_DIFF_STEPS widen
// the run beyond its short default.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "merovane/connector.h"
#include "merovane/data_table.h"
#include "merovane/database.h"
#include "platform/os/utf.h"
#include "test_dir.h"

namespace merovane {
namespace {

using Kestrion::ByteArray;
using Kestrion::DateTime;
using Kestrion::Decimal;
using Kestrion::Period;

// A row's values as set; a text comes back as Stored() gives it.
struct Row {
  std::u16string k1;    // String 12       key 1, key 3
  Decimal num;          // Numeric 5.0     key 1, key 2
  std::u16string code;  // String 4        key 2
  DateTime day;         // Date            key 2
  DateTime at;          // Date and time   key 3
  Period per;           // Period          key 3
  Decimal amt;          // Numeric 9.2
  Decimal wide;         // Numeric 16.2    the widest a table holds
  std::u16string memo;  // String 40
  ByteArray bin;        // Binary 8
};

// Text as a text field gives it back: trailing blanks do not survive.
std::u16string Stored(std::u16string text) {
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

using Key1 = std::pair<std::u16string, Decimal>;
// The model's map key. The text is trimmed first, so "ACCT-000001 " and "ACCT-000001" name the
// same row here as they do in the table.
Key1 KeyOf(const Row& r) { return {Stored(r.k1), r.num}; }
bool SameKey2(const Row& a, const Row& b) {
  return Stored(a.code) == Stored(b.code) && a.day == b.day && a.num == b.num;
}
bool SameKey3(const Row& a, const Row& b) {
  return a.per == b.per && a.at == b.at && Stored(a.k1) == Stored(b.k1);
}
// Whether two rows would hold the same entry in key k. Values of k other than 1 and 2 are taken as
// key 3.
bool SameKey(int k, const Row& a, const Row& b) {
  if (k == 1) return KeyOf(a) == KeyOf(b);
  return k == 2 ? SameKey2(a, b) : SameKey3(a, b);
}

// The source of every random choice in a run. Steps draw from one generator in a fixed order, so
// adding, removing or moving a draw changes everything that follows for the same seed.
class Values {
 public:
  explicit Values(uint32_t seed) : random_(seed) {}
  // Both ends are included: Pick(0, 3) gives one of four values.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  template <typename T>
  const T& Of(const std::vector<T>& from) {
    // The list must not be empty, since the upper bound is its size less one.
    return from[static_cast<size_t>(Pick(0, static_cast<int>(from.size()) - 1))];
  }

  // Draws mostly from short lists of edge values, so that rows often meet on one of the keys and
  // the Duplicate paths are reached. Several texts fill their column exactly, and some differ only
  // in trailing blanks.
  Row MakeRow() {
    static const std::vector<std::u16string> k1s = {
        u"",
        u"A",
        u"ACCT-0000001",
        u"総勘定元帳総勘定元帳総勘",
        u"éèêëàâäôöûüç",
        u"  lead",
        u"Z",
        u"a b",
        u"ACCT-000001 ",
        u"ACCT-000001",
        u"\U00020000\U00020001\U00020002\U00020003\U00020004\U00020005"};
    // "AB" and "AB  " are one value once stored, and the last entry is two characters that take
    // two UTF-16 units each, which fills the four units of CODE.
    static const std::vector<std::u16string> codes = {
        u"", u"AB", u"ÄÖÜß", u"中文字符", u"ZZZZ", u"AB  ", u"\U0001F600\U0001F601"};
    static const std::vector<std::u16string> memos = {
        u"",
        u"   ",
        u"memo with blanks inside",
        u"0123456789012345678901234567890123456789",
        u"帳簿帳簿帳簿帳簿帳簿帳簿帳簿帳簿帳簿帳簿帳簿帳簿帳簿帳簿帳簿帳簿帳簿帳簿帳簿帳簿",
        u"ÀÉÎÕÜàéîõüÀÉÎÕÜàéîõüÀÉÎÕÜàéîõüÀÉÎÕÜàéîõü"};
    static const std::vector<const char*> nums = {"0", "-0", "99999", "-99999", "1", "42", "-7"};
    static const std::vector<const char*> amts = {"0",    "-0",    "999999999.99", "-999999999.99",
                                                  "0.01", "-0.01", "12.5",         "-12.5"};
    static const std::vector<const char*> wides = {
        "0", "-0", "9999999999999999.99", "-9999999999999999.99", "0.01", "-1234567890.5"};
    static const std::vector<DateTime> days = {DateTime(1900, 1, 1),  DateTime(2099, 12, 31),
                                               DateTime(2024, 2, 29), DateTime(2023, 2, 28),
                                               DateTime(2024, 4, 30), DateTime(2000, 2, 29)};
    static const std::vector<DateTime> ats = {
        DateTime(1900, 1, 1, 0, 0), DateTime(2099, 12, 31, 23, 59), DateTime(2024, 2, 29, 23, 59),
        DateTime(2024, 1, 31, 12, 30), DateTime(2023, 12, 31, 0, 1)};
    static const std::vector<Period> pers = {Period(), Period(2024, 1), Period(2024, 12),
                                             Period(1900, 1), Period(2099, 13)};
    static const std::vector<ByteArray> bins = {{},
                                                {0, 1},
                                                {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                                {0x4C, 0x47, 0, 0x01, 2, 3, 4, 5}};
    Row r;
    r.k1 = Of(k1s);
    r.num = Decimal::Parse(Of(nums));
    // Half of the rows get a random K1 of 1 to 12 characters and a random NUM instead. With the
    // lists alone key 1 has few distinct values, and the table would soon stop growing.
    if (Pick(0, 1) == 0) {  // the rest of the key space, to grow the table
      static const std::u16string letters = u"AZaz09 -éÄß総帳中文";
      r.k1.clear();
      // There are 15 letters, hence the indexes 0 to 14. A blank is among them, so a random text
      // may also end in blanks.
      for (int i = Pick(1, 12); i > 0; --i) r.k1 += letters[static_cast<size_t>(Pick(0, 14))];
      r.num = Decimal(Pick(-99999, 99999));
    }
    r.code = Of(codes);
    r.day = Of(days);
    r.at = Of(ats);
    r.per = Of(pers);
    r.amt = Decimal::Parse(Of(amts));
    r.wide = Decimal::Parse(Of(wides));
    r.memo = Of(memos);
    r.bin = Of(bins);
    return r;
  }

 private:
  std::mt19937 random_;
};

// A row as one line for failure messages. BIN is left out.
std::string Show(const Row& r) {
  char when[96];
  std::snprintf(when, sizeof when, " day %d-%d-%d at %d-%d-%d %d:%d per %d/%d", r.day.Year(),
                r.day.Month(), r.day.Day(), r.at.Year(), r.at.Month(), r.at.Day(), r.at.Hour(),
                r.at.Minute(), r.per.Year(), r.per.PP());
  return platform::os::Utf16ToUtf8(u"[" + r.k1 + u"|" + r.code + u"|" + r.memo + u"] ") +
         r.num.ToString() + " " + r.amt.ToString() + " " + r.wide.ToString() + when;
}

// Holds the table's cursors and the model that predicts them. A step works out the expected status
// from model_, calls the cursor, compares, and changes model_ only where the call was to succeed.
// If model_ is not kept in step with a write or delete, later steps report failures that are not
// the table's.
class CursorAgainstModel : public ::testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
    ASSERT_EQ(connection_.Open(), QzAccess::Success);
    QGDataBase db(&connection_);
    db.Initialize();
    // A failed ASSERT here ends SetUp, and GoogleTest then skips the test body, so no step runs on
    // a table that was only partly defined.
    ASSERT_EQ(db.SetDDFHeader(u"DIFF", u"DIFF", 1, u"", u"", u""), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"K1", ColumnType::String, 12), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"NUM", ColumnType::Numeric, 5, 0), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"CODE", ColumnType::String, 4), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"DAY", ColumnType::Date, 8, 0), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"AT", ColumnType::Date, 8, 4), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"PER", ColumnType::Period, 6), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"AMT", ColumnType::Numeric, 9, 2), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"WIDE", ColumnType::Numeric, 16, 2), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"MEMO", ColumnType::String, 40), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"BIN", ColumnType::Binary, 8), QzAccess::Success);
    // The order of these calls gives the keys their numbers, 1 to 3, which KeyOf, SameKey2 and
    // SameKey3 repeat for the model. A change to one needs the same change to the other.
    ASSERT_EQ(db.SetKey({u"K1", u"NUM"}), QzAccess::Success);
    ASSERT_EQ(db.SetKey({u"CODE", u"DAY", u"NUM"}), QzAccess::Success);
    ASSERT_EQ(db.SetKey({u"PER", u"AT", u"K1"}), QzAccess::Success);
    ASSERT_EQ(db.WriteDDF(), QzAccess::Success);
    // Both cursors open after WriteDDF, because they open the table by the definition it writes.
    ASSERT_EQ(t_.OpenTable({}), QzAccess::Success);
    ASSERT_EQ(peer_.OpenTable({}), QzAccess::Success);
  }
  void TearDown() override {
    // The cursors were given the connection's address, so they are closed before it.
    t_.CloseTable();
    peer_.CloseTable();
    connection_.Close();
  }

  // Puts a whole row in the current cursor's buffer, clearing it first so that nothing stays from
  // the row read before. A failed ASSERT returns from this helper only, not from the step that
  // called it.
  void Fill(const Row& r) {
    c().InitializeBuffer();
    ASSERT_EQ(c().Set(u"K1", r.k1), QzAccess::Success);
    ASSERT_EQ(c().Set(u"NUM", r.num), QzAccess::Success);
    ASSERT_EQ(c().Set(u"CODE", r.code), QzAccess::Success);
    ASSERT_EQ(c().Set(u"DAY", r.day), QzAccess::Success);
    ASSERT_EQ(c().Set(u"AT", r.at), QzAccess::Success);
    ASSERT_EQ(c().Set(u"PER", r.per), QzAccess::Success);
    ASSERT_EQ(c().Set(u"AMT", r.amt), QzAccess::Success);
    ASSERT_EQ(c().Set(u"WIDE", r.wide), QzAccess::Success);
    ASSERT_EQ(c().Set(u"MEMO", r.memo), QzAccess::Success);
    ASSERT_EQ(c().Set(u"BIN", r.bin), QzAccess::Success);
  }
  void SetKey(int k, const Row& r) {
    // Only the columns of key k are set after the clearing, so a read or delete that follows
    // cannot lean on other columns of the row.
    c().InitializeBuffer();
    if (k == 1) {
      ASSERT_EQ(c().SetByKey(1, {r.k1, r.num}), QzAccess::Success);
    } else if (k == 2 && r.num.IsNegative()) {
      ASSERT_EQ(c().SetByKey(2, {r.code, r.day, r.num}), QzAccess::Success);
    } else if (k == 2) {
      ASSERT_EQ(c().Set(u"CODE", r.code), QzAccess::Success);
      ASSERT_EQ(c().Set(u"DAY", r.day), QzAccess::Success);
      ASSERT_EQ(c().Set(u"NUM", r.num), QzAccess::Success);
    } else {
      ASSERT_EQ(c().SetByKey(3, {r.per, r.at, r.k1}), QzAccess::Success);
    }
  }

  // The buffer against a model row, through every getter.
  void ExpectBuffer(const Row& r) {
    EXPECT_EQ(c().GetString(u"K1"), Stored(r.k1));
    EXPECT_EQ(c().GetDecimal(u"NUM"), r.num);
    // NUM has at most five digits and no decimals, so going through a double loses nothing.
    EXPECT_EQ(c().GetInt(u"NUM"), static_cast<int32_t>(r.num.ToDouble()));
    EXPECT_EQ(c().GetString(u"CODE"), Stored(r.code));
    EXPECT_EQ(c().GetDateTime(u"DAY"), r.day);
    EXPECT_EQ(c().GetDateTime(u"AT"), r.at);
    EXPECT_EQ(c().GetPeriod(u"PER"), r.per);
    EXPECT_EQ(c().GetDecimal(u"AMT"), r.amt);
    EXPECT_EQ(c().GetDecimal(u"WIDE"), r.wide) << c().GetDecimal(u"WIDE").ToString();
    EXPECT_EQ(c().GetString(u"MEMO"), Stored(r.memo));
    ByteArray bin = r.bin;
    // A binary column comes back at its full width: a value set as {0, 1} is read as those two
    // bytes and six zeros.
    bin.resize(8, 0);
    EXPECT_EQ(c().GetByteArray(u"BIN"), bin);
  }
  // The model row for what the buffer holds, found by its key 1 columns, or null when the model
  // has no such row. It says nothing of the other columns; ExpectBuffer compares those.
  const Row* Current() {
    const auto it = model_.find({c().GetString(u"K1"), c().GetDecimal(u"NUM")});
    return it == model_.end() ? nullptr : &it->second;
  }
  // Every row by key k, forward; checks each against the model and the backward walk.
  std::vector<Key1> Walk(int k) {
    // Gives the key 1 values in the order of key k. The order itself is not predicted by the
    // model: the test asks that both directions agree and that each row is known. Callers that
    // need completeness compare the size with the model's. It moves the cursor and overwrites the
    // buffer.
    std::vector<Key1> order;
    for (QzAccess s = c().ReadFirst(k); s == QzAccess::Success; s = c().ReadNext(k)) {
      const Row* r = Current();
      EXPECT_NE(r, nullptr);
      if (r == nullptr) return order;
      ExpectBuffer(*r);
      order.push_back(KeyOf(*r));
      // Stops a walk that never ends. With 10 rows in the model it gives up after the 12th row,
      // which still leaves the list too long for a size check to pass.
      if (order.size() > model_.size() + 1) break;
    }
    std::vector<Key1> back;
    for (QzAccess s = c().ReadLast(k); s == QzAccess::Success; s = c().ReadPrevious(k)) {
      const Row* r = Current();
      if (r == nullptr) break;
      back.push_back(KeyOf(*r));
      if (back.size() > model_.size() + 1) break;
    }
    // The backward walk is turned round so that it can be compared with the forward one entry by
    // entry.
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, order) << "key " << k << " backward";
    return order;
  }
  // The row beside `key` in `order`, against the one a step gave (none: NotFound).
  static void ExpectNeighbour(const std::vector<Key1>& order, const Key1& key, bool forward,
                              const std::optional<Key1>& got, const std::string& what) {
    // With the order A, B, C, a step forward from B wants C, and one forward from C wants none.
    // The key must be in the order, since its neighbours are taken from its place there.
    const auto at = std::find(order.begin(), order.end(), key);
    ASSERT_NE(at, order.end()) << what;
    std::optional<Key1> want;
    if (forward && at + 1 != order.end()) want = *(at + 1);
    if (!forward && at != order.begin()) want = *(at - 1);
    const auto show = [](const std::optional<Key1>& key) {
      return key ? platform::os::Utf16ToUtf8(u"[" + key->first + u"] ") + key->second.ToString()
                 : std::string("none");
    };
    EXPECT_TRUE(got == want) << what << (forward ? " next" : " previous") << " of " << show(key)
                             << ": " << show(got) << " for " << show(want) << " at "
                             << (at - order.begin()) << " of " << order.size();
  }
  // The model row that has the same key k as r, as a copy, so it stays valid when the model
  // changes. A plain search over all rows, since the map is sorted by key 1 alone.
  std::optional<Row> Holder(int k, const Row& r) const {
    for (const auto& [key, row] : model_)
      if (SameKey(k, row, r)) return row;
    return std::nullopt;
  }

  void Step(Values& v, int step);

  TestDir dir_;
  // Members are built in this order and destroyed in reverse: the connection needs the folder's
  // path, and the cursors below take the connection's address, so they must come after it.
  QzZWConnector connection_{platform::os::Utf8ToUtf16(dir_.path())};
  // Two cursors on the one table; each step runs on one of them, and each sees the other's
  // changes.
  DataTable t_{&connection_, u"BOOKS", u"DIFF", u"DIFF"};
  DataTable peer_{&connection_, u"BOOKS", u"DIFF", u"DIFF"};
  // The cursor that c() gives, chosen anew at the start of each step. The helpers go through c(),
  // so a whole step stays on one cursor.
  DataTable* cursor_ = &t_;
  DataTable& c() { return *cursor_; }
  std::map<Key1, Row> model_;
};

// Runs one random operation. All values come from v, but some draws happen only on certain
// branches or when the model has rows, so the course of a run depends on the table's state as well
// as on the seed.
void CursorAgainstModel::Step(Values& v, int step) {
  // About one step in four runs on the second cursor, so each often works on a table that the
  // other has changed since its last step.
  cursor_ = v.Pick(0, 3) == 0 ? &peer_ : &t_;
  const int op = v.Pick(0, 13);
  SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
  // Drawn for every operation, even where only some of its values are used.
  const Row r = v.MakeRow();
  const Row* existing = nullptr;
  // With rows in the model, two steps out of three aim at one of them; otherwise the operations
  // mostly meet keys that do not exist. The pointer leads into the map, so it must not be used
  // after that row is erased.
  if (!model_.empty() && v.Pick(0, 2) > 0) {
    auto it = model_.begin();
    std::advance(it, v.Pick(0, static_cast<int>(model_.size()) - 1));
    existing = &it->second;
  }
  switch (op) {
    case 0:
    case 1:
    case 2: {  // Write
      Fill(r);
      // All three keys are unique, so one match by any of them is enough for Write to be refused.
      const bool clash = Holder(1, r) || Holder(2, r) || Holder(3, r);
      const QzAccess s = c().Write();
      ASSERT_EQ(s, clash ? QzAccess::Duplicate : QzAccess::Success) << Show(r);
      // A refused write must leave the table as it was, so the model is not touched either.
      if (clash) break;
      model_[KeyOf(r)] = r;
      if (v.Pick(0, 3) == 0) {  // a step after a write seeks from the row written
        const int k = v.Pick(1, 3);
        const bool forward = v.Pick(0, 1) == 0;
        const QzAccess step = forward ? c().ReadNext(k) : c().ReadPrevious(k);
        const std::optional<Key1> got =
            step == QzAccess::Success ? std::optional<Key1>(KeyOf(*Current())) : std::nullopt;
        // Walk is called after the step, because it moves the cursor and would spoil the position
        // under test. The new row is already in its order.
        ExpectNeighbour(Walk(k), KeyOf(r), forward, got, "after a write, key " + std::to_string(k));
      }
      break;
    }
    case 3: {  // Read by each key
      const int k = v.Pick(1, 3);
      const Row target = existing ? *existing : r;
      SetKey(k, target);
      // Keys are unique, so the search in the model gives at most one row, and the buffer after
      // the read must match it in every column, not just those of the key.
      const std::optional<Row> holder = Holder(k, target);
      const QzAccess s = c().Read(k);
      ASSERT_EQ(s, holder ? QzAccess::Success : QzAccess::NotFound) << "key " << k << Show(target);
      if (holder) ExpectBuffer(*holder);
      break;
    }
    case 4:
    case 5: {  // Rewrite, keeping key 1 (other columns new)
      Row next = r;
      const Row base = existing ? *existing : r;
      next.k1 = base.k1;
      next.num = base.num;
      Fill(next);
      const bool there = model_.count(KeyOf(next)) > 0;
      bool clash = false;
      // The row being rewritten is left out of the search: it may keep its own values for keys 2
      // and 3 without clashing with itself.
      for (const auto& [key, row] : model_)
        if (key != KeyOf(next) && (SameKey2(row, next) || SameKey3(row, next))) clash = true;
      const QzAccess s = c().Rewrite();
      // A missing row comes before a clash: when key 1 names no row the answer is NotFound, even
      // if keys 2 or 3 belong to another row.
      const QzAccess want = !there  ? QzAccess::NotFound
                            : clash ? QzAccess::Duplicate
                                    : QzAccess::Success;
      ASSERT_EQ(s, want) << Show(next);
      if (want == QzAccess::Success) model_[KeyOf(next)] = next;
      break;
    }
    case 6: {  // Read a row, change a key-1 column, rewrite: goes by the new key
      if (!existing) break;
      const Row old = *existing;
      SetKey(1, old);
      ASSERT_EQ(c().Read(), QzAccess::Success);
      Row next = old;
      next.k1 = r.k1;
      ASSERT_EQ(c().Set(u"K1", next.k1), QzAccess::Success);
      ASSERT_EQ(c().Set(u"MEMO", r.memo), QzAccess::Success);
      next.memo = r.memo;
      // The old row is still in the table, and next keeps its CODE, DAY and NUM, so key 2 always
      // matches it. If the new K1 names no row the answer is NotFound, if it names a different row
      // it is Duplicate, and success is left for a K1 that is the same once stored.
      const bool there = model_.count(KeyOf(next)) > 0;
      bool clash = false;
      for (const auto& [key, row] : model_)
        if (key != KeyOf(next) && (SameKey2(row, next) || SameKey3(row, next))) clash = true;
      const QzAccess want = !there  ? QzAccess::NotFound
                            : clash ? QzAccess::Duplicate
                                    : QzAccess::Success;
      ASSERT_EQ(c().Rewrite(), want) << Show(next);
      if (want == QzAccess::Success) model_[KeyOf(next)] = next;
      break;
    }
    case 7: {  // Delete
      const bool there = model_.count(KeyOf(existing ? *existing : r)) > 0;
      // The row as stored, when key 1 names one: its other columns decide the other keys.
      const Row target = there ? model_.at(KeyOf(existing ? *existing : r)) : r;
      if (there && v.Pick(0, 2) == 0) {  // a step after a delete seeks from the row deleted
        const int k = v.Pick(1, 3);
        const bool forward = v.Pick(0, 1) == 0;
        // Taken before the delete, since the neighbours of the deleted row can be looked up only
        // in an order that still has it.
        const std::vector<Key1> before = Walk(k);
        // The walk has left another row in the buffer. All columns are filled, not only key 1,
        // because the step after the delete may go by key 2 or 3 and needs their values.
        Fill(target);
        ASSERT_EQ(c().Delete(), QzAccess::Success) << Show(target);
        // target is a copy, so erasing the entry here does not touch it, though existing may point
        // at the erased row.
        model_.erase(KeyOf(target));
        const QzAccess step = forward ? c().ReadNext(k) : c().ReadPrevious(k);
        const std::optional<Key1> got =
            step == QzAccess::Success ? std::optional<Key1>(KeyOf(*Current())) : std::nullopt;
        ExpectNeighbour(before, KeyOf(target), forward, got,
                        "after a delete, key " + std::to_string(k));
        break;
      }
      // Here only the key 1 columns are in the buffer, which must be enough for Delete to find the
      // row.
      SetKey(1, target);
      ASSERT_EQ(c().Delete(), there ? QzAccess::Success : QzAccess::NotFound) << Show(target);
      // Does nothing when the model has no such row, which is the NotFound case.
      model_.erase(KeyOf(target));
      break;
    }
    case 8: {  // Walks by each key, and steps from a row read by key
      const int k = v.Pick(1, 3);
      const std::vector<Key1> order = Walk(k);
      ASSERT_EQ(order.size(), model_.size()) << "key " << k;
      if (model_.empty()) {
        EXPECT_EQ(c().ReadFirst(k), QzAccess::NotFound);
        EXPECT_EQ(c().ReadLast(k), QzAccess::NotFound);
      }
      // The rest needs a row to start from. Without one the step ends after the walks.
      if (!existing) break;
      const size_t at = static_cast<size_t>(
          std::find(order.begin(), order.end(), KeyOf(*existing)) - order.begin());
      ASSERT_LT(at, order.size());
      const bool forward = v.Pick(0, 1) == 0;
      // From the row read, a step; from a buffer that holds its key, a seek past the key.
      const bool seek = v.Pick(0, 1) == 0;
      // The walks have moved the cursor, so the start is set again from the row's own key.
      SetKey(k, *existing);
      // Read makes the row the cursor's current one; without it the step has only key values in
      // the buffer. Both must give the same neighbour.
      if (!seek) {
        ASSERT_EQ(c().Read(k), QzAccess::Success);
      }
      const QzAccess s = forward ? c().ReadNext(k) : c().ReadPrevious(k);
      // In an order of 5 rows, a step forward from place 4 or back from place 0 has nowhere to go
      // and must give NotFound.
      const bool edge = forward ? at + 1 == order.size() : at == 0;
      ASSERT_EQ(s, edge ? QzAccess::NotFound : QzAccess::Success)
          << "key " << k << (forward ? " next" : " previous") << (seek ? " seek" : "") << " of "
          << Show(*existing);
      if (!edge) {
        const Key1& want = order[forward ? at + 1 : at - 1];
        const Row* got = Current();
        ASSERT_NE(got, nullptr);
        EXPECT_TRUE(KeyOf(*got) == want) << Show(*got);
        ExpectBuffer(model_.at(want));
      }
      break;
    }
    case 9: {  // RecordCount
      ASSERT_EQ(c().RecordCount(), static_cast<int32_t>(model_.size()));
      break;
    }
    case 10: {  // A query on a number or a date, walked by a key
      std::string q;
      std::function<bool(const Row&)> holds;
      const int column = v.Pick(0, 3);
      if (column < 3) {
        static const char* const names[] = {"NUM(", "AMT(", "WIDE("};
        // Picks the model value for the column named in the query, so the bound and the later
        // comparison use the same column.
        const auto value = [column](const Row& row) {
          return column == 0 ? row.num : column == 1 ? row.amt : row.wide;
        };
        const Decimal bound = value(r);
        // 0 is greater than, 1 is less than, 2 is equal.
        const int form = v.Pick(0, 2);
        std::string text = bound.ToString();
        // Only the query's text loses the sign; the model goes on comparing with bound as drawn.
        if (text == "-0") text = "0";
        q = std::string(names[column]) + (form == 0 ? ">" : form == 1 ? "<" : ":") + text + ")";
        // Captured by value, because the predicate is called after this block, and with it bound,
        // form and value, is gone.
        holds = [=](const Row& row) {
          const Decimal x = value(row);
          return form == 0 ? x > bound : form == 1 ? x < bound : x == bound;
        };
      } else {
        DateTime from = r.day, to = v.MakeRow().day;
        // The two days are drawn separately, so they are put in order to make a range with its
        // start first.
        if (to < from) std::swap(from, to);
        const bool range = v.Pick(0, 1) == 0;
        char text[64];
        // Dates are written day first: 29 February 2024 becomes DAY(29/02/2024). Both ends of a
        // range belong to it, as the predicate below has it.
        if (range) {
          std::snprintf(text, sizeof text, "DAY(%02d/%02d/%d..%02d/%02d/%d)", from.Day(),
                        from.Month(), from.Year(), to.Day(), to.Month(), to.Year());
        } else {
          std::snprintf(text, sizeof text, "DAY(%02d/%02d/%d)", from.Day(), from.Month(),
                        from.Year());
        }
        q = text;
        holds = [=](const Row& row) {
          return range ? from <= row.day && row.day <= to : row.day == from;
        };
      }
      SCOPED_TRACE(q);
      size_t want = 0;
      for (const auto& [key, row] : model_) want += holds(row) ? 1 : 0;
      ASSERT_EQ(c().SetQuery(platform::os::Utf8ToUtf16(q), true), QzAccess::Success);
      // While a query is set, the count covers only the rows it selects.
      EXPECT_EQ(c().RecordCount(), static_cast<int32_t>(want));
      const int k = v.Pick(1, 3);
      const bool forward = v.Pick(0, 1) == 0;
      size_t seen = 0;
      for (QzAccess s = forward ? c().ReadFirst(k) : c().ReadLast(k); s == QzAccess::Success;
           s = forward ? c().ReadNext(k) : c().ReadPrevious(k)) {
        const Row* got = Current();
        ASSERT_NE(got, nullptr);
        ExpectBuffer(*got);
        EXPECT_TRUE(holds(*got)) << Show(*got);
        // Keeps a walk that repeats rows from running on without end; the comparison with want
        // then fails.
        if (++seen > model_.size()) break;
      }
      EXPECT_EQ(seen, want) << "key " << k << (forward ? " forward" : " backward");
      if (existing) {  // a keyed read sees only the rows the query selects
        const int by = v.Pick(1, 3);
        // By any of the keys, a row outside the query must read as missing even though it is in
        // the table.
        SetKey(by, *existing);
        EXPECT_EQ(c().Read(by), holds(*existing) ? QzAccess::Success : QzAccess::NotFound)
            << "key " << by << " " << Show(*existing);
      }
      // Later steps on this cursor expect to see all rows, so the query must not outlive the step.
      ASSERT_EQ(c().ClearQuery(), QzAccess::Success);
      break;
    }
    case 11: {                                                          // Close and reopen
      // Only this cursor closes; the other stays open on the table. After the reopening the count
      // must be that of the model, so every earlier change has to have survived.
      ASSERT_EQ(c().CloseTable(v.Pick(0, 1) == 0), QzAccess::Success);  // clearing or not
      ASSERT_EQ(c().OpenTable({}), QzAccess::Success);
      ASSERT_EQ(c().RecordCount(), static_cast<int32_t>(model_.size()));
      break;
    }
    case 12: {  // Index checks and rebuilds
      // Checked before the rebuild as well as after it, so damage from earlier steps is not hidden
      // by the rebuild.
      ASSERT_EQ(c().ValidateIndex(), QzAccess::Success);
      if (v.Pick(0, 1)) {
        ASSERT_EQ(c().RebuildIndex(), QzAccess::Success);
      }
      ASSERT_EQ(c().ValidateIndex(), QzAccess::Success);
      break;
    }
    default: {  // Read by key 1 through a changed buffer, then ReadNext from it
      const Row target = existing ? *existing : r;
      SetKey(1, target);
      const bool there = model_.count(KeyOf(target)) > 0;
      // Always by key 1, where the earlier read case picks any key, so this makes key 1 reads more
      // frequent.
      ASSERT_EQ(c().Read(1), there ? QzAccess::Success : QzAccess::NotFound);
      if (there) ExpectBuffer(model_.at(KeyOf(target)));
      break;
    }
  }
}

// An unset variable gives the fallback. One that is set but holds no number gives 0 through atoi,
// which for the step count means no steps at all.
int FromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : fallback;
}

TEST_P(CursorAgainstModel, AgreesWithTheModel) {
  const int steps = FromEnvironment("MEROVANE_DIFF_STEPS", 800);
  Values values(GetParam());
  // A failed ASSERT leaves only Step, so the loop asks HasFailure itself. It stops at the first
  // bad step, because the model and the table may differ from there on and further failures would
  // say little.
  for (int step = 0; step < steps && !HasFailure(); ++step) Step(values, step);
  // A last full check by every key.
  for (const int k : {1, 2, 3}) EXPECT_EQ(Walk(k).size(), model_.size()) << "key " << k;
  if (std::getenv("MEROVANE_DIFF_SEEDS") != nullptr)
    std::printf("seed %u: %d steps, %zu rows at the end\n", GetParam(), steps, model_.size());
  EXPECT_EQ(c().ValidateIndex(), QzAccess::Success);
}

// One seed for each test instance, in sequence: by default 1 to 6. With a first seed of 40 and a
// count of 3 they are 40, 41 and 42, so a single failing seed can be run again with a count of 1.
std::vector<uint32_t> Seeds() {
  const int count = FromEnvironment("MEROVANE_DIFF_SEEDS", 6);
  const int first = FromEnvironment("MEROVANE_DIFF_FIRST", 1);
  std::vector<uint32_t> seeds;
  // A negative count is taken as 0 here, since converted to size_t it would ask for a huge
  // reservation.
  seeds.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) seeds.push_back(static_cast<uint32_t>(first + i));
  return seeds;
}

INSTANTIATE_TEST_SUITE_P(Seeds, CursorAgainstModel, ::testing::ValuesIn(Seeds()));

}  // namespace
}  // namespace merovane
