// The dates module against ICU's own formatters, called here directly: the
// full date style and the month-year pattern of each locale for sample days,
// and the proleptic Gregorian weekdays of early years against std::chrono.
#include "language/locale_dates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace velm {
namespace {

using ::testing::HasSubstr;

const std::vector<std::string> kModules = {std::string(VELM_BINARY_DIR) + "/lib/velm"};

// Both names of one locale. The ICU name is written out by hand, so the expected text does not
// depend on the mapping under test.
struct Locales {
  std::string posix;  // as velm is given it
  std::string icu;    // as ICU names it
};
// In the later rows the modifier becomes a script (@latin to Latn, @cyrillic to Cyrl) or a variant
// (@valencia), or is dropped (@euro).
const std::vector<Locales> kLocales = {{"en_US.UTF-8", "en_US"},
                                       {"de_DE.UTF-8", "de_DE"},
                                       {"fr_FR.UTF-8", "fr_FR"},
                                       {"ja_JP.UTF-8", "ja_JP"},
                                       {"he_IL.UTF-8", "he_IL"},
                                       {"ar_EG.UTF-8", "ar_EG"},
                                       // The C library's own names of what ICU names otherwise.
                                       {"C", "en_US_POSIX"},
                                       {"POSIX", "en_US_POSIX"},
                                       {"sr_RS@latin", "sr_Latn_RS"},
                                       {"uz_UZ.UTF-8@cyrillic", "uz_Cyrl_UZ"},
                                       {"ca_ES.UTF-8@valencia", "ca_ES_VALENCIA"},
                                       {"de_DE@euro", "de_DE"}};

struct Day {
  int year, month, day;
};
const std::vector<Day> kDays = {{2026, 1, 1},  {2000, 2, 29}, {1999, 12, 31},
                                {2024, 7, 14}, {1970, 1, 1},  {9999, 12, 31}};

// The day's midnight in GMT as ICU counts time, in milliseconds since 1970-01-01. It names the
// right day only to a formatter set to GMT.
UDate Midnight(const Day& d) {
  using namespace std::chrono;
  const sys_days days = year_month_day{year{d.year}, month{static_cast<unsigned>(d.month)},
                                       day{static_cast<unsigned>(d.day)}};
  // The cast comes before the multiplication so that the product is a double: 2000-02-29 is day
  // 11016, or 951782400000 ms, too large for 32 bits.
  return static_cast<UDate>(days.time_since_epoch().count()) * U_MILLIS_PER_DAY;
}

std::string Utf8(const icu::UnicodeString& text) {
  std::string out;
  return text.toUTF8String(out);
}

// For each locale the expected texts come from formatters built here, and both must match what the
// opened module returns, byte for byte in UTF-8.
TEST(LocaleDates, FullDateAndMonthTitleAreIcusOwn) {
  for (const Locales& l : kLocales) {
    SCOPED_TRACE(l.posix);
    const LocaleDates::Opened opened = LocaleDates::Open(l.posix, kModules);
    ASSERT_TRUE(opened.dates) << opened.error;
    const icu::Locale locale(l.icu.c_str());
    std::unique_ptr<icu::DateFormat> full(
        icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    // The skeleton only names the fields wanted, a year and a full month name; the generator
    // returns the locale's own order and wording for them. An error in status carries over into
    // the constructor, so the check after it sees either failure.
    icu::SimpleDateFormat month_year(generator->getBestPattern(u"yMMMM", status), locale, status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    // In the host's zone, a machine west of Greenwich would format midnight GMT as the evening of
    // the day before.
    full->setTimeZone(*icu::TimeZone::getGMT());
    month_year.setTimeZone(*icu::TimeZone::getGMT());
    for (const Day& d : kDays) {
      SCOPED_TRACE(std::to_string(d.year) + "-" + std::to_string(d.month) + "-" +
                   std::to_string(d.day));
      icu::UnicodeString want;
      EXPECT_EQ(opened.dates->FullDate(d.year, d.month, d.day),
                Utf8(full->format(Midnight(d), want)));
      // ICU's format appends to the string it is given, so without this the month title would
      // follow the full date.
      want.remove();
      EXPECT_EQ(opened.dates->MonthYear(d.year, d.month),
                Utf8(month_year.format(Midnight(d), want)));
    }
  }
}

// Before 1582 the page's calendar is still the Gregorian one, and the years
// before 1 are 0, -1, ... as velm writes %Y.
TEST(LocaleDates, EarlyYearsAreProlepticGregorianWithVelmsYearNumbers) {
  // German suits the checks below because its full date starts with the weekday, a comma and the
  // day, and ends with the year.
  const LocaleDates::Opened opened = LocaleDates::Open("de_DE.UTF-8", kModules);
  ASSERT_TRUE(opened.dates) << opened.error;
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateFormatSymbols symbols(icu::Locale("de_DE"), status);
  int32_t count = 0;
  const icu::UnicodeString* weekdays = symbols.getWeekdays(count);  // [1] is Sunday
  // Slot 0 is unused and the seven names follow, so the index computed below stays in range.
  ASSERT_EQ(count, 8);
  // 10 October 1582 lies in the gap that ICU's default calendar leaves at its change from Julian
  // to Gregorian. Year 0 is a leap year in the proleptic count, so its 29 February exists.
  for (const Day& d : std::vector<Day>{
           {1582, 10, 10}, {1000, 1, 1}, {5, 3, 1}, {0, 2, 29}, {-44, 3, 15}, {-999, 1, 1}}) {
    SCOPED_TRACE(d.year);
    using namespace std::chrono;
    // std::chrono counts proleptic Gregorian days and has a year 0, so it serves as the
    // independent reference. c_encoding gives 0 for Sunday and ICU's table has it at 1, hence the
    // added 1: 1582-10-10 is a Sunday, so the text must contain "Sonntag, 10".
    const weekday w{sys_days{year_month_day{year{d.year}, month{static_cast<unsigned>(d.month)},
                                            day{static_cast<unsigned>(d.day)}}}};
    const std::string text = opened.dates->FullDate(d.year, d.month, d.day);
    EXPECT_THAT(text, HasSubstr(Utf8(weekdays[w.c_encoding() + 1]) + ", " + std::to_string(d.day)));
    // The space before the year makes the whole number count: -44 must end in " -44", not in 44 or
    // in a year of an era such as 45.
    EXPECT_THAT(text, testing::EndsWith(" " + std::to_string(d.year)));
    EXPECT_THAT(opened.dates->MonthYear(d.year, d.month),
                testing::EndsWith(" " + std::to_string(d.year)));
  }
}

// A failed open yields no dates and a text in error, which has to contain the module's file name.
TEST(LocaleDates, AModuleThatIsNotThereIsAnErrorNamingIt) {
  const LocaleDates::Opened opened = LocaleDates::Open("de_DE.UTF-8", {"/nonexistent"});
  EXPECT_FALSE(opened.dates);
  EXPECT_THAT(opened.error, HasSubstr("velm-dates.so"));
}

}  // namespace
}  // namespace velm
