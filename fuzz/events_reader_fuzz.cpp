// libFuzzer entry: the calendar reader check (events_reader_check.h says
// what one input is and what is checked), on the reader's sources built
// into this program so that they are instrumented.
#include <cstdio>
#include <cstdlib>

#include "events_reader_check.h"

extern "C" const velm::ModuleTableHead* velm_module_events(std::uint32_t version);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The head is the table's first member: the two share an address.
  static const auto* module = reinterpret_cast<const velm::EventsModule*>(
      velm_module_events(velm::kEventsInterfaceVersion));
  const std::string fault = velm::fuzz::CheckEventsReader(*module, data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "events reader fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
