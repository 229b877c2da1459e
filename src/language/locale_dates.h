// A locale's own dates: the full date of a day and the title of a month, in
// the order and words of the locale's CLDR patterns, formatted by ICU in the
// dates module (language/date_patterns.h), which is opened on the first
// Open and stays loaded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "language/date_patterns.h"

namespace velm {

class LocaleDates {
 public:
  // The dates of the locale, or the error that kept them from being made.
  struct Opened {
    std::shared_ptr<const LocaleDates> dates;
    std::string error;  // one line: the module that cannot be loaded, or ICU's reason
  };

  // Opens the dates module from velm's module folders (or from the given
  // ones) and makes the locale's formatters (a name as the C library takes
  // it: "de_DE.UTF-8"). On failure returns a null dates and the error.
  static Opened Open(const std::string& locale);
  static Opened Open(const std::string& locale, const std::vector<std::string>& module_folders);

  // Return the full date of the day ("Donnerstag, 1. Januar 2026") and the
  // month's title ("Januar 2026") for years -999..9999 of the proleptic
  // Gregorian calendar. Throw std::runtime_error with ICU's reason when ICU
  // fails.
  std::string FullDate(int year, int month, int day) const;
  std::string MonthYear(int year, int month) const;

  ~LocaleDates();
  LocaleDates(const LocaleDates&) = delete;
  LocaleDates& operator=(const LocaleDates&) = delete;

 private:
  LocaleDates(const DatesInterface* interface, LocaleDateFormatters* formatters)
      : interface_(interface), formatters_(formatters) {}

  const DatesInterface* interface_;
  LocaleDateFormatters* formatters_;  // owned; freed by the module's close
};

}  // namespace velm
