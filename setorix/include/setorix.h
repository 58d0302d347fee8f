/* Setorix: the server's configuration window and its credentials file.
 *
 * WinMaindll shows the configuration window for yelt.cfg, the file beside the program's
 * executable, and returns 1 when the user saved it. It runs its own message loop on the calling
 * thread until the window closes, and needs a display and the two form libraries
 * (libkormast.so and libzkwin.so) beside this library; without them it says why on standard
 * error and returns 0. Call it always from the same thread: a call from another one returns 0.
 *
 * The credentials file holds a login name and a password under a 40-bit RC4 key. Its key
 * settings are in $SETORIX_KEYS, else setorix/keys.ini in the user's configuration folder,
 * made with random values by the first write. The cipher does not stand up to anyone who can
 * read the file: its mode (0600) is what keeps it private. Paths are UTF-16.
 *
 * The credential and cipher functions are safe to call from any thread. */
#ifndef SETORIX_H
#define SETORIX_H

#include <stdint.h>
#include <uchar.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CryptParam {
  uint8_t* data;
  uint32_t length;         /* in: the bytes to process; out: the bytes produced */
  uint32_t buffer_size;    /* Encrypt only: the room at data */
  const char* pass_phrase; /* terminated */
} CryptParam;

/* The arguments between the module and the show mode are not used. */
uint8_t WinMaindll(void* module, void* unused1, void* unused2, int show_mode);

/* Copies "V_1006" and its terminator (7 bytes) to out; returns out. */
char* getversion(char* out);

/* 1 when the file was written; 0 for a null argument, texts that do not fit the file (4092
 * bytes together) or a failed write, which leaves any earlier file as it was. */
uint8_t SetUserInfo(const char16_t* path, const char* password, const char* login_name);

/* 1 with both texts copied, each terminated, in at most 4096 bytes; 0 when the path is null or
 * the file cannot be read, and then the outputs are untouched. */
uint8_t GetUserInfo(const char16_t* path, char* password, char* login_name);

/* RC4 in place under the key derived from the pass phrase; 1 on success, 0 on failure. */
int Encrypt(CryptParam* param);
int Decrypt(CryptParam* param);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SETORIX_H */
