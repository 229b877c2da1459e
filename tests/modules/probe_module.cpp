// A module for the loader's tests: its table of version 1 holds one number.
#include "modules/module_entry.h"

namespace velm {
namespace {

struct ProbeTable {
  ModuleTableHead head;
  int number;
};
constexpr ProbeTable kProbeTable{.head = HeadOf<ProbeTable>(1), .number = 42};

}  // namespace
}  // namespace velm

VELM_MODULE_ENTRY(probe, velm::kProbeTable)
