// The ledger straight on the table engine, beneath the connector: what the engine itself costs.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "bench/store.h"
#include "platform/xbase/context_setup.h"
#include "platform/xbase/engine.h"

namespace bench {
namespace {

using namespace platform::xbase;

// Both widths must equal those of the SEQ and AMOUNT fields in Create, as the fields' raw bytes
// are read with them.
constexpr int kSeqWidth = 9;
constexpr int kAmountWidth = 11;

class EngineStore final : public LedgerStore {
 public:
  explicit EngineStore(const std::string& folder) : path_(folder + "/ledger.dbf") {}
  ~EngineStore() override { Close(); }

  void Create() override {
    Close();
    std::remove(path_.c_str());
    // The last four characters, .dbf, give way to .cdx, so an index left from an earlier ledger
    // goes with its table.
    std::remove((path_.substr(0, path_.size() - 4) + ".cdx").c_str());
    code_ = InitTBCode4(false, true, 0);
    // POSTED keeps a date's stored bytes, YYYYMMDD, as text: the engine takes no date field
    // inside a key of several parts.
    const FIELD4INFO fields[] = {{"ACCT", 'C', 12, 0, 0},   {"SEQ", 'N', 9, 0, 0},
                                 {"PERIOD", 'C', 6, 0, 0},  {"POSTED", 'C', 8, 0, 0},
                                 {"AMOUNT", 'N', 11, 2, 0}, {"MEMO", 'C', 40, 0, 0},
                                 {nullptr, 0, 0, 0, 0}};
    // KEY1 is 12 bytes of ACCT and 9 digits of SEQ, the layout that Seek builds by hand. The
    // leading zeros make text order follow number order, 000000009 before 000000010, and the
    // filter keeps deleted records out of both keys.
    const TAG4INFO tags[] = {{"KEY1", "ACCT+STRZERO(SEQ,9,0)", ".NOT. DELETED()", e4unique, 0},
                             {"KEY2", "POSTED+STRZERO(SEQ,9,0)", ".NOT. DELETED()", e4unique, 0},
                             {"DEL4REUSE", nullptr, nullptr, 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    data_ = d4create(code_, path_.c_str(), fields, tags);
    if (data_ == nullptr) Fail("create", code_->errorCode);
    Bind();
  }

  void Open() override {
    Close();
    code_ = InitTBCode4(false, true, 0);
    data_ = d4open(code_, path_.c_str());
    if (data_ == nullptr) Fail("open", code_->errorCode);
    Bind();
  }

  void Close() override {
    // The table is closed before the CODE4 it was opened under, and data_ is nulled so that a
    // second Close skips it.
    if (data_ != nullptr) d4close(data_);
    data_ = nullptr;
    UnInitCode4(code_);
    code_ = nullptr;
  }

  void Append(const LedgerRow& row) override {
    d4appendStart(data_, 0);
    d4blank(data_);
    Put(acct_, row.acct);
    Put(seq_, FormatDigits(row.seq, kSeqWidth, 0));
    Put(period_, row.period);
    Put(posted_, FormatDate(row.posted));
    Put(amount_, FormatDigits(row.amount, kAmountWidth, 2));
    Put(memo_, row.memo);
    Check("append", d4append(data_));
    Check("unlock", d4unlockRecord(data_, d4recNoLow(data_)));
  }

  bool Read(const std::string& acct, int64_t seq, LedgerRow* row) override {
    if (!Seek(acct, seq)) return false;
    Columns(row);
    return true;
  }

  void Walk(const std::function<void(const LedgerRow&)>& visit) override {
    LedgerRow row;
    // The selected tag is state of data_, so each walk and seek picks KEY1 itself.
    d4tagSelect(data_, key1_);
    int step = d4top(data_);
    for (; step == r4success; step = d4skip(data_, 1)) {
      Columns(&row);
      visit(row);
    }
    if (step < 0) Fail("walk", step);
  }

  int64_t Filter(const LedgerFilter& filter) override {
    int64_t count = 0;
    d4tagSelect(data_, key1_);
    // Stored ACCT is padded with blanks to 12 bytes, so the bound is padded likewise and the raw
    // bytes can be compared. AMOUNT is parsed only for rows that pass this test; the continue
    // still runs d4skip.
    char bound[12];
    std::memset(bound, ' ', sizeof bound);
    std::copy_n(filter.acct_below.data(), std::min(filter.acct_below.size(), sizeof bound), bound);
    for (int step = d4top(data_); step == r4success; step = d4skip(data_, 1)) {
      int64_t amount = 0;
      if (std::memcmp(f4ptr(acct_), bound, sizeof bound) >= 0) continue;
      if (!ParseDigits(f4ptr(amount_), kAmountWidth, 2, &amount)) Fail("filter", e4data);
      if (amount > filter.amount_above) ++count;
    }
    return count;
  }

  bool Update(const std::string& acct, int64_t seq, int64_t amount) override {
    if (!Seek(acct, seq)) return false;
    // Seek has made the row current, so its record number names what to lock; the lock is taken
    // before the field changes.
    const uint32_t recno = d4recNoLow(data_);
    Check("lock", d4lock(data_, recno));
    Put(amount_, FormatDigits(amount, kAmountWidth, 2));
    Check("unlock", d4unlock(data_));
    return true;
  }

  bool Delete(const std::string& acct, int64_t seq) override {
    if (!Seek(acct, seq)) return false;
    Check("lock", d4lock(data_, d4recNoLow(data_)));
    // This marks the record as deleted; it stays in the file but drops out of KEY1 and KEY2
    // through their filter.
    d4delete(data_);
    Check("unlock", d4unlock(data_));
    return true;
  }

  void RebuildIndex() override { Check("reindex", d4reindex(data_)); }

 private:
  // Field and tag pointers belong to the open DATA4, so Create and Open both call this each time
  // they get a new one. A table without KEY1 is refused, as the lookups and walks go through it.
  void Bind() {
    acct_ = d4field(data_, "ACCT");
    seq_ = d4field(data_, "SEQ");
    period_ = d4field(data_, "PERIOD");
    posted_ = d4field(data_, "POSTED");
    amount_ = d4field(data_, "AMOUNT");
    memo_ = d4field(data_, "MEMO");
    for (TAG4* tag = d4tagNext(data_, nullptr); tag != nullptr; tag = d4tagNext(data_, tag)) {
      if (std::strcmp(t4alias(tag), "KEY1") == 0) key1_ = tag;
    }
    if (key1_ == nullptr) Fail("open", e4tagName);
  }

  // For account AC000042 and seq 17 the key is AC000042, four blanks and 000000017: 21 bytes with
  // no terminator. The digits are filled in from the last place backwards.
  bool Seek(const std::string& acct, int64_t seq) {
    char key[21];
    std::memset(key, ' ', 12);
    std::copy_n(acct.data(), std::min<size_t>(acct.size(), 12), key);
    for (int i = 20; i >= 12; --i, seq /= 10) key[i] = static_cast<char>('0' + seq % 10);
    d4tagSelect(data_, key1_);
    const int result = d4seekN(data_, key, sizeof key);
    // A negative result is an engine error and throws; any other result but r4success means that
    // the key was not found.
    if (result < 0) Fail("seek", result);
    return result == r4success;
  }

  static std::string Trimmed(FIELD4* field) {
    // The field's bytes have no terminator, so the length comes from f4len; a wholly blank field
    // gives an empty string.
    const char* bytes = f4ptr(field);
    size_t length = f4len(field);
    while (length > 0 && bytes[length - 1] == ' ') --length;
    return std::string(bytes, length);
  }

  void Columns(LedgerRow* row) {
    row->acct = Trimmed(acct_);
    row->period = Trimmed(period_);
    row->memo = Trimmed(memo_);
    if (!ParseDigits(f4ptr(seq_), kSeqWidth, 0, &row->seq) ||
        !ParseDigits(f4ptr(amount_), kAmountWidth, 2, &row->amount) ||
        !ParseDate(f4ptr(posted_), &row->posted)) {
      Fail("read", e4data);
    }
  }

  static void Put(FIELD4* field, const std::string& text) {
    f4assignN(field, text.data(), static_cast<uint32_t>(text.size()));
  }

  void Check(const char* what, int result) {
    if (result != r4success) Fail(what, result);
  }

  [[noreturn]] void Fail(const char* what, int code) {
    throw std::runtime_error("engine " + std::string(what) + ": code " + std::to_string(code));
  }

  std::string path_;
  CODE4* code_ = nullptr;
  DATA4* data_ = nullptr;
  TAG4* key1_ = nullptr;
  FIELD4 *acct_ = nullptr, *seq_ = nullptr, *period_ = nullptr, *posted_ = nullptr,
         *amount_ = nullptr, *memo_ = nullptr;
};

}  // namespace

std::unique_ptr<LedgerStore> MakeEngineStore(const std::string& folder) {
  return std::make_unique<EngineStore>(folder);
}

}  // namespace bench
