#include "events/ical/follow_rule.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "calendar/civil_days.h"
#include "events/ical/handles.h"
#include "events/ical/occurrences.h"
#include "events/ical/rule_lists.h"
#include "events/ical/zoned_times.h"

namespace velm::ical {
namespace {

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
        by_day =
            by_day || static_cast<int>(icalrecurrencetype_day_day_of_week(r_.by_day[i])) == weekday;
      }
      if (!by_day) continue;
      if (Listed(r_.by_month, ICAL_BY_MONTH_SIZE) > 0 && !Has(r_.by_month, ICAL_BY_MONTH_SIZE, m)) {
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

}  // namespace

std::string ShownTooOften(const Messages& say) {
  return say.Say("it would be shown more than %s times a day", {std::to_string(kMostPerDay)});
}

bool Steps::stopped() const { return budget.Stopped(); }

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
    if ((++tried & 1023) == 0 && steps.stopped()) return Followed::kRunEnding;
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

}  // namespace velm::ical
