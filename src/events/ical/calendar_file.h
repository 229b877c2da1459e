// One iCalendar file read into what the occurrences are made of: its time
// zones and its events, each event parsed by libical on its own as the file
// streams by, so that only the events that may be wanted are held.
#pragma once

#include <libical/ical.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "events/events.h"
#include "events/ical/handles.h"
#include "events/ical/messages.h"

namespace velm::ical {

// A VEVENT kept as the text of the properties velm reads, which is a tenth
// of what libical's parsed form takes; it is parsed again when placed.
struct CalendarEvent {
  std::string text;
  long line = 0;       // the line of its BEGIN:VEVENT
  bool moved = false;  // it has a RECURRENCE-ID: it stands for one instance of a series
};

// The characters of a summary or a location a page shows; the rest is cut.
inline constexpr std::size_t kMostTextCharacters = 500;

// Returns the component libical parses from the text (a null one when it
// parses none), reading it in one pass whatever the length of its lines.
Component ParseText(std::string_view text);

// Returns the parsed VEVENT of the event's text.
Component ParseEvent(const CalendarEvent& event);

// The time zones of the files of one read, each by the text of its
// VTIMEZONE: a folder of one event a file repeats the same few zones in
// every file, and libical works out a zone's changes once for each object.
using ZoneCache = std::map<std::string, Zone, std::less<>>;

struct CalendarFile {
  std::string name;  // as the user gave it, for messages
  Messages say;      // the messages' words
  std::map<std::string, icaltimezone*, std::less<>> zone_by_id;  // by TZID, owned by a ZoneCache
  std::vector<CalendarEvent> events;
  std::vector<std::string> warnings;  // events left out, "cal.ics:17: ..."
};

// The days asked for, as wall-clock seconds since 1970-01-01 00:00 of the
// same calendar: [first, end), none when end is not after first.
struct DaysAsked {
  std::int64_t first = 0;
  std::int64_t end = 0;
};

// Decides from a parsed VEVENT whether it may touch the days asked for;
// one that cannot is dropped at once.
using EventFilter = std::function<bool(icalcomponent*)>;

// What a read asked to end returns.
inline constexpr const char* kStopped = "stopped";

// Reads the source into file, its zones into zones (or found there). Of an event's EXDATE and RDATE
// dates, which a file may hold by the million, only those that may matter to the days are kept
// (each is checked all the same). Returns the fault that stops the run, one line naming the file
// and where known the line ("cal.ics: No such file or directory", "cal.ics:17: ..."), in say's
// words, or the empty text; "cal.ics: stopped" once stop (when not null) is found nonzero after a
// component.
std::string ReadCalendarFile(const EventsSource& source, const EventFilter& wanted,
                             const DaysAsked& days, ZoneCache& zones, const Messages& say,
                             CalendarFile& file, const volatile std::sig_atomic_t* stop = nullptr);

}  // namespace velm::ical
