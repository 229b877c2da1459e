// One iCalendar file read into what the occurrences are made of: its time
// zones and its events, each event parsed by libical on its own as the file
// streams by, so that only the events that may be wanted are held.
#pragma once

#include <libical/ical.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "events/events.h"
#include "events/ical/handles.h"

namespace velm::ical {

// A VEVENT kept as the text of the properties velm reads, which is a tenth
// of what libical's parsed form takes; it is parsed again when placed.
struct CalendarEvent {
  std::string text;
  long line = 0;       // the line of its BEGIN:VEVENT
  bool moved = false;  // it has a RECURRENCE-ID: it stands for one instance of a series
};

// Returns the parsed VEVENT of the event's text.
Component ParseEvent(const CalendarEvent& event);

struct CalendarFile {
  std::string name;         // as the user gave it, for messages
  std::vector<Zone> zones;  // the file's VTIMEZONE components
  std::map<std::string, icaltimezone*, std::less<>> zone_by_id;  // by TZID
  std::vector<CalendarEvent> events;
  std::vector<std::string> warnings;  // events left out, "cal.ics:17: ..."
};

// Decides from a parsed VEVENT whether it may touch the days asked for;
// one that cannot is dropped at once.
using EventFilter = std::function<bool(icalcomponent*)>;

// Reads the source into file. Returns the fault that stops the run, one line
// naming the file and where known the line ("cal.ics: No such file or
// directory", "cal.ics:17: ..."), or the empty text.
std::string ReadCalendarFile(const EventsSource& source, const EventFilter& wanted,
                             CalendarFile& file);

}  // namespace velm::ical
