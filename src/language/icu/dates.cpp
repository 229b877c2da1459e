// The locale date module: language/date_patterns.h's functions over ICU.
// A locale's full date is its CLDR "full" date pattern, its month title the
// pattern CLDR gives for a month and a year (the skeleton "yMMMM"); ICU
// formats both. Nothing here throws past the entry points: every ICU status
// and every C++ exception becomes an error text.

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "language/date_patterns.h"

namespace velm {

struct LocaleDateFormatters {
  std::unique_ptr<icu::GregorianCalendar> calendar;
  std::unique_ptr<icu::SimpleDateFormat> full_date;
  std::unique_ptr<icu::SimpleDateFormat> month_year;
};

namespace {

// Copies text into out (size bytes), cut at a character's start and
// NUL-terminated.
void CopyOut(const std::string& text, char* out, std::size_t size) {
  if (size == 0) return;
  std::size_t n = std::min(text.size(), size - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

std::string Failure(const char* what, UErrorCode status) {
  return std::string(what) + ": " + u_errorName(status);
}

// The pattern with its years as extended years ('u' for 'y', outside quoted
// text): the same digits for the years from 1 on, and 0, -1, -44 before
// them as velm counts years, where 'y' would write 1 BC as "1" and no era.
// A pattern that writes the era ('G', as th_TH's full date does) keeps its
// years of the era: "1 BC" is right there.
icu::UnicodeString ExtendedYears(const icu::UnicodeString& pattern) {
  icu::UnicodeString out;
  bool quoted = false;
  for (int32_t i = 0; i < pattern.length(); ++i) {
    const char16_t c = pattern.charAt(i);
    if (c == u'\'') quoted = !quoted;
    if (!quoted && c == u'G') return pattern;
    out.append(!quoted && c == u'y' ? u'u' : c);
  }
  return out;
}

// The ICU locale id of a C library locale name,
// language[_territory][.codeset][@modifier]: the codeset dropped, a script
// modifier made the id's script ("sr_RS@latin" is sr_Latn_RS, where ICU
// alone would read Serbian in Cyrillic), @valencia its variant, other
// modifiers (@euro) dropped. "C" and "POSIX" are en_US_POSIX: ICU would
// read them as its default locale, which it takes from the environment.
std::string IcuLocaleId(std::string_view name) {
  const std::size_t at = name.find('@');
  const std::string_view modifier = at == std::string_view::npos ? "" : name.substr(at + 1);
  const std::string_view base = name.substr(0, std::min(name.find('.'), at));
  if (base.empty() || base == "C" || base == "POSIX") return "en_US_POSIX";
  const std::size_t underscore = base.find('_');
  std::string id(base.substr(0, underscore));
  if (modifier == "latin") id += "_Latn";
  if (modifier == "cyrillic") id += "_Cyrl";
  if (modifier == "devanagari") id += "_Deva";
  if (underscore != std::string_view::npos) id += std::string(base.substr(underscore));
  if (modifier == "valencia") id += "_VALENCIA";
  return id;
}

// Makes the formatters or returns the reason they cannot be made.
std::string Make(const char* name, LocaleDateFormatters& f) {
  // 1. The ICU locale of the C library's name (IcuLocaleId); the page's
  //    calendar is the Gregorian one whatever the locale's own (th_TH's is
  //    the Buddhist one).
  char canonical[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  const std::string id = IcuLocaleId(name);
  uloc_canonicalize(id.c_str(), canonical, sizeof canonical, &status);
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) {
    return Failure("locale name", U_FAILURE(status) ? status : U_BUFFER_OVERFLOW_ERROR);
  }
  icu::Locale locale(canonical);
  locale.setKeywordValue("calendar", "gregorian", status);
  if (U_FAILURE(status) || locale.isBogus()) return Failure("locale", status);

  // 2. A proleptic Gregorian calendar: no Julian days before 1582.
  f.calendar =
      std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), locale, status);
  if (U_FAILURE(status)) return Failure("calendar", status);
  f.calendar->setGregorianChange(U_DATE_MIN, status);
  if (U_FAILURE(status)) return Failure("calendar", status);

  // 3. The two patterns, each in a formatter of its own on that calendar.
  std::unique_ptr<icu::DateFormat> full(
      icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale));
  auto* full_simple = dynamic_cast<icu::SimpleDateFormat*>(full.get());
  if (full_simple == nullptr) return "no full date pattern";
  icu::UnicodeString full_pattern;
  full_simple->toPattern(full_pattern);
  f.full_date =
      std::make_unique<icu::SimpleDateFormat>(ExtendedYears(full_pattern), locale, status);
  if (U_FAILURE(status)) return Failure("full date pattern", status);

  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return Failure("month and year pattern", status);
  const icu::UnicodeString month_pattern = generator->getBestPattern(u"yMMMM", status);
  if (U_FAILURE(status)) return Failure("month and year pattern", status);
  f.month_year =
      std::make_unique<icu::SimpleDateFormat>(ExtendedYears(month_pattern), locale, status);
  if (U_FAILURE(status)) return Failure("month and year pattern", status);

  f.full_date->setCalendar(*f.calendar);
  f.month_year->setCalendar(*f.calendar);
  return {};
}

long Format(icu::SimpleDateFormat& format, icu::Calendar& calendar, int year, int month, int day,
            char* out, std::size_t size) {
  try {
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, year);
    calendar.set(UCAL_MONTH, month - 1);
    calendar.set(UCAL_DATE, day);
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.format(calendar, text, position);
    std::string utf8;
    text.toUTF8String(utf8);
    if (text.isBogus() || utf8.size() >= size) {
      CopyOut("the date's text is too long", out, size);
      return -1;
    }
    CopyOut(utf8, out, size);
    return static_cast<long>(utf8.size());
  } catch (const std::exception& e) {
    CopyOut(e.what(), out, size);
  } catch (...) {
    CopyOut("unknown failure", out, size);
  }
  return -1;
}

LocaleDateFormatters* Open(const char* name, char* error, std::size_t error_size) {
  try {
    auto formatters = std::make_unique<LocaleDateFormatters>();
    if (const std::string fault = Make(name, *formatters); !fault.empty()) {
      CopyOut(fault, error, error_size);
      return nullptr;
    }
    return formatters.release();
  } catch (const std::exception& e) {
    CopyOut(e.what(), error, error_size);
  } catch (...) {
    CopyOut("unknown failure", error, error_size);
  }
  return nullptr;
}

long FullDate(LocaleDateFormatters* f, int year, int month, int day, char* out, std::size_t size) {
  return Format(*f->full_date, *f->calendar, year, month, day, out, size);
}

long MonthYear(LocaleDateFormatters* f, int year, int month, char* out, std::size_t size) {
  return Format(*f->month_year, *f->calendar, year, month, 1, out, size);
}

void Close(LocaleDateFormatters* f) { delete f; }

constexpr DatesInterface kInterface{.head = HeadOf<DatesInterface>(kDatesInterfaceVersion),
                                    .open = Open,
                                    .full_date = FullDate,
                                    .month_year = MonthYear,
                                    .close = Close};

}  // namespace
}  // namespace velm

VELM_MODULE_ENTRY(dates, velm::kInterface)
