/*
 * Finds the system zone for a TZID, trying UTC and GMT, then a plain zone name, then libical's
 * prefixed form, and asks libical for a named zone only once IsZoneFile accepts the name.
 */
#include "events/ical/system_zones.h"

#include <string>
#include <string_view>

#include "events/zone_files.h"

namespace velm::ical {

const icaltimezone* SystemZone(const char* tzid) {
  if (tzid == nullptr) return nullptr;
  const char* folder = icaltzutil_get_zone_directory();
  if (folder == nullptr) return nullptr;
  const std::string_view id(tzid);
  if (id == "UTC" || id == "GMT") return icaltimezone_get_utc_timezone();
  if (IsZoneFile(folder, id)) return icaltimezone_get_builtin_timezone(tzid);
  // libical's own TZIDs ("/freeassociation.sourceforge.net/Tzfile/Europe/Berlin")
  // name the zone after their third '/'.
  if (!id.starts_with('/')) return nullptr;
  std::size_t slash = 0;
  // With fewer than three slashes the search ends at npos and the TZID gets null.
  for (int n = 0; n < 3 && slash != std::string_view::npos; ++n) {
    slash = id.find('/', n == 0 ? 0 : slash + 1);
  }
  if (slash != std::string_view::npos && IsZoneFile(folder, id.substr(slash + 1))) {
    return icaltimezone_get_builtin_timezone_from_tzid(tzid);
  }
  return nullptr;
}

}  // namespace velm::ical
