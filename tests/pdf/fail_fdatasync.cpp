// Preloaded into velm (LD_PRELOAD) by the planner's tests: every fdatasync
// fails with EIO, as it does when a disk loses the data written before it,
// which no device here can be made to do without root. Nothing else changes.
#include <errno.h>

extern "C" __attribute__((visibility("default"))) int fdatasync(int) {
  errno = EIO;
  return -1;
}
