// The real velm's pages under --locale, in a table of locales (one written
// right to left): the title of each month and the heading of each day
// against ICU's own formatters called here, the page words against the C
// library's gettext reading velm's catalogs, the text grid's columns aligned
// by display width, and no English word of velm's left on the page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libintl.h>
#include <locale.h>
#include <stdlib.h>
#include <wchar.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "support/icu_dates.h"
#include "support/locales.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using testing::RunVelm;

struct Locale {
  std::string posix;     // as velm is given it
  std::string icu;       // as ICU names it
  std::string language;  // its catalog; empty: velm has none, its words stay English
};
// English first: the others translate velm's words.
const std::vector<Locale> kLocales = {{"en_US.UTF-8", "en_US", ""},
                                      {"de_DE.UTF-8", "de_DE", "de"},
                                      {"fr_FR.UTF-8", "fr_FR", "fr"},
                                      {"ja_JP.UTF-8", "ja_JP", "ja"},
                                      {"he_IL.UTF-8", "he_IL", "he"}};

void PrintTo(const Locale& locale, std::ostream* out) { *out << locale.posix; }

struct Month {
  int month;
  int year;
};
const std::vector<Month> kMonths = {{1, 2026}, {2, 2024}, {12, 1999}};

int DaysIn(const Month& m) {
  using namespace std::chrono;
  return static_cast<int>(static_cast<unsigned>(
      year_month_day_last{year{m.year} / month{static_cast<unsigned>(m.month)} / last}.day()));
}

// gettext's translation of a page word into the catalog's language.
std::string Gettext(const std::string& language, const char* word) {
  if (language.empty()) return word;
  setlocale(LC_ALL, "C.UTF-8");
  bindtextdomain("velm", (std::string(VELM_BINARY_DIR) + "/share/locale").c_str());
  bind_textdomain_codeset("velm", "UTF-8");
  setenv("LANGUAGE", language.c_str(), 1);
  textdomain("velm");
  std::string translation = dgettext("velm", word);
  unsetenv("LANGUAGE");
  setlocale(LC_ALL, "C");
  return translation;
}

std::string Replace(std::string text, const std::string& placeholder, const std::string& value) {
  const std::size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The display columns at which the blank-separated words of a line end,
// counted by the C library's wcwidth in C.UTF-8.
std::vector<int> WordEnds(const std::string& line) {
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  const locale_t previous = uselocale(utf8);
  std::vector<int> ends;
  int column = 0;
  bool in_word = false;
  std::mbstate_t state{};
  for (std::size_t i = 0; i < line.size();) {
    wchar_t c = 0;
    const std::size_t n = std::mbrtowc(&c, line.data() + i, line.size() - i, &state);
    if (n == 0 || n > line.size()) break;
    i += n;
    if (c == L' ') {
      if (in_word) ends.push_back(column);
      in_word = false;
    } else {
      in_word = true;
    }
    column += std::max(0, wcwidth(c));
  }
  if (in_word) ends.push_back(column);
  uselocale(previous);
  freelocale(utf8);
  return ends;
}

// Returns the text with every piece that runs from a start to the next end
// (both included) taken out, for the starts that the test accepts.
std::string WithoutPieces(std::string text, std::string_view start, std::string_view end,
                          bool (*accept)(std::string_view piece)) {
  for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at)) {
    const std::size_t stop = text.find(end, at + start.size());
    if (stop == std::string::npos) break;
    const std::size_t size = stop + end.size() - at;
    if (accept(std::string_view(text).substr(at, size))) {
      text.erase(at, size);
    } else {
      at += start.size();
    }
  }
  return text;
}

bool Anything(std::string_view) { return true; }

// An org timestamp: "<2026-01-01 Thu>".
bool IsTimestamp(std::string_view piece) {
  if (piece.size() < 12 || piece[5] != '-' || piece[8] != '-') return false;
  for (const std::size_t i : {1, 2, 3, 4, 6, 7, 9, 10}) {
    if (piece[i] < '0' || piece[i] > '9') return false;
  }
  return true;
}

// The day headings of a markdown or org page: the text after "## " and the
// anchor velm writes at its start, or after "** " and before the timestamp.
std::vector<std::string> DayHeadings(const std::string& page, bool org) {
  std::vector<std::string> headings;
  for (std::string line : Lines(page)) {
    if (!line.starts_with(org ? "** " : "## ")) continue;
    line = org ? WithoutPieces(line.substr(3), "<", ">", IsTimestamp)
               : WithoutPieces(line.substr(3), "<a id=\"", "</a>", Anything);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    headings.push_back(line);
  }
  return headings;
}

// Returns whether the word stands in the text as a whole word ("Mon" is not
// in "Montag").
bool HasWord(const std::string& text, const std::string& word) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const std::size_t after = at + word.size();
    if ((at == 0 || !letter(text[at - 1])) && (after == text.size() || !letter(text[after]))) {
      return true;
    }
  }
  return false;
}

// velm's own English words, and the English names of months and days, each
// found as a whole word ("Mon" is not in "Montag").
const std::vector<std::string> kEnglishWords = {
    "Day by day", "Week",   "Wk",      "January",   "February",  "Febuary", "March",    "April",
    "May",        "June",   "July",    "August",    "September", "October", "November", "December",
    "Sunday",     "Monday", "Tuesday", "Wednesday", "Thursday",  "Friday",  "Saturday", "Mon",
    "Tue",        "Wed",    "Thu",     "Fri",       "Sat",       "Sun"};

// The page without the markup a reader does not show: markdown anchors and
// link targets, org timestamps.
std::string ShownText(std::string page) {
  page = WithoutPieces(page, "<a id=\"", "</a>", Anything);
  page = WithoutPieces(page, "]: #", "\n", Anything);
  return WithoutPieces(page, "<", ">", IsTimestamp);
}

class LocalePages : public ::testing::TestWithParam<Locale> {
 protected:
  void SetUp() override { VELM_REQUIRE_LOCALE(GetParam().posix); }
  testing::ScratchDir scratch_;
  std::string Run(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--locale=" + GetParam().posix};
    all.insert(all.end(), args.begin(), args.end());
    const auto outcome = RunVelm(scratch_.path().string(), all);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    return outcome.out;
  }
};

TEST_P(LocalePages, MarkdownAndOrgTitlesAndHeadingsAreTheLocalesOwn) {
  const testing::IcuDates icu(GetParam().icu);
  for (const Month& m : kMonths) {
    SCOPED_TRACE(std::to_string(m.month) + " " + std::to_string(m.year));
    const std::string when[] = {std::to_string(m.month), std::to_string(m.year)};
    const std::string markdown = Run({"--format=markdown", when[0], when[1]});
    const std::string org = Run({"--format=org", when[0], when[1]});
    EXPECT_THAT(Lines(markdown), ::testing::Contains("# " + icu.Title(m.year, m.month)));
    EXPECT_THAT(Lines(org), ::testing::Contains("* " + icu.Title(m.year, m.month)));
    std::vector<std::string> want;
    for (int d = 1; d <= DaysIn(m); ++d) want.push_back(icu.Full(m.year, m.month, d));
    EXPECT_EQ(DayHeadings(markdown, false), want);
    EXPECT_EQ(DayHeadings(org, true), want);
    // The tables' rows are as wide as their header, in display columns.
    for (const std::string* page : {&markdown, &org}) {
      int width = -1;
      for (const std::string& line : Lines(*page)) {
        if (!line.starts_with("|")) continue;
        const int columns = WordEnds(line + " x").back() - 2;  // the line's width
        if (width < 0) width = columns;
        EXPECT_EQ(columns, width) << line;
      }
      EXPECT_GT(width, 0);
    }
  }
}

TEST_P(LocalePages, TheTextPageHasTheLocalesTitleAndWordsAndAlignedColumns) {
  const testing::IcuDates icu(GetParam().icu);
  const std::string& language = GetParam().language;
  for (const std::string week_start : {"-s", "-m"}) {
    const Month m = {2, 2024};
    SCOPED_TRACE(week_start);
    const std::vector<std::string> lines = Lines(Run({week_start, "-w", "2", "2024"}));
    ASSERT_GT(lines.size(), 12u);
    const std::string title = icu.Title(m.year, m.month);
    EXPECT_EQ(Trim(lines[0]), title);
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], Replace(Gettext(language, "Day by day for %s"), "%s", title));
    // 1 February 2024 is in week 5 both as ISO 8601 and as US weeks count.
    EXPECT_EQ(lines[11], Replace(Gettext(language, "Week %d"), "%d", "5"));
    // The header's names and the rows' numbers end in the same columns.
    const std::vector<int> header = WordEnds(lines[2]);
    ASSERT_EQ(header.size(), 8u) << lines[2];
    EXPECT_EQ(Trim(lines[2]).substr(0, Gettext(language, "Wk").size()), Gettext(language, "Wk"));
    for (std::size_t row = 4; row <= 8; ++row) {
      SCOPED_TRACE(lines[row]);
      const std::vector<int> ends = WordEnds(lines[row]);
      ASSERT_FALSE(ends.empty());
      EXPECT_EQ(ends.front(), header.front());  // the week number
      for (const int end : ends) EXPECT_THAT(header, ::testing::Contains(end));
    }
  }
}

// The locales whose catalog translates velm's words.
class TranslatedLocalePages : public LocalePages {};

TEST_P(TranslatedLocalePages, NoEnglishWordOfVelmsIsLeft) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-w", "-m", "3", "2026"},
                                             {"-w", "--format=markdown", "3", "2026"},
                                             {"-w", "--format=org", "-m", "3", "2026"}}) {
    SCOPED_TRACE(args[args.size() - 3]);
    const std::string shown = ShownText(Run(args));
    for (const std::string& word : kEnglishWords) {
      EXPECT_FALSE(HasWord(shown, word)) << word;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, LocalePages, ::testing::ValuesIn(kLocales),
                         [](const ::testing::TestParamInfo<Locale>& row) { return row.param.icu; });
INSTANTIATE_TEST_SUITE_P(Locales, TranslatedLocalePages,
                         ::testing::ValuesIn(std::vector<Locale>(kLocales.begin() + 1,
                                                                 kLocales.end())),
                         [](const ::testing::TestParamInfo<Locale>& row) { return row.param.icu; });

// --day keeps its meaning under --locale: the locale's names in the user's
// order.
TEST(LocalePagesDayFormat, TheUsersFormatStillWritesTheHeadings) {
  VELM_REQUIRE_LOCALE("de_DE.UTF-8");
  testing::ScratchDir scratch;
  const auto outcome = RunVelm(scratch.path().string(), {"--locale=de_DE.UTF-8", "--format=org",
                                                         "--day=%A %d.%m.", "1", "2026"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(DayHeadings(outcome.out, true).front(), "Donnerstag 01.01.");
}

}  // namespace
}  // namespace velm
