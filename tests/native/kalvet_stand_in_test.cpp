// Kalvet as shipped, in front of the stand-in rebuild library: it answers, and declines every
// run without claiming a rebuild.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kalvet.h"

namespace {

// The callbacks take no context argument, so what they see has to be kept in globals, which the
// test resets before each run.
std::vector<std::string> statuses;
int results = 0;
int terminates = 0;

// The text belongs to the callback, which has to free it once it is copied.
uint8_t OnStatus(char* status) {
  statuses.emplace_back(status == nullptr ? "(null)" : status);
  std::free(status);
  return 1;
}

uint8_t OnResult(char* first, char* second, char* third) {
  ++results;
  for (char* text : {first, second, third}) std::free(text);
  return 1;
}

uint8_t OnTerminate() {
  ++terminates;
  return 0;
}

// The version string is the caller's to free, and only after the last message that prints it.
TEST(KalvetStandIn, AnswersPingAndVersion) {
  Ping();
  char* version = getRebuilderVersion();
  ASSERT_NE(version, nullptr);
  EXPECT_NE(std::string(version).find("no rebuild library is installed"), std::string::npos)
      << version;
  std::free(version);
}

// The functions take nine or ten texts, so small lambdas bring them to one signature. They capture
// nothing, which lets them convert to plain function pointers.
TEST(KalvetStandIn, EveryRunSaysThatNoRebuildLibraryIsInstalled) {
  const char* s = "x";
  const struct {
    const char* name;
    bool (*run)(const char*);
  } runs[] = {
      {"RunRebuild",
       [](const char* t) {
         return RunRebuild(t, t, t, t, t, t, t, t, t, OnStatus, OnResult, OnTerminate);
       }},
      {"TrialRunRebuild",
       [](const char* t) {
         return TrialRunRebuild(t, t, t, t, t, t, t, t, t, OnStatus, OnResult, OnTerminate);
       }},
      {"GetRebuildTableInfo",
       [](const char* t) {
         return GetRebuildTableInfo(t, t, t, t, t, t, t, t, t, OnStatus, OnResult, OnTerminate);
       }},
      {"RunRebuildEx",
       [](const char* t) {
         return RunRebuildEx(t, t, t, t, t, t, t, t, t, t, OnStatus, OnResult, OnTerminate);
       }},
      {"TrialRunRebuildEx",
       [](const char* t) {
         return TrialRunRebuildEx(t, t, t, t, t, t, t, t, t, t, OnStatus, OnResult, OnTerminate);
       }},
  };
  for (const auto& r : runs) {
    statuses.clear();
    results = terminates = 0;
    EXPECT_FALSE(r.run(s)) << r.name;
    // A declined run reports through the status callback exactly once and calls neither of the
    // other two.
    ASSERT_EQ(statuses.size(), 1u) << r.name;
    EXPECT_EQ(statuses[0], "No rebuild library is installed; nothing was rebuilt.");
    EXPECT_EQ(results, 0) << r.name;
    EXPECT_EQ(terminates, 0) << r.name;
    // Comes after the counts, because a status reported by this call would add to them.
    EXPECT_FALSE(r.run(nullptr)) << "without callbacks too: " << r.name;
  }
}

}  // namespace
