/*
 * Makes the texts that describe a run of months as a whole: its title, the destination name of an
 * overview page and the document's creation date.
 */
#include "pdf/planner_run.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cstdint>

#include "document/markdown_page.h"

namespace velm::pdf {

std::string RunTitle(const MonthPage& first, const MonthPage& last, long count) {
  if (count <= 1) return MonthTitle(first);
  // January 2026 to December 2027 gives "2026 – 2027"; a run that starts or ends inside a year
  // names both months instead.
  if (first.month == 1 && last.month == 12) {
    if (first.year == last.year) return std::to_string(first.year);
    return std::to_string(first.year) + " \u2013 " + std::to_string(last.year);
  }
  return MonthTitle(first) + " \u2013 " + MonthTitle(last);
}

std::string OverviewAnchor(const MonthPage& first) {
  // "Month-2026-01" without "Month-".
  const std::string month = MonthAnchor(first.year, first.month);
  return "Overview-" + month.substr(month.find('-') + 1);
}

std::string CreationDateOf(const char* source_date_epoch) {
  if (source_date_epoch == nullptr || *source_date_epoch == '\0') return {};
  // 9999-12-31T23:59:59Z, the last moment a PDF date can hold.
  constexpr std::int64_t kLast = 253402300799;
  const std::string_view text(source_date_epoch);
  std::int64_t seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The whole text must be a number in range: "12x" leaves a rest, too many digits set the error,
  // and the sign test also refuses "-0". Each gives the empty date.
  if (error != std::errc() || end != text.data() + text.size() || text.front() == '-' ||
      seconds > kLast) {
    return {};
  }
  using namespace std::chrono;
  const sys_seconds moment{std::chrono::seconds{seconds}};
  // Splits off whole days, leaving the time of day: 90061 seconds become "1970-01-02T01:01:01Z".
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss time{moment - day};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                     time.hours().count(), time.minutes().count(), time.seconds().count());
}

}  // namespace velm::pdf
