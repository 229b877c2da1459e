// --timezone: the zone the events are shown in.
#pragma once

#include <string>

#include "cli/options.h"

namespace velm {

// Makes the --timezone of the options the process's TZ; returns the usage
// error of a zone the system's zone data does not hold, or the empty text.
std::string ChooseTimeZone(const Options& options);

}  // namespace velm
