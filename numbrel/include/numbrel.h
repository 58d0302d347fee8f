/* Numbrel: named 32-bit counters in shared memory.
 *
 * Any number of threads and processes create or open a counter by name and change it with
 * single atomic instructions, so that it stays exact without locks and without system calls.
 *
 *   FileObject* counter = OpenFileObjectEx(u"invoices");
 *   int32_t number;
 *   if (counter != NULL && Increment(counter, &number) == NUMBREL_DONE) use(number);
 *   DestroyFileObject(counter);
 *
 * Names. A name is a NUL-terminated UTF-16 text and any text will do: slashes, backslashes,
 * "..", any script, any length. Each name is a counter of its own, private to the user who
 * runs the process: another user's counter of the same name is another counter. A prefix such
 * as "Global\" or "Local\" is simply part of the name. A NULL or empty name gives the two
 * creating functions a new unnamed counter, which only this process sees (and children that it
 * forks while holding it).
 *
 * Lifetime. A counter lives while any process holds a handle to it. When the last handle is
 * destroyed, or its process dies in any way, the counter is gone: OpenFileObject then fails
 * and the next creator starts again at 0. Creating, opening and destroying are safe against
 * each other in any number of threads and processes: one name never has two live counters, and
 * of several CreateFileObject calls racing for a name, exactly one wins.
 *
 * Caveats.
 *   - A handle must not be destroyed while another thread still uses it, nor used after.
 *   - A child forked while a named counter is open shares its handles with the parent; only one
 *     of the two may use and destroy each of them.
 *   - A counter whose last holder died leaves a small dead object in the shared-memory file
 *     system until its name is next opened or created.
 *   - Values wrap as 32-bit two's-complement integers; there is no floor or ceiling.
 *
 * All functions are thread-safe and never raise; they report failure through their results.
 */
#ifndef NUMBREL_H_
#define NUMBREL_H_

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define NUMBREL_API __attribute__((visibility("default")))

/* The result codes of DestroyFileObject and the value operations. */
#define NUMBREL_DONE 1
#define NUMBREL_BAD_HANDLE (-2) /* a NULL handle or out pointer; nothing was done */

/* A handle to one counter, from the three openers; released with DestroyFileObject. */
typedef struct FileObject FileObject;

/* Creates the counter `name` at 0. NULL when a live counter of that name exists, also one
 * opened by this process, or on any failure. */
NUMBREL_API FileObject* CreateFileObject(const char16_t* name);

/* Opens the live counter `name`, or creates it at 0 when there is none. NULL on failure. */
NUMBREL_API FileObject* OpenFileObjectEx(const char16_t* name);

/* Opens the live counter `name`. NULL when there is none (a NULL or empty name included) or on
 * failure. */
NUMBREL_API FileObject* OpenFileObject(const char16_t* name);

/* Releases the handle; the last handle to a counter ends it. NUMBREL_DONE, or
 * NUMBREL_BAD_HANDLE for NULL. */
NUMBREL_API int16_t DestroyFileObject(FileObject* object);

/* Add `value` to the counter, or replace it with `value`. */
NUMBREL_API int16_t AddValue(FileObject* object, int32_t value);
NUMBREL_API int16_t SetValue(FileObject* object, int32_t value);

/* Read the counter, or add one to it or take one from it; *value receives the value read or
 * the new value. NUMBREL_BAD_HANDLE leaves *value untouched. */
NUMBREL_API int16_t GetValue(FileObject* object, int32_t* value);
NUMBREL_API int16_t Increment(FileObject* object, int32_t* value);
NUMBREL_API int16_t Decrement(FileObject* object, int32_t* value);

/* The version of this interface: 3. */
NUMBREL_API int16_t GetDLLVersion(void);

#ifdef __cplusplus
}
#endif

#endif /* NUMBREL_H_ */
