#include "events/ical/occurrences.h"

#include <time.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "calendar/civil_days.h"

namespace velm::ical {
namespace {

constexpr std::int64_t kDay = 86400;
// Two zones' clocks differ by at most 26 hours, so a window widened by two
// days on either side holds every instance that can touch the days.
constexpr std::int64_t kMargin = 2 * kDay;
// A rule that cannot seek (one with COUNT, which counts from the start) is
// followed from its start; one that must be followed this often before the
// days is not placed.
constexpr long kMostStepsBefore = 100'000;
// An instance more often than every five minutes, all day: a rule no page
// can show, whose occurrences would only fill memory. The same bound holds
// for what one event shows: its instances on the days shown, each counted
// on every day it covers, at most this many a day on average (several
// rules, or long instances that overlap, could fill a month's pages with
// millions of lines from a file of a few lines).
constexpr int kMostPerDay = 288;

std::string ShownTooOften() {
  return "it would be shown more than " + std::to_string(kMostPerDay) + " times a day";
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0); }

// The wall-clock seconds of a time's own fields.
std::int64_t Wall(const icaltimetype& t) {
  std::int64_t w = DaysFromCivil(t.year, t.month, t.day) * kDay;
  if (!t.is_date) w += t.hour * 3600 + t.minute * 60 + t.second;
  return w;
}

std::int64_t Wall(const CivilTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kDay + t.hour * 3600 + t.minute * 60 + t.second;
}

icaltimetype FromWall(std::int64_t w, bool is_date, const icaltimezone* zone) {
  icaltimetype t = icaltime_null_time();
  const std::int64_t days = FloorDiv(w, kDay);
  const CivilDate date = CivilFromDays(days);
  t.year = static_cast<int>(date.year);
  t.month = date.month;
  t.day = date.day;
  const auto seconds = static_cast<int>(w - days * kDay);
  if (is_date) {
    t.is_date = 1;
  } else {
    t.hour = seconds / 3600;
    t.minute = seconds / 60 % 60;
    t.second = seconds % 60;
    t.zone = zone;
  }
  return t;
}

bool IsZoned(const icaltimetype& t) { return !t.is_date && t.zone != nullptr; }

// An instance's identity: dates and floating times by their fields, zoned
// times by the UTC second.
std::int64_t Key(const icaltimetype& t) {
  if (IsZoned(t)) return static_cast<std::int64_t>(icaltime_as_timet_with_zone(t, t.zone));
  return Wall(t);
}

// The time as the shown zone (TZ) reads it; dates and floating times as
// they are.
CivilTime Shown(const icaltimetype& t) {
  CivilTime c;
  if (IsZoned(t)) {
    const time_t utc = icaltime_as_timet_with_zone(t, t.zone);
    struct tm local {};
    localtime_r(&utc, &local);
    c.year = local.tm_year + 1900;
    c.month = local.tm_mon + 1;
    c.day = local.tm_mday;
    c.hour = local.tm_hour;
    c.minute = local.tm_min;
    c.second = local.tm_sec;
    return c;
  }
  c.year = t.year;
  c.month = t.month;
  c.day = t.day;
  if (!t.is_date) {
    c.hour = t.hour;
    c.minute = t.minute;
    c.second = t.second;
  }
  return c;
}

// A summary for a message: its control characters shown as '?'.
std::string Quoted(icalcomponent* event) {
  const char* summary = icalcomponent_get_summary(event);
  std::string text = summary != nullptr ? summary : "";
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return "'" + text + "'";
}

// Sets the zone of a time read from the property: the UTC of a 'Z', the
// zone its TZID names in the file or else in the system's zone data, none
// for a date or a floating time. Returns false, with the TZID in unknown,
// for a zone neither knows.
bool Resolve(icalproperty* property, icaltimetype& t, const CalendarFile& file,
             std::string& unknown) {
  if (t.is_date) {
    t.zone = nullptr;
    return true;
  }
  if (icaltime_is_utc(t)) return true;
  t.zone = nullptr;
  icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
  if (tzid == nullptr) return true;
  const char* id = icalparameter_get_tzid(tzid);
  if (id == nullptr) return true;
  const auto own = file.zone_by_id.find(std::string_view(id));
  const icaltimezone* zone = own != file.zone_by_id.end() ? own->second : nullptr;
  if (zone == nullptr) zone = icaltimezone_get_builtin_timezone(id);
  if (zone == nullptr) zone = icaltimezone_get_builtin_timezone_from_tzid(id);
  if (zone == nullptr) {
    unknown = id;
    return false;
  }
  t.zone = zone;
  return true;
}

// The instances of a rule whose wall-clock start lies in [low, high), in
// the zone of start, added to out. Returns false with the reason for a rule
// that cannot be placed, or one that would make out hold more than most.
bool FollowRule(const icalrecurrencetype& rule, const icaltimetype& start, std::int64_t low,
                std::int64_t high, std::size_t most, std::vector<icaltimetype>& out,
                std::string& fault) {
  RuleIterator it(icalrecur_iterator_new(rule, start));
  if (!it) {
    fault = "libical cannot follow its rule";
    return false;
  }
  if (rule.count == 0 && Wall(start) < low) {
    // Seek to the window; libical refuses a seek for some rules, which are
    // then followed from their start.
    if (icalrecur_iterator_set_start(it.get(), FromWall(low, start.is_date, start.zone)) == 0) {
      it.reset(icalrecur_iterator_new(rule, start));
      if (!it) {
        fault = "libical cannot follow its rule";
        return false;
      }
    }
  }
  long steps = 0;
  std::int64_t day = std::numeric_limits<std::int64_t>::min();
  int on_day = 0;
  for (icaltimetype t = icalrecur_iterator_next(it.get()); !icaltime_is_null_time(t);
       t = icalrecur_iterator_next(it.get())) {
    const std::int64_t w = Wall(t);
    if (w >= high) break;
    if (const std::int64_t d = FloorDiv(w, kDay); d != day) {
      day = d;
      on_day = 0;
    }
    if (++on_day > kMostPerDay) {
      fault = "its rule repeats more than " + std::to_string(kMostPerDay) + " times a day";
      return false;
    }
    if (w < low) {
      if (++steps > kMostStepsBefore) {
        fault = "its rule must be followed more than " + std::to_string(kMostStepsBefore) +
                " times before the first day shown";
        return false;
      }
      continue;
    }
    if (out.size() >= most) {
      fault = ShownTooOften();
      return false;
    }
    out.push_back(t);
  }
  return true;
}

struct Instance {
  icaltimetype start;
  icaltimetype end;
  bool own_end = false;  // an RDATE period's end, not the event's length
};

class EventPlacer {
 public:
  EventPlacer(CalendarFile& file, const DayRange& range, const EventsSink& sink)
      : file_(file), range_(range), sink_(sink) {}

  // Registers the moved and cancelled instances of every series.
  void NoteOverrides();
  void Place(const CalendarEvent& event);

 private:
  void Warn(const CalendarEvent& event, const std::string& why) {
    file_.warnings.push_back(file_.name + ":" + std::to_string(event.line) + ": the event " +
                             Quoted(component_) + " is left out: " + why);
  }
  bool Time(icalproperty* property, icaltimetype t, icaltimetype& out, const CalendarEvent& event);
  void Place(const CalendarEvent& event, icalcomponent* c);

  CalendarFile& file_;
  const DayRange& range_;
  const EventsSink& sink_;
  std::map<std::string, std::set<std::int64_t>, std::less<>> overridden_;  // by UID
  icalcomponent* component_ = nullptr;                                     // the event being placed
};

bool EventPlacer::Time(icalproperty* property, icaltimetype t, icaltimetype& out,
                       const CalendarEvent& event) {
  std::string unknown;
  if (!Resolve(property, t, file_, unknown)) {
    Warn(event, "its time zone '" + unknown + "' is neither in the file nor in the system's");
    return false;
  }
  out = t;
  return true;
}

void EventPlacer::NoteOverrides() {
  for (const CalendarEvent& event : file_.events) {
    if (!event.moved) continue;
    const Component parsed = ParseEvent(event);
    icalcomponent* c = parsed.get();
    if (c == nullptr) continue;
    icalproperty* id = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
    if (id == nullptr) continue;
    std::string unknown;
    icaltimetype t = icalproperty_get_recurrenceid(id);
    if (!Resolve(id, t, file_, unknown)) continue;
    const char* uid = icalcomponent_get_uid(c);
    overridden_[uid != nullptr ? uid : ""].insert(Key(t));
  }
}

void EventPlacer::Place(const CalendarEvent& event) {
  const Component parsed = ParseEvent(event);
  if (!parsed) return;
  component_ = parsed.get();
  Place(event, parsed.get());
  component_ = nullptr;
}

void EventPlacer::Place(const CalendarEvent& event, icalcomponent* c) {
  if (icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED) return;
  icalproperty* dtstart = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY);
  if (dtstart == nullptr) return Warn(event, "it has no DTSTART");
  icaltimetype start;
  if (!Time(dtstart, icalproperty_get_dtstart(dtstart), start, event)) return;

  // The length of each instance, on the wall clock of its start, as libical
  // adds lengths.
  icaldurationtype length = icaldurationtype_null_duration();
  if (icalproperty* dtend = icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY)) {
    icaltimetype end;
    if (!Time(dtend, icalproperty_get_dtend(dtend), end, event)) return;
    if (IsZoned(start) && IsZoned(end) && end.zone != start.zone) {
      end = icaltime_convert_to_zone(end, const_cast<icaltimezone*>(start.zone));
    }
    const std::int64_t seconds = std::max<std::int64_t>(0, Wall(end) - Wall(start));
    length = icaldurationtype_from_int(static_cast<int>(std::min<std::int64_t>(seconds, 1 << 30)));
  } else if (icalproperty* duration = icalcomponent_get_first_property(c, ICAL_DURATION_PROPERTY)) {
    length = icalproperty_get_duration(duration);
    if (length.is_neg) length = icaldurationtype_null_duration();
  } else if (start.is_date) {
    length.days = 1;
  }
  const std::int64_t extent = std::max(0, icaldurationtype_as_int(length));
  const std::int64_t low = range_.first - extent - kMargin;
  const std::int64_t high = range_.end + kMargin;

  // Every instance starting in [low, high) but those of the margins shows
  // on a day of the range, so more starts than the lines an event may fill
  // (and the margins' share) leave it out before they are all followed.
  const std::int64_t days = (range_.end - range_.first) / kDay;
  const std::int64_t most_lines = kMostPerDay * days;
  const auto most_starts = static_cast<std::size_t>(kMostPerDay * (days + 2 * kMargin / kDay + 1));
  std::vector<Instance> instances{{start, start, false}};
  std::set<std::int64_t> excluded;
  std::set<std::int64_t> excluded_dates;  // EXDATE dates of a series of timed events
  const bool is_override = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
  if (!is_override) {
    std::string fault;
    std::vector<icaltimetype> starts;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) {
      if (!FollowRule(icalproperty_get_rrule(p), start, low, high, most_starts, starts, fault)) {
        return Warn(event, fault);
      }
    }
    for (const icaltimetype& t : starts) instances.push_back({t, t, false});
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
      const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
      Instance instance;
      if (!icalperiodtype_is_null_period(rdate.period)) {
        if (!Time(p, rdate.period.start, instance.start, event)) return;
        instance.own_end = true;
        if (!icaltime_is_null_time(rdate.period.end)) {
          if (!Time(p, rdate.period.end, instance.end, event)) return;
        } else {
          instance.end = icaltime_add(instance.start, rdate.period.duration);
        }
      } else if (!Time(p, rdate.time, instance.start, event)) {
        return;
      }
      instances.push_back(instance);
    }
    std::vector<icaltimetype> removed;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_EXRULE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_EXRULE_PROPERTY)) {
      if (!FollowRule(icalproperty_get_exrule(p), start, low, high, most_starts, removed, fault)) {
        return Warn(event, fault);
      }
    }
    for (const icaltimetype& t : removed) excluded.insert(Key(t));
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
      icaltimetype t;
      if (!Time(p, icalproperty_get_exdate(p), t, event)) return;
      (t.is_date && !start.is_date ? excluded_dates : excluded).insert(Key(t));
    }
    const char* uid = icalcomponent_get_uid(c);
    if (const auto moved = overridden_.find(std::string_view(uid != nullptr ? uid : ""));
        moved != overridden_.end()) {
      excluded.insert(moved->second.begin(), moved->second.end());
    }
  }

  std::set<std::int64_t> given;
  std::vector<EventOccurrence> shown;
  std::int64_t lines = 0;
  for (Instance& instance : instances) {
    const std::int64_t key = Key(instance.start);
    if (excluded.contains(key) || !given.insert(key).second) continue;
    if (!excluded_dates.empty()) {
      icaltimetype own = instance.start;
      own.is_date = 1;
      if (excluded_dates.contains(Wall(own))) continue;
    }
    if (!instance.own_end) instance.end = icaltime_add(instance.start, length);
    EventOccurrence occurrence;
    occurrence.start = Shown(instance.start);
    occurrence.end = Shown(instance.end);
    occurrence.all_day = instance.start.is_date ? 1 : 0;
    const std::int64_t from = Wall(occurrence.start);
    const std::int64_t to = std::max(from, Wall(occurrence.end));
    const bool touches =
        from < range_.end && (to > range_.first || (to == from && from >= range_.first));
    if (!touches) continue;
    if (to == from) occurrence.end = occurrence.start;
    // The days of the range the instance is shown on.
    const std::int64_t first_day = FloorDiv(std::max(from, range_.first), kDay);
    const std::int64_t last_day = FloorDiv(std::max(std::min(to, range_.end) - 1, from), kDay);
    lines += std::max<std::int64_t>(1, last_day - first_day + 1);
    if (lines > most_lines) {
      return Warn(event, ShownTooOften());
    }
    shown.push_back(occurrence);
  }
  if (shown.empty()) return;
  const char* summary = icalcomponent_get_summary(c);
  const char* location = icalcomponent_get_location(c);
  const std::string_view s = summary != nullptr ? summary : "";
  const std::string_view l = location != nullptr ? location : "";
  const std::uint32_t text = sink_.add_text(sink_.context, s.data(), s.size(), l.data(), l.size());
  for (EventOccurrence& occurrence : shown) {
    occurrence.text = text;
    sink_.add_occurrence(sink_.context, &occurrence);
  }
}

// The wall-clock seconds of a time value, for the quick look before the
// zones are known.
std::int64_t RawWall(icalproperty* property, icaltimetype (*get)(const icalproperty*)) {
  return property != nullptr ? Wall(get(property)) : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

DayRange DaysOf(std::int64_t first, std::int64_t last) {
  return {.first = first * kDay, .end = (last + 1) * kDay};
}

bool MayTouch(icalcomponent* event, const DayRange& range) {
  if (range.empty()) return false;
  // Moved instances are kept: each hides an instance of its series.
  if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr) return true;
  icalproperty* dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
  if (dtstart == nullptr) return true;  // named as left out
  const std::int64_t start = Wall(icalproperty_get_dtstart(dtstart));
  if (start >= range.end + kMargin) return false;
  if (icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY) != nullptr) return true;
  std::int64_t extent = kDay;
  if (icalproperty* dtend = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
    extent = std::max<std::int64_t>(0, RawWall(dtend, icalproperty_get_dtend) - start);
  } else if (icalproperty* d = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
    extent = std::max(0, icaldurationtype_as_int(icalproperty_get_duration(d)));
  }
  std::int64_t last_start = start;
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
    const icalrecurrencetype rule = icalproperty_get_rrule(p);
    if (icaltime_is_null_time(rule.until)) return true;  // no end known without following it
    last_start = std::max(last_start, Wall(rule.until));
  }
  return last_start + extent + kMargin > range.first;
}

void GiveOccurrences(CalendarFile& file, const DayRange& range, const EventsSink& sink) {
  if (range.empty()) return;
  tzset();
  EventPlacer placer(file, range, sink);
  placer.NoteOverrides();
  for (CalendarEvent& event : file.events) {
    placer.Place(event);
    event.text = std::string();  // placed: its text is not needed again
  }
}

}  // namespace velm::ical
