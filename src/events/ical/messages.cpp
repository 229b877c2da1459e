/*
 * Words messages through the sink's callbacks, falling back to the English text or the C library
 * when the sink gives none.
 */
#include "events/ical/messages.h"

#include <cstring>

#include "language/fill_message.h"

namespace velm::ical {

std::string Messages::Say(const char* message,
                          std::initializer_list<std::string_view> values) const {
  const char* translated = message;
  if (sink_ != nullptr && sink_->translate != nullptr) {
    translated = sink_->translate(sink_->context, message);
    if (translated == nullptr) translated = message;
  }
  // Filling comes after translating, so the sink is handed the text with its placeholders intact.
  return FillMessage(translated, values);
}

std::string Messages::Reason(int error) const {
  if (sink_ != nullptr && sink_->reason != nullptr) {
    if (const char* reason = sink_->reason(sink_->context, error)) return reason;
  }
  return std::strerror(error);
}

}  // namespace velm::ical
