// libFuzzer entry: the rewrite of a note's marked events
// (note_events_check.h says what one input is and what is checked).
#include <cstdio>
#include <cstdlib>

#include "note_events_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = velm::fuzz::CheckNoteEvents(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "note events fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
