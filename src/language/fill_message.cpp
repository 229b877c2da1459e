/*
 * Copies a message in one pass and puts the values in at its places; inserted values are not
 * scanned again, so a '%' in one stays as it is.
 */
#include "language/fill_message.h"

#include <vector>

namespace velm {

std::string FillMessage(std::string_view message, std::initializer_list<std::string_view> values) {
  const std::vector<std::string_view> list(values);
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] != '%' || i + 1 == message.size()) {
      out += message[i];
      continue;
    }
    if (message[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    std::size_t index = next;
    std::size_t j = i + 1;
    std::size_t position = 0;
    while (j < message.size() && message[j] >= '0' && message[j] <= '9') {
      position = position * 10 + static_cast<std::size_t>(message[j] - '0');
      ++j;
    }
    // "%2$s" gives position 2 and index 1, and leaves next alone.
    if (position > 0 && j + 1 < message.size() && message[j] == '$' && message[j + 1] == 's') {
      index = position - 1;
      i = j + 1;
    } else if (message[i + 1] == 's') {
      ++next;
      ++i;
    } else {
      out += message[i];
      continue;
    }
    // A place without a value is left out of the text.
    if (index < list.size()) out += list[index];
  }
  return out;
}

}  // namespace velm
