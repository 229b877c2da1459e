// The module's messages in the language of velm's: each an English text
// the catalogs hold (xgettext finds it as the first argument of Say), which
// velm translates through the sink, with each "%s" (or "%N$s", where a
// translation reorders them) filled with the next value.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "events/events.h"

namespace velm::ical {

class Messages {
 public:
  // Without a sink, or one that does not translate, the messages are English.
  explicit Messages(const EventsSink* sink = nullptr) : sink_(sink) {}

  // Returns the message translated, its values filled in.
  std::string Say(const char* message, std::initializer_list<std::string_view> values = {}) const;

  // Returns the C library's reason for an errno value in the same language.
  std::string Reason(int error) const;

 private:
  const EventsSink* sink_;
};

}  // namespace velm::ical
