// The rebuild library's interface: the operations that rebuild tables from their definitions,
// and the callbacks through which a rebuild reports and asks whether to stop.
//
// The rebuild library is not part of this system, which does not rebuild tables itself.
// libkestrion_rebuild.so, built beside Kalvet, stands in for it and is replaced by installing a
// real library under the same name: it answers Ping and GetVersion, and each run tells the
// status callback that no rebuild library is installed and returns false.
//
// Every operation runs on the caller's thread and may call the callbacks any number of times
// before it returns; it may keep a copy of a callback object no longer than that. Texts are
// UTF-16; a text that a callback receives may be absent (the library's null string). What the
// option strings mean, what the result texts hold and when the callbacks fire are the
// library's own. An operation may throw.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#define KESTRION_REBUILD_API __attribute__((visibility("default")))

namespace platform::rebuild {

using Text = std::optional<std::u16string_view>;

// Progress of a rebuild; the answer is the caller's to give.
using GetRebuildStatus = std::function<bool(Text status)>;
// One result of a rebuild, in three texts.
using GetRebuildResult = std::function<bool(Text first, Text second, Text third)>;
// Asked now and then while a rebuild runs; true asks it to stop.
using TerminateRebuildProcess = std::function<bool()>;

class KESTRION_REBUILD_API RunRebuild {
 public:
  RunRebuild() = delete;

  // A rebuild, a trial run that changes nothing, and a preview of what a rebuild would do.
  static bool Run(std::u16string_view pOption, std::u16string_view pAction, std::u16string_view pDB,
                  std::u16string_view pTabOrClsID, std::u16string_view pForceRebuild,
                  std::u16string_view pFilesPath, std::u16string_view pDDFFile,
                  std::u16string_view pCfgFile, std::u16string_view pLogPath,
                  const GetRebuildStatus& status, const GetRebuildResult& result,
                  const TerminateRebuildProcess& terminate);
  static bool TrialRun(std::u16string_view pOption, std::u16string_view pAction,
                       std::u16string_view pDB, std::u16string_view pTabOrClsID,
                       std::u16string_view pForceRebuild, std::u16string_view pFilesPath,
                       std::u16string_view pDDFFile, std::u16string_view pCfgFile,
                       std::u16string_view pLogPath, const GetRebuildStatus& status,
                       const GetRebuildResult& result, const TerminateRebuildProcess& terminate);
  static bool PreviewRun(std::u16string_view pOption, std::u16string_view pAction,
                         std::u16string_view pDB, std::u16string_view pTabOrClsID,
                         std::u16string_view pForceRebuild, std::u16string_view pFilesPath,
                         std::u16string_view pDDFFile, std::u16string_view pCfgFile,
                         std::u16string_view pLogPath, const GetRebuildStatus& status,
                         const GetRebuildResult& result, const TerminateRebuildProcess& terminate);

  // The same two with the data-type change after pForceRebuild.
  static bool RunEx(std::u16string_view pOption, std::u16string_view pAction,
                    std::u16string_view pDB, std::u16string_view pTabOrClsID,
                    std::u16string_view pForceRebuild, std::u16string_view pDataTypeChange,
                    std::u16string_view pFilesPath, std::u16string_view pDDFFile,
                    std::u16string_view pCfgFile, std::u16string_view pLogPath,
                    const GetRebuildStatus& status, const GetRebuildResult& result,
                    const TerminateRebuildProcess& terminate);
  static bool TrialRunEx(std::u16string_view pOption, std::u16string_view pAction,
                         std::u16string_view pDB, std::u16string_view pTabOrClsID,
                         std::u16string_view pForceRebuild, std::u16string_view pDataTypeChange,
                         std::u16string_view pFilesPath, std::u16string_view pDDFFile,
                         std::u16string_view pCfgFile, std::u16string_view pLogPath,
                         const GetRebuildStatus& status, const GetRebuildResult& result,
                         const TerminateRebuildProcess& terminate);

  static void Ping();
  static std::optional<std::u16string> GetVersion();
};

}  // namespace platform::rebuild
