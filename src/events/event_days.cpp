/*
 * Reads events through a C function table and lays them out by day. ReadEventsWith wraps file
 * names as sources for ReadEventSources, which gives the table callbacks that fill one EventsRead
 * through a shared context. EventsByDay expands each occurrence into one entry per day it touches,
 * sorts the entries and groups them. EventPages::Day searches such groups by halving, so they must
 * stay in ascending day order.
 */
#include "events/event_days.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "calendar/civil_days.h"
#include "events/zone_files.h"
#include "language/messages.h"

namespace velm {
namespace {

// The callbacks that use their context cast it back to this type, so the sink's context must point
// to a Collector.
struct Collector {
  EventsRead* read;
  std::string reason;  // the last ErrorReason given to the module
};

// Texts are only appended during a read, so an index handed out earlier keeps naming the same
// text.
std::uint32_t AddText(void* context, const char* summary, std::size_t summary_size,
                      const char* location, std::size_t location_size) {
  auto& texts = static_cast<Collector*>(context)->read->events.texts;
  texts.push_back({std::string(summary, summary_size), std::string(location, location_size)});
  return static_cast<std::uint32_t>(texts.size() - 1);
}

void AddOccurrence(void* context, const EventOccurrence* occurrence) {
  static_cast<Collector*>(context)->read->events.occurrences.push_back(*occurrence);
}

const char* TranslateMessage(void*, const char* message) { return Translate(message); }

// The string is kept in the collector because the returned pointer must outlive this function; the
// next call overwrites it.
const char* Reason(void* context, int error) {
  std::string& reason = static_cast<Collector*>(context)->reason;
  reason = ErrorReason(error);
  return reason.c_str();
}

void Warn(void* context, const char* text, std::size_t size) {
  static_cast<Collector*>(context)->read->warnings.emplace_back(text, size);
}

std::int64_t DayOf(const CivilTime& t) { return DaysFromCivil(t.year, t.month, t.day); }

bool AtMidnight(const CivilTime& t) { return t.hour == 0 && t.minute == 0 && t.second == 0; }

std::tuple<int, int, int, int, int, int> Fields(const CivilTime& t) {
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

}  // namespace

EventsRead ReadEventsWith(const EventsModule& table, const std::vector<std::string>& files,
                          std::int64_t first, std::int64_t last, const char* time_zone) {
  std::vector<EventsSource> sources;
  // The source borrows the name's characters, so files must stay unchanged until the read returns.
  // Null data means the named file is read.
  for (const std::string& file : files) sources.push_back({file.c_str(), nullptr, 0});
  return ReadEventSources(table, sources, first, last, nullptr, time_zone);
}

EventsRead ReadEventSources(const EventsModule& table, const std::vector<EventsSource>& sources,
                            std::int64_t first, std::int64_t last,
                            const volatile std::sig_atomic_t* stop, const char* time_zone) {
  EventsRead read;
  EventsRequest request;
  request.stop = stop;
  request.sources = sources.data();
  request.source_count = sources.size();
  request.first_day = first;
  request.last_day = last;
  request.time_zone = time_zone;
  Collector collector{&read, {}};
  EventsSink sink;
  sink.context = &collector;
  sink.add_text = AddText;
  sink.add_occurrence = AddOccurrence;
  sink.warn = Warn;
  sink.translate = TranslateMessage;
  sink.reason = Reason;
  char error[1024] = "";
  if (table.read_events(&request, &sink, error, sizeof error) != 0) {
    // Callbacks may have stored events and warnings before the failure; the reset drops them, so a
    // failed read carries its error alone.
    read = EventsRead{};
    read.error = error;
  }
  return read;
}

std::vector<EventsOfDay> EventsByDay(const Events& events, std::int64_t first, std::int64_t last) {
  struct Entry {
    std::int64_t day;
    DayOccurrence event;
  };
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < events.occurrences.size(); ++i) {
    const EventOccurrence& o = events.occurrences[i];
    const std::int64_t start = DayOf(o.start);
    std::int64_t end = DayOf(o.end);
    // An end at 00:00 belongs to the day before, unless the event has no
    // length at all.
    if (AtMidnight(o.end) && end > start) --end;
    // An event from day 10 at 22:00 to day 12 at 00:00 has its end moved to 11 and gives two
    // entries: day 10 with into_after, day 11 with from_before. With first = 11 only the second is
    // made, still marked from_before, because the flags compare with the unclipped start and end.
    for (std::int64_t day = std::max(start, first); day <= std::min(end, last); ++day) {
      entries.push_back({day, {static_cast<std::uint32_t>(i), day > start, day < end}});
    }
  }
  const auto order = [&events](const Entry& a, const Entry& b) {
    if (a.day != b.day) return a.day < b.day;
    const EventOccurrence& x = events.occurrences[a.event.occurrence];
    const EventOccurrence& y = events.occurrences[b.event.occurrence];
    // All-day events first, then the ones that began before this day.
    const auto rank = [](const EventOccurrence& o, const DayOccurrence& e) {
      return o.all_day != 0 ? 0 : e.from_before ? 1 : 2;
    };
    if (rank(x, a.event) != rank(y, b.event)) return rank(x, a.event) < rank(y, b.event);
    if (Fields(x.start) != Fields(y.start)) return Fields(x.start) < Fields(y.start);
    if (Fields(x.end) != Fields(y.end)) return Fields(x.end) < Fields(y.end);
    const EventText& s = events.texts[x.text];
    const EventText& t = events.texts[y.text];
    return std::tie(s.summary, s.location) < std::tie(t.summary, t.location);
  };
  // Entries that tie on every key keep the order in which their occurrences were read.
  std::stable_sort(entries.begin(), entries.end(), order);
  std::vector<EventsOfDay> days;
  for (const Entry& entry : entries) {
    // Sorting has put a day's entries side by side, so comparing with the last group is enough.
    // Days without events get no group.
    if (days.empty() || days.back().day != entry.day) days.push_back({entry.day, {}});
    days.back().events.push_back(entry.event);
  }
  return days;
}

const EventsOfDay* EventPages::Day(std::int64_t day) const {
  const auto it = std::lower_bound(days.begin(), days.end(), day,
                                   [](const EventsOfDay& d, std::int64_t n) { return d.day < n; });
  // lower_bound may stop at a later day when the one asked for has no events, hence the equality
  // test.
  return it != days.end() && it->day == day ? &*it : nullptr;
}

bool IsKnownTimeZone(std::string_view name) {
  const char* folder = std::getenv("TZDIR");
  // An empty TZDIR counts as unset.
  return IsZoneFile(folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo", name);
}

}  // namespace velm
