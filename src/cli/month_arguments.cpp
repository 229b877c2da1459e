/*
 * Turns month, year and count arguments into numbers, and months and years back into text.
 * WholeNumber reads the digits for ParseMonthArgument and ParseYearArgument, which then apply
 * their own ranges; MonthCount reads its own, since it accepts a count of any length. Nothing here
 * reports an error: refused text comes back as nullopt, 0 or false.
 */
#include "cli/month_arguments.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "calendar/calendar.h"

namespace velm {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool LooksNegative(std::string_view element) {
  return element.size() >= 2 && element[0] == '-' && IsDigit(element[1]);
}

std::optional<long> WholeNumber(std::string_view text, long limit) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  long value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after each digit, so with the limit 99999 the value never passes 999,999 before it
    // is refused, while leading zeros leave it at 0.
    if (value > limit) return std::nullopt;
  }
  return negative ? -value : value;
}

std::optional<long> MonthCount(std::string_view text, std::string& digits) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  long value = 0;
  digits.clear();
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    if (!digits.empty() || c != '0') digits += c;
    // Once at the cap of 131,989 the value stays there, because ten times the cap is above it
    // again: a longer count neither overflows nor falls back into range.
    value = std::min(value * 10 + (c - '0'), kMostMonths + 1);
  }
  if (value < 1) return std::nullopt;
  return value;
}

int ParseMonthArgument(std::string_view text) {
  // A number is settled here: 13 or -1 gives 0 without a look at the names.
  if (const auto number = WholeNumber(text, 99)) {
    return *number >= 1 && *number <= 12 ? static_cast<int>(*number) : 0;
  }
  // The English names as people spell them, and velm's own ("Febuary").
  for (std::size_t i = 0; i < kEnglishMonthNames.size(); ++i) {
    const std::string_view name = kEnglishMonthNames[i];
    if (SameLetters(text, name) || SameLetters(text, name.substr(0, 3)) ||
        SameLetters(text, MonthName(static_cast<std::int16_t>(i + 1)))) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

bool ParseYearArgument(std::string_view text, int& year) {
  const auto number = WholeNumber(text, 99999);
  if (!number || *number < kFirstYear || *number > kLastYear) return false;
  year = static_cast<int>(*number);
  return true;
}

std::string FourCharacterYear(int year) {
  char text[8];
  // The minus sign takes one of the four places: -5 prints as "-" and 005, 5 as 0005.
  std::snprintf(text, sizeof text, year < 0 ? "-%03d" : "%04d", year < 0 ? -year : year);
  return text;
}

std::string MonthYearText(int month, int year) {
  return std::string(kEnglishMonthNames[static_cast<std::size_t>(month - 1)]) + " " +
         std::to_string(year);
}

}  // namespace velm
