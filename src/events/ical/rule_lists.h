// The BY lists of a parsed recurrence rule.
#pragma once

#include <libical/ical.h>

namespace velm::ical {

// Returns how many values a BY list of a rule holds: libical ends a list
// shorter than its array with ICAL_RECURRENCE_ARRAY_MAX.
inline int Listed(const short* list, int size) {
  int n = 0;
  while (n < size && list[n] != ICAL_RECURRENCE_ARRAY_MAX) ++n;
  return n;
}

}  // namespace velm::ical
