// A seeded run of appends, key changes, deletes, seeks and steps, checked against a model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "engine_fixture.h"

namespace platform::xbase {
namespace {

struct Shape {
  // Only chooses the Context: 4096 asks for the large one, and any other value gives the default
  // kind.
  uint32_t block_size;
  uint16_t acct_length;  // the key is ACCT + 9 digits
  int operations;
};

// Drives one table and a std::map side by side. The map goes from key text to row number, and its
// byte order is the order expected of the tag, so its iterators predict each seek, step and walk.
// An operation updates the map only after the table has returned the expected code.
class ModelRun {
 public:
  ModelRun(const Shape& shape, uint32_t seed) : shape_(shape), random_(seed) {}

  void Run(const std::string& path) {
    Context code(shape_.block_size == 4096);
    const FIELD4INFO fields[] = {
        {"ACCT", 'C', shape_.acct_length, 0, 0}, {"SEQ", 'N', 9, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {
        {"TAG      1", "ACCT+STRZERO(SEQ,9,0)", ".NOT. DELETED()", e4unique, 0},
        {"DEL4REUSE", nullptr, nullptr, 0, 0},
        {nullptr, nullptr, nullptr, 0, 0}};
    data_ = d4create(code.get(), path.c_str(), fields, tags);
    ASSERT_NE(data_, nullptr) << code->errorCode;
    d4tagSelect(data_, Tag(data_, "TAG      1"));
    // A failed ASSERT in a helper leaves only that helper, so the loop has to look for the failure
    // itself.
    for (int i = 0; i < shape_.operations && !::testing::Test::HasFatalFailure(); ++i) {
      const int choice = static_cast<int>(random_() % 100);
      // An empty model always appends, because RandomRow takes a remainder by the model's size.
      if (choice < 45 || model_.empty())
        Append();
      else if (choice < 60)
        ChangeKey();
      else if (choice < 72)
        Delete();
      else if (choice < 90)
        SeekAndStep();
      else
        WalkAll(choice % 2 == 0);
    }
    ASSERT_EQ(d4check(data_), 0);
    WalkAll(true);
    WalkAll(false);
    ASSERT_EQ(d4close(data_), 0);
  }

 private:
  std::string RandomAcct() {
    // Lengths from none to the whole field, from a small alphabet, so that prefixes repeat.
    const size_t length =
        random_() % 3 == 0 ? shape_.acct_length : random_() % (shape_.acct_length + 1);
    std::string acct(length, ' ');
    for (char& c : acct) c = static_cast<char>('A' + random_() % 3);
    acct.resize(shape_.acct_length, ' ');
    return acct;
  }
  // Zero padding makes byte order agree with numeric order: 42 becomes 000000042. The number must
  // have at most 9 digits, or the unsigned padding length wraps.
  std::string Key(const std::string& acct, long seq) const {
    std::string digits = std::to_string(seq);
    return acct + std::string(9 - digits.size(), '0') + digits;
  }
  std::string CurrentKey() { return Value(data_, "ACCT") + Value(data_, "SEQ"); }
  // Turns a key into the text the fields hold, with leading zeros as spaces: 000000042 becomes
  // seven spaces and 42. All zeros keep a single 0.
  std::string Stored(const std::string& key) const {
    std::string seq = key.substr(shape_.acct_length);
    const size_t first = seq.find_first_not_of('0');
    seq = first == std::string::npos ? "0" : seq.substr(first);
    return key.substr(0, shape_.acct_length) + std::string(9 - seq.size(), ' ') + seq;
  }

  void Append() {
    const std::string acct = RandomAcct();
    // A number not handed out before, so the unique tag has no reason to refuse the row.
    const long seq = next_seq_++;
    ASSERT_EQ(AppendRow(data_, acct, seq, ""), 0);
    model_[Key(acct, seq)] = d4recNoLow(data_);
  }

  std::pair<std::string, uint32_t> RandomRow() {
    auto it = model_.begin();
    std::advance(it, static_cast<long>(random_() % model_.size()));
    return *it;
  }

  void ChangeKey() {
    const auto [key, recno] = RandomRow();
    ASSERT_EQ(d4go(data_, recno), 0);
    ASSERT_EQ(d4lock(data_, recno), 0);
    const std::string acct = random_() % 2 == 0 ? RandomAcct() : key.substr(0, shape_.acct_length);
    long seq = random_() % 4 == 0 ? std::atol(key.substr(shape_.acct_length).c_str()) : next_seq_++;
    // Now and then a change to a key that another row holds: refused, and nothing changes.
    if (random_() % 6 == 0) {
      // When the draw hits the same row there is no conflict, and the ordinary change below is
      // made instead.
      const auto [other, other_recno] = RandomRow();
      if (other_recno != recno) {
        Assign(data_, "ACCT", other.substr(0, shape_.acct_length));
        Assign(data_, "SEQ", Stored(other).substr(shape_.acct_length));
        // The assignments only alter the current row; the duplicate is reported when the unlock
        // writes it. The model stays as it was, so later seeks and walks would expose a half-made
        // change.
        ASSERT_EQ(d4unlock(data_), r4unique);
        return;
      }
    }
    Assign(data_, "ACCT", acct);
    Assign(data_, "SEQ", Digits(seq, 9));
    const std::string changed = Key(acct, seq);
    const bool taken = model_.count(changed) != 0 && model_[changed] != recno;
    ASSERT_EQ(d4unlock(data_), taken ? r4unique : 0);
    if (!taken) {
      // Erase comes before insert because both keys can be equal, when the account and the number
      // are both kept; the other order would lose the row.
      model_.erase(key);
      model_[changed] = recno;
    }
  }

  void Delete() {
    const auto [key, recno] = RandomRow();
    ASSERT_EQ(d4go(data_, recno), 0);
    d4delete(data_);
    // A skip of zero stays on the row but writes the pending deletion, after which the tag's
    // filter drops the key.
    ASSERT_EQ(d4skip(data_, 0), 0);
    model_.erase(key);
  }

  void SeekAndStep() {
    // A key that exists, or one between.
    std::string target = model_.empty() || random_() % 3 == 0
                             ? Key(RandomAcct(), random_() % next_seq_)
                             : RandomRow().first;
    const int result = d4seekN(data_, target.data(), static_cast<int16_t>(target.size()));
    // The first key not below the target is where a seek must land: an exact hit gives 0, a later
    // key r4after, and none r4eof.
    auto it = model_.lower_bound(target);
    if (it == model_.end()) {
      ASSERT_EQ(result, r4eof);
      return;
    }
    ASSERT_EQ(result, it->first == target ? 0 : r4after);
    ASSERT_EQ(CurrentKey(), Stored(it->first));
    ASSERT_EQ(d4recNoLow(data_), it->second);
    const bool forward = random_() % 2 == 0;
    for (int step = 0; step < 5; ++step) {
      const int moved = d4skip(data_, forward ? 1 : -1);
      if (forward) {
        ++it;
        if (it == model_.end()) {
          ASSERT_EQ(moved, r4eof);
          return;
        }
      } else {
        // Tested before stepping back, since an iterator at the beginning must not be decremented.
        if (it == model_.begin()) {
          ASSERT_EQ(moved, r4bof);
          return;
        }
        --it;
      }
      ASSERT_EQ(moved, 0);
      ASSERT_EQ(d4recNoLow(data_), it->second);
    }
  }

  void WalkAll(bool forward) {
    int result = forward ? d4top(data_) : d4bottom(data_);
    size_t seen = 0;
    auto it = model_.begin();
    auto back = model_.rbegin();
    while (result == 0) {
      // Stops a table with surplus or circling entries before the iterators are read past the
      // model's end.
      ASSERT_LT(seen, model_.size());
      ASSERT_EQ(d4recNoLow(data_), forward ? it->second : back->second);
      ++seen;
      if (forward)
        ++it;
      else
        ++back;
      result = d4skip(data_, forward ? 1 : -1);
    }
    // An empty table answers r4eof from either end; otherwise a backward walk finishes with r4bof.
    ASSERT_EQ(result, forward || model_.empty() ? r4eof : r4bof);
    ASSERT_EQ(seen, model_.size());
  }

  Shape shape_;
  std::mt19937 random_;
  DATA4* data_ = nullptr;
  std::map<std::string, uint32_t> model_;
  long next_seq_ = 1;
};

TEST(Model, SeededRunsAgreeWithTheModel) {
  const Shape shapes[] = {
      {512, 12, 4000},
      {512, 231, 1500},
      {4096, 12, 6000},
      {4096, 1013, 1500},
  };
  const char* seed_text = std::getenv("KESTRION_SEED");
  // Text that is not a number gives seed 0. The trace below prints the seed, so that a failing run
  // can be repeated.
  const uint32_t seed =
      seed_text != nullptr ? static_cast<uint32_t>(std::atoll(seed_text)) : 20261229;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE("block " + std::to_string(shape.block_size) + ", text " +
                 std::to_string(shape.acct_length) + ", seed " + std::to_string(seed));
    TestDir dir;
    ModelRun(shape, seed).Run(dir / "model.dbf");
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace platform::xbase
