/* Kalvet: entry points through which native programs hand table rebuilds to the rebuild
 * library.
 *
 * Each run converts its strings into the library's texts, wraps the three callbacks, runs the
 * library's operation on the calling thread and returns its answer. The library may call the
 * callbacks any number of times before the run returns. The functions keep no state: any
 * number of threads may call them at once, as far as the rebuild library allows.
 *
 * This system does not rebuild tables itself. Until a rebuild library is installed, a stand-in
 * takes its place: it answers Ping and getRebuilderVersion, and every run tells the status
 * callback that no rebuild library is installed and returns false.
 *
 * Strings. Every string is 8-bit text in code page 950; a NULL string given to a run is an
 * empty one. Strings handed out, the version and every callback argument, are fresh copies
 * allocated with malloc: THE RECEIVER OWNS THEM AND RELEASES THEM WITH free(), at any time,
 * also after the callback has returned. NULL stands for the library's null text. Characters
 * that code page 950 lacks arrive as '?'.
 *
 * Callbacks return a byte that counts as true when it is not zero. A NULL callback is never
 * called: the library then hears true from the status and result callbacks and false (do not
 * stop) from the terminate callback.
 *
 * Failures. A run returns false when the library says false or fails; no error of the library
 * escapes from these functions.
 */
#ifndef KALVET_H_
#define KALVET_H_

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KALVET_API __attribute__((visibility("default")))

/* Progress of the rebuild. */
typedef uint8_t (*RebuildStatusCallback)(char* status);
/* One result of the rebuild, in three texts. */
typedef uint8_t (*RebuildResultCallback)(char* first, char* second, char* third);
/* Asked while the rebuild runs; true asks it to stop. */
typedef uint8_t (*RebuildTerminateCallback)(void);

/* Asks whether the rebuild library is there. */
KALVET_API void Ping(void);

/* The rebuild library's version, or NULL when it has none or fails. Release it with free(). */
KALVET_API char* getRebuilderVersion(void);

/* A rebuild, a trial run that changes nothing, and a preview of what a rebuild would do. */
KALVET_API bool RunRebuild(const char* pOption, const char* pAction, const char* pDB,
                           const char* pTabOrClsID, const char* pForceRebuild,
                           const char* pFilesPath, const char* pDDFFile, const char* pCfgFile,
                           const char* pLogPath, RebuildStatusCallback callbackStatus,
                           RebuildResultCallback callbackResult,
                           RebuildTerminateCallback callbackTerminate);
KALVET_API bool TrialRunRebuild(const char* pOption, const char* pAction, const char* pDB,
                                const char* pTabOrClsID, const char* pForceRebuild,
                                const char* pFilesPath, const char* pDDFFile, const char* pCfgFile,
                                const char* pLogPath, RebuildStatusCallback callbackStatus,
                                RebuildResultCallback callbackResult,
                                RebuildTerminateCallback callbackTerminate);
KALVET_API bool GetRebuildTableInfo(const char* pOption, const char* pAction, const char* pDB,
                                    const char* pTabOrClsID, const char* pForceRebuild,
                                    const char* pFilesPath, const char* pDDFFile,
                                    const char* pCfgFile, const char* pLogPath,
                                    RebuildStatusCallback callbackStatus,
                                    RebuildResultCallback callbackResult,
                                    RebuildTerminateCallback callbackTerminate);

/* The same two with a data-type change after pForceRebuild. */
KALVET_API bool RunRebuildEx(const char* pOption, const char* pAction, const char* pDB,
                             const char* pTabOrClsID, const char* pForceRebuild,
                             const char* pDataTypeChange, const char* pFilesPath,
                             const char* pDDFFile, const char* pCfgFile, const char* pLogPath,
                             RebuildStatusCallback callbackStatus,
                             RebuildResultCallback callbackResult,
                             RebuildTerminateCallback callbackTerminate);
KALVET_API bool TrialRunRebuildEx(const char* pOption, const char* pAction, const char* pDB,
                                  const char* pTabOrClsID, const char* pForceRebuild,
                                  const char* pDataTypeChange, const char* pFilesPath,
                                  const char* pDDFFile, const char* pCfgFile, const char* pLogPath,
                                  RebuildStatusCallback callbackStatus,
                                  RebuildResultCallback callbackResult,
                                  RebuildTerminateCallback callbackTerminate);

#ifdef __cplusplus
}
#endif

#endif /* KALVET_H_ */
