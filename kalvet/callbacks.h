// The caller's callbacks as the rebuild library's callback objects, and the strings that pass
// between the two sides.
#pragma once

#include <memory>
#include <string>

#include "kalvet.h"
#include "platform/rebuild/rebuild.h"

namespace kalvet {

// The library's text for a caller's code page 950 string; NULL gives an empty text.
std::u16string LibraryText(const char* text);

// A code page 950 copy of a library text in malloc'd memory, owned by whoever receives it;
// nullptr for an absent text. Throws std::bad_alloc.
char* CallerCopy(platform::rebuild::Text text);

// One wrapper per callback, holding the caller's function; a NULL function is never called.
class CallbackStatus {
 public:
  explicit CallbackStatus(RebuildStatusCallback callback) : mGetStatus(callback) {}
  // True without a callback.
  bool CallGetStatus(platform::rebuild::Text status) const;

 private:
  RebuildStatusCallback mGetStatus;
};

class CallbackResult {
 public:
  explicit CallbackResult(RebuildResultCallback callback) : mGetResult(callback) {}
  // True without a callback.
  bool CallGetResult(platform::rebuild::Text first, platform::rebuild::Text second,
                     platform::rebuild::Text third) const;

 private:
  RebuildResultCallback mGetResult;
};

class CallbackTerminate {
 public:
  explicit CallbackTerminate(RebuildTerminateCallback callback) : mTerminate(callback) {}
  // False, do not stop, without a callback.
  bool CallTerminate() const;

 private:
  RebuildTerminateCallback mTerminate;
};

// The library's three callback objects for one run. Each shares ownership of its wrapper, so
// the wrapper lives as long as the library keeps the object.
struct Callbacks {
  Callbacks(RebuildStatusCallback callbackStatus, RebuildResultCallback callbackResult,
            RebuildTerminateCallback callbackTerminate);

  platform::rebuild::GetRebuildStatus status;
  platform::rebuild::GetRebuildResult result;
  platform::rebuild::TerminateRebuildProcess terminate;
};

}  // namespace kalvet
