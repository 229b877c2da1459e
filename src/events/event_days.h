// The user's events over the days of the pages: read from --events files
// through the calendar module (opened only here, only when files are
// given), then laid out day by day in the order a day shows them.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "events/events.h"

namespace velm {

struct EventText {
  std::string summary;   // UTF-8 as the file has it, unchecked
  std::string location;  // empty when the event has none
};

struct Events {
  std::vector<EventText> texts;
  std::vector<EventOccurrence> occurrences;  // each occurrence.text indexes texts
};

// One event as one day shows it.
struct DayOccurrence {
  std::uint32_t occurrence = 0;  // index into Events::occurrences
  bool from_before = false;      // it began on an earlier day
  bool into_after = false;       // it goes on into a later day
};

// The events of one day, in the order the day shows them: all-day events
// first, then by start, end and summary.
struct EventsOfDay {
  std::int64_t day = 0;  // days since 1970-01-01
  std::vector<DayOccurrence> events;
};

struct EventsRead {
  Events events;
  std::vector<std::string> warnings;  // events left out, one line each ("cal.ics:12: ...")
  std::string error;                  // the fault that stops the run, or empty
};

// Reads the occurrences of the files that touch the days first..last (day
// numbers, inclusive) in time_zone (a name of the system's zone data; null:
// the process's zone, TZ's), through the calendar module's table. On failure (a file missing,
// unreadable, not iCalendar or broken) returns the error line ("cal.ics:17: ...", "cal.ics: No such
// file or directory") and no events.
EventsRead ReadEventsWith(const EventsModule& module, const std::vector<std::string>& files,
                          std::int64_t first, std::int64_t last, const char* time_zone = nullptr);

// Reads as ReadEventsWith does from sources that may be bytes already read
// (EventsSource::data). With stop, the read ends as soon as the module sees
// it nonzero (EventsRequest::stop), with the error "stopped".
EventsRead ReadEventSources(const EventsModule& module, const std::vector<EventsSource>& sources,
                            std::int64_t first, std::int64_t last,
                            const volatile std::sig_atomic_t* stop = nullptr,
                            const char* time_zone = nullptr);

// The Debian package a missing module's libraries come from.
inline constexpr std::string_view kEventsPackage = "libical3";

// Returns the days from first to last (day numbers, inclusive) that have
// events, each with its events in the order it shows them. A timed event
// ending at 00:00 ends on the day before; one without length shows on its
// start day.
std::vector<EventsOfDay> EventsByDay(const Events& events, std::int64_t first, std::int64_t last);

// The events that pages show, by day.
struct EventPages {
  Events events;
  std::vector<EventsOfDay> days;  // in day order

  // Returns the events of the day (a day number), or null when it has none.
  const EventsOfDay* Day(std::int64_t day) const;
};

// Gives the events of the days first..last (day numbers, inclusive), for the
// pages of those days; what it gives stays valid until its next call.
using EventsLookup = std::function<const EventPages&(std::int64_t first, std::int64_t last)>;

// Returns true for a zone name the system's zone data knows (an IANA name
// such as Europe/Berlin, or UTC), as TZ would take it.
bool IsKnownTimeZone(std::string_view name);

}  // namespace velm
