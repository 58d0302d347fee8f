// What the benchmark asks of a store. Every call stands alone: no transaction spans two
// calls, and nothing is synced. A failure throws std::runtime_error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bench/ledger.h"

namespace bench {

class LedgerStore {
 public:
  virtual ~LedgerStore() = default;
  virtual void Create() = 0;  // a new, empty ledger in the store's folder
  virtual void Open() = 0;    // the existing ledger, shared with other processes
  virtual void Close() = 0;
  virtual void Append(const LedgerRow& row) = 0;
  // The row of key 1 (ACCT, SEQ); false when there is none.
  virtual bool Read(const std::string& acct, int64_t seq, LedgerRow* row) = 0;
  // Every row in key 1 order, given to `visit`; the row is the store's and reused.
  virtual void Walk(const std::function<void(const LedgerRow&)>& visit) = 0;
  Checksum Scan() {
    Checksum sum;
    Walk([&sum](const LedgerRow& row) { sum.Add(row); });
    return sum;
  }
  virtual int64_t Filter(const LedgerFilter& filter) = 0;  // walks every row in key 1 order
  // The rows that `filter` matches, in key 1 order, given to `visit`. A store with a query
  // language of its own selects them with it; the others test every row of a walk.
  virtual void WalkMatching(const LedgerFilter& filter,
                            const std::function<void(const LedgerRow&)>& visit) {
    Walk([&](const LedgerRow& row) {
      if (filter.Matches(row)) visit(row);
    });
  }
  virtual bool Update(const std::string& acct, int64_t seq, int64_t amount) = 0;
  virtual bool Delete(const std::string& acct, int64_t seq) = 0;
  virtual void RebuildIndex() = 0;
};

std::unique_ptr<LedgerStore> MakeSqliteStore(const std::string& folder);
std::unique_ptr<LedgerStore> MakeMerovaneStore(const std::string& folder);
// The same ledger straight on the table engine, beneath the connector.
std::unique_ptr<LedgerStore> MakeEngineStore(const std::string& folder);

}  // namespace bench
