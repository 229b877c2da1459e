// libFuzzer entry: the markdown body check (markdown_body_check.h says what
// one input is and what is checked).
#include <cstdio>
#include <cstdlib>

#include "markdown_body_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = velm::fuzz::CheckMarkdownBody(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "markdown body fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
