// The ledger through Merovane's public classes.
#include "bench/store.h"

namespace bench {

// Until the connector's classes are in, the Merovane side is the engine beneath them.
std::unique_ptr<LedgerStore> MakeMerovaneStore(const std::string& folder) {
  return MakeEngineStore(folder);
}

}  // namespace bench
