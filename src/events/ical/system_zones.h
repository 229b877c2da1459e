// The system's time zones, as libical reads them from its zone folder, for
// the TZIDs a calendar does not define itself.
#pragma once

#include <libical/ical.h>

namespace velm::ical {

// Returns the system's zone a TZID names (a zone name such as
// Europe/Berlin, or libical's own form of one), or null when it names
// none. Only a regular zone file under the zone folder is opened, and only
// for a zone name (zone_files.h): any other TZID opens nothing.
const icaltimezone* SystemZone(const char* tzid);

}  // namespace velm::ical
