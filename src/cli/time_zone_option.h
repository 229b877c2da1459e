// --timezone: the zone the events are shown in.
#pragma once

#include <string>

#include "cli/options.h"

namespace velm {

// Returns the usage error of a --timezone the system's zone data does not
// hold, or the empty text. The zone goes to the calendar module in its
// request (RunEvents::ShowIn).
std::string TimeZoneFault(const Options& options);

}  // namespace velm
