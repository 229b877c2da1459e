// A hard limit on CPU time: when the soft limit equals it, the kernel ends
// the process with SIGKILL, which nothing can catch, so a run would leave
// its temporary files behind.
#pragma once

namespace velm {

// Lowers the process's soft RLIMIT_CPU to one second below a hard limit it
// equals, so that SIGXCPU, whose handler cleans up, comes a second before
// the SIGKILL. Leaves alone a soft limit already below the hard one, no
// limit, and a hard limit under two seconds (the kernel takes a soft limit
// of 0 for 1). Changes nothing else and never fails the run.
void LeaveTimeBeforeCpuLimit();

}  // namespace velm
