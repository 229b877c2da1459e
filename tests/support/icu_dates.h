// ICU's own full date and month title of a locale, called directly: the
// reference the tests hold velm's locale pages to. Needs ICU::i18n linked.
#pragma once

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <chrono>
#include <memory>
#include <string>

namespace velm::testing {

class IcuDates {
 public:
  // The locale as the C library names it ("de_DE.UTF-8") or as ICU does.
  explicit IcuDates(const std::string& name) : locale_(name.substr(0, name.find('.')).c_str()) {
    full_.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale_));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale_, status));
    month_ = std::make_unique<icu::SimpleDateFormat>(generator->getBestPattern(u"yMMMM", status),
                                                     locale_, status);
    full_->setTimeZone(*icu::TimeZone::getGMT());
    month_->setTimeZone(*icu::TimeZone::getGMT());
  }

  // Return the full date of the day ("Donnerstag, 1. Januar 2026") and the
  // month's title ("Januar 2026"), for years from 1583 on.
  std::string Full(int year, int month, int day) const {
    return Utf8(*full_, Midnight(year, month, day));
  }
  std::string Title(int year, int month) const { return Utf8(*month_, Midnight(year, month, 1)); }

 private:
  static UDate Midnight(int y, int m, int d) {
    using namespace std::chrono;
    const sys_days days =
        year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    return static_cast<UDate>(days.time_since_epoch().count()) * U_MILLIS_PER_DAY;
  }
  static std::string Utf8(const icu::DateFormat& format, UDate date) {
    icu::UnicodeString text;
    format.format(date, text);
    std::string out;
    return text.toUTF8String(out);
  }

  icu::Locale locale_;
  std::unique_ptr<icu::DateFormat> full_;
  std::unique_ptr<icu::SimpleDateFormat> month_;
};

}  // namespace velm::testing
