/*
 * Carries strings and callbacks between the C callers and the rebuild library. Texts on their way
 * out become malloc'd copies that the called function then owns, while texts on their way in
 * become wide strings. Each wrapper looks for a null function before it makes any copy, since
 * nobody would be there to free one.
 */
#include "kalvet/callbacks.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "platform/os/codepage.h"

namespace kalvet {
namespace {

struct Free {
  void operator()(char* text) const { std::free(text); }
};
// A copy on its way to the caller, freed unless it gets there.
using Handover = std::unique_ptr<char, Free>;

}  // namespace

std::u16string LibraryText(const char* text) {
  if (text == nullptr) return std::u16string();
  return platform::os::cp950::ToWide(text);
}

// An absent text gives nullptr, but an empty one gives an allocated string holding just its
// terminator, so the receiver can tell them apart.
char* CallerCopy(platform::rebuild::Text text) {
  if (!text) return nullptr;
  const std::string narrow = platform::os::cp950::ToNarrow(*text);
  auto* copy = static_cast<char*>(std::malloc(narrow.size() + 1));
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, narrow.c_str(), narrow.size() + 1);
  return copy;
}

bool CallbackStatus::CallGetStatus(platform::rebuild::Text status) const {
  if (mGetStatus == nullptr) return true;
  return mGetStatus(CallerCopy(status)) != 0;
}

bool CallbackResult::CallGetResult(platform::rebuild::Text first, platform::rebuild::Text second,
                                   platform::rebuild::Text third) const {
  if (mGetResult == nullptr) return true;
  // All three copies are made before any is released. If the second or third throws, the earlier
  // ones are freed here; once all exist, release hands them over and cannot throw.
  Handover one(CallerCopy(first));
  Handover two(CallerCopy(second));
  Handover three(CallerCopy(third));
  return mGetResult(one.release(), two.release(), three.release()) != 0;
}

bool CallbackTerminate::CallTerminate() const {
  if (mTerminate == nullptr) return false;
  return mTerminate() != 0;
}

// Each bind_front keeps the shared_ptr as the object its member function is called on.
Callbacks::Callbacks(RebuildStatusCallback callbackStatus, RebuildResultCallback callbackResult,
                     RebuildTerminateCallback callbackTerminate)
    : status(std::bind_front(&CallbackStatus::CallGetStatus,
                             std::make_shared<CallbackStatus>(callbackStatus))),
      result(std::bind_front(&CallbackResult::CallGetResult,
                             std::make_shared<CallbackResult>(callbackResult))),
      terminate(std::bind_front(&CallbackTerminate::CallTerminate,
                                std::make_shared<CallbackTerminate>(callbackTerminate))) {}

}  // namespace kalvet
