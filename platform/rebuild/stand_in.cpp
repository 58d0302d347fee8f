// The library that stands in for a real rebuild library until one is installed. It rebuilds
// nothing and never says that it did.
#include "platform/rebuild/rebuild.h"

namespace platform::rebuild {
namespace {

// Both texts are arrays with static storage, so the view handed to the callback stays valid even
// after the operation has returned. The view's length is counted up to the terminating null.
constexpr char16_t kNotInstalled[] = u"No rebuild library is installed; nothing was rebuilt.";
constexpr char16_t kVersion[] = u"0.0 (stand-in: no rebuild library is installed)";

// Shared by the five operations, so that they decline alike: at most one status call, then false.
// Whatever the callback throws passes through to the caller.
bool Decline(const GetRebuildStatus& status) {
  // Calling an empty std::function throws std::bad_function_call, so a caller that passes no
  // status callback just gets false. The callback's answer is dropped, since there is no work left
  // for it to continue or stop.
  if (status) status(kNotInstalled);
  return false;
}

}  // namespace

// The parameters are unnamed because only `status` is used: the option texts are not checked, and
// neither the result nor the terminate callback is ever called.
bool RunRebuild::Run(std::u16string_view, std::u16string_view, std::u16string_view,
                     std::u16string_view, std::u16string_view, std::u16string_view,
                     std::u16string_view, std::u16string_view, std::u16string_view,
                     const GetRebuildStatus& status, const GetRebuildResult&,
                     const TerminateRebuildProcess&) {
  return Decline(status);
}

bool RunRebuild::TrialRun(std::u16string_view, std::u16string_view, std::u16string_view,
                          std::u16string_view, std::u16string_view, std::u16string_view,
                          std::u16string_view, std::u16string_view, std::u16string_view,
                          const GetRebuildStatus& status, const GetRebuildResult&,
                          const TerminateRebuildProcess&) {
  return Decline(status);
}

// A preview delivers no results here either, so false, not the lack of results, is what tells the
// caller that nothing was previewed.
bool RunRebuild::PreviewRun(std::u16string_view, std::u16string_view, std::u16string_view,
                            std::u16string_view, std::u16string_view, std::u16string_view,
                            std::u16string_view, std::u16string_view, std::u16string_view,
                            const GetRebuildStatus& status, const GetRebuildResult&,
                            const TerminateRebuildProcess&) {
  return Decline(status);
}

// Takes ten texts where Run takes nine; the additional one is the sixth. As all share one type,
// the compiler would not notice two of them swapped.
bool RunRebuild::RunEx(std::u16string_view, std::u16string_view, std::u16string_view,
                       std::u16string_view, std::u16string_view, std::u16string_view,
                       std::u16string_view, std::u16string_view, std::u16string_view,
                       std::u16string_view, const GetRebuildStatus& status, const GetRebuildResult&,
                       const TerminateRebuildProcess&) {
  return Decline(status);
}

bool RunRebuild::TrialRunEx(std::u16string_view, std::u16string_view, std::u16string_view,
                            std::u16string_view, std::u16string_view, std::u16string_view,
                            std::u16string_view, std::u16string_view, std::u16string_view,
                            std::u16string_view, const GetRebuildStatus& status,
                            const GetRebuildResult&, const TerminateRebuildProcess&) {
  return Decline(status);
}

// Returning normally is the whole answer, so a successful Ping does not show that rebuilds are
// possible.
void RunRebuild::Ping() {}

// Never nullopt: a caller can tell this library by the text, not by a missing version. The string
// is the caller's own copy.
std::optional<std::u16string> RunRebuild::GetVersion() { return std::u16string(kVersion); }

}  // namespace platform::rebuild
