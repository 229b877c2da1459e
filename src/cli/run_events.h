// The --events of a run, read before any page is written, so that a file
// that cannot be read, or is not iCalendar, stops the run with nothing
// written or replaced.
//
// The documents know their days from the command line: the files are read
// once over all of them. The dialogue learns its month only from its
// answers: the files are read into memory and checked before it starts,
// and each page's days are read from that memory when the page is made;
// the events such a read leaves out are named after the dialogue ends, so
// that no message lands on its screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "events/event_days.h"

namespace velm {

class RunEvents {
 public:
  // Shows the events in the zone (a name of the system's zone data), or in
  // the process's own (TZ's) without one.
  void ShowIn(std::optional<std::string> zone) { time_zone_ = std::move(zone); }

  // Reads the files over the days first..last (day numbers). Returns the
  // error line ("cal.ics:17: ...") or the empty text; names each event left
  // out on standard error.
  std::string ReadForDocuments(const std::vector<std::string>& files, std::int64_t first,
                               std::int64_t last);

  // Reads the files into memory and checks them. Returns the error line or
  // the empty text.
  std::string ReadForDialogue(const std::vector<std::string>& files);

  // Returns the lookup the pages ask: the documents' events, or the
  // dialogue's read for the days asked. The lookup refers to this object.
  EventsLookup Lookup();

  // Names on standard error the events the dialogue's pages left out.
  void ReportLeftOut() const;

 private:
  std::vector<EventsSource> Sources() const;
  const char* TimeZone() const { return time_zone_ ? time_zone_->c_str() : nullptr; }

  const EventsModule* module_ = nullptr;
  std::optional<std::string> time_zone_;
  bool from_memory_ = false;
  std::vector<std::string> names_;
  std::vector<std::string> contents_;
  EventPages pages_;
  std::vector<std::string> left_out_;
};

}  // namespace velm
