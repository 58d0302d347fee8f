#include "recording_rebuild.h"

#include <stdexcept>

#include "platform/rebuild/rebuild.h"

namespace recording {
namespace {

Script script;
std::vector<Call> calls;

platform::rebuild::Text View(const Text& text) {
  if (!text) return std::nullopt;
  return std::u16string_view(*text);
}

template <typename... Strings>
bool Perform(const char* operation, const platform::rebuild::GetRebuildStatus& status,
             const platform::rebuild::GetRebuildResult& result,
             const platform::rebuild::TerminateRebuildProcess& terminate, Strings... strings) {
  Call call{operation, {std::u16string(strings)...}, {}, {}, {}};
  for (const Text& text : script.statuses) call.status_answers.push_back(status(View(text)));
  for (const auto& texts : script.results) {
    call.result_answers.push_back(result(View(texts[0]), View(texts[1]), View(texts[2])));
  }
  for (int i = 0; i < script.terminate_asks; ++i) call.terminate_answers.push_back(terminate());
  calls.push_back(call);
  if (script.fail) throw std::runtime_error("the rebuild failed");
  return script.answer;
}

}  // namespace

void Reset(const Script& next) {
  script = next;
  calls.clear();
}

const std::vector<Call>& Calls() { return calls; }

}  // namespace recording

namespace platform::rebuild {

using recording::Perform;
using SV = std::u16string_view;

bool RunRebuild::Run(SV a, SV b, SV c, SV d, SV e, SV f, SV g, SV h, SV i,
                     const GetRebuildStatus& status, const GetRebuildResult& result,
                     const TerminateRebuildProcess& terminate) {
  return Perform("Run", status, result, terminate, a, b, c, d, e, f, g, h, i);
}

bool RunRebuild::TrialRun(SV a, SV b, SV c, SV d, SV e, SV f, SV g, SV h, SV i,
                          const GetRebuildStatus& status, const GetRebuildResult& result,
                          const TerminateRebuildProcess& terminate) {
  return Perform("TrialRun", status, result, terminate, a, b, c, d, e, f, g, h, i);
}

bool RunRebuild::PreviewRun(SV a, SV b, SV c, SV d, SV e, SV f, SV g, SV h, SV i,
                            const GetRebuildStatus& status, const GetRebuildResult& result,
                            const TerminateRebuildProcess& terminate) {
  return Perform("PreviewRun", status, result, terminate, a, b, c, d, e, f, g, h, i);
}

bool RunRebuild::RunEx(SV a, SV b, SV c, SV d, SV e, SV f, SV g, SV h, SV i, SV j,
                       const GetRebuildStatus& status, const GetRebuildResult& result,
                       const TerminateRebuildProcess& terminate) {
  return Perform("RunEx", status, result, terminate, a, b, c, d, e, f, g, h, i, j);
}

bool RunRebuild::TrialRunEx(SV a, SV b, SV c, SV d, SV e, SV f, SV g, SV h, SV i, SV j,
                            const GetRebuildStatus& status, const GetRebuildResult& result,
                            const TerminateRebuildProcess& terminate) {
  return Perform("TrialRunEx", status, result, terminate, a, b, c, d, e, f, g, h, i, j);
}

void RunRebuild::Ping() {
  recording::calls.push_back({"Ping", {}, {}, {}, {}});
  if (recording::script.fail) throw std::runtime_error("no answer");
}

std::optional<std::u16string> RunRebuild::GetVersion() {
  recording::calls.push_back({"GetVersion", {}, {}, {}, {}});
  if (recording::script.fail) throw std::runtime_error("no version");
  return recording::script.version;
}

}  // namespace platform::rebuild
