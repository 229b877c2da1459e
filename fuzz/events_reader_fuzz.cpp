// libFuzzer entry: the calendar reader check (events_reader_check.h says
// what one input is and what is checked), on the reader's sources built
// into this program so that they are instrumented.
#include <cstdio>
#include <cstdlib>

#include "events_reader_check.h"

extern "C" const void* velm_module_events(int version);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto* module =
      static_cast<const velm::EventsModule*>(velm_module_events(velm::kEventsInterfaceVersion));
  const std::string fault = velm::fuzz::CheckEventsReader(*module, data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "events reader fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
