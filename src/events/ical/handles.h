// Owners of libical's handles: each freed by its own function on every path.
#pragma once

#include <libical/ical.h>

#include <memory>

namespace velm::ical {

struct FreeComponent {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
struct FreeZone {
  void operator()(icaltimezone* z) const { icaltimezone_free(z, 1); }
};
struct FreeIterator {
  void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};

using Component = std::unique_ptr<icalcomponent, FreeComponent>;
using Zone = std::unique_ptr<icaltimezone, FreeZone>;
using RuleIterator = std::unique_ptr<icalrecur_iterator, FreeIterator>;

}  // namespace velm::ical
