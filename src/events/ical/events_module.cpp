// velm-events.so: the entry point velm opens, and the one function of its
// table. Nothing thrown inside leaves it: every failure becomes the error
// text the interface names.
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "events/events.h"
#include "events/ical/calendar_file.h"
#include "events/ical/occurrences.h"

namespace velm::ical {
namespace {

// Returns the length of the UTF-8 character at the start of s (a shortest
// form, no surrogate, at most U+10FFFF) and its code point; 0 when s does
// not start with one.
std::size_t Utf8Character(std::string_view s, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  }
  if (length == 0 || s.size() < length) return 0;
  code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  const bool shortest =
      (length == 3 && code >= 0x800) || (length == 4 && code >= 0x10000) || length == 2;
  if (!shortest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

// Returns a message with the characters a terminal or a reader takes for
// controls or line breaks shown as '?': C0 and C1 controls, DEL, U+2028,
// U+2029 and bytes that are not UTF-8. The file's text it quotes (a
// summary, a TZID) may hold any of them, and a message is one line.
std::string ControlsAsQuestionMarks(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  while (!text.empty()) {
    const auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x80) {
      line += first < 0x20 || first == 0x7F ? '?' : text[0];
      text.remove_prefix(1);
      continue;
    }
    char32_t code = 0;
    const std::size_t length = Utf8Character(text, code);
    if (length == 0 || code <= 0x9F || code == 0x2028 || code == 0x2029) {
      line += '?';
      text.remove_prefix(length == 0 ? 1 : length);
    } else {
      line += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return line;
}

void CopyError(const std::string& message, char* error, std::size_t error_size) {
  if (error == nullptr || error_size == 0) return;
  const std::string text = ControlsAsQuestionMarks(message);
  const std::size_t n = std::min(text.size(), error_size - 1);
  std::memcpy(error, text.data(), n);
  error[n] = '\0';
}

int ReadEvents(const EventsRequest* request, const EventsSink* sink, char* error,
               std::size_t error_size) {
  try {
    // libical reports through icalerrno and its components; it must never
    // abort the process over a file.
    icalerror_set_errors_are_fatal(0);
    const DayRange range = DaysOf(request->first_day, request->last_day);
    for (std::size_t i = 0; i < request->source_count; ++i) {
      CalendarFile file;
      const std::string fault = ReadCalendarFile(
          request->sources[i], [&range](icalcomponent* event) { return MayTouch(event, range); },
          file);
      if (!fault.empty()) {
        CopyError(fault, error, error_size);
        return 1;
      }
      GiveOccurrences(file, range, *sink);
      for (const std::string& warning : file.warnings) {
        const std::string line = ControlsAsQuestionMarks(warning);
        sink->warn(sink->context, line.data(), line.size());
      }
    }
    return 0;
  } catch (const std::bad_alloc&) {
    CopyError("memory exhausted", error, error_size);
  } catch (const std::exception& e) {
    CopyError(e.what(), error, error_size);
  } catch (...) {
    CopyError("the calendar module failed", error, error_size);
  }
  return 1;
}

constexpr EventsModule kModule{.head = HeadOf<EventsModule>(kEventsInterfaceVersion),
                               .read_events = &ReadEvents};

}  // namespace
}  // namespace velm::ical

VELM_MODULE_ENTRY(events, velm::ical::kModule)
