// The interface of the locale date module (velm-dates.so, built from
// language/icu/): a locale's own full date of a day and its month-year title,
// from the locale's CLDR patterns through ICU. velm opens the module only
// when a page asks for a locale (--locale), so that the other runs load none
// of ICU's libraries; language/locale_dates.h is velm's side of it.
//
// Plain C data crosses the boundary: velm and the module each have their own
// C++ runtime, so no std::string, no exception and no allocation passes
// between them. Texts come back as UTF-8 in the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "modules/module_entry.h"

namespace velm {

inline constexpr std::string_view kDatesModule = "dates";
inline constexpr std::uint32_t kDatesInterfaceVersion = 2;
// The Debian package that brings the module's libraries.
inline constexpr std::string_view kDatesPackage = "libicu72";

// A locale's formatters, made and owned by the module.
struct LocaleDateFormatters;

struct DatesInterface {
  ModuleTableHead head;

  // Makes the formatters of the locale, named as the C library names it
  // ("de_DE.UTF-8", "sr_RS@latin", "C"). On failure returns null and writes
  // one line saying why into error (cut to error_size, NUL-terminated).
  LocaleDateFormatters* (*open)(const char* locale, char* error, std::size_t error_size);

  // Write the locale's full date of a day ("Donnerstag, 1. Januar 2026") or
  // its title of a month ("Januar 2026") into out, in the proleptic
  // Gregorian calendar, years counted as velm counts them (0 is the year
  // before 1, -44 the one before -43); month 1..12, day 1..31. Return the
  // length of the text; on failure (or a text longer than size) -1, with
  // out holding the reason, cut and NUL-terminated.
  long (*full_date)(LocaleDateFormatters* formatters, int year, int month, int day, char* out,
                    std::size_t size);
  long (*month_year)(LocaleDateFormatters* formatters, int year, int month, char* out,
                     std::size_t size);

  // Frees the formatters (null is accepted).
  void (*close)(LocaleDateFormatters* formatters);
};

}  // namespace velm
