/* Hands out invoice numbers from a counter that every process of the user can share.
 *
 *   numbrel_counter [COUNT]   takes COUNT numbers (3 by default) and prints them */
#include <stdio.h>
#include <stdlib.h>

#include "numbrel.h"

int main(int argc, char** argv) {
  const long count = argc > 1 ? strtol(argv[1], NULL, 10) : 3;
  FileObject* invoices = OpenFileObjectEx(u"example invoice numbers");
  if (invoices == NULL) {
    fprintf(stderr, "numbrel_counter: cannot open the counter\n");
    return 1;
  }
  for (long i = 0; i < count; ++i) {
    int32_t number = 0;
    if (Increment(invoices, &number) != NUMBREL_DONE) return 1;
    printf("invoice %d\n", (int)number);
  }
  /* The counter lives while some process holds it; this was its last holder unless another
   * copy of the program is running, so the next run starts at 1 again. */
  return DestroyFileObject(invoices) == NUMBREL_DONE ? 0 : 1;
}
