/* A process that uses one counter, for the tests that run several at once.
 *
 *   numbrel_worker count NAME N    opens the live counter NAME and adds one to it N times
 *   numbrel_worker churn NAME N    opens and destroys NAME N times, changing nothing
 *   numbrel_worker hold NAME V     creates NAME, sets it to V, says "ready" and holds it until
 *                                  standard input ends
 *   numbrel_worker create NAME     says "ready", waits for a line, tries to create NAME, says
 *                                  "won" or "lost" and holds what it got until input ends
 *
 * NAME is ASCII. The exit status is 0 when every call did what it should. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "numbrel.h"

static char16_t name[256];

static void WaitForEndOfInput(void) {
  while (getchar() != EOF) {
  }
}

static int Count(long steps) {
  FileObject* counter = OpenFileObject(name);
  if (counter == NULL) return 2;
  for (long i = 0; i < steps; ++i) {
    int32_t value = 0;
    if ((i % 2 == 0 ? Increment(counter, &value) : AddValue(counter, 1)) != NUMBREL_DONE) return 3;
  }
  return DestroyFileObject(counter) == NUMBREL_DONE ? 0 : 4;
}

static int Churn(long rounds) {
  for (long i = 0; i < rounds; ++i) {
    FileObject* counter = i % 2 == 0 ? OpenFileObject(name) : OpenFileObjectEx(name);
    int32_t value = 0;
    if (counter == NULL || GetValue(counter, &value) != NUMBREL_DONE) return 2;
    if (DestroyFileObject(counter) != NUMBREL_DONE) return 4;
  }
  return 0;
}

static int Hold(int32_t value) {
  FileObject* counter = CreateFileObject(name);
  if (counter == NULL || SetValue(counter, value) != NUMBREL_DONE) return 2;
  puts("ready");
  fflush(stdout);
  WaitForEndOfInput();
  return DestroyFileObject(counter) == NUMBREL_DONE ? 0 : 4;
}

static int Create(void) {
  puts("ready");
  fflush(stdout);
  if (getchar() == EOF) return 2;
  FileObject* counter = CreateFileObject(name);
  puts(counter != NULL ? "won" : "lost");
  fflush(stdout);
  WaitForEndOfInput();
  return counter == NULL || DestroyFileObject(counter) == NUMBREL_DONE ? 0 : 4;
}

int main(int argc, char** argv) {
  if (argc < 3 || strlen(argv[2]) >= sizeof name / sizeof name[0]) return 64;
  for (size_t i = 0; argv[2][i] != '\0'; ++i) name[i] = (char16_t)(unsigned char)argv[2][i];
  const long number = argc > 3 ? strtol(argv[3], NULL, 10) : 0;
  if (strcmp(argv[1], "count") == 0) return Count(number);
  if (strcmp(argv[1], "churn") == 0) return Churn(number);
  if (strcmp(argv[1], "hold") == 0) return Hold((int32_t)number);
  if (strcmp(argv[1], "create") == 0) return Create();
  return 64;
}
