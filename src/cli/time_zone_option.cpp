#include "cli/time_zone_option.h"

#include <stdlib.h>
#include <time.h>

#include "cli/quote.h"
#include "events/event_days.h"
#include "language/messages.h"

namespace velm {

std::string ChooseTimeZone(const Options& options) {
  if (!options.timezone) return {};
  if (!IsKnownTimeZone(*options.timezone)) {
    return Translate(
        "unknown time zone %s (a name of the system's zone data, such as Europe/Berlin or UTC)",
        {Quote(*options.timezone)});
  }
  if (setenv("TZ", options.timezone->c_str(), 1) != 0) return Translate("cannot set TZ");
  tzset();
  return {};
}

}  // namespace velm
