// libFuzzer entry: the command-line parser and the day format
// (command_line_check.h says what one input is and what is checked).
#include <cstdio>
#include <cstdlib>

#include "command_line_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = velm::fuzz::CheckCommandLine(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "command line fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
