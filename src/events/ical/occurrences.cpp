#include "events/ical/occurrences.h"

#include <time.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "calendar/civil_days.h"
#include "events/ical/system_zones.h"

namespace velm::ical {
namespace {

constexpr std::int64_t kDay = 86400;
// Two zones' clocks differ by at most 26 hours, so a window widened by two
// days on either side holds every instance that can touch the days.
constexpr std::int64_t kMargin = 2 * kDay;
// An instance more often than every five minutes, all day: a rule no page
// can show, whose occurrences would only fill memory. The same bound holds
// for what one event shows: its instances on the days shown, each counted
// on every day it covers, at most this many a day on average (several
// rules, or long instances that overlap, could fill a month's pages with
// millions of lines from a file of a few lines).
constexpr int kMostPerDay = 288;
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

std::string ShownTooOften(const Messages& say) {
  return say.Say("it would be shown more than %s times a day", {std::to_string(kMostPerDay)});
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

// The offset from UTC, in seconds, of the zone's clocks at the UTC second.
int OffsetAt(const icaltimezone* zone, std::int64_t utc) {
  icaltimetype t = FromWall(utc, false, icaltimezone_get_utc_timezone());
  int is_daylight = 0;
  return icaltimezone_get_utc_offset_of_utc_time(const_cast<icaltimezone*>(zone), &t,
                                                 &is_daylight);
}

// The UTC second of a zoned time. A wall-clock time that the zone's clocks
// show twice (the hour they are set back over) is the first of the two; one
// they skip (the hour they are set forward over) is read with the offset
// before the change, so 02:30 on a night the clocks go from 02:00 to 03:00
// is 03:30.
std::int64_t UtcOf(const icaltimetype& t) {
  const std::int64_t wall = Wall(t);
  if (t.zone == icaltimezone_get_utc_timezone()) return wall;
  // The offsets a day either side of the time hold on either side of any
  // change near it.
  const int before = OffsetAt(t.zone, wall - kDay);
  const int after = OffsetAt(t.zone, wall + kDay);
  if (before == after) return wall - before;  // no change near it
  std::int64_t first = std::numeric_limits<std::int64_t>::max();
  for (const int offset : {before, after}) {
    const std::int64_t utc = wall - offset;
    if (utc + OffsetAt(t.zone, utc) == wall) first = std::min(first, utc);
  }
  return first != std::numeric_limits<std::int64_t>::max() ? first : wall - before;
}

// The time as the clocks of another zone show it.
icaltimetype InZone(const icaltimetype& t, const icaltimezone* zone) {
  const std::int64_t utc = UtcOf(t);
  return FromWall(utc + OffsetAt(zone, utc), false, zone);
}

// An instance's identity: dates and floating times by their fields, zoned
// times by the UTC second.
std::int64_t Key(const icaltimetype& t) { return IsZoned(t) ? UtcOf(t) : Wall(t); }

// The time as the shown zone (TZ) reads it; dates and floating times as
// they are.
CivilTime Shown(const icaltimetype& t) {
  CivilTime c;
  if (IsZoned(t)) {
    const auto utc = static_cast<time_t>(UtcOf(t));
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
  if (zone == nullptr) zone = SystemZone(id);
  if (zone == nullptr) {
    unknown = id;
    return false;
  }
  t.zone = zone;
  return true;
}

int Listed(const short* list, int size) {
  int n = 0;
  while (n < size && list[n] != ICAL_RECURRENCE_ARRAY_MAX) ++n;
  return n;
}

// Returns true for a rule some of whose periods may hold no instance: one
// with a BY list that limits (a month, a day, an hour of a finer rule) or
// picks (BYSETPOS) rather than only expands.
bool MaySkipPeriods(const icalrecurrencetype& r) {
  return Listed(r.by_month, ICAL_BY_MONTH_SIZE) > 0 ||
         Listed(r.by_month_day, ICAL_BY_MONTHDAY_SIZE) > 0 ||
         Listed(r.by_year_day, ICAL_BY_YEARDAY_SIZE) > 0 ||
         Listed(r.by_week_no, ICAL_BY_WEEKNO_SIZE) > 0 || Listed(r.by_day, ICAL_BY_DAY_SIZE) > 0 ||
         Listed(r.by_set_pos, ICAL_BY_SETPOS_SIZE) > 0 ||
         (r.freq <= ICAL_HOURLY_RECURRENCE && Listed(r.by_hour, ICAL_BY_HOUR_SIZE) > 0) ||
         (r.freq <= ICAL_MINUTELY_RECURRENCE && Listed(r.by_minute, ICAL_BY_MINUTE_SIZE) > 0) ||
         (r.freq == ICAL_SECONDLY_RECURRENCE && Listed(r.by_second, ICAL_BY_SECOND_SIZE) > 0);
}

constexpr std::int64_t kPeriod[] = {1, 60, 3600, kDay, 7 * kDay, 28 * kDay, 365 * kDay};

bool HasFrequency(const icalrecurrencetype& r) {
  return r.freq >= ICAL_SECONDLY_RECURRENCE && r.freq <= ICAL_YEARLY_RECURRENCE;
}

// Returns the most values the rule's BY lists expand one of its periods to.
std::int64_t PerPeriod(const icalrecurrencetype& r) {
  std::int64_t per_period = 1;
  const auto expands = [&](int listed, icalrecurrencetype_frequency unit) {
    if (r.freq > unit) per_period *= std::max(1, listed);
  };
  expands(Listed(r.by_second, ICAL_BY_SECOND_SIZE), ICAL_SECONDLY_RECURRENCE);
  expands(Listed(r.by_minute, ICAL_BY_MINUTE_SIZE), ICAL_MINUTELY_RECURRENCE);
  expands(Listed(r.by_hour, ICAL_BY_HOUR_SIZE), ICAL_HOURLY_RECURRENCE);
  const bool by_days = Listed(r.by_day, ICAL_BY_DAY_SIZE) > 0 ||
                       Listed(r.by_month_day, ICAL_BY_MONTHDAY_SIZE) > 0 ||
                       Listed(r.by_year_day, ICAL_BY_YEARDAY_SIZE) > 0 ||
                       Listed(r.by_week_no, ICAL_BY_WEEKNO_SIZE) > 0;
  if (r.freq == ICAL_WEEKLY_RECURRENCE && by_days) per_period *= 7;
  if (r.freq == ICAL_MONTHLY_RECURRENCE && by_days) per_period *= 31;
  if (r.freq == ICAL_YEARLY_RECURRENCE) {
    per_period *= by_days ? 366 : std::max(1, Listed(r.by_month, ICAL_BY_MONTH_SIZE));
  }
  return per_period;
}

// Returns the most tries libical takes to follow the rule over the
// wall-clock seconds [from, to): each period of its frequency there (and
// one on either side), times the values its BY lists expand each period to.
std::int64_t StepsOver(const icalrecurrencetype& r, std::int64_t from, std::int64_t to) {
  if (!HasFrequency(r)) return 1;
  const std::int64_t interval = std::max<std::int64_t>(1, r.interval);
  std::int64_t periods = std::max<std::int64_t>(0, to - from) / (kPeriod[r.freq] * interval) + 2;
  // A counted rule whose every period holds an instance ends after its
  // count of periods, wherever the days are.
  if (r.count > 0 && !MaySkipPeriods(r)) periods = std::min<std::int64_t>(periods, r.count + 2);
  return periods * PerPeriod(r);
}

// Returns true for a rule with an instance in every period that repeats
// more than kMostPerDay times a day (a counted one more than that in all).
bool RepeatsTooOften(const icalrecurrencetype& r) {
  if (!HasFrequency(r) || r.freq >= ICAL_DAILY_RECURRENCE || MaySkipPeriods(r)) return false;
  const std::int64_t interval = std::max<std::int64_t>(1, r.interval);
  std::int64_t per_day = std::max<std::int64_t>(1, kDay / (kPeriod[r.freq] * interval));
  if (r.count > 0) per_day = std::min<std::int64_t>(per_day, r.count);
  return per_day * PerPeriod(r) > kMostPerDay;
}

std::string RepeatsTooOften(const Messages& say) {
  return say.Say("its rule repeats more than %s times a day", {std::to_string(kMostPerDay)});
}

// The instances of a yearly rule with BYWEEKNO after its start, in order,
// on the wall clock: libical puts the days of week numbers on other
// weekdays than BYDAY names, or gives only the first of them. A day is in
// the rule's weeks when its week (the one of WKST's day that holds 4
// January is week 1; -1 is the last) is listed: the days of early January
// in the last week of the year before count as that week, those of late
// December in week 1 of the next year as week 1. BYDAY (weekdays without
// a position), BYMONTH, BYMONTHDAY and BYYEARDAY then limit the days, and
// BYHOUR, BYMINUTE and BYSECOND (or the start's time) give each its times.
class WeekNumbers {
 public:
  // Follows the rule from the year first (one of its years) to the year
  // last; the start counts as its first instance.
  WeekNumbers(const icalrecurrencetype& r, const icaltimetype& start, int first, int last)
      : r_(r), start_(start), from_(Wall(start)), year_(first), last_year_(last) {
    week_start_ = r.week_start == ICAL_NO_WEEKDAY ? 0 : (static_cast<int>(r.week_start) + 5) % 7;
    const auto times = [](const short* list, int size, int own) {
      std::vector<int> values;
      for (int i = 0; i < Listed(list, size); ++i) values.push_back(list[i]);
      if (values.empty()) values.push_back(own);
      std::sort(values.begin(), values.end());
      return values;
    };
    hours_ = times(r.by_hour, ICAL_BY_HOUR_SIZE, start.hour);
    minutes_ = times(r.by_minute, ICAL_BY_MINUTE_SIZE, start.minute);
    seconds_ = times(r.by_second, ICAL_BY_SECOND_SIZE, start.second);
  }

  // Returns true for a rule this follows as the standard reads it: yearly,
  // with weekdays without a position and no BYSETPOS.
  static bool Follows(const icalrecurrencetype& r) {
    if (r.freq != ICAL_YEARLY_RECURRENCE || Listed(r.by_set_pos, ICAL_BY_SETPOS_SIZE) > 0) {
      return false;
    }
    for (int i = 0; i < Listed(r.by_day, ICAL_BY_DAY_SIZE); ++i) {
      if (icalrecurrencetype_day_position(r.by_day[i]) != 0) return false;
    }
    return true;
  }

  icaltimetype Next() {
    while (next_ >= walls_.size()) {
      if (year_ > last_year_ || year_ > 9999) return icaltime_null_time();
      FillYear();
      year_ += std::max<int>(1, r_.interval);
    }
    const std::int64_t w = walls_[next_++];
    if (!icaltime_is_null_time(r_.until) && w > Wall(r_.until)) {
      last_year_ = std::numeric_limits<int>::min();
      walls_.clear();
      return icaltime_null_time();
    }
    if (r_.count > 0 && ++count_ > r_.count) return icaltime_null_time();
    return FromWall(w, start_.is_date != 0, nullptr);
  }

 private:
  // 0 Monday .. 6 Sunday (1970-01-01 was a Thursday).
  static int Weekday(std::int64_t day) {
    return static_cast<int>(day + 3 - FloorDiv(day + 3, 7) * 7);
  }
  std::int64_t FirstWeek(int year) const {
    const std::int64_t january_4 = DaysFromCivil(year, 1, 4);
    return january_4 - (Weekday(january_4) - week_start_ + 7) % 7;
  }
  static bool Has(const short* list, int size, int value) {
    for (int i = 0; i < Listed(list, size); ++i) {
      if (list[i] == value) return true;
    }
    return false;
  }
  bool InWeeks(std::int64_t day, int year) const {
    const std::int64_t this_year = FirstWeek(year);
    const std::int64_t next_year = FirstWeek(year + 1);
    const auto in = [&](std::int64_t first, std::int64_t after) {
      const auto week = static_cast<int>((day - first) / 7 + 1);
      const auto weeks = static_cast<int>((after - first) / 7);
      return Has(r_.by_week_no, ICAL_BY_WEEKNO_SIZE, week) ||
             Has(r_.by_week_no, ICAL_BY_WEEKNO_SIZE, week - weeks - 1);
    };
    if (day >= next_year) return Has(r_.by_week_no, ICAL_BY_WEEKNO_SIZE, 1);
    if (day >= this_year) return in(this_year, next_year);
    return in(FirstWeek(year - 1), this_year);
  }
  void FillYear() {
    walls_.clear();
    next_ = 0;
    const std::int64_t first = DaysFromCivil(year_, 1, 1);
    const std::int64_t after = DaysFromCivil(year_ + 1, 1, 1);
    for (std::int64_t day = first; day < after; ++day) {
      if (!InWeeks(day, year_)) continue;
      const CivilDate date = CivilFromDays(day);
      const int m = date.month;
      const int d = date.day;
      const int month_length = DaysInCivilMonth(date.year, m);
      const auto year_day = static_cast<int>(day - first + 1);
      const auto year_length = static_cast<int>(after - first);
      const int weekday = (Weekday(day) + 1) % 7 + 1;  // libical's: Sunday 1 .. Saturday 7
      bool by_day = Listed(r_.by_day, ICAL_BY_DAY_SIZE) == 0;
      for (int i = 0; i < Listed(r_.by_day, ICAL_BY_DAY_SIZE); ++i) {
        by_day = by_day || static_cast<int>(icalrecurrencetype_day_day_of_week(r_.by_day[i])) ==
                               weekday;
      }
      if (!by_day) continue;
      if (Listed(r_.by_month, ICAL_BY_MONTH_SIZE) > 0 &&
          !Has(r_.by_month, ICAL_BY_MONTH_SIZE, m)) {
        continue;
      }
      if (Listed(r_.by_month_day, ICAL_BY_MONTHDAY_SIZE) > 0 &&
          !Has(r_.by_month_day, ICAL_BY_MONTHDAY_SIZE, d) &&
          !Has(r_.by_month_day, ICAL_BY_MONTHDAY_SIZE, d - month_length - 1)) {
        continue;
      }
      if (Listed(r_.by_year_day, ICAL_BY_YEARDAY_SIZE) > 0 &&
          !Has(r_.by_year_day, ICAL_BY_YEARDAY_SIZE, year_day) &&
          !Has(r_.by_year_day, ICAL_BY_YEARDAY_SIZE, year_day - year_length - 1)) {
        continue;
      }
      if (start_.is_date) {
        if (day * kDay > from_) walls_.push_back(day * kDay);
        continue;
      }
      for (const int h : hours_) {
        for (const int mi : minutes_) {
          for (const int se : seconds_) {
            const std::int64_t w = day * kDay + h * 3600 + mi * 60 + se;
            if (w > from_) walls_.push_back(w);
          }
        }
      }
    }
  }

  const icalrecurrencetype& r_;
  icaltimetype start_;
  std::int64_t from_;
  int year_;
  int last_year_;
  int week_start_ = 0;  // 0 Monday .. 6 Sunday
  std::vector<int> hours_;
  std::vector<int> minutes_;
  std::vector<int> seconds_;
  std::vector<std::int64_t> walls_;
  std::size_t next_ = 0;
  int count_ = 1;  // the start is the first
};

// The tries the event being placed and the whole read have left.
struct Steps {
  std::int64_t event = 0;
  std::int64_t& read;
  const ReadBudget& budget;
  bool stopped() const { return budget.Stopped(); }
};

enum class Followed {
  kYes,
  kLeftOut,   // the rule is refused, or too costly for one event: see the fault
  kOverRead,       // the read has no tries left for it
  kOverReadLines,  // the read has no lines left for it
  kStopped,        // the run is asked to end
};

// The instances of a rule whose wall-clock start lies in [low, high), in
// the zone of start, added to out. Every rule is ended at high, and one that
// can seek starts at low; the tries that takes are charged to steps before
// libical takes them. Returns kLeftOut with the reason for a rule that
// cannot be placed, would make out hold more than most, or would take more
// tries than the event has left; kOverRead for one that would take more
// tries than the read has left, kOverReadLines for one that would make out
// hold more than read_most.
Followed FollowRule(icalrecurrencetype rule, const icaltimetype& start, std::int64_t low,
                    std::int64_t high, std::size_t most, std::size_t read_most, Steps& steps,
                    std::vector<icaltimetype>& out, const Messages& say, std::string& fault) {
  const bool by_weeks = Listed(rule.by_week_no, ICAL_BY_WEEKNO_SIZE) > 0;
  if (by_weeks && !WeekNumbers::Follows(rule)) {
    // Only a yearly rule without BYSETPOS and numbered days is followed.
    fault = say.Say("velm cannot follow a rule with BYWEEKNO");
    return Followed::kLeftOut;
  }
  // The rule is followed on the wall clock of its start, its zone set on
  // each instance after: libical's iterator, given the zone, carries the
  // hour a skipped time is moved to into every later instance.
  icaltimetype wall_start = start;
  wall_start.zone = nullptr;
  if (!icaltime_is_null_time(rule.until)) {
    if (IsZoned(rule.until) && IsZoned(start)) rule.until = InZone(rule.until, start.zone);
    rule.until.zone = nullptr;
  }
  // libical tries period after period until it finds an instance or passes
  // the rule's end, however far that is: the rule ends with the days.
  const icaltimetype end = FromWall(high, start.is_date, nullptr);
  if (icaltime_is_null_time(rule.until) || icaltime_compare(rule.until, end) > 0) {
    rule.until = end;
  } else if (Wall(rule.until) < low) {
    return Followed::kYes;  // it ended before the days
  }
  std::int64_t from = Wall(start);
  RuleIterator it;
  std::optional<WeekNumbers> weeks;
  if (by_weeks) {
    // From the rule's first year at or before the days (a year early, for
    // the weeks of one year in the next).
    int first = start.year;
    if (rule.count == 0 && from < low) {
      const auto y = static_cast<int>(CivilFromDays(FloorDiv(low, kDay)).year);
      const int interval = std::max<int>(1, rule.interval);
      first += std::max(0, (y - 1 - start.year) / interval * interval);
      from = std::max(from, DaysFromCivil(first, 1, 1) * kDay);
    }
    const auto last_year = static_cast<int>(CivilFromDays(FloorDiv(high, kDay)).year);
    weeks.emplace(rule, wall_start, first, last_year);
  } else {
    it.reset(icalrecur_iterator_new(rule, wall_start));
    if (!it) {
      fault = say.Say("libical cannot follow its rule");
      return Followed::kLeftOut;
    }
  }
  if (!by_weeks && rule.count == 0 && from < low) {
    // Seek to the window; libical refuses a seek for some rules, which are
    // then followed from their start.
    if (icalrecur_iterator_set_start(it.get(), FromWall(low, start.is_date, nullptr)) != 0) {
      from = low;
    } else {
      it.reset(icalrecur_iterator_new(rule, wall_start));
      if (!it) {
        fault = say.Say("libical cannot follow its rule");
        return Followed::kLeftOut;
      }
    }
  }
  const std::int64_t cost = StepsOver(rule, from, high);
  if (RepeatsTooOften(rule)) {
    fault = RepeatsTooOften(say);
    return Followed::kLeftOut;
  }
  if (cost > steps.event) {
    fault = say.Say("libical would try more than %s times to follow its rules over the days shown",
                    {std::to_string(steps.event)});
    return Followed::kLeftOut;
  }
  if (cost > steps.read) return Followed::kOverRead;
  steps.event -= cost;
  steps.read -= cost;

  std::int64_t day = std::numeric_limits<std::int64_t>::min();
  int on_day = 0;
  long tried = 0;
  const auto next = [&] { return weeks ? weeks->Next() : icalrecur_iterator_next(it.get()); };
  for (icaltimetype t = next(); !icaltime_is_null_time(t); t = next()) {
    const std::int64_t w = Wall(t);
    if (w >= high) break;
    if (!t.is_date) t.zone = start.zone;
    if (const std::int64_t d = FloorDiv(w, kDay); d != day) {
      day = d;
      on_day = 0;
    }
    if (++on_day > kMostPerDay) {
      fault = RepeatsTooOften(say);
      return Followed::kLeftOut;
    }
    if ((++tried & 1023) == 0 && steps.stopped()) return Followed::kStopped;
    if (w < low) continue;
    if (out.size() >= most) {
      fault = ShownTooOften(say);
      return Followed::kLeftOut;
    }
    if (out.size() >= read_most) return Followed::kOverReadLines;
    out.push_back(t);
  }
  return Followed::kYes;
}

struct Instance {
  icaltimetype start;
  icaltimetype end;
  bool own_end = false;  // an RDATE period's end, not the event's length
};

class EventPlacer {
 public:
  EventPlacer(CalendarFile& file, const DayRange& range, const EventsSink& sink,
              ReadBudget& budget)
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
    file_.warnings.push_back(file_.name + ":" + std::to_string(event.line) + ": " +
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
  icalcomponent* component_ = nullptr;                                     // the event being placed
};

std::string BoundReason(const Messages& say, int bound) {
  return bound == 0 ? say.Say("the events read before it took the %s tries libical may make for "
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
    file_.warnings.push_back(
        file_.name + ":" + std::to_string(unnamed.line) + ": " +
        file_.say.Say("this event and %s more after it are left out: %s",
                      {std::to_string(unnamed.count - kMostNamed - 1), BoundReason(file_.say, bound)}));
  }
}

bool EventPlacer::Length(icalcomponent* c, const icaltimetype& start,
                         const CalendarEvent* event, icaldurationtype& length) {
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
    Warn(event, file_.say.Say("its time zone '%s' is neither in the file nor in the system's",
                              {unknown}));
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
    icalparameter* range = icalproperty_get_first_parameter(id, ICAL_RANGE_PARAMETER);
    if (range != nullptr && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE) {
      NoteFutureChange(c, t, uid != nullptr ? uid : "");
    }
  }
  for (auto& [uid, changes] : future_) {
    std::stable_sort(changes.begin(), changes.end(),
                     [](const FutureChange& a, const FutureChange& b) { return a.after < b.after; });
  }
}

void EventPlacer::NoteFutureChange(icalcomponent* c, const icaltimetype& id,
                                   const std::string& uid) {
  FutureChange change;
  change.after = Key(id);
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
  const auto read_most = static_cast<std::size_t>(std::max<std::int64_t>(0, budget_.lines) + margins);
  std::vector<Instance> instances{{start, start, false}};
  std::set<std::int64_t> excluded;
  std::set<std::int64_t> excluded_dates;  // EXDATE dates of a series of timed events
  Steps steps{std::clamp(((high - low) / kDay + 1) * kStepsPerDay, kLeastStepsPerEvent, kMostSteps),
              budget_.steps, budget_};
  if (!is_override) {
    std::string fault;
    std::vector<icaltimetype> starts;
    const auto follow = [&](const icalrecurrencetype& rule, std::vector<icaltimetype>& into) {
      switch (FollowRule(rule, start, low, high, most_starts, read_most, steps, into, file_.say, fault)) {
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
        case Followed::kStopped:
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
  std::vector<FutureChange*> shown_change;  // for each shown: the change it takes, or null
  std::int64_t lines = 0;
  for (Instance& instance : instances) {
    const std::int64_t key = Key(instance.start);
    if (excluded.contains(key) || !given.insert(key).second) continue;
    if (!excluded_dates.empty()) {
      icaltimetype own = instance.start;
      own.is_date = 1;
      if (excluded_dates.contains(Wall(own))) continue;
    }
    // The last change of an earlier instance applies.
    FutureChange* change = nullptr;
    if (changes != nullptr) {
      const auto later = std::lower_bound(
          changes->begin(), changes->end(), key,
          [](const FutureChange& f, std::int64_t k) { return f.after < k; });
      if (later != changes->begin()) change = &*std::prev(later);
    }
    if (change != nullptr) {
      if (change->cancelled) continue;
      if (IsZoned(instance.start)) {
        instance.start = FromWall(UtcOf(instance.start) + change->shift, false,
                                  icaltimezone_get_utc_timezone());
      } else {
        instance.start = FromWall(Wall(instance.start) + change->shift, change->all_day, nullptr);
      }
      instance.end = FromWall(Wall(instance.start) + change->length, instance.start.is_date != 0,
                              instance.start.zone);
    } else if (!instance.own_end) {
      instance.end = icaltime_add(instance.start, length);
    }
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
