// velm-events.so: the entry point velm opens, and the one function of its
// table. Nothing thrown inside leaves it: every failure becomes the error
// text the interface names.
#include <time.h>

#include <cstdlib>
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

// Returns true for the bidirectional controls that open an embedding, an
// override or an isolate (U+202A-U+202E, U+2066-U+2069). Each reaches past
// the text it stands in: a U+202E in a summary would show the time a page
// writes after it backwards.
constexpr bool IsBidiControl(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Returns a message with the characters a terminal or a reader takes for
// controls or line breaks shown as '?': C0 and C1 controls, DEL, U+2028,
// U+2029, the bidirectional controls and bytes that are not UTF-8. The
// file's text it quotes (a summary, a TZID) may hold any of them, and a
// message is one line.
std::string ControlsAsQuestionMarks(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = NextUtf8Character(text, i);
    if (c == kIllFormedUtf8 || IsControlCharacter(c) || IsBidiControl(c)) {
      line += '?';
    } else {
      line += text.substr(start, i - start);
    }
  }
  return line;
}

// Returns an event's summary or location as the pages get it: without
// bidirectional controls, and cut after its first kMostTextCharacters
// characters, with an ellipsis. Bytes that are not UTF-8 are kept as they
// are (the writers judge them), each counted as a character.
std::string PageText(std::string_view text) {
  std::string out;
  out.reserve(std::min(text.size(), 4 * kMostTextCharacters + 3));
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = NextUtf8Character(text, i);
    if (IsBidiControl(c)) continue;
    if (characters == kMostTextCharacters) {
      out += "\u2026";
      break;
    }
    out += text.substr(start, i - start);
    ++characters;
  }
  return out;
}

// The sink the reader reports to: the caller's, with each text made a page
// text on its way.
struct TextSink {
  const EventsSink* sink;
};

std::uint32_t AddPageText(void* context, const char* summary, std::size_t summary_size,
                          const char* location, std::size_t location_size) {
  const EventsSink& sink = *static_cast<TextSink*>(context)->sink;
  const std::string s = PageText(std::string_view(summary, summary_size));
  const std::string l = PageText(std::string_view(location, location_size));
  return sink.add_text(sink.context, s.data(), s.size(), l.data(), l.size());
}

void AddOccurrence(void* context, const EventOccurrence* occurrence) {
  const EventsSink& sink = *static_cast<TextSink*>(context)->sink;
  sink.add_occurrence(sink.context, occurrence);
}

// The request's shown zone made the process's TZ while it lives, and the
// caller's TZ (or its absence) put back when it goes. Shown times are read
// with the C library's localtime_r, which knows no zone but TZ's.
class ShownZone {
 public:
  explicit ShownZone(const char* zone) {
    if (zone == nullptr) return;
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    set_ = setenv("TZ", zone, 1) == 0;
    tzset();
  }
  ~ShownZone() {
    if (!set_) return;
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ShownZone(const ShownZone&) = delete;
  ShownZone& operator=(const ShownZone&) = delete;

 private:
  bool set_ = false;
  bool had_ = false;
  std::string old_;
};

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
    const ShownZone shown(request->time_zone);
    ReadBudget budget = BudgetFor(range);
    TextSink texts{sink};
    EventsSink page_sink;
    page_sink.context = &texts;
    page_sink.add_text = &AddPageText;
    page_sink.add_occurrence = &AddOccurrence;
    const Messages say(sink);
    ZoneCache zones;  // outlives every file's events
    budget.stop = request->stop;
    for (std::size_t i = 0; i < request->source_count; ++i) {
      CalendarFile file;
      const std::string fault = ReadCalendarFile(
          request->sources[i], [&range](icalcomponent* event) { return MayTouch(event, range); },
          DaysAsked{range.first, range.end}, zones, say, file, request->stop);
      if (!fault.empty()) {
        CopyError(fault, error, error_size);
        return 1;
      }
      GiveOccurrences(file, range, page_sink, budget);
      if (budget.Stopped()) {
        CopyError(kStopped, error, error_size);
        return 1;
      }
      for (const std::string& warning : file.warnings) {
        const std::string line = ControlsAsQuestionMarks(warning);
        sink->warn(sink->context, line.data(), line.size());
      }
    }
    return 0;
  } catch (const std::bad_alloc&) {
    CopyError(Messages(sink).Say("memory exhausted"), error, error_size);
  } catch (const std::exception& e) {
    CopyError(e.what(), error, error_size);
  } catch (...) {
    CopyError(Messages(sink).Say("the calendar module failed"), error, error_size);
  }
  return 1;
}

constexpr EventsModule kModule{.head = HeadOf<EventsModule>(kEventsInterfaceVersion),
                               .read_events = &ReadEvents};

}  // namespace
}  // namespace velm::ical

VELM_MODULE_ENTRY(events, velm::ical::kModule)
