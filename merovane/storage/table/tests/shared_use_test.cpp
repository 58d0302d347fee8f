// Several users of one table at once, each with a context of its own: two contexts hold
// locks against each other as two processes do.
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "table_fixture.h"

namespace merovane::testing {
namespace {

using namespace platform::xbase;

TEST_F(LedgerTest, UsersThatLockReadAddAndRewriteEndAtTheExactTotal) {
  Append(LedgerRecord(u"A", "202401", "20240101000000", "+0000000.00"));
  constexpr int kUsers = 4;
  constexpr int kAdds = 40;
  const std::string key = Key1(u"A", "202401");
  std::vector<std::thread> users;
  users.reserve(kUsers);
  std::vector<int> failures(kUsers, 0);
  for (int u = 0; u < kUsers; ++u) {
    users.emplace_back([&, u] {
      Context code;
      CodeBaseTB table(code.get(), path_.c_str());
      if (table.Open(nullptr) != kTbOk) {
        ++failures[u];
        return;
      }
      for (int i = 0; i < kAdds; ++i) {
        if (table.FindRec(key.data(), static_cast<int32_t>(key.size())) != kTbOk) {
          ++failures[u];
          continue;
        }
        int32_t locked;
        while ((locked = table.LockCurrentRecord(true)) == kTbLocked) {
        }
        if (locked != kTbOk) {
          ++failures[u];
          continue;
        }
        // The lock re-read the row: its amount is the latest.
        char raw[65];
        char* out = raw;
        table.ReadRec(&out);
        const double amount = std::atof(std::string(raw + 46, 11).c_str());
        char text[12];
        std::snprintf(text, sizeof text, "+%010.2f", amount + 1);
        std::memcpy(raw + 46, text, 11);
        if (table.WriteRec(raw, 65, false) != kTbOk) ++failures[u];
        table.UnlockCurrentRecord(true);
      }
    });
  }
  for (std::thread& user : users) user.join();
  EXPECT_EQ(failures, std::vector<int>(kUsers, 0));
  ASSERT_EQ(table_.FindRec(key.data(), static_cast<int32_t>(key.size())), kTbOk);
  EXPECT_EQ(std::string(f4ptr(table_.GetField(4)), 11), "+0000160.00");
  EXPECT_EQ(table_.ValidateIndex(), 0);
}

}  // namespace
}  // namespace merovane::testing
