// The words velm writes on a page besides names and dates, in English or in
// the page locale's language from velm's catalog. Each is a message of the
// catalog template (po/velm.pot); PageWord marks it for xgettext.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velm {

// Returns its argument: marks a page word for xgettext (--keyword=PageWord).
constexpr const char* PageWord(const char* message) { return message; }

struct PageWords {
  // TRANSLATORS: the text page's journal heading; %s is the month's title in
  // the locale's own words and order ("Januar 2026").
  std::string journal_heading = PageWord("Day by day for %s");
  // TRANSLATORS: the line before a week's first day; %d is its week number.
  std::string week_line = PageWord("Week %d");
  // TRANSLATORS: the grid's week-number column: a short form of "week".
  std::string week_header = PageWord("Wk");
  // TRANSLATORS: the planner's last line of a day whose events do not all
  // fit on its page; %d is how many are left out.
  std::string more_events = PageWord("+%d more");
};

// Returns the words in the language of the locale (a name as the C library
// takes it: "de_DE.UTF-8"), from the first of velm's catalog folders that
// has a catalog for it; English words where there is no catalog, no
// translation, or a translation without the message's one placeholder.
PageWords LocalePageWords(std::string_view locale, const std::vector<std::string>& folders);

// Returns the word with its one placeholder ("%s" or "%d") replaced by the
// value.
std::string FillPlaceholder(std::string_view word, std::string_view value);

}  // namespace velm
