// The ledger workload: the rows that both stores are given, the keys that the operations pick,
// and the checksums that must come out equal on both sides.
//
// Every row is a pure function of its sequence number and the run's seed, so an operation that
// picks a row by SEQ knows its key and its expected columns without asking either store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

inline constexpr int32_t kAccounts = 5000;
inline constexpr int32_t kPostedDays = 1096;  // three years from the first posting day

// One row in its plain form. ACCT and MEMO hold no trailing blanks.
struct LedgerRow {
  std::string acct;    // up to 12 characters
  int64_t seq = 0;     // up to 9 digits
  std::string period;  // YYYYMM of POSTED
  int64_t posted = 0;  // days since 1970-01-01
  int64_t amount = 0;  // in cents, |amount| < 10^9 so that it fits 11.2
  std::string memo;    // up to 40 characters
  friend bool operator==(const LedgerRow&, const LedgerRow&) = default;
};

class LedgerGenerator {
 public:
  explicit LedgerGenerator(uint64_t seed) : seed_(seed) {}
  LedgerRow Row(int64_t seq) const;
  std::string Account(int64_t seq) const;    // the ACCT of the row numbered seq
  int64_t UpdatedAmount(int64_t seq) const;  // what the update phase writes into AMOUNT
  // `count` distinct numbers of 1..rows in random order.
  std::vector<int64_t> Pick(int64_t rows, int64_t count, uint64_t stream) const;
  static std::string AccountName(int32_t number);  // "AC000000" to "AC004999"

 private:
  uint64_t Mix(int64_t seq, uint64_t stream) const;
  uint64_t seed_;
};

// The filter: ACCT below a bound and AMOUNT above one, as both stores are asked it.
struct LedgerFilter {
  std::string acct_below;
  int64_t amount_above = 0;  // cents
  bool Matches(const LedgerRow& row) const {
    return row.acct < acct_below && row.amount > amount_above;
  }
};

// An order-dependent digest of rows.
class Checksum {
 public:
  void Add(const LedgerRow& row);
  uint64_t value() const { return value_; }
  int64_t rows() const { return rows_; }
  friend bool operator==(const Checksum&, const Checksum&) = default;

 private:
  uint64_t value_ = 0xcbf29ce484222325u;
  int64_t rows_ = 0;
};

// Column texts in the table's stored form, and back.
std::string FormatDigits(int64_t value, int width, int decimals);  // right-aligned
bool ParseDigits(const char* text, int width, int decimals, int64_t* value);
std::string FormatDate(int64_t days);  // YYYYMMDD
bool ParseDate(const char* text, int64_t* days);

}  // namespace bench
