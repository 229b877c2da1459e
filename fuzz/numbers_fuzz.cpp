// libFuzzer entry: ParseNumber, ToSingle, NumberText and the rounding helpers
// (numbers_check.h says what one input is and what is checked).
#include <cstdio>
#include <cstdlib>

#include "numbers_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = velm::fuzz::CheckNumbers(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "numbers fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
