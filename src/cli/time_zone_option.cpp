/*
 * Turns a --timezone name that IsKnownTimeZone does not know into a translated usage error;
 * without the option there is nothing to check.
 */
#include "cli/time_zone_option.h"

#include "cli/quote.h"
#include "events/event_days.h"
#include "language/messages.h"

namespace velm {

std::string TimeZoneFault(const Options& options) {
  if (!options.timezone) return {};
  if (!IsKnownTimeZone(*options.timezone)) {
    return Translate(
        "unknown time zone %s (a name of the system's zone data, such as Europe/Berlin or UTC)",
        {Quote(*options.timezone)});
  }
  return {};
}

}  // namespace velm
