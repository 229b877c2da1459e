/*
 * Builds the tables of month and day names, from constants for the text and English pages and from
 * the C library for a locale. The two fixed tables are made once and shared by reference, the text
 * one starting as a copy of the English one with some fields replaced. LocaleNames returns a fresh
 * table and switches the calling thread's locale while it fills it.
 */
#include "language/names.h"

#include <locale.h>
#include <wchar.h>

#include <cstdlib>
#include <ctime>

#include "calendar/calendar.h"
#include "language/utf8.h"

namespace velm {
namespace {

constexpr std::array<std::string_view, 7> kEnglishDays = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 7> kTextHeader = {"Su", "M", "Tu", "W", "Th", "F", "Sa"};

CalendarNames English() {
  CalendarNames names;
  for (std::size_t i = 0; i < 12; ++i) {
    names.month[i] = kEnglishMonthNames[i];
    names.month_in_date[i] = kEnglishMonthNames[i];
    names.month_abbreviation[i] = kEnglishMonthNames[i].substr(0, 3);
  }
  for (std::size_t i = 0; i < 7; ++i) {
    names.day[i] = kEnglishDays[i];
    names.day_abbreviation[i] = kEnglishDays[i].substr(0, 3);
    // The argument counts from 1, so index 0, Sunday, asks for day 1.
    names.short_day[i] = DayAbbreviation(static_cast<std::int16_t>(i + 1));
    names.header[i] = names.short_day[i];
  }
  return names;
}

}  // namespace

const CalendarNames& TextNames() {
  static const CalendarNames names = [] {
    CalendarNames n = English();
    for (std::size_t i = 0; i < 12; ++i) {
      n.month[i] = MonthName(static_cast<std::int16_t>(i + 1));
      n.month_in_date[i] = n.month[i];
      // Cut from the name just set, so the abbreviation follows that spelling.
      n.month_abbreviation[i] = n.month[i].substr(0, 3);
    }
    for (std::size_t i = 0; i < 7; ++i) n.header[i] = kTextHeader[i];
    return n;
  }();
  return names;
}

const CalendarNames& EnglishNames() {
  static const CalendarNames names = English();
  return names;
}

std::string ChosenTimeLocale(const std::string& name) {
  if (!name.empty()) return name;
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    // A variable that is set but empty counts as unset, and the next one is tried.
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

CalendarNames LocaleNames(const std::string& name) {
  const std::string chosen = ChosenTimeLocale(name);
  // Only the time category comes from the chosen locale; with a null base the others are those of
  // "C".
  const locale_t locale = newlocale(LC_TIME_MASK, chosen.c_str(), nullptr);
  if (locale == nullptr) throw LocaleUnavailable(chosen);

  // The wide forms hold the names in UCS-4 whatever the locale's character
  // set, so every name comes out as UTF-8.
  const locale_t previous = uselocale(locale);
  bool ok = true;
  const auto format = [&](const wchar_t* conversion, const std::tm& date) {
    wchar_t wide[128];
    const std::size_t n = wcsftime(wide, sizeof wide / sizeof wide[0], conversion, &date);
    // wcsftime returns 0 both for a text that does not fit and for an empty one, so an empty name
    // is a failure too. It is only noted here, so that the thread's locale is put back before the
    // throw.
    if (n == 0) ok = false;
    std::string utf8;
    for (std::size_t i = 0; i < n; ++i) AppendUtf8(utf8, static_cast<char32_t>(wide[i]));
    return utf8;
  };
  CalendarNames names;
  for (int i = 0; i < 12; ++i) {
    std::tm date{};
    // tm_year counts from 1900, so this is the year 2000; the names depend on the month alone.
    date.tm_year = 100;
    date.tm_mon = i;
    date.tm_mday = 1;
    const auto k = static_cast<std::size_t>(i);
    // Some languages inflect a month inside a date: Polish has "styczeń" alone (%OB) but
    // "stycznia" in a date (%B).
    names.month[k] = format(L"%OB", date);
    names.month_in_date[k] = format(L"%B", date);
    names.month_abbreviation[k] = format(L"%b", date);
  }
  for (int i = 0; i < 7; ++i) {
    std::tm date{};
    // The day names are read from tm_wday alone, so the rest of the date can stay zero.
    date.tm_wday = i;
    const auto k = static_cast<std::size_t>(i);
    names.day[k] = format(L"%A", date);
    names.day_abbreviation[k] = format(L"%a", date);
    names.short_day[k] = names.day_abbreviation[k];
    names.header[k] = names.day_abbreviation[k];
  }
  // The thread must leave the locale before it is freed.
  uselocale(previous);
  freelocale(locale);
  if (!ok) throw LocaleUnavailable(chosen);
  return names;
}

}  // namespace velm
