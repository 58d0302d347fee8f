// A rebuild library for tests: it records every call with its texts, calls the callbacks as
// its script says, records their answers, and answers or throws as told.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#define RECORDING_API __attribute__((visibility("default")))

namespace recording {

using Text = std::optional<std::u16string>;

struct Script {
  std::vector<Text> statuses;                // sent to the status callback, in turn
  std::vector<std::array<Text, 3>> results;  // then to the result callback
  int terminate_asks = 0;                    // then the terminate callback is asked this often
  bool answer = true;                        // what a run returns
  bool fail = false;                         // every operation throws instead
  Text version = u"recording 1.0";
};

struct Call {
  std::string operation;
  std::vector<std::u16string> texts;
  std::vector<bool> status_answers;
  std::vector<bool> result_answers;
  std::vector<bool> terminate_answers;
};

RECORDING_API void Reset(const Script& script);
// Every call since the last Reset, in order.
RECORDING_API const std::vector<Call>& Calls();

}  // namespace recording
