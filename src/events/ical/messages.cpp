#include "events/ical/messages.h"

#include <cstring>
#include <vector>

namespace velm::ical {

std::string Messages::Say(const char* message,
                          std::initializer_list<std::string_view> values) const {
  const char* translated = message;
  if (sink_ != nullptr && sink_->translate != nullptr) {
    translated = sink_->translate(sink_->context, message);
    if (translated == nullptr) translated = message;
  }
  const std::string_view text(translated);
  const std::vector<std::string_view> list(values);
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    if (text[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // "%s" takes the next value, "%N$s" the N-th.
    std::size_t index = next;
    std::size_t j = i + 1;
    std::size_t position = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      position = position * 10 + static_cast<std::size_t>(text[j] - '0');
      ++j;
    }
    if (position > 0 && j + 1 < text.size() && text[j] == '$' && text[j + 1] == 's') {
      index = position - 1;
      i = j + 1;
    } else if (text[i + 1] == 's') {
      ++next;
      ++i;
    } else {
      out += text[i];
      continue;
    }
    if (index < list.size()) out += list[index];
  }
  return out;
}

std::string Messages::Reason(int error) const {
  if (sink_ != nullptr && sink_->reason != nullptr) {
    if (const char* reason = sink_->reason(sink_->context, error)) return reason;
  }
  return std::strerror(error);
}

}  // namespace velm::ical
