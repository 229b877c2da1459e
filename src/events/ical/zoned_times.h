// Times of a calendar file on the wall clock and in their zones: wall-clock
// seconds since 1970-01-01 00:00 of the same calendar, the UTC second of a
// zoned time, and the time as the shown zone (TZ) reads it.
#pragma once

#include <libical/ical.h>

#include <cstdint>

#include "events/events.h"

namespace velm::ical {

inline constexpr std::int64_t kDay = 86400;

// Returns a divided by b, rounded towards minus infinity.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b);

// Returns the wall-clock seconds of a time's own fields (a date's midnight).
std::int64_t Wall(const icaltimetype& t);
std::int64_t Wall(const CivilTime& t);

// Returns the time of the wall-clock seconds: a date, or a time in the zone.
icaltimetype FromWall(std::int64_t w, bool is_date, const icaltimezone* zone);

// Returns true for a time with a zone (not a date, not floating).
bool IsZoned(const icaltimetype& t);

// Returns the offset from UTC, in seconds, of the zone's clocks at the UTC
// second.
int OffsetAt(const icaltimezone* zone, std::int64_t utc);

// Returns the UTC second of a zoned time. A wall-clock time that the zone's
// clocks show twice (the hour they are set back over) is the first of the
// two; one they skip (the hour they are set forward over) is read with the
// offset before the change, so 02:30 on a night the clocks go from 02:00 to
// 03:00 is 03:30.
std::int64_t UtcOf(const icaltimetype& t);

// Returns the time as the clocks of another zone show it.
icaltimetype InZone(const icaltimetype& t, const icaltimezone* zone);

// Returns an instance's identity: dates and floating times by their fields,
// zoned times by the UTC second.
std::int64_t InstanceKey(const icaltimetype& t);

// Returns the time as the shown zone (TZ) reads it; dates and floating
// times as they are.
CivilTime ShownTime(const icaltimetype& t);

}  // namespace velm::ical
