// A module for the loader's tests: its table for version 1 is one number.
#include "modules/module.h"

namespace {
constexpr int kProbeTable = 42;
}  // namespace

VELM_MODULE_ENTRY const void* velm_module_probe(int version) {
  return version == 1 ? &kProbeTable : nullptr;
}
