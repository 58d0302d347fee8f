// A differential test of what a view selects. Seeded random rows (blanks, negative and short
// numbers, any bytes in a binary column) and seeded random queries of every form of the query
// language meet three readers of the same parsed criteria:
//
//   the plain walk    the table itself, walked in key order, each row given to the row test
//   the view          the query view with every shortcut: key screening, kept seek positions
//   the slow view     a view over the same criteria that screens no key
//
// Both views must give exactly the rows of the plain walk, in every key's order, forward and
// back, in their counts, and from a seek on any entry's key or part of it. By default a few
// seeds run; VIEW_DIFFERENTIAL_SEEDS=first:count runs as many as wanted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/os/codepage.h"
#include "platform/os/utf.h"
#include "platform/xbase/context_setup.h"
#include "storage/definition/tests/ddf_builder.h"
#include "storage/table/codebase_tb.h"
#include "storage/view/query_view.h"
#include "storage/view/row_test.h"
#include "test_dir.h"

namespace merovane {
namespace {

namespace xb = platform::xbase;
using testing::Binary;
using testing::Date;
using testing::Numeric;
using testing::PeriodField;
using testing::Text;

// ID number(4), NAME text(6), AMT number(7, 2), DAY date, PER period, BLOB binary(4),
// CODE text(2). Every key ends with ID, so that none refuses a row.
constexpr int kRows = 48;
std::unique_ptr<DDFFmt> Definition() {
  return testing::MakeDDF(
      {Numeric(u"ID", 4, 0), Text(u"NAME", 6), Numeric(u"AMT", 7, 2), Date(u"DAY", 0),
       PeriodField(u"PER"), Binary(u"BLOB", 4), Text(u"CODE", 2)},
      {{1}, {2, 1}, {4, 5, 1}, {7, 6, 2, 1}, {5, 3, 1}}, u"DIFF");
}
constexpr int32_t kKeys = 5;

// The same criteria without the key screen: every row is read and tested.
class UnscreenedCriteria final : public RowCriteria {
 public:
  explicit UnscreenedCriteria(CBQRYSTMT* criteria) : criteria_(criteria) {}
  ~UnscreenedCriteria() override { Ex_DestroyQRYSTMT(&criteria_); }
  UnscreenedCriteria(const UnscreenedCriteria&) = delete;
  UnscreenedCriteria& operator=(const UnscreenedCriteria&) = delete;
  bool Matches(CodeBaseTB& table) override { return MatchCriteriaRow(criteria_, &FieldOf, &table); }
  static xb::FIELD4* FieldOf(const void* owner, uint32_t no) {
    return static_cast<const CodeBaseTB*>(owner)->GetField(no);
  }

 private:
  CBQRYSTMT* criteria_;
};

// Seeded rows and queries.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  bool OneIn(int n) { return Pick(1, n) == 1; }
  template <size_t N>
  const char* From(const char* const (&items)[N]) {
    return items[Pick(0, static_cast<int>(N) - 1)];
  }

  std::u16string Letters(int most) {
    static const char16_t kLetters[] = u"ABa許 ";
    std::u16string text;
    for (int i = Pick(0, most); i > 0; --i) text += kLetters[Pick(0, 4)];
    return text;
  }

  // A number of two decimals in one of the forms that writers leave.
  std::string Amount(int width) {
    if (OneIn(12)) return std::string(static_cast<size_t>(width), ' ');
    const long long value = OneIn(2) ? Pick(-300, 300) : Pick(-9999999, 9999999);
    const long long magnitude = value < 0 ? -value : value;
    const char* sign = value < 0 ? "-" : OneIn(8) ? "" : "+";
    char text[64];
    switch (Pick(0, 3)) {
      case 0:  // zero-filled
        std::snprintf(text, sizeof text, "%s%07lld.%02lld", sign, magnitude / 100, magnitude % 100);
        break;
      case 1:  // short, blank-padded on the right
        std::snprintf(text, sizeof text, "%s%lld.%02lld", sign, magnitude / 100, magnitude % 100);
        break;
      case 2:  // right-aligned with blanks
        std::snprintf(text, sizeof text, "%*s%lld.%lld", 2, sign, magnitude / 100,
                      magnitude % 100 / 10);
        break;
      default:  // -0 now and then
        std::snprintf(text, sizeof text, "%s%07lld.%02lld", OneIn(3) ? "-" : sign,
                      OneIn(3) ? 0 : magnitude / 100, OneIn(3) ? 0 : magnitude % 100);
        break;
    }
    std::string stored = text;
    stored.resize(static_cast<size_t>(width), ' ');
    return stored;
  }

  std::string Day() {
    if (OneIn(10)) return "        ";
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", Pick(2023, 2025), Pick(1, 12), Pick(1, 28));
    return text;
  }
  std::u16string Period() {
    if (OneIn(10)) return u"      ";
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d", Pick(2023, 2025), Pick(1, 13));
    return platform::os::Utf8ToUtf16(text);
  }

  static std::string Wide(std::u16string text, size_t units) {
    text.resize(units, u' ');
    return std::string(reinterpret_cast<const char*>(text.data()), units * 2);
  }

  std::string RawRecord(int id) {
    char number[16];
    std::snprintf(number, sizeof number, "+%04d", id);
    std::string raw = number;
    raw += Wide(Letters(6), 6);
    raw += Amount(11);
    raw += Day();
    raw += Wide(Period(), 6);
    for (int i = 0; i < 4; ++i) raw += static_cast<char>(OneIn(3) ? ' ' : Pick(0, 255));
    raw += Wide(Letters(2), 2);
    return raw;
  }

  // A value or a mask of one column, in the forms the query language has.
  std::string NameValue() {
    std::string name = platform::os::Utf16ToUtf8(Letters(4));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty() || name.front() == ' ' || OneIn(3)) return "'" + name + "'";
    return name;
  }
  std::string NameItem() {
    std::string a = NameValue(), b = NameValue();
    switch (Pick(0, 12)) {
      case 0: return a;
      case 1: return a + ".." + b;
      case 2: return a + "..";
      case 3: return ".." + a;
      case 4: return ">" + a;
      case 5: return "<" + a;
      case 6: return ":" + Mask();
      case 7: return ":*" + Mask() + "*";
      case 8: return ":*" + Mask();
      case 9: return ":E'" + platform::os::Utf16ToUtf8(Letters(3)) + "'";
      case 10: return ":E'*" + platform::os::Utf16ToUtf8(Letters(2)) + "'";
      case 11: return ":" + Mask() + ":" + Mask();
      default: return a + ":" + Mask();
    }
  }
  std::string Mask() {
    static const char* const kParts[] = {"A", "B", "a", "許", "?", "*", "AB", "?A"};
    std::string mask;
    for (int i = Pick(1, 3); i > 0; --i) mask += From(kParts);
    return mask;
  }

  std::string Number(int decimals) {
    const int whole = OneIn(2) ? Pick(0, 3) : Pick(0, 99999);
    std::string text =
        (OneIn(3) ? "-" : "") + std::string(OneIn(8) ? "00" : "") + std::to_string(whole);
    if (decimals > 0 && OneIn(2)) text += "." + std::to_string(Pick(0, 99));
    if (OneIn(10)) text = OneIn(2) ? ".5" : "-0";
    return text;
  }
  std::string NumberItem(int decimals) {
    std::string a = Number(decimals), b = Number(decimals);
    switch (Pick(0, 6)) {
      case 0: return a;
      case 1: return a + ".." + b;
      case 2: return a + "..";
      case 3: return ".." + a;
      case 4: return ">" + a;
      case 5: return "<" + a;
      default: return ":" + a;
    }
  }

  std::string DateValue() {
    char text[32];
    const int year = Pick(2023, 2025), month = Pick(1, 12), day = Pick(1, 28);
    switch (Pick(0, 7)) {
      case 0: std::snprintf(text, sizeof text, "%02d/%02d/%d", day, month, year); break;
      case 1: std::snprintf(text, sizeof text, "%02d/%d", month, year); break;
      case 2: std::snprintf(text, sizeof text, "%d", year); break;
      case 3:
        std::snprintf(text, sizeof text, "%c%d/%d", OneIn(2) ? 'Q' : 'q', Pick(1, 4), year);
        break;
      case 4: std::snprintf(text, sizeof text, "H%d/%d", Pick(1, 2), year); break;
      case 5: std::snprintf(text, sizeof text, "W%d/%d", Pick(1, 52), year); break;
      case 6: std::snprintf(text, sizeof text, "D%03d/%d", Pick(1, 365), year); break;
      default: std::snprintf(text, sizeof text, "%s/%d", OneIn(2) ? "Mar" : "March", year); break;
    }
    return text;
  }
  std::string DateItem() {
    std::string a = DateValue(), b = DateValue();
    char mask[32];
    switch (Pick(0, 6)) {
      case 0: return a;
      case 1: return a + ".." + b;
      case 2: return ">" + a;
      case 3: return "<" + a;
      case 4: return a + "..";
      case 5:
        std::snprintf(mask, sizeof mask, ":?\?/%02d/%s", Pick(1, 12), OneIn(2) ? "????" : "2024");
        return mask;
      default:
        std::snprintf(mask, sizeof mask, ":?\?/?\?/%d:?\?/%02d/????", Pick(2023, 2025),
                      Pick(1, 12));
        return mask;
    }
  }

  std::string PeriodItem() {
    char a[16], b[16];
    const int year = Pick(2023, 2025);
    std::snprintf(a, sizeof a, "%02d/%d", Pick(1, 13), year);
    std::snprintf(b, sizeof b, "%02d/%d", Pick(1, 13), OneIn(2) ? year : Pick(2023, 2025));
    switch (Pick(0, 5)) {
      case 0: return a;
      case 1: return std::string(a) + ".." + b;
      case 2: return std::to_string(year);
      case 3: return OneIn(2) ? ":?/" + std::to_string(year) : ":?\?/" + std::to_string(year);
      case 4: return std::string(">") + a;
      default: return std::string("<") + a;
    }
  }

  // Items joined by or and and.
  std::string Items(const std::function<std::string()>& item) {
    std::string text = item();
    for (int i = OneIn(2) ? 0 : Pick(1, 3); i > 0; --i)
      text += From({", ", " | ", ", ", " & ", " ^ "}) + item();
    return text;
  }

  std::string Query() {
    std::vector<int> columns = {0, 1, 2, 3, 4, 5, 6};
    std::shuffle(columns.begin(), columns.end(), engine_);
    columns.resize(static_cast<size_t>(OneIn(3) ? Pick(2, 3) : 1));
    std::string text;
    for (const int column : columns) {
      if (!text.empty()) text += " ";
      switch (column) {
        case 0: text += "ID(" + Items([&] { return NumberItem(0); }) + ")"; break;
        case 1: text += "NAME(" + Items([&] { return NameItem(); }) + ")"; break;
        case 2: text += "AMT(" + Items([&] { return NumberItem(2); }) + ")"; break;
        case 3: text += "DAY(" + Items([&] { return DateItem(); }) + ")"; break;
        case 4: text += "PER(" + Items([&] { return PeriodItem(); }) + ")"; break;
        case 5: text += "BLOB()"; break;
        default:
          text += "CODE(" + Items([&] {
                    static const char* const kCodes[] = {"A",  "B",    "'A '", "' '",
                                                         "AB", ":?A",  ":A",   ">A",
                                                         "<B", "A..B", ":*B*", "'a'..'B'"};
                    return std::string(From(kCodes));
                  }) +
                  ")";
          break;
      }
    }
    return text;
  }

 private:
  std::mt19937 engine_;
};

int CurrentId(CodeBaseTB& table) {
  xb::FIELD4* field = table.GetField(1);
  return std::atoi(std::string(xb::f4ptr(field), xb::f4len(field)).c_str());
}

// An entry of a key's order: its row, its key bytes and whether the criteria pass the row.
struct Entry {
  int id;
  std::string key;
  bool passes;
};

class ViewDifferential : public ::testing::Test {
 protected:
  void SetUp() override {
    code_ = xb::InitTBCode4(false, true, 0);
    table_ = std::make_unique<CodeBaseTB>(code_, path_.c_str());
    ASSERT_EQ(table_->Open(ddf_.get()), kTbOk);
  }
  void TearDown() override {
    table_.reset();
    xb::UnInitCode4(code_);
  }

  void Fill(Random& random) {
    for (int id = 1; id <= kRows; ++id) {
      const std::string raw = random.RawRecord(id);
      ASSERT_EQ(table_->WriteRec(raw.data(), static_cast<uint32_t>(raw.size()), true), kTbOk);
    }
  }

  // The plain walk: key k's order on the table itself, each row tested by the row test.
  std::vector<Entry> Order(int32_t k, const CBQRYSTMT* criteria) {
    return Order(*table_, k, criteria);
  }
  std::vector<Entry> Order(CodeBaseTB& table, int32_t k, const CBQRYSTMT* criteria) {
    std::vector<Entry> order;
    EXPECT_EQ(table.SelectKeyIndex(k), k);
    std::u16string record(ddf_->GetRecSize() + 8, u'\0');
    for (int32_t rc = table.FindFirst(); rc == 0; rc = table.FindNext()) {
      EXPECT_EQ(table.GetDataRecord(record.data(), ddf_.get()), kTbOk);
      char* key = nullptr;
      uint32_t length = 0;
      EXPECT_EQ(
          table.GetKeyRecord(static_cast<uint32_t>(k), record.data(), &key, &length, ddf_.get()),
          kTbOk);
      order.push_back({CurrentId(table), std::string(key, length),
                       MatchCriteriaRow(criteria, &UnscreenedCriteria::FieldOf, &table)});
      table.FreeBlock(key, (ddf_->GetDDFKeySet(static_cast<uint32_t>(k))->ulKeyLen + 1) * 2);
    }
    return order;
  }

  static std::vector<int> Passing(const std::vector<Entry>& order, bool forward) {
    std::vector<int> ids;
    for (const Entry& e : order)
      if (e.passes) ids.push_back(e.id);
    if (!forward) std::reverse(ids.begin(), ids.end());
    return ids;
  }

  static std::vector<int> Walk(CodeBaseTB& view, bool forward) {
    std::vector<int> ids;
    for (int32_t rc = forward ? view.FindFirst() : view.FindLast(); rc == 0;
         rc = forward ? view.FindNext() : view.FindPrev())
      ids.push_back(CurrentId(view));
    return ids;
  }

  // What a seek for `key` should give in `order`: FindNext, FindPrev, FindRec; 0 for none.
  struct Sought {
    int next, prev, rec;
  };
  static Sought Expect(const std::vector<Entry>& order, const std::string& key) {
    size_t at = 0;
    while (at < order.size() && order[at].key.compare(0, key.size(), key) < 0) ++at;
    const bool exact = at < order.size() && order[at].key.compare(0, key.size(), key) == 0;
    Sought s{0, 0, 0};
    for (size_t i = exact ? at + 1 : at; i < order.size() && s.next == 0; ++i)
      if (order[i].passes) s.next = order[i].id;
    for (size_t i = at; i > 0 && s.prev == 0; --i)
      if (order[i - 1].passes) s.prev = order[i - 1].id;
    if (exact && order[at].passes) s.rec = order[at].id;
    return s;
  }
  static int Id(CodeBaseTB& view, int32_t rc) { return rc == 0 ? CurrentId(view) : 0; }

  // Every reading of one view against the plain walk's orders.
  void Compare(CodeBaseTB& view, const std::vector<std::vector<Entry>>& orders, Random& random,
               const char* which) {
    SCOPED_TRACE(which);
    for (int32_t k = 1; k <= kKeys; ++k) {
      SCOPED_TRACE("key " + std::to_string(k));
      const std::vector<Entry>& order = orders[static_cast<size_t>(k - 1)];
      ASSERT_EQ(view.SelectKeyIndex(k), k);
      EXPECT_EQ(Walk(view, true), Passing(order, true));
      EXPECT_EQ(Walk(view, false), Passing(order, false));
      uint32_t count = 0;
      ASSERT_EQ(view.GetRecordCount(&count), kTbOk);
      EXPECT_EQ(count, Passing(order, true).size());
      // Seeks on an entry's whole key or a part of it, and on a key between entries; each
      // followed by a few steps either way.
      for (int s = 0; s < 6; ++s) {
        std::string key = order[static_cast<size_t>(random.Pick(0, kRows - 1))].key;
        if (random.OneIn(3)) key.resize(static_cast<size_t>(random.Pick(1, int(key.size()))));
        if (random.OneIn(4)) key.back() = static_cast<char>(key.back() + 1);
        const Sought expected = Expect(order, key);
        const int32_t length = static_cast<int32_t>(key.size());
        SCOPED_TRACE("seek " + std::to_string(s));
        EXPECT_EQ(Id(view, view.FindNext(key.data(), length)), expected.next) << "FindNext";
        EXPECT_EQ(Id(view, view.FindPrev(key.data(), length)), expected.prev) << "FindPrev";
        const int32_t found = view.FindRec(key.data(), length);
        EXPECT_EQ(Id(view, found), expected.rec) << "FindRec";
        if (found != 0) continue;
        // From the row found, steps either way, off either end too. Off the end the next
        // step back starts from the last entry; off the start the view stays on the row it
        // stood on, as a plain table stays on its first row, and the next step on starts from
        // there.
        const int size = static_cast<int>(order.size());
        int place = 0;  // an entry of the order, or size when off the end
        while (order[static_cast<size_t>(place)].id != expected.rec) ++place;
        for (int step = 0; step < 8; ++step) {
          const bool forward = random.OneIn(2);
          int want = 0;
          if (forward) {
            int j = place + 1;
            while (j < size && !order[static_cast<size_t>(j)].passes) ++j;
            place = std::min(j, size);
          } else {
            int j = place - 1;
            while (j >= 0 && !order[static_cast<size_t>(j)].passes) --j;
            if (j >= 0) {
              place = j;
              want = order[static_cast<size_t>(j)].id;
            }
          }
          if (forward && place < size) want = order[static_cast<size_t>(place)].id;
          const int32_t rc = forward ? view.FindNext() : view.FindPrev();
          ASSERT_EQ(Id(view, rc), want) << "step " << step << (forward ? " on" : " back");
        }
      }
    }
  }

  // Another context rewrites a few rows while the view stands on a row of key k; the view's
  // next step (or step back) must go on from the key it stood on, over the rows as they now
  // stand.
  void ChangeUnderTheView(CodeBaseTB& view, const CBQRYSTMT* criteria, Random& random) {
    const int32_t k = random.Pick(1, kKeys);
    SCOPED_TRACE("change under key " + std::to_string(k));
    const std::vector<Entry> before = Order(k, criteria);
    const std::vector<int> passing = Passing(before, true);
    if (passing.empty()) return;
    const int stood = passing[static_cast<size_t>(random.Pick(0, int(passing.size()) - 1))];
    std::string key;
    for (const Entry& e : before)
      if (e.id == stood) key = e.key;
    ASSERT_EQ(view.SelectKeyIndex(k), k);
    ASSERT_EQ(view.FindRec(key.data(), static_cast<int32_t>(key.size())), kTbOk);
    ASSERT_EQ(CurrentId(view), stood);

    // Another context rewrites rows, the one stood on among them now and then, and a row that
    // moves no key, so that the counter moves in any case; it also reads the new order.
    std::vector<Entry> after;
    xb::CODE4* other_code = xb::InitTBCode4(false, true, 0);
    {
      CodeBaseTB other(other_code, path_.c_str());
      ASSERT_EQ(other.Open(ddf_.get()), kTbOk);
      std::vector<int> changed;
      for (int n = random.Pick(0, 3); n > 0; --n)
        changed.push_back(random.OneIn(3) ? stood : random.Pick(1, kRows));
      for (int32_t rc = other.FindFirst(); rc == 0; rc = other.FindNext()) {
        std::string raw(other.GetRecLen(), ' ');
        char* at = raw.data();
        ASSERT_EQ(other.ReadRec(&at), kTbOk);
        if (std::find(changed.begin(), changed.end(), CurrentId(other)) != changed.end())
          raw = random.RawRecord(CurrentId(other));
        else if (CurrentId(other) != 1)
          continue;
        ASSERT_EQ(other.WriteRec(raw.data(), static_cast<uint32_t>(raw.size()), false), kTbOk);
      }
      after = Order(other, k, criteria);
    }
    xb::UnInitCode4(other_code);

    const bool forward = random.OneIn(2);
    std::vector<int> expected;
    for (const Entry& e : after)
      if (e.passes && (forward ? e.key > key : e.key < key)) expected.push_back(e.id);
    if (!forward) std::reverse(expected.begin(), expected.end());
    std::vector<int> got;
    for (int32_t rc = forward ? view.FindNext() : view.FindPrev(); rc == 0;
         rc = forward ? view.FindNext() : view.FindPrev())
      got.push_back(CurrentId(view));
    EXPECT_EQ(got, expected) << (forward ? "on" : "back") << " from " << stood;
  }

  TestDir dir_;
  std::unique_ptr<DDFFmt> ddf_ = Definition();
  std::u16string path_ = platform::os::Utf8ToUtf16(dir_ / "diff.dbf");
  xb::CODE4* code_ = nullptr;
  std::unique_ptr<CodeBaseTB> table_;
};

TEST_F(ViewDifferential, ViewsSelectWhatThePlainWalkSelects) {
  uint32_t first = 1, count = 3;
  if (const char* seeds = std::getenv("VIEW_DIFFERENTIAL_SEEDS"))
    std::sscanf(seeds, "%u:%u", &first, &count);
  int parsed = 0, tried = 0, selective = 0;
  for (uint32_t seed = first; seed < first + count; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TearDown();
    std::remove((dir_ / "diff.dbf").c_str());
    std::remove((dir_ / "diff.cdx").c_str());
    SetUp();
    Random random(seed);
    Fill(random);
    for (int q = 0; q < 40; ++q) {
      const std::string text = random.Query();
      SCOPED_TRACE(text);
      ++tried;
      const std::u16string query = platform::os::Utf8ToUtf16(text);
      CBQRYSTMT* criteria = Gen_CBQRYSTMT(query.c_str(), ddf_.get(), true);
      if (criteria == nullptr) continue;
      ++parsed;
      // The slow view's criteria, which it owns once it is open.
      auto slow_criteria = std::make_unique<UnscreenedCriteria>(criteria);
      std::vector<std::vector<Entry>> orders;
      for (int32_t k = 1; k <= kKeys; ++k) orders.push_back(Order(k, criteria));
      const size_t passing = Passing(orders[0], true).size();
      if (passing > 0 && passing < kRows) ++selective;
      if (std::getenv("VIEW_DIFFERENTIAL_SHOW")) std::printf("%zu %s\n", passing, text.c_str());

      std::unique_ptr<CodeBaseTB> view(
          OpenQueryView(table_.get(), path_.c_str(), query.c_str(), ddf_.get()));
      ASSERT_NE(view, nullptr);
      Compare(*view, orders, random, "view");

      CodeBaseTB slow(code_, path_.c_str());
      ASSERT_EQ(slow.OpenView(table_.get(), slow_criteria.get()), kTbOk);
      static_cast<void>(slow_criteria.release());
      Compare(slow, orders, random, "slow view");
      if (q % 4 == 0) ChangeUnderTheView(*view, criteria, random);
      if (q % 4 == 2) ChangeUnderTheView(slow, criteria, random);
      if (HasFailure()) return;
    }
  }
  std::printf("view differential: %d queries, %d parsed, %d selective, seeds %u..%u\n", tried,
              parsed, selective, first, first + count - 1);
  // Most queries parse, and most of those that do select some rows but not all.
  EXPECT_GT(parsed, tried / 3);
  EXPECT_GT(selective, parsed / 3);
}

}  // namespace
}  // namespace merovane
