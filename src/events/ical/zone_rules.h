// Which time zones of a calendar file libical may be handed: libical
// expands a zone's changes from each rule's start up to the year asked for,
// so a zone whose rules change the clocks more often than real zones do
// would hold it for hours.
#pragma once

#include <libical/ical.h>

namespace velm::ical {

// Returns true when every observance of the VTIMEZONE has rules that change
// the clocks at most a few times a year, as the rules of real zones do.
bool FollowableZone(icalcomponent* zone);

}  // namespace velm::ical
