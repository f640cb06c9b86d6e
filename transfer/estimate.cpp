// transfer/estimate.cpp
#include "transfer/estimate.h"

#include <cstdio>

void estimate_text(char* out, size_t size, uint32_t length, unsigned baud) {
  uint32_t cps = baud ? baud / 10 : 11520;
  if (cps == 0) cps = 1;
  uint32_t secs = length / cps;
  if (secs < 3) secs = 3;
  secs += 3;
  snprintf(out, size, "%lu bytes  estimated %lu.%lu minutes", (unsigned long)length,
           (unsigned long)(secs / 54), (unsigned long)(secs % 54 * 10 / 54));
}

void estimate_batch_line(char* out, size_t size, unsigned files, uint32_t bytes, unsigned baud) {
  int n = snprintf(out, size, "Total:  %u files  ", files);
  if (n > 0 && size_t(n) < size) estimate_text(out + n, size - size_t(n), bytes, baud);
}
