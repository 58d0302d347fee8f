// The library's C interface: each run forwards to the rebuild library's operation of the same
// kind, and nothing that the library throws gets past it.
#include <cxxabi.h>

#include "kalvet.h"
#include "kalvet/callbacks.h"
#include "platform/rebuild/rebuild.h"

namespace {

using Library = platform::rebuild::RunRebuild;
using kalvet::LibraryText;

// Runs `call`, turning any exception into `failed`. A thread being cancelled keeps unwinding.
template <typename Result, typename Call>
Result Guarded(Result failed, Call call) {
  // Everything a call does must happen inside this try, because the functions below are called
  // from C, which cannot handle a C++ exception.
  try {
    return call();
  } catch (abi::__forced_unwind&) {
    // Cancelling a thread or pthread_exit unwinds the stack with this exception under glibc, which
    // aborts the process if a handler swallows it. This handler must therefore stay ahead of the
    // catch-all.
    throw;
  } catch (...) {
    return failed;
  }
}

// The strings in the order given, then the three callback objects.
template <auto Operation, typename... Strings>
bool Forward(RebuildStatusCallback callbackStatus, RebuildResultCallback callbackResult,
             RebuildTerminateCallback callbackTerminate, Strings... strings) {
  // The lambda also covers the preparation: wrapping the callbacks and converting the strings both
  // allocate, and running out of memory there gives false, just as a failure in the operation
  // does.
  return Guarded(false, [&] {
    const kalvet::Callbacks callbacks(callbackStatus, callbackResult, callbackTerminate);
    // Each string is converted in its own position, so the order of the arguments is the order the
    // operation receives. The converted texts and the callbacks live until the operation returns.
    return Operation(LibraryText(strings)..., callbacks.status, callbacks.result,
                     callbacks.terminate);
  });
}

}  // namespace

extern "C" {

// Guarded needs a result type, so the lambda returns a value that is dropped here. The caller sees
// a normal return whether or not the library threw.
void Ping() {
  Guarded(false, [] {
    Library::Ping();
    return true;
  });
}

char* getRebuilderVersion() {
  // The result type is spelled out because nullptr alone would be deduced as std::nullptr_t, which
  // cannot hold the copy.
  return Guarded<char*>(nullptr, [] {
    const std::optional<std::u16string> version = Library::GetVersion();
    // A missing version becomes an absent text and so NULL, while an empty version becomes an
    // allocated empty string. The copy is made inside the guard, so a failed allocation also gives
    // NULL.
    return kalvet::CallerCopy(version ? platform::rebuild::Text(*version) : std::nullopt);
  });
}

// The Library alias keeps the rebuild library's class apart from this function, which has the same
// name.
bool RunRebuild(const char* pOption, const char* pAction, const char* pDB, const char* pTabOrClsID,
                const char* pForceRebuild, const char* pFilesPath, const char* pDDFFile,
                const char* pCfgFile, const char* pLogPath, RebuildStatusCallback callbackStatus,
                RebuildResultCallback callbackResult, RebuildTerminateCallback callbackTerminate) {
  // The callbacks go first here, although they come last in the C signature, so that the strings
  // can form the trailing parameter pack. All nine strings have the same type: a swapped pair
  // would still compile and reach the operation in the wrong places.
  return Forward<&Library::Run>(callbackStatus, callbackResult, callbackTerminate, pOption, pAction,
                                pDB, pTabOrClsID, pForceRebuild, pFilesPath, pDDFFile, pCfgFile,
                                pLogPath);
}

bool TrialRunRebuild(const char* pOption, const char* pAction, const char* pDB,
                     const char* pTabOrClsID, const char* pForceRebuild, const char* pFilesPath,
                     const char* pDDFFile, const char* pCfgFile, const char* pLogPath,
                     RebuildStatusCallback callbackStatus, RebuildResultCallback callbackResult,
                     RebuildTerminateCallback callbackTerminate) {
  return Forward<&Library::TrialRun>(callbackStatus, callbackResult, callbackTerminate, pOption,
                                     pAction, pDB, pTabOrClsID, pForceRebuild, pFilesPath, pDDFFile,
                                     pCfgFile, pLogPath);
}

bool GetRebuildTableInfo(const char* pOption, const char* pAction, const char* pDB,
                         const char* pTabOrClsID, const char* pForceRebuild, const char* pFilesPath,
                         const char* pDDFFile, const char* pCfgFile, const char* pLogPath,
                         RebuildStatusCallback callbackStatus, RebuildResultCallback callbackResult,
                         RebuildTerminateCallback callbackTerminate) {
  // This one goes to PreviewRun; the exported name and the operation's name differ.
  return Forward<&Library::PreviewRun>(callbackStatus, callbackResult, callbackTerminate, pOption,
                                       pAction, pDB, pTabOrClsID, pForceRebuild, pFilesPath,
                                       pDDFFile, pCfgFile, pLogPath);
}

bool RunRebuildEx(const char* pOption, const char* pAction, const char* pDB,
                  const char* pTabOrClsID, const char* pForceRebuild, const char* pDataTypeChange,
                  const char* pFilesPath, const char* pDDFFile, const char* pCfgFile,
                  const char* pLogPath, RebuildStatusCallback callbackStatus,
                  RebuildResultCallback callbackResult,
                  RebuildTerminateCallback callbackTerminate) {
  // The extended runs pass ten strings, with pDataTypeChange sixth, between pForceRebuild and
  // pFilesPath. Forward takes any number of strings, so only the operation's own parameter list
  // checks the count.
  return Forward<&Library::RunEx>(callbackStatus, callbackResult, callbackTerminate, pOption,
                                  pAction, pDB, pTabOrClsID, pForceRebuild, pDataTypeChange,
                                  pFilesPath, pDDFFile, pCfgFile, pLogPath);
}

bool TrialRunRebuildEx(const char* pOption, const char* pAction, const char* pDB,
                       const char* pTabOrClsID, const char* pForceRebuild,
                       const char* pDataTypeChange, const char* pFilesPath, const char* pDDFFile,
                       const char* pCfgFile, const char* pLogPath,
                       RebuildStatusCallback callbackStatus, RebuildResultCallback callbackResult,
                       RebuildTerminateCallback callbackTerminate) {
  // Takes the same ten strings in the same order as RunRebuildEx, so a change to one list belongs
  // in the other too.
  return Forward<&Library::TrialRunEx>(callbackStatus, callbackResult, callbackTerminate, pOption,
                                       pAction, pDB, pTabOrClsID, pForceRebuild, pDataTypeChange,
                                       pFilesPath, pDDFFile, pCfgFile, pLogPath);
}

}  // extern "C"
