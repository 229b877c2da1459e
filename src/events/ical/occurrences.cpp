#include "events/ical/occurrences.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "events/ical/follow_rule.h"
#include "events/ical/system_zones.h"
#include "events/ical/zoned_times.h"

namespace velm::ical {
namespace {

// Two zones' clocks differ by at most 26 hours, so a window widened by two
// days on either side holds every instance that can touch the days.
constexpr std::int64_t kMargin = 2 * kDay;
// What all events of a read show together, on average a day.
constexpr std::int64_t kMostLinesPerDay = 1000;
// libical follows a rule by trying each period of its frequency (each
// second of a SECONDLY rule) and each value its BY lists expand to, however
// far apart the instances are; a rule that never matches is tried up to its
// end. The tries one rule may take: one a minute over the days it is
// followed for, and never fewer than kLeastStepsPerEvent (a counted rule is
// followed from its start); all events of a read together take at most
// kMostSteps, about a second of libical's work.
constexpr std::int64_t kStepsPerDay = 1440;
constexpr std::int64_t kLeastStepsPerEvent = 100'000;
constexpr std::int64_t kMostSteps = 600'000;
// Events left out by a bound of the whole read are named up to this many a
// file; one more line counts the rest.
constexpr int kMostNamed = 10;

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
  if (zone == nullptr) zone = SystemZone(id);
  if (zone == nullptr) {
    unknown = id;
    return false;
  }
  t.zone = zone;
  return true;
}

struct Instance {
  icaltimetype start;
  icaltimetype end;
  bool own_end = false;  // an RDATE period's end, not the event's length
};

class EventPlacer {
 public:
  EventPlacer(CalendarFile& file, const DayRange& range, const EventsSink& sink, ReadBudget& budget)
      : file_(file), range_(range), sink_(sink), budget_(budget) {}

  // Registers the moved and cancelled instances of every series.
  void NoteOverrides();
  void Place(const CalendarEvent& event);
  // Counts the events left out by the read's bounds beyond the ones named.
  void Finish();

 private:
  // The bounds of the whole read.
  enum Bound { kReadSteps, kReadLines, kBounds };

  void Warn(const CalendarEvent& event, const std::string& why) {
    file_.warnings.push_back(
        file_.name + ":" + std::to_string(event.line) + ": " +
        file_.say.Say("the event %s is left out: %s", {Quoted(component_), why}));
  }
  void Warn(const CalendarEvent& event, Bound bound);
  bool Time(icalproperty* property, icaltimetype t, icaltimetype& out, const CalendarEvent& event);
  // The length of each instance of the event starting at start, on the wall
  // clock of its start, as libical adds lengths; false (named when event is
  // given) for an end in an unknown zone.
  bool Length(icalcomponent* c, const icaltimetype& start, const CalendarEvent* event,
              icaldurationtype& length);
  void NoteFutureChange(icalcomponent* c, const icaltimetype& id, const std::string& uid);
  void Place(const CalendarEvent& event, icalcomponent* c);

  // An overriding instance with RANGE=THISANDFUTURE: every later instance
  // of its series is moved as it is and takes its length and text.
  struct FutureChange {
    std::int64_t after = 0;  // the key of the instance it overrides
    std::int64_t shift = 0;  // seconds: of UTC for zoned times, else of the wall clock
    std::int64_t length = 0;
    bool all_day = false;
    bool cancelled = false;
    std::string summary;
    std::string location;
    std::uint32_t text = 0;
    bool has_text = false;  // text is given to the sink
  };

  CalendarFile& file_;
  const DayRange& range_;
  const EventsSink& sink_;
  ReadBudget& budget_;
  std::map<std::string, std::set<std::int64_t>, std::less<>> overridden_;  // by UID
  std::map<std::string, std::vector<FutureChange>, std::less<>> future_;   // by UID, by after
  struct Unnamed {
    int count = 0;  // events left out by the bound, named or not
    long line = 0;  // where the first unnamed one begins
  };
  Unnamed left_out_[kBounds];
  icalcomponent* component_ = nullptr;  // the event being placed
};

std::string BoundReason(const Messages& say, int bound) {
  return bound == 0 ? say.Say(
                          "the events read before it took the %s tries libical may make for "
                          "one read",
                          {std::to_string(kMostSteps)})
                    : say.Say("the events read before it fill the days shown with %s lines a day",
                              {std::to_string(kMostLinesPerDay)});
}

void EventPlacer::Warn(const CalendarEvent& event, Bound bound) {
  Unnamed& unnamed = left_out_[bound];
  if (++unnamed.count <= kMostNamed) return Warn(event, BoundReason(file_.say, bound));
  if (unnamed.line == 0) unnamed.line = event.line;
}

void EventPlacer::Finish() {
  for (int bound = 0; bound < kBounds; ++bound) {
    const Unnamed& unnamed = left_out_[bound];
    if (unnamed.count <= kMostNamed) continue;
    file_.warnings.push_back(file_.name + ":" + std::to_string(unnamed.line) + ": " +
                             file_.say.Say("this event and %s more after it are left out: %s",
                                           {std::to_string(unnamed.count - kMostNamed - 1),
                                            BoundReason(file_.say, bound)}));
  }
}

bool EventPlacer::Length(icalcomponent* c, const icaltimetype& start, const CalendarEvent* event,
                         icaldurationtype& length) {
  length = icaldurationtype_null_duration();
  if (icalproperty* dtend = icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY)) {
    icaltimetype end = icalproperty_get_dtend(dtend);
    std::string unknown;
    if (event != nullptr ? !Time(dtend, end, end, *event) : !Resolve(dtend, end, file_, unknown)) {
      return false;
    }
    if (IsZoned(start) && IsZoned(end) && end.zone != start.zone) {
      end = InZone(end, start.zone);
    }
    const std::int64_t seconds = std::max<std::int64_t>(0, Wall(end) - Wall(start));
    length = icaldurationtype_from_int(static_cast<int>(std::min<std::int64_t>(seconds, 1 << 30)));
  } else if (icalproperty* duration = icalcomponent_get_first_property(c, ICAL_DURATION_PROPERTY)) {
    length = icalproperty_get_duration(duration);
    if (length.is_neg) length = icaldurationtype_null_duration();
  } else if (start.is_date) {
    length.days = 1;
  }
  return true;
}

bool EventPlacer::Time(icalproperty* property, icaltimetype t, icaltimetype& out,
                       const CalendarEvent& event) {
  std::string unknown;
  if (!Resolve(property, t, file_, unknown)) {
    Warn(event,
         file_.say.Say("its time zone '%s' is neither in the file nor in the system's", {unknown}));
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
    overridden_[uid != nullptr ? uid : ""].insert(InstanceKey(t));
    icalparameter* range = icalproperty_get_first_parameter(id, ICAL_RANGE_PARAMETER);
    if (range != nullptr && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE) {
      NoteFutureChange(c, t, uid != nullptr ? uid : "");
    }
  }
  for (auto& [uid, changes] : future_) {
    std::stable_sort(
        changes.begin(), changes.end(),
        [](const FutureChange& a, const FutureChange& b) { return a.after < b.after; });
  }
}

void EventPlacer::NoteFutureChange(icalcomponent* c, const icaltimetype& id,
                                   const std::string& uid) {
  FutureChange change;
  change.after = InstanceKey(id);
  change.cancelled = icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED;
  icaltimetype start = id;
  std::string unknown;
  if (icalproperty* dtstart = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY)) {
    start = icalproperty_get_dtstart(dtstart);
    if (!Resolve(dtstart, start, file_, unknown)) return;  // the override is named when placed
  }
  change.shift = IsZoned(start) && IsZoned(id) ? UtcOf(start) - UtcOf(id) : Wall(start) - Wall(id);
  change.all_day = start.is_date != 0;
  icaldurationtype length;
  if (!Length(c, start, nullptr, length)) return;
  change.length = std::max(0, icaldurationtype_as_int(length));
  const char* summary = icalcomponent_get_summary(c);
  const char* location = icalcomponent_get_location(c);
  change.summary = summary != nullptr ? summary : "";
  change.location = location != nullptr ? location : "";
  future_[uid].push_back(std::move(change));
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
  if (dtstart == nullptr) return Warn(event, file_.say.Say("it has no DTSTART"));
  icaltimetype start;
  if (!Time(dtstart, icalproperty_get_dtstart(dtstart), start, event)) return;

  icaldurationtype length = icaldurationtype_null_duration();
  if (!Length(c, start, &event, length)) return;
  const std::int64_t extent = std::max(0, icaldurationtype_as_int(length));
  const bool is_override = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
  // The changes of this and later instances, and how far they move them:
  // the instances followed reach as far before and after the days.
  std::vector<FutureChange>* changes = nullptr;
  std::int64_t before = extent;
  std::int64_t after = 0;
  if (const char* uid = icalcomponent_get_uid(c); !is_override) {
    if (const auto found = future_.find(std::string_view(uid != nullptr ? uid : ""));
        found != future_.end()) {
      changes = &found->second;
      for (const FutureChange& change : *changes) {
        before = std::max(before, change.shift + change.length);
        after = std::max(after, -change.shift);
      }
    }
  }
  const std::int64_t low = range_.first - before - kMargin;
  const std::int64_t high = range_.end + after + kMargin;

  // Every instance starting in [low, high) but those of the margins shows
  // on a day of the range, so more starts than the lines an event may fill
  // (and the margins' share) leave it out before they are all followed.
  const std::int64_t days = (range_.end - range_.first) / kDay;
  const std::int64_t most_lines = kMostPerDay * days;
  const std::int64_t margins = kMostPerDay * (2 * kMargin / kDay + 1);
  const auto most_starts = static_cast<std::size_t>(kMostPerDay * days + margins);
  const auto read_most =
      static_cast<std::size_t>(std::max<std::int64_t>(0, budget_.lines) + margins);
  std::vector<Instance> instances{{start, start, false}};
  std::set<std::int64_t> excluded;
  std::set<std::int64_t> excluded_dates;  // EXDATE dates of a series of timed events
  Steps steps{std::clamp(((high - low) / kDay + 1) * kStepsPerDay, kLeastStepsPerEvent, kMostSteps),
              budget_.steps, budget_};
  if (!is_override) {
    std::string fault;
    std::vector<icaltimetype> starts;
    const auto follow = [&](const icalrecurrencetype& rule, std::vector<icaltimetype>& into) {
      switch (FollowRule(rule, start, low, high, most_starts, read_most, steps, into, file_.say,
                         fault)) {
        case Followed::kYes:
          return true;
        case Followed::kLeftOut:
          Warn(event, fault);
          return false;
        case Followed::kOverRead:
          Warn(event, kReadSteps);
          return false;
        case Followed::kOverReadLines:
          Warn(event, kReadLines);
          return false;
        case Followed::kRunEnding:
          return false;
      }
      return false;
    };
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) {
      if (!follow(icalproperty_get_rrule(p), starts)) return;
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
      if (!follow(icalproperty_get_exrule(p), removed)) return;
    }
    for (const icaltimetype& t : removed) excluded.insert(InstanceKey(t));
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
      icaltimetype t;
      if (!Time(p, icalproperty_get_exdate(p), t, event)) return;
      (t.is_date && !start.is_date ? excluded_dates : excluded).insert(InstanceKey(t));
    }
    const char* uid = icalcomponent_get_uid(c);
    if (const auto moved = overridden_.find(std::string_view(uid != nullptr ? uid : ""));
        moved != overridden_.end()) {
      excluded.insert(moved->second.begin(), moved->second.end());
    }
  }

  std::set<std::int64_t> given;
  std::vector<EventOccurrence> shown;
  std::vector<FutureChange*> shown_change;  // for each shown: the change it takes, or null
  std::int64_t lines = 0;
  for (Instance& instance : instances) {
    const std::int64_t key = InstanceKey(instance.start);
    if (excluded.contains(key) || !given.insert(key).second) continue;
    if (!excluded_dates.empty()) {
      icaltimetype own = instance.start;
      own.is_date = 1;
      if (excluded_dates.contains(Wall(own))) continue;
    }
    // The last change of an earlier instance applies.
    FutureChange* change = nullptr;
    if (changes != nullptr) {
      const auto later =
          std::lower_bound(changes->begin(), changes->end(), key,
                           [](const FutureChange& f, std::int64_t k) { return f.after < k; });
      if (later != changes->begin()) change = &*std::prev(later);
    }
    if (change != nullptr) {
      if (change->cancelled) continue;
      if (IsZoned(instance.start)) {
        instance.start =
            FromWall(UtcOf(instance.start) + change->shift, false, icaltimezone_get_utc_timezone());
      } else {
        instance.start = FromWall(Wall(instance.start) + change->shift, change->all_day, nullptr);
      }
      instance.end = FromWall(Wall(instance.start) + change->length, instance.start.is_date != 0,
                              instance.start.zone);
    } else if (!instance.own_end) {
      instance.end = icaltime_add(instance.start, length);
    }
    EventOccurrence occurrence;
    occurrence.start = ShownTime(instance.start);
    occurrence.end = ShownTime(instance.end);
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
      return Warn(event, ShownTooOften(file_.say));
    }
    shown.push_back(occurrence);
    shown_change.push_back(change);
  }
  if (shown.empty()) return;
  if (lines > budget_.lines) return Warn(event, kReadLines);
  budget_.lines -= lines;
  std::uint32_t text = 0;
  bool has_text = false;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (FutureChange* change = shown_change[i]; change != nullptr) {
      if (!change->has_text) {
        change->text = sink_.add_text(sink_.context, change->summary.data(), change->summary.size(),
                                      change->location.data(), change->location.size());
        change->has_text = true;
      }
      shown[i].text = change->text;
    } else {
      if (!has_text) {
        const char* summary = icalcomponent_get_summary(c);
        const char* location = icalcomponent_get_location(c);
        const std::string_view s = summary != nullptr ? summary : "";
        const std::string_view l = location != nullptr ? location : "";
        text = sink_.add_text(sink_.context, s.data(), s.size(), l.data(), l.size());
        has_text = true;
      }
      shown[i].text = text;
    }
    sink_.add_occurrence(sink_.context, &shown[i]);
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

ReadBudget BudgetFor(const DayRange& range) {
  ReadBudget budget;
  budget.steps = kMostSteps;
  budget.lines = std::max<std::int64_t>(0, (range.end - range.first) / kDay) * kMostLinesPerDay;
  return budget;
}

void GiveOccurrences(CalendarFile& file, const DayRange& range, const EventsSink& sink,
                     ReadBudget& budget) {
  if (range.empty()) return;
  tzset();
  EventPlacer placer(file, range, sink, budget);
  placer.NoteOverrides();
  for (CalendarEvent& event : file.events) {
    if (budget.Stopped()) return;
    placer.Place(event);
    event.text = std::string();  // placed: its text is not needed again
  }
  placer.Finish();
}

}  // namespace velm::ical
