/*
 * Vets the time values of calendar text and turns accepted ones into numbers. UnrealTime cuts a
 * content line at ValueStart, splits the value at commas and slashes, and hands each part to
 * RealTime or, for a duration, to libical. WallOf reads the same fixed offsets as RealTime but
 * checks nothing, so an item must pass RealTime first.
 */
#include "events/ical/date_values.h"

#include <libical/ical.h>

#include <algorithm>
#include <initializer_list>

#include "calendar/civil_days.h"

namespace velm::ical {
namespace {

// Expects digits only; the callers pass at most four, so n cannot overflow.
int Number(std::string_view digits) {
  int n = 0;
  for (const char c : digits) n = n * 10 + (c - '0');
  return n;
}

// Indexes without a bounds check, so the caller must settle the length before it names places.
bool DigitsAt(std::string_view text, std::initializer_list<std::size_t> places) {
  for (const std::size_t i : places) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

bool IsDuration(std::string_view text) {
  // libical wants a NUL-terminated string, which a view into a longer line is not.
  const std::string copy(text);
  return icaldurationtype_is_bad_duration(icaldurationtype_from_string(copy.c_str())) == 0;
}

}  // namespace

bool RealTime(std::string_view item) {
  const bool extended = item.size() >= 10 && item[4] == '-';
  if (extended) {
    if (item.size() != 10 && item.size() != 19 && !(item.size() == 20 && item[19] == 'Z')) {
      return false;
    }
    if (item[7] != '-' || !DigitsAt(item, {0, 1, 2, 3, 5, 6, 8, 9})) return false;
    if (item.size() > 10 && (item[10] != 'T' || item[13] != ':' || item[16] != ':' ||
                             !DigitsAt(item, {11, 12, 14, 15, 17, 18}))) {
      return false;
    }
  } else {
    if (item.size() != 8 && item.size() != 15 && !(item.size() == 16 && item[15] == 'Z')) {
      return false;
    }
    if (!DigitsAt(item, {0, 1, 2, 3, 4, 5, 6, 7})) return false;
    if (item.size() > 8 && (item[8] != 'T' || !DigitsAt(item, {9, 10, 11, 12, 13, 14}))) {
      return false;
    }
  }
  // With step 1, "2027-06-10T12:30:00" has its month at 5, day at 8 and hour at 11; the compact
  // form has them at 4, 6 and 9.
  const std::size_t step = extended ? 1 : 0;  // the separators before month, day and each field
  const int year = Number(item.substr(0, 4));
  const int month = Number(item.substr(4 + step, 2));
  const int day = Number(item.substr(6 + 2 * step, 2));
  if (month < 1 || month > 12 || day < 1 || day > DaysInCivilMonth(year, month)) return false;
  const std::size_t time = 9 + 2 * step;  // where the hour starts
  // A second of 60 is the leap second a minute may end with.
  return item.size() <= 10 ||
         (Number(item.substr(time, 2)) <= 23 && Number(item.substr(time + 2 + step, 2)) <= 59 &&
          Number(item.substr(time + 4 + 2 * step, 2)) <= 60);
}

std::size_t ValueStart(std::string_view text) {
  bool quoted = false;
  std::size_t colon = 0;
  for (; colon < text.size(); ++colon) {
    if (text[colon] == '"') quoted = !quoted;
    if (text[colon] == ':' && !quoted) break;
  }
  // Without a colon the loop ends at size(), and the cap keeps the result a valid offset for
  // substr, which throws beyond the end.
  return std::min(colon + 1, text.size());
}

bool IsDurationText(std::string_view text) {
  return text.starts_with('P') || text.starts_with('+') || text.starts_with('-');
}

std::string UnrealTime(const std::string& name, std::string_view text) {
  if (name != "DTSTART" && name != "DTEND" && name != "RECURRENCE-ID" && name != "EXDATE" &&
      name != "RDATE") {
    return {};
  }
  std::string_view value = text.substr(ValueStart(text));
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    std::string_view item = value.substr(0, comma);
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    // A period: its start, and its end, which may be a duration.
    const std::size_t slash = item.find('/');
    const std::string_view end =
        slash == std::string_view::npos ? std::string_view() : item.substr(slash + 1);
    const std::string_view start = item.substr(0, slash);
    if (!start.empty() && !RealTime(start)) return std::string(start);
    // An empty end, as when there is no slash, passes; a leading sign or P selects the duration
    // check, since RealTime would refuse it.
    if (IsDurationText(end) ? !IsDuration(end) : !end.empty() && !RealTime(end)) {
      return std::string(end);
    }
  }
  return {};
}

std::int64_t WallOf(std::string_view item) {
  const std::size_t step = item.size() >= 10 && item[4] == '-' ? 1 : 0;
  std::int64_t wall = DaysFromCivil(Number(item.substr(0, 4)), Number(item.substr(4 + step, 2)),
                                    Number(item.substr(6 + 2 * step, 2))) *
                      std::int64_t{86400};
  // A bare date has 8 or 10 characters and stays at midnight; "19700102T010000" gives 86400 + 3600
  // = 90000. A final Z is not read.
  if (item.size() > 10) {
    const std::size_t time = 9 + 2 * step;
    wall += Number(item.substr(time, 2)) * 3600 + Number(item.substr(time + 2 + step, 2)) * 60 +
            Number(item.substr(time + 4 + 2 * step, 2));
  }
  return wall;
}

std::string ShapeOf(std::string_view item) {
  std::string shape;
  for (std::size_t i = 0; i < item.size(); ++i) {
    const bool digit = item[i] >= '0' && item[i] <= '9';
    // A digit is added only when no digit precedes it, so "2027-06-10" becomes "0-0-0"; other
    // characters are all kept.
    if (!digit || i == 0 || item[i - 1] < '0' || item[i - 1] > '9') shape += digit ? '0' : item[i];
  }
  return shape;
}

}  // namespace velm::ical
