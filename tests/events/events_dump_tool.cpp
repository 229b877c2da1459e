// Prints the occurrences velm-events.so gives for files over a run of days,
// one a line, for the tests that hold them against other readers:
//   events_dump_tool MODULE_FOLDER FIRST LAST FILE...   (FIRST, LAST: YYYY-MM-DD)
//   2026-01-05T09:30:00 2026-01-05T10:00:00 timed Dentist|Main St
// Warnings go to standard error; a fault is "error: ..." there, status 1.
#include <cstdio>
#include <string>
#include <vector>

#include "calendar/civil_days.h"
#include "events/event_days.h"
#include "modules/module.h"

namespace {

bool ParseDay(const char* text, velm::CivilTime& t) {
  return std::sscanf(text, "%d-%d-%d", &t.year, &t.month, &t.day) == 3;
}

std::string Stamp(const velm::CivilTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  velm::CivilTime first;
  velm::CivilTime last;
  if (argc < 4 || !ParseDay(argv[2], first) || !ParseDay(argv[3], last)) {
    std::fprintf(stderr, "usage: events_dump_tool MODULE_FOLDER FIRST LAST FILE...\n");
    return 2;
  }
  const velm::OpenedTable<velm::EventsModule> module = velm::OpenModuleTableIn<velm::EventsModule>(
      {argv[1]}, "events", velm::kEventsInterfaceVersion, velm::kEventsPackage);
  if (module.table == nullptr) {
    std::fprintf(stderr, "error: %s\n", module.error.c_str());
    return 1;
  }
  const velm::EventsRead read =
      velm::ReadEventsWith(*module.table, std::vector<std::string>(argv + 4, argv + argc),
                           velm::DaysFromCivil(first.year, first.month, first.day),
                           velm::DaysFromCivil(last.year, last.month, last.day));
  for (const std::string& warning : read.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  if (!read.error.empty()) {
    std::fprintf(stderr, "error: %s\n", read.error.c_str());
    return 1;
  }
  for (const velm::EventOccurrence& o : read.events.occurrences) {
    const velm::EventText& text = read.events.texts[o.text];
    std::printf("%s %s %s %s|%s\n", Stamp(o.start).c_str(), Stamp(o.end).c_str(),
                o.all_day != 0 ? "day" : "timed", text.summary.c_str(), text.location.c_str());
  }
  return 0;
}
