// The occurrences of a file's events that touch a run of days: each event's
// first start, its rules (followed by libical's iterator from just before
// the days, never from the rule's start when libical can seek), its extra
// dates, its excluded dates and its moved or cancelled instances, each
// occurrence shown in the process's zone.
#pragma once

#include <libical/ical.h>

#include <csignal>
#include <cstdint>

#include "events/events.h"
#include "events/ical/calendar_file.h"

namespace velm::ical {

// The days asked for as wall-clock seconds since 1970-01-01 00:00 of the
// same calendar (the shown zone's, without its offset): [first, end).
struct DayRange {
  std::int64_t first = 0;
  std::int64_t end = 0;
  bool empty() const { return end <= first; }
};

// Returns the range of the days first..last (day numbers, inclusive; empty
// when last is before first).
DayRange DaysOf(std::int64_t first, std::int64_t last);

// Returns false for a parsed VEVENT that cannot touch the range whatever its
// zone: a single event days away from it, a rule that ended long before.
bool MayTouch(icalcomponent* event, const DayRange& range);

// What one read may still spend over all its files: the tries libical may
// make to follow their rules, and the lines their events may fill.
struct ReadBudget {
  std::int64_t steps = 0;
  std::int64_t lines = 0;
  // When not null: nonzero once the run is asked to end.
  const volatile std::sig_atomic_t* stop = nullptr;
  bool Stopped() const { return stop != nullptr && *stop != 0; }
};

// Returns the whole budget of a read of the range.
ReadBudget BudgetFor(const DayRange& range);

// Gives the file's occurrences that touch the range to the sink (until the
// budget's stop is set: see budget.Stopped() after), and names
// each event that cannot be placed (an unknown zone, no start, a rule libical
// refuses, one that repeats too often or costs more than the budget has
// left) in file.warnings.
void GiveOccurrences(CalendarFile& file, const DayRange& range, const EventsSink& sink,
                     ReadBudget& budget);

}  // namespace velm::ical
