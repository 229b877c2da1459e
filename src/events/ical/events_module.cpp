// velm-events.so: the entry point velm opens, and the one function of its
// table. Nothing thrown inside leaves it: every failure becomes the error
// text the interface names.
#include <cstring>
#include <new>
#include <string>

#include "events/events.h"
#include "events/ical/calendar_file.h"
#include "events/ical/occurrences.h"

namespace velm::ical {
namespace {

// Returns a message with its control characters shown as '?': the file's
// text it quotes (a summary, a TZID) may hold a line end or a terminal
// escape, and a message is one line.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

void CopyError(const std::string& message, char* error, std::size_t error_size) {
  if (error == nullptr || error_size == 0) return;
  const std::string text = OneLine(message);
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
    const DayRange range = DaysOf(request->first, request->last);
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
        const std::string line = OneLine(warning);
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

constexpr EventsModule kModule{&ReadEvents};

}  // namespace
}  // namespace velm::ical

extern "C" __attribute__((visibility("default"))) const void* velm_module_events(int version) {
  return version == velm::kEventsInterfaceVersion ? &velm::ical::kModule : nullptr;
}
