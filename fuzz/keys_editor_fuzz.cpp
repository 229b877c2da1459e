// libFuzzer entry: terminal bytes through the key decoder into the field
// editor (keys_editor_check.h says what one input is and what is checked).
#include <cstdio>
#include <cstdlib>

#include "keys_editor_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = velm::fuzz::CheckKeysAndEditor(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "keys_editor fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
