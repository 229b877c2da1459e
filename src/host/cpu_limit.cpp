/*
 * Reads the CPU limits and writes back at most a lowered soft one.
 */
#include "host/cpu_limit.h"

#include <sys/resource.h>

namespace velm {

void LeaveTimeBeforeCpuLimit() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_CPU, &limit) != 0) return;
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max < 2) return;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < limit.rlim_max) return;
  // A hard limit of 10 gives a soft 9.
  limit.rlim_cur = limit.rlim_max - 1;
  setrlimit(RLIMIT_CPU, &limit);
}

}  // namespace velm
