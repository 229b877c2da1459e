/*
 * Settles the standard descriptors before RunVelm runs; its result becomes the exit status.
 */
#include "cli/run.h"
#include "flow/standard_descriptors.h"

int main(int argc, char** argv) {
  velm::TakeClosedStandardDescriptors();
  return velm::RunVelm(argc, argv);
}
