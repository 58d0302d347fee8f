// Kalvet's exports in front of the recording rebuild library, which takes the stand-in's place.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "kalvet.h"
#include "platform/os/codepage.h"
#include "recording_rebuild.h"

namespace {

using platform::os::cp950::ToNarrow;

// The five runs, each called with an array of its strings.
struct Export {
  const char* name;
  const char* operation;
  size_t strings;
  bool (*run)(const char* const* s, RebuildStatusCallback, RebuildResultCallback,
              RebuildTerminateCallback);
};

const Export kExports[] = {
    {"RunRebuild", "Run", 9,
     [](const char* const* s, RebuildStatusCallback a, RebuildResultCallback b,
        RebuildTerminateCallback c) {
       return RunRebuild(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], a, b, c);
     }},
    {"TrialRunRebuild", "TrialRun", 9,
     [](const char* const* s, RebuildStatusCallback a, RebuildResultCallback b,
        RebuildTerminateCallback c) {
       return TrialRunRebuild(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], a, b, c);
     }},
    {"GetRebuildTableInfo", "PreviewRun", 9,
     [](const char* const* s, RebuildStatusCallback a, RebuildResultCallback b,
        RebuildTerminateCallback c) {
       return GetRebuildTableInfo(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], a, b, c);
     }},
    {"RunRebuildEx", "RunEx", 10,
     [](const char* const* s, RebuildStatusCallback a, RebuildResultCallback b,
        RebuildTerminateCallback c) {
       return RunRebuildEx(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], a, b, c);
     }},
    {"TrialRunRebuildEx", "TrialRunEx", 10,
     [](const char* const* s, RebuildStatusCallback a, RebuildResultCallback b,
        RebuildTerminateCallback c) {
       return TrialRunRebuildEx(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], a, b,
                                c);
     }},
};

// What the caller's callbacks heard, and what they answer in turn. The strings are kept as
// handed over and read only after the run has returned, then freed.
struct Caller {
  std::vector<char*> statuses;
  std::vector<std::array<char*, 3>> results;
  int terminates = 0;
  std::vector<uint8_t> status_replies, result_replies, terminate_replies;

  ~Caller() {
    for (char* text : statuses) std::free(text);
    for (const auto& texts : results) {
      for (char* text : texts) std::free(text);
    }
  }
};
Caller* caller = nullptr;

uint8_t Reply(std::vector<uint8_t>& replies, size_t turn) {
  return replies.empty() ? 1 : replies[turn % replies.size()];
}

uint8_t OnStatus(char* status) {
  caller->statuses.push_back(status);
  return Reply(caller->status_replies, caller->statuses.size() - 1);
}

uint8_t OnResult(char* first, char* second, char* third) {
  caller->results.push_back({first, second, third});
  return Reply(caller->result_replies, caller->results.size() - 1);
}

uint8_t OnTerminate() { return Reply(caller->terminate_replies, caller->terminates++); }

std::optional<std::string> Heard(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

TEST(Kalvet, EachRunPassesItsStringsInOrder) {
  const std::string chinese = ToNarrow(u"帳簿");
  for (const Export& e : kExports) {
    // A NULL option, a code page 950 text sixth (pFilesPath, or pDataTypeChange in the Ex
    // runs), and plain texts elsewhere.
    std::vector<std::string> texts(e.strings);
    std::vector<const char*> strings(e.strings);
    std::vector<std::u16string> expected(e.strings);
    for (size_t i = 0; i < e.strings; ++i) {
      texts[i] = i == 5 ? chinese : "text " + std::to_string(i);
      strings[i] = i == 0 ? nullptr : texts[i].c_str();
      expected[i] = i == 0   ? u""
                    : i == 5 ? u"帳簿"
                             : std::u16string(texts[i].begin(), texts[i].end());
    }

    recording::Reset({});
    Caller heard;
    caller = &heard;
    EXPECT_TRUE(e.run(strings.data(), OnStatus, OnResult, OnTerminate)) << e.name;
    ASSERT_EQ(recording::Calls().size(), 1u) << e.name;
    EXPECT_EQ(recording::Calls()[0].operation, e.operation);
    EXPECT_EQ(recording::Calls()[0].texts, expected) << e.name;
  }
}

TEST(Kalvet, CallbacksReceiveFreshCopiesAndTheirAnswersPassThrough) {
  for (const Export& e : kExports) {
    recording::Script script;
    script.statuses = {u"step one", std::nullopt, u"帳簿完成"};
    script.results = {{u"T1", std::nullopt, u"done"}, {u"T2", u"", u"late"}};
    script.terminate_asks = 3;
    script.answer = false;
    recording::Reset(script);
    Caller heard;
    heard.status_replies = {0, 7, 1};
    heard.result_replies = {0xFF, 0};
    heard.terminate_replies = {1, 0, 2};
    caller = &heard;
    const char* none[10] = {};

    EXPECT_FALSE(e.run(none, OnStatus, OnResult, OnTerminate)) << e.name;

    ASSERT_EQ(heard.statuses.size(), 3u);
    EXPECT_EQ(Heard(heard.statuses[0]), "step one");
    EXPECT_EQ(heard.statuses[1], nullptr);
    EXPECT_EQ(Heard(heard.statuses[2]), ToNarrow(u"帳簿完成"));
    ASSERT_EQ(heard.results.size(), 2u);
    EXPECT_EQ(Heard(heard.results[0][0]), "T1");
    EXPECT_EQ(heard.results[0][1], nullptr);
    EXPECT_EQ(Heard(heard.results[0][2]), "done");
    EXPECT_EQ(Heard(heard.results[1][1]), "");
    EXPECT_EQ(Heard(heard.results[1][2]), "late");
    EXPECT_EQ(heard.terminates, 3);

    const recording::Call& call = recording::Calls().at(0);
    EXPECT_EQ(call.status_answers, (std::vector<bool>{false, true, true})) << e.name;
    EXPECT_EQ(call.result_answers, (std::vector<bool>{true, false})) << e.name;
    EXPECT_EQ(call.terminate_answers, (std::vector<bool>{true, false, true})) << e.name;
  }
}

TEST(Kalvet, NullCallbacksAreNeverCalled) {
  recording::Script script;
  script.statuses = {u"ignored", std::nullopt};
  script.results = {{u"a", u"b", u"c"}};
  script.terminate_asks = 2;
  for (const Export& e : kExports) {
    recording::Reset(script);
    const char* none[10] = {};
    EXPECT_TRUE(e.run(none, nullptr, nullptr, nullptr)) << e.name;
    const recording::Call& call = recording::Calls().at(0);
    EXPECT_EQ(call.status_answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(call.result_answers, (std::vector<bool>{true}));
    EXPECT_EQ(call.terminate_answers, (std::vector<bool>{false, false}));
  }
}

TEST(Kalvet, ALibraryErrorBecomesFalseOrNoVersion) {
  recording::Script script;
  script.fail = true;
  script.statuses = {u"before the error"};
  for (const Export& e : kExports) {
    recording::Reset(script);
    Caller heard;
    caller = &heard;
    const char* none[10] = {};
    EXPECT_FALSE(e.run(none, OnStatus, OnResult, OnTerminate)) << e.name;
    EXPECT_EQ(heard.statuses.size(), 1u);
  }
  recording::Reset(script);
  Ping();
  EXPECT_EQ(getRebuilderVersion(), nullptr);
  ASSERT_EQ(recording::Calls().size(), 2u);
  EXPECT_EQ(recording::Calls()[0].operation, "Ping");
  EXPECT_EQ(recording::Calls()[1].operation, "GetVersion");
}

TEST(Kalvet, TheVersionIsTheCallersCopy) {
  const struct {
    std::optional<std::u16string> version;
    std::optional<std::string> expected;
  } cases[] = {
      {u"recording 1.0", "recording 1.0"},
      {u"版本 2", ToNarrow(u"版本 2")},
      {u"", ""},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    recording::Script script;
    script.version = c.version;
    recording::Reset(script);
    char* version = getRebuilderVersion();
    EXPECT_EQ(Heard(version), c.expected);
    std::free(version);
  }
}

}  // namespace
