/* Asks the rebuild library for its version and for a trial run of one table, printing what it
 * reports.
 *
 *   kalvet_ping [DATABASE TABLE]   (LEDGER and JOURNAL by default) */
#include <stdio.h>
#include <stdlib.h>

#include "kalvet.h"

/* Every string that Kalvet hands over belongs to the receiver. */
static uint8_t ShowStatus(char* status) {
  printf("status: %s\n", status != NULL ? status : "(none)");
  free(status);
  return 1;
}

static uint8_t ShowResult(char* first, char* second, char* third) {
  printf("result: %s | %s | %s\n", first != NULL ? first : "", second != NULL ? second : "",
         third != NULL ? third : "");
  free(first);
  free(second);
  free(third);
  return 1;
}

static uint8_t KeepGoing(void) { return 0; }

int main(int argc, char** argv) {
  const char* database = argc > 2 ? argv[1] : "LEDGER";
  const char* table = argc > 2 ? argv[2] : "JOURNAL";

  Ping();
  char* version = getRebuilderVersion();
  printf("rebuild library: %s\n", version != NULL ? version : "(no version)");
  free(version);

  const bool rebuilt = TrialRunRebuild(NULL, "trial", database, table, "0", NULL, NULL, NULL, NULL,
                                       ShowStatus, ShowResult, KeepGoing);
  printf("trial run of %s/%s: %s\n", database, table, rebuilt ? "done" : "not done");
  return 0;
}
