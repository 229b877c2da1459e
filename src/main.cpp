/*
 * Prepares the process's descriptors and CPU limit, then runs velm.
 */
#include "cli/run.h"
#include "flow/standard_descriptors.h"
#include "host/cpu_limit.h"

int main(int argc, char** argv) {
  velm::TakeClosedStandardDescriptors();
  velm::LeaveTimeBeforeCpuLimit();
  // RunVelm's result becomes the process's exit status.
  return velm::RunVelm(argc, argv);
}
