// A seeded run of appends, key rewrites, deletes, seeks, steps, rebuilds and reopens over
// one-field keys that press on the index's packing (long shared prefixes, keys that differ in
// one byte of an eight-byte word, blank padding, the longest key of the block size, many
// duplicates), checked after every operation against a model of the rows and of each tag.
//
// KESTRION_DIFF_SEEDS (a count of seeds from the fixed one on) and KESTRION_DIFF_OPS (a factor
// on the operations of each run) make longer runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"

namespace platform::xbase {
namespace {

// kMixed has to stay last: NewKey turns a draw of 0 to 2 into one of the three values before it.
enum class Keys { kPrefix, kWordByte, kBlanks, kMixed };

struct Shape {
  uint32_t block_size;
  uint16_t key_length;
  Keys keys;
  bool unique;     // the tag on K refuses duplicates
  int filler;      // rows appended before the run, to widen the record numbers
  int operations;  // at factor 1
  int check_every;
};

using Entry = std::pair<std::string, uint32_t>;  // key, record number
using Entries = std::set<Entry>;

// An unset or empty variable gives `otherwise`; text that does not start with a number gives 0, as
// atol does.
long EnvNumber(const char* name, long otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atol(text) : otherwise;
}

// Runs one shape with one seed. Each operation goes to the engine first, then the model predicts
// the result, and the model changes only once the engine has agreed. The random draws decide every
// choice, so the same shape, seed and factor replay the same run.
class DiffRun {
 public:
  DiffRun(const Shape& shape, uint32_t seed, long factor)
      : shape_(shape), random_(seed), operations_(shape.operations * factor) {}

  void Run(const std::string& path) {
    path_ = path;
    code_ = std::make_unique<Context>(shape_.block_size == 4096);
    const FIELD4INFO fields[] = {
        {"K", 'C', shape_.key_length, 0, 0}, {"N", 'N', 9, 0, 0}, {nullptr, 0, 0, 0, 0}};
    // DOWN leaves out deleted rows and reads backwards; KEYS holds every row in ascending order
    // and is the one tag that can refuse a duplicate.
    const TAG4INFO tags[] = {
        {"DOWN", "K", ".NOT. DELETED()", 0, 1},
        {"KEYS", "K", nullptr, static_cast<int16_t>(shape_.unique ? r4unique : 0), 0},
        {nullptr, nullptr, nullptr, 0, 0}};
    data_ = d4create(code_->get(), path.c_str(), fields, tags);
    ASSERT_NE(data_, nullptr) << (*code_)->errorCode;
    SelectRandomTag();
    // An ASSERT in a helper returns from that helper alone, so the loops here test for a fatal
    // failure themselves before going on.
    for (int i = 0; i < shape_.filler && !::testing::Test::HasFatalFailure(); ++i) Append();
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(d4check(data_), 0);
    for (long i = 0; i < operations_ && !::testing::Test::HasFatalFailure(); ++i) {
      const int choice = static_cast<int>(random_() % 100);
      SCOPED_TRACE("operation " + std::to_string(i) + ", choice " + std::to_string(choice));
      // With no rows yet the choice falls to Append, since Rewrite and Delete draw a record number
      // with Below(rows_.size()), which would divide by zero.
      if (choice < 35 || rows_.empty())
        Append();
      else if (choice < 50)
        Rewrite();
      else if (choice < 60)
        Delete();
      else if (choice < 78)
        SeekAndStep();
      else if (choice < 85)
        Step();
      else if (choice < 92)
        Edge();
      else if (choice < 94)
        Rebuild();
      else if (choice < 96)
        Reopen();
      else
        SelectRandomTag();
      if (::testing::Test::HasFatalFailure()) return;
      if (i % shape_.check_every == 0) {
        ASSERT_EQ(d4check(data_), 0);
      }
    }
    ASSERT_EQ(d4check(data_), 0);
    // The tag is selected directly here, without selected_; WalkAll sets selected_ from the tag's
    // alias.
    for (const char* name : {"KEYS", "DOWN"}) {
      d4tagSelect(data_, Tag(data_, name));
      WalkAll(true);
      WalkAll(false);
    }
    ASSERT_EQ(d4close(data_), 0);
  }

 private:
  // A number from 0 to n - 1; n must not be 0. The plain remainder of mt19937 gives the same draws
  // with any standard library, which its distributions do not promise.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

  // A new key of the run's shape; now and then an existing one again.
  std::string NewKey() {
    const uint32_t length = shape_.key_length;
    // One draw in three repeats the key of a random row, deleted ones included. That builds runs
    // of duplicates, and refusals where KEYS is unique.
    if (!rows_.empty() && Below(3) == 0) return rows_[Below(rows_.size())].key;
    Keys keys = shape_.keys;
    if (keys == Keys::kMixed) keys = static_cast<Keys>(Below(3));
    std::string key;
    switch (keys) {
      case Keys::kPrefix: {
        // One long prefix shared by all, then a short tail from a few letters.
        const uint32_t tail = 1 + Below(std::min<uint32_t>(length, 3));
        key.assign(length - tail, 'P');
        for (uint32_t i = 0; i < tail; ++i) key += static_cast<char>('a' + Below(3));
        break;
      }
      case Keys::kWordByte: {
        // All alike but for a byte or two at the first or last place of an eight-byte word.
        key.assign(length, 'W');
        for (int changes = 1 + static_cast<int>(Below(2)); changes > 0; --changes) {
          // For a length of 17 there are three words, starting at 0, 8 and 16. The last place of
          // the third would be 23, past the end, so it is pulled back to 16.
          uint32_t at = 8 * Below((length + 7) / 8) + (Below(2) == 0 ? 0 : 7);
          if (at >= length) at = length - 1;
          // Values on both sides of 'W'. The two from 0x80 up sort last only when bytes compare as
          // unsigned, which is how std::string in the model compares them.
          static const char kBytes[] = {'V', 'X', '\x01', '\x7f', '\x80', '\xfe'};
          key[at] = kBytes[Below(sizeof kBytes)];
        }
        break;
      }
      default: {
        // A short text, blanks inside and bytes below the blank, padded with blanks.
        const uint32_t used = Below(3) == 0 ? length : Below(std::min<uint32_t>(length, 12) + 1);
        static const char kBytes[] = {'A', 'B', ' ', '\x1f', '\xff'};
        for (uint32_t i = 0; i < used; ++i) key += kBytes[Below(sizeof kBytes)];
        key.resize(length, ' ');
        break;
      }
    }
    return key;
  }

  // Whether a row other than `other_than` holds the key. Record numbers start at 1, so {key, 0}
  // sorts before all entries of the key, and an `other_than` of 0 excludes none. Deleted rows
  // count too, because KEYS has no filter.
  bool Taken(const std::string& key, uint32_t other_than) const {
    auto it = all_.lower_bound({key, 0});
    for (; it != all_.end() && it->first == key; ++it)
      if (it->second != other_than) return true;
    return false;
  }

  // A null tag selects record order. selected_ must change together with the engine's selection,
  // as the expectations are chosen by it.
  void SelectRandomTag() {
    const uint32_t pick = Below(3);
    d4tagSelect(data_, pick == 2 ? nullptr : Tag(data_, pick == 0 ? "KEYS" : "DOWN"));
    selected_ = static_cast<int>(pick);
  }

  void Append() {
    const std::string key = NewKey();
    d4appendStart(data_, 0);
    d4blank(data_);
    Assign(data_, "K", key);
    Assign(data_, "N", Digits(static_cast<long long>(rows_.size()) + 1, 9));
    const int result = d4append(data_);
    // Asked before the key enters all_, or the new row would count as its own duplicate.
    const bool refused = shape_.unique && Taken(key, 0);
    ASSERT_EQ(result, refused ? r4unique : 0) << Show(key);
    if (refused) {
      ASSERT_EQ(d4recCount(data_), rows_.size());
      return;
    }
    const uint32_t recno = d4recNoLow(data_);
    // Rows are marked deleted but not removed, so record numbers have no gaps and record n is
    // rows_[n - 1].
    ASSERT_EQ(recno, rows_.size() + 1);
    ASSERT_EQ(d4unlockRecord(data_, recno), 0);
    rows_.push_back({key, false});
    all_.insert({key, recno});
    live_.insert({key, recno});
  }

  void Rewrite() {
    const uint32_t recno = 1 + Below(rows_.size());
    ASSERT_EQ(d4go(data_, recno), 0);
    ASSERT_EQ(d4lock(data_, recno), 0);
    Row& row = rows_[recno - 1];
    std::string key = NewKey();
    if (Below(4) == 0) {
      // Only the last byte, or only one byte in the middle of the key.
      key = row.key;
      // The XOR value is 1 to 4, not 0, so the byte does change: 'a' (0x61) with 3 becomes 'b'
      // (0x62).
      key[Below(2) == 0 ? key.size() - 1 : Below(key.size())] ^= static_cast<char>(1 + Below(4));
    }
    Assign(data_, "K", key);
    const bool refused = shape_.unique && Taken(key, recno);
    // A duplicate shows up here, in the result of the unlock, and not at the assignment. After a
    // refusal the row must read as its old key again.
    ASSERT_EQ(d4unlock(data_), refused ? r4unique : 0) << Show(key);
    if (refused) {
      ASSERT_EQ(Value(data_, "K"), row.key);
      return;
    }
    // Erase comes before insert because NewKey may return the row's own key; the other way round
    // would drop the entry. row.key is replaced last, since both erases need the old value.
    all_.erase({row.key, recno});
    all_.insert({key, recno});
    if (!row.deleted) {
      live_.erase({row.key, recno});
      live_.insert({key, recno});
    }
    row.key = key;
  }

  // May pick a row that is already deleted, which leaves live_ as it is. all_ keeps the entry
  // either way, as KEYS still lists deleted rows.
  void Delete() {
    const uint32_t recno = 1 + Below(rows_.size());
    ASSERT_EQ(d4go(data_, recno), 0);
    d4delete(data_);
    ASSERT_EQ(d4skip(data_, 0), 0);
    Row& row = rows_[recno - 1];
    if (!row.deleted) live_.erase({row.key, recno});
    row.deleted = true;
  }

  // The entries of the selected tag, in ascending order, and whether the tag reads them
  // backwards.
  const Entries& Selected() const { return selected_ == 0 ? all_ : live_; }
  // True for DOWN, where a step forward goes down the model's set. Callers deal with record order
  // (2) before they use this or Selected, which would answer live_ for it.
  bool Descending() const { return selected_ == 1; }

  // Compares the table's row with an entry of the model.
  void ExpectOn(const Entry& entry) {
    ASSERT_EQ(d4recNoLow(data_), entry.second);
    ASSERT_EQ(Value(data_, "K"), entry.first);
    ASSERT_EQ(d4deleted(data_), rows_[entry.second - 1].deleted ? 1 : 0);
  }

  void SeekAndStep() {
    // Record order has no keys to seek, so the operation becomes a new choice of tag.
    if (selected_ == 2) return SelectRandomTag();
    const Entries& entries = Selected();
    // Drawn from all_ even when DOWN is selected, so that keys held only by deleted rows are
    // sought too.
    std::string target = !all_.empty() && Below(3) != 0
                             ? std::next(all_.begin(), Below(all_.size()))->first
                             : NewKey();
    // A short seek for a prefix, now and then, or a key a little off the ones held.
    if (Below(4) == 0) target.resize(1 + Below(target.size()));
    if (Below(5) == 0) target.back() = static_cast<char>(target.back() + (Below(2) == 0 ? 1 : -1));
    const int result = d4seekN(data_, target.data(), static_cast<int16_t>(target.size()));
    // Zero is the lowest byte, so the padded target sorts at or before every key that begins with
    // it: "PPa" finds the first entry starting with "PPa", or else the next larger one. The same
    // entry is expected from DOWN, although that tag reads backwards.
    std::string padded = target;
    padded.resize(shape_.key_length, '\0');
    auto it = entries.lower_bound({padded, 0});
    if (it == entries.end()) {
      ASSERT_EQ(result, r4eof) << Show(target);
      ASSERT_EQ(d4eof(data_), 1);
      return;
    }
    ASSERT_EQ(result, it->first.compare(0, target.size(), target) == 0 ? 0 : r4after)
        << Show(target);
    ExpectOn(*it);
    const bool forward = Below(2) == 0;
    // Forward on KEYS and backward on DOWN both climb the set; the other two pairs descend it.
    const bool up = forward != Descending();
    for (int step = 0, steps = 1 + static_cast<int>(Below(8)); step < steps; ++step) {
      const int moved = d4skip(data_, forward ? 1 : -1);
      // Worked out before `it` moves, since stepping past either end of a set is undefined.
      const bool off = up ? std::next(it) == entries.end() : it == entries.begin();
      if (off) {
        ASSERT_EQ(moved, forward ? r4eof : r4bof);
        return;
      }
      it = up ? std::next(it) : std::prev(it);
      ASSERT_EQ(moved, 0);
      ExpectOn(*it);
    }
  }

  // A step from wherever the table stands: a row just written, appended or deleted, or one that
  // an earlier step or seek found.
  void Step() {
    // Past the end there is no current row to take as the starting point.
    if (d4eof(data_) != 0) return;
    const bool forward = Below(2) == 0;
    const uint32_t recno = d4recNoLow(data_);
    ASSERT_GE(recno, 1u);
    ASSERT_LE(recno, rows_.size());
    const int moved = d4skip(data_, forward ? 1 : -1);
    if (selected_ == 2) {
      if (forward ? recno == rows_.size() : recno == 1) {
        ASSERT_EQ(moved, forward ? r4eof : r4bof);
        return;
      }
      ASSERT_EQ(moved, 0);
      ASSERT_EQ(d4recNoLow(data_), forward ? recno + 1 : recno - 1);
      return;
    }
    const Entries& entries = Selected();
    // The row need not be in the tag, as when it is deleted and DOWN is selected, so its
    // neighbours are found by position. With A1 and C3 live and B2 deleted, climbing from B2 gives
    // C3; descending, lower_bound gives C3 and one step back gives A1.
    const Entry from{rows_[recno - 1].key, recno};
    const bool up = forward != Descending();
    auto it = up ? entries.upper_bound(from) : entries.lower_bound(from);
    if (up ? it == entries.end() : it == entries.begin()) {
      ASSERT_EQ(moved, forward ? r4eof : r4bof) << Show(from.first) << " " << recno;
      return;
    }
    if (!up) --it;
    ASSERT_EQ(moved, 0) << Show(from.first) << " " << recno;
    ExpectOn(*it);
  }

  void Edge() {
    const bool bottom = Below(2) == 0;
    const int result = bottom ? d4bottom(data_) : d4top(data_);
    if (selected_ == 2) {
      ASSERT_EQ(result, rows_.empty() ? r4eof : 0);
      if (!rows_.empty()) {
        ASSERT_EQ(d4recNoLow(data_), bottom ? rows_.size() : 1u);
      }
      return;
    }
    const Entries& entries = Selected();
    // DOWN can be empty while the table has rows, once all are deleted; top and bottom then both
    // give r4eof.
    ASSERT_EQ(result, entries.empty() ? r4eof : 0);
    if (entries.empty()) return;
    ExpectOn(bottom != Descending() ? *entries.rbegin() : *entries.begin());
  }

  void WalkAll(bool forward) {
    selected_ = std::string(t4alias(d4tagSelected(data_))) == "KEYS" ? 0 : 1;
    const Entries& entries = Selected();
    std::vector<Entry> order(entries.begin(), entries.end());
    // The set is ascending, so it is reversed for a forward walk of DOWN and a backward walk of
    // KEYS. Equal keys are then expected from the highest record number down.
    if (forward == Descending()) std::reverse(order.begin(), order.end());
    int result = forward ? d4top(data_) : d4bottom(data_);
    size_t seen = 0;
    for (; result == 0; result = d4skip(data_, forward ? 1 : -1)) {
      // Stops a walk that returns too many rows before order is read past its end; the count after
      // the loop catches one that ends early.
      ASSERT_LT(seen, order.size());
      ExpectOn(order[seen++]);
    }
    ASSERT_EQ(result, forward || order.empty() ? r4eof : r4bof);
    ASSERT_EQ(seen, order.size());
  }

  // The model stays untouched, so the operations that follow hold the rebuilt tags to the same
  // entries.
  void Rebuild() { ASSERT_EQ(d4reindex(data_), 0); }

  void Reopen() {
    ASSERT_EQ(d4close(data_), 0);
    data_ = d4open(code_->get(), path_.c_str());
    ASSERT_NE(data_, nullptr) << (*code_)->errorCode;
    // selected_ still describes the closed table, so a tag is chosen anew to bring the two into
    // step.
    SelectRandomTag();
  }

  // Hex, as keys hold unprintable bytes: 'A' and 0x1f show as "411f". The unsigned char keeps
  // bytes from 0x80 up from giving a negative index.
  static std::string Show(const std::string& key) {
    std::string shown;
    for (unsigned char c : key) {
      static const char kHex[] = "0123456789abcdef";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
    return shown;
  }

  struct Row {
    std::string key;
    bool deleted;
  };
  Shape shape_;
  std::mt19937 random_;
  long operations_;
  std::string path_;
  std::unique_ptr<Context> code_;
  DATA4* data_ = nullptr;
  int selected_ = 0;  // 0 KEYS, 1 DOWN, 2 record order
  std::vector<Row> rows_;
  // all_ mirrors KEYS and live_ mirrors DOWN, both ascending by key and then by record number.
  Entries all_, live_;
};

TEST(Differential, SeededRunsAgreeWithTheModel) {
  // The fillers of 300 and 66000 take record numbers past one and two bytes. Those shapes are not
  // unique, so each filler append adds a row, and they check less often because their tables are
  // larger.
  const Shape shapes[] = {
      {512, 16, Keys::kPrefix, false, 0, 1500, 1},
      {512, 17, Keys::kWordByte, false, 0, 1500, 1},
      {512, 12, Keys::kBlanks, true, 0, 1500, 1},
      {512, 240, Keys::kMixed, false, 0, 600, 1},
      {512, 8, Keys::kMixed, false, 300, 800, 5},
      {4096, 24, Keys::kWordByte, true, 0, 1500, 1},
      {4096, 1022, Keys::kMixed, false, 0, 400, 1},
      {4096, 300, Keys::kPrefix, false, 0, 600, 1},
      {4096, 9, Keys::kBlanks, false, 66000, 300, 50},
  };
  const long seeds = EnvNumber("KESTRION_DIFF_SEEDS", 1);
  const long factor = EnvNumber("KESTRION_DIFF_OPS", 1);
  const uint32_t first = static_cast<uint32_t>(EnvNumber("KESTRION_DIFF_SEED", 20270114));
  for (long s = 0; s < seeds; ++s) {
    const uint32_t seed = first + static_cast<uint32_t>(s);
    const long only = EnvNumber("KESTRION_DIFF_SHAPE", -1);
    for (const Shape& shape : shapes) {
      // KESTRION_DIFF_SHAPE, 0 to 8, keeps one shape of the table; a negative value runs them all.
      if (only >= 0 && &shape != &shapes[only]) continue;
      SCOPED_TRACE("block " + std::to_string(shape.block_size) + ", key " +
                   std::to_string(shape.key_length) + ", keys " +
                   std::to_string(static_cast<int>(shape.keys)) + ", seed " + std::to_string(seed));
      TestDir dir;
      // The temporary DiffRun and its context end with this statement, before the folder object
      // does.
      DiffRun(shape, seed, factor).Run(dir / "diff.dbf");
      if (HasFatalFailure()) return;
    }
  }
}

// Row numbers past 16,777,215 need five-byte entries where four did for keys of 8 to 15 bytes. A
// long run (KESTRION_DIFF_HUGE=1) writes that many deleted rows straight into a table of two
// filtered tags, rebuilds them, then appends, deletes, seeks and walks past the mark.
TEST(Differential, RowNumbersPastTwentyFourBits) {
  if (EnvNumber("KESTRION_DIFF_HUGE", 0) == 0) GTEST_SKIP() << "a long run only";
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "4096" : "512");
    TestDir dir;
    const std::string path = dir / "huge.dbf";
    Context code(large);
    const FIELD4INFO fields[] = {{"K", 'C', 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"DOWN", "K", ".NOT. DELETED()", 0, 1},
                             {"LIVE", "K", ".NOT. DELETED()", 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* data = d4create(code.get(), path.c_str(), fields, tags);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(d4close(data), 0);
    // 15 short of 16,777,215, so the sixteenth append gets record number 16,777,216, the first
    // that needs a fourth byte.
    constexpr uint32_t kFiller = 16777200;
    {
      FILE* file = std::fopen(path.c_str(), "r+b");
      ASSERT_NE(file, nullptr);
      unsigned char header[12];
      ASSERT_EQ(std::fread(header, 1, 12, file), 12u);
      // In the table header, bytes 8 and 9 give the offset of the first row and 10 and 11 the row
      // width, low byte first. The width is 9: the deletion mark and eight key bytes.
      const long start = header[8] | header[9] << 8;
      constexpr size_t kWidth = 9;
      ASSERT_EQ(header[10] | header[11] << 8, static_cast<int>(kWidth));
      // The row count at offset 4, low byte first: 16,777,200 is stored as F0 FF FF 00.
      const unsigned char count[4] = {kFiller & 0xFF, kFiller >> 8 & 0xFF, kFiller >> 16 & 0xFF,
                                      kFiller >> 24};
      std::fseek(file, 4, SEEK_SET);
      std::fwrite(count, 1, 4, file);
      std::fseek(file, start, SEEK_SET);
      std::vector<char> rows(kWidth * 1000000, ' ');
      // An asterisk in a row's first byte marks it deleted. Both tags filter such rows out, so
      // `live` can start empty and hold just the rows appended below.
      for (size_t i = 0; i < rows.size(); i += kWidth) rows[i] = '*';
      // Sixteen blocks of 1,000,000 rows, then one of 777,200.
      for (uint32_t left = kFiller; left > 0;) {
        const uint32_t now = std::min<uint32_t>(left, 1000000);
        ASSERT_EQ(std::fwrite(rows.data(), kWidth, now, file), now);
        left -= now;
      }
      std::fputc(0x1A, file);
      ASSERT_EQ(std::fclose(file), 0);
    }
    data = d4open(code.get(), path.c_str());
    ASSERT_NE(data, nullptr);
    // The tags were made while the table was empty, and the rows were written without the engine,
    // so they are rebuilt before use.
    ASSERT_EQ(d4reindex(data), 0);
    std::mt19937 random(7);
    Entries live;
    for (int i = 0; i < 400; ++i) {
      d4tagSelect(data, Tag(data, i % 2 == 0 ? "LIVE" : "DOWN"));
      // The first operation is an append whatever is drawn, since a delete needs a live row to
      // pick.
      if (random() % 4 != 0 || live.empty()) {
        std::string key(1 + random() % 8, ' ');
        for (char& c : key) c = static_cast<char>('A' + random() % 3);
        key.resize(8, ' ');
        d4appendStart(data, 0);
        d4blank(data);
        Assign(data, "K", key);
        ASSERT_EQ(d4append(data), 0);
        ASSERT_EQ(d4recNoLow(data), d4recCount(data));
        ASSERT_GT(d4recNoLow(data), kFiller);
        ASSERT_EQ(d4unlockRecord(data, d4recNoLow(data)), 0);
        live.insert({key, d4recNoLow(data)});
      } else {
        const Entry gone = *std::next(live.begin(), random() % live.size());
        ASSERT_EQ(d4go(data, gone.second), 0);
        d4delete(data);
        ASSERT_EQ(d4skip(data, 0), 0);
        live.erase(gone);
      }
      // Checks and walks run after operations 49, 99 and so on to 399, the last one included.
      if (i % 50 != 49) continue;
      ASSERT_EQ(d4check(data), 0);
      for (const bool descending : {false, true}) {
        d4tagSelect(data, Tag(data, descending ? "DOWN" : "LIVE"));
        std::vector<Entry> order(live.begin(), live.end());
        if (descending) std::reverse(order.begin(), order.end());
        size_t seen = 0;
        for (int result = d4top(data); result == 0; result = d4skip(data, 1)) {
          ASSERT_LT(seen, order.size());
          ASSERT_EQ(d4recNoLow(data), order[seen++].second);
        }
        ASSERT_EQ(seen, order.size());
      }
    }
    ASSERT_EQ(d4close(data), 0);
  }
}

}  // namespace
}  // namespace platform::xbase
