#include "events/ical/zone_rules.h"

#include "events/ical/handles.h"
#include "events/ical/rule_lists.h"

namespace velm::ical {
namespace {

// The most times a rule of a time zone's observance may change the clocks
// in a year.
constexpr int kMostChangesAYear = 4;

// Returns true for a rule of a time zone's observance that changes the
// clocks at most a few times a year, as the rules of real zones do. libical
// expands a zone's changes from the rule's start up to the year asked for,
// so a rule that repeats every second, on every hour of every day, or on
// every day of the year would hold it for hours. The rule is followed over
// its first eight years (a yearly rule with at most one month, one time and
// one position repeats the same way each year but for the weekdays and leap
// days), counting its changes in each.
bool FollowableZoneRule(icalrecurrencetype r, icaltimetype start) {
  if (!(r.freq == ICAL_YEARLY_RECURRENCE && Listed(r.by_second, ICAL_BY_SECOND_SIZE) <= 1 &&
        Listed(r.by_minute, ICAL_BY_MINUTE_SIZE) <= 1 &&
        Listed(r.by_hour, ICAL_BY_HOUR_SIZE) <= 1 && Listed(r.by_month, ICAL_BY_MONTH_SIZE) <= 1 &&
        Listed(r.by_year_day, ICAL_BY_YEARDAY_SIZE) <= 1 &&
        Listed(r.by_week_no, ICAL_BY_WEEKNO_SIZE) <= 1 &&
        Listed(r.by_set_pos, ICAL_BY_SETPOS_SIZE) <= 1)) {
    return false;
  }
  if (icaltime_is_null_time(start)) return true;  // libical follows no rule without a start
  start.zone = nullptr;
  icaltimetype end = start;
  end.year += 8;
  end = icaltime_normalize(end);
  if (icaltime_is_null_time(r.until) || icaltime_compare(r.until, end) > 0) r.until = end;
  RuleIterator it(icalrecur_iterator_new(r, start));
  if (!it) return true;  // libical follows nothing
  int year = start.year;
  int changes = 0;
  for (icaltimetype t = icalrecur_iterator_next(it.get()); !icaltime_is_null_time(t);
       t = icalrecur_iterator_next(it.get())) {
    if (t.year != year) {
      year = t.year;
      changes = 0;
    }
    if (++changes > kMostChangesAYear) return false;
  }
  return true;
}

}  // namespace

bool FollowableZone(icalcomponent* zone) {
  for (icalcomponent* part = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT);
       part != nullptr; part = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
    const icaltimetype start = icalcomponent_get_dtstart(part);
    for (icalproperty* p = icalcomponent_get_first_property(part, ICAL_RRULE_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(part, ICAL_RRULE_PROPERTY)) {
      if (!FollowableZoneRule(icalproperty_get_rrule(p), start)) return false;
    }
  }
  return true;
}

}  // namespace velm::ical
