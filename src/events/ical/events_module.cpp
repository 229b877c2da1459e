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
#include "language/utf8.h"

namespace velm::ical {
namespace {

// Returns a message with the characters a terminal or a reader takes for
// controls or line breaks shown as '?': C0 and C1 controls, DEL, U+2028,
// U+2029 and bytes that are not UTF-8. The file's text it quotes (a
// summary, a TZID) may hold any of them, and a message is one line.
std::string ControlsAsQuestionMarks(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = NextUtf8Character(text, i);
    if (c == kIllFormedUtf8 || IsControlCharacter(c)) {
      line += '?';
    } else {
      line += text.substr(start, i - start);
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
    ReadBudget budget = BudgetFor(range);
    for (std::size_t i = 0; i < request->source_count; ++i) {
      CalendarFile file;
      const std::string fault = ReadCalendarFile(
          request->sources[i], [&range](icalcomponent* event) { return MayTouch(event, range); },
          file);
      if (!fault.empty()) {
        CopyError(fault, error, error_size);
        return 1;
      }
      GiveOccurrences(file, range, *sink, budget);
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
