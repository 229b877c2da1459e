// The month and day names a page is written with: velm's own names for the
// text layout ("Febuary", the grid header "Su M Tu W Th F Sa"), English
// names for the markdown and org formats ("February", the header "Su Mo Tu
// We Th Fr Sa"), or a locale's names (LC_TIME), whose own abbreviations name
// the days in the journal and the header. All names are UTF-8; DisplayWidth
// counts the terminal columns they take.
#pragma once

#include <array>
#include <stdexcept>
#include <string>

namespace velm {

struct CalendarNames {
  std::array<std::string, 12> month;               // a month standing alone, as in a title
  std::array<std::string, 12> month_in_date;       // a month in a date (%B)
  std::array<std::string, 12> month_abbreviation;  // %b
  std::array<std::string, 7> day;                  // %A; index 0 is Sunday
  std::array<std::string, 7> day_abbreviation;     // %a
  std::array<std::string, 7> short_day;            // the journal's day names (%J): "Sa"
  std::array<std::string, 7> header;               // the grid header's day names
};

// velm's names for the text layout.
const CalendarNames& TextNames();

// English names for the markdown and org formats.
const CalendarNames& EnglishNames();

// A locale that is not installed, or whose time names cannot be read.
class LocaleUnavailable : public std::runtime_error {
 public:
  explicit LocaleUnavailable(const std::string& name)
      : std::runtime_error("locale '" + name + "' is not installed"), name_(name) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// Returns the locale a page's names and dates are taken from: the name, or
// for an empty one the one the environment chooses for LC_TIME (LC_ALL, then
// LC_TIME, then LANG; "C" when none is set).
std::string ChosenTimeLocale(const std::string& name);

// The names of the locale's LC_TIME category, or with an empty name of the
// one the environment chooses (ChosenTimeLocale). The locale's
// own abbreviations are used for the short names. Throws LocaleUnavailable.
CalendarNames LocaleNames(const std::string& name);

}  // namespace velm
