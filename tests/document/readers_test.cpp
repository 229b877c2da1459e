// The markdown and org pages read by their real readers: pandoc (GitHub's
// markdown as input) and Emacs' own org parser in batch.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/heading_ids.h"
#include "document/page_writer.h"
#include "output/files.h"
#include "support/locales.h"
#include "support/scratch.h"
#include "support/tmux_session.h"

namespace velm {
namespace {

using namespace std::chrono;

struct Month {
  int y, m;
};

// The months of one file: a whole year with week 53 at both ends, months of
// negative years, of year 0 and of the range's last year.
const std::vector<Month> kMonths = [] {
  std::vector<Month> months;
  for (int m = 1; m <= 12; ++m) months.push_back({2020, m});
  months.push_back({2021, 1});
  for (const Month month : {Month{-44, 3}, Month{-1, 12}, Month{0, 1}, Month{9999, 12}}) {
    months.push_back(month);
  }
  return months;
}();

std::string WritePages(const testing::ScratchDir& dir, const std::string& name,
                       const PageOptions& options, const std::vector<Month>& months) {
  Runtime rt;
  rt.has_screen = false;
  const std::string path = dir / name;
  OpenForOutput(rt, path, 1);
  PageWriter writer(options);
  for (const Month& month : months) {
    writer.Write(rt, BuildMonthPage(static_cast<float>(month.m), static_cast<float>(month.y),
                                    options.week_start));
  }
  CloseChannels(rt);
  return path;
}

std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Unescaped(std::string html) {
  for (const auto& [entity, text] :
       {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}}) {
    for (std::size_t at; (at = html.find(entity)) != std::string::npos;) {
      html.replace(at, std::string(entity).size(), text);
    }
  }
  return html;
}

struct Heading {
  int level;
  std::string id;  // empty for a heading without one
  std::string text;
};

struct Rendered {
  std::vector<Heading> headings;                           // in the order of the file
  std::map<std::string, int> headings_with_id;             // how many headings have each id
  std::vector<std::pair<std::string, std::string>> links;  // (link text, target id)
};

void RenderWithPandoc(const std::string& path, Rendered& rendered) {
  const testing::CommandResult html =
      testing::RunCommand({"pandoc", "--from=gfm", "--to=html", "--wrap=none", path});
  ASSERT_EQ(html.status, 0);
  // <hN id="ID">TEXT</hN> or <hN>TEXT</hN> for every heading.
  for (std::size_t at = 0; (at = html.out.find("<h", at)) != std::string::npos; ++at) {
    const char level = at + 2 < html.out.size() ? html.out[at + 2] : ' ';
    if (level < '1' || level > '6' || at + 3 >= html.out.size()) continue;
    const std::string with_id = std::string("<h") + level + " id=\"";
    std::string id;
    std::size_t text_start = 0;
    if (html.out.compare(at, with_id.size(), with_id) == 0) {
      const std::size_t id_end = html.out.find("\">", at + with_id.size());
      id = Unescaped(html.out.substr(at + with_id.size(), id_end - at - with_id.size()));
      text_start = id_end + 2;
    } else if (html.out[at + 3] == '>') {
      text_start = at + 4;
    } else {
      continue;
    }
    const std::size_t text_end = html.out.find(std::string("</h") + level + ">", text_start);
    ASSERT_NE(text_end, std::string::npos);
    const std::string text = Unescaped(html.out.substr(text_start, text_end - text_start));
    rendered.headings.push_back({level - '0', id, text});
    if (!id.empty()) ++rendered.headings_with_id[id];
  }
  // <a href="#ID">TEXT</a> for the grid's links.
  const std::string open = "<a href=\"#";
  for (std::size_t at = 0; (at = html.out.find(open, at)) != std::string::npos; ++at) {
    const std::size_t id_end = html.out.find("\">", at + open.size());
    const std::size_t text_end = html.out.find("</a>", id_end);
    ASSERT_NE(text_end, std::string::npos);
    rendered.links.emplace_back(
        html.out.substr(id_end + 2, text_end - id_end - 2),
        PercentDecoded(Unescaped(html.out.substr(at + open.size(), id_end - at - open.size()))));
  }
}

int Length(const Month& month) {
  return static_cast<int>(
      unsigned((year(month.y) / std::chrono::month(static_cast<unsigned>(month.m)) / last).day()));
}

// Checks that every grid link of the rendered file names the id of a
// heading, that the links are the days 1..length of each month in order,
// and that each links to the day heading written in the same place: after
// each month's title (h1), the day headings (h2), each followed by the
// body_headings headings of its body.
void ExpectEveryLinkResolves(const Rendered& rendered, const std::vector<Month>& months,
                             std::size_t body_headings = 0) {
  std::size_t link = 0;
  std::size_t heading = 0;
  for (const Month& month : months) {
    ASSERT_LT(heading, rendered.headings.size());
    EXPECT_EQ(rendered.headings[heading++].level, 1);
    for (int d = 1; d <= Length(month); ++d, ++link, heading += 1 + body_headings) {
      ASSERT_LT(link, rendered.links.size());
      ASSERT_LT(heading, rendered.headings.size());
      const Heading& day_heading = rendered.headings[heading];
      EXPECT_EQ(day_heading.level, 2);
      EXPECT_EQ(rendered.links[link].first, std::to_string(d));
      EXPECT_EQ(rendered.links[link].second, day_heading.id)
          << "day " << d << " links to the wrong heading";
      const auto headings = rendered.headings_with_id.find(day_heading.id);
      ASSERT_NE(headings, rendered.headings_with_id.end())
          << "no heading has the id " << rendered.links[link].second;
      EXPECT_EQ(headings->second, 1) << "two headings have the id " << day_heading.id;
    }
  }
  EXPECT_EQ(link, rendered.links.size());
  EXPECT_EQ(heading, rendered.headings.size());
}

std::vector<std::string> DayHeadings(const Rendered& rendered) {
  std::vector<std::string> texts;
  for (const Heading& heading : rendered.headings) {
    if (heading.level == 2) texts.push_back(heading.text);
  }
  return texts;
}

constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

TEST(ReadersTest, PandocResolvesEveryGridLinkOfTheDefaultHeadings) {
  VELM_REQUIRE_PROGRAM("pandoc", "pandoc");
  testing::ScratchDir dir("velm-readers");
  for (const bool monday : {false, true}) {
    SCOPED_TRACE(monday);
    PageOptions options;
    options.format = PageFormat::kMarkdown;
    options.week_start = monday ? WeekStart::kMonday : WeekStart::kSunday;
    options.week_numbers = monday;
    options.body = {"- [ ] "};
    Rendered rendered;
    ASSERT_NO_FATAL_FAILURE(
        RenderWithPandoc(WritePages(dir, "pages.md", options, kMonths), rendered));
    ExpectEveryLinkResolves(rendered, kMonths);
    // The headings read as chrono's dates.
    const std::vector<std::string> day_headings = DayHeadings(rendered);
    std::size_t h = 0;
    for (const Month& month : kMonths) {
      for (int d = 1; d <= Length(month); ++d, ++h) {
        const auto date =
            sys_days(year(month.y) / std::chrono::month(static_cast<unsigned>(month.m)) /
                     day(static_cast<unsigned>(d)));
        ASSERT_LT(h, day_headings.size());
        EXPECT_EQ(day_headings[h], std::string(kDays[weekday(date).c_encoding()]) + ", " +
                                       std::to_string(d) + " " + kMonthNames[month.m - 1] + " " +
                                       std::to_string(month.y));
      }
    }
  }
}

// Headings that repeat through the file, and headings full of characters
// that are markup, punctuation, not ASCII or wide.
TEST(ReadersTest, PandocResolvesLinksToRepeatedAndUnusualHeadings) {
  VELM_REQUIRE_PROGRAM("pandoc", "pandoc");
  testing::ScratchDir dir("velm-readers");
  // An empty or blank format gives no text: the heading is the date alone.
  for (const std::string format :
       {"%A", "%B", "Tag — %A_%d (x) [y] & <z> *%e* `c` \\ ~s~ #", "日 %-d — Ünd", "%%", "%Y-%m-%d",
        "", " ", "  ", "\t", "İ %d", "İstanbul %A",
        // format characters (a zero-width non-joiner, a soft hyphen), other
        // spaces, connector punctuation, numbers that are not digits,
        // circled letters
        "a\u200Cb\u00ADc\u2003d\u203Fe %d \u00B2\u00BD \u24B6x"}) {
    SCOPED_TRACE(format);
    PageOptions options;
    options.format = PageFormat::kMarkdown;
    options.day = DayFormat::Parse(format);
    Rendered rendered;
    ASSERT_NO_FATAL_FAILURE(
        RenderWithPandoc(WritePages(dir, "pages.md", options, kMonths), rendered));
    ExpectEveryLinkResolves(rendered, kMonths);
  }
}

// Body lines that the reader takes for headings are headings of the file:
// the ids they take are not the days'. Each case's count is the headings
// of one day's body.
TEST(ReadersTest, PandocResolvesLinksPastHeadingsInTheBody) {
  VELM_REQUIRE_PROGRAM("pandoc", "pandoc");
  testing::ScratchDir dir("velm-readers");
  struct Case {
    std::string day;  // empty: the default heading
    std::vector<std::string> body;
    std::size_t headings;
  };
  const Case cases[] = {
      {"x", {"# x"}, 1},
      {"%A", {"### Notes", "", "Notes", "---", "", "- [ ] "}, 2},
      {"%Y-%m-%d", {"## 2020-03-05"}, 1},
      {"%A %-d", {"> # Sunday 2", "", "- ## Monday 3", "* # Notes"}, 3},
      {"x", {"```", "# x", "```", "", "    # x", "", "\\# x", "#x", "***", "---"}, 0},
      {"x", {"## *x* ##", "", "x", "==="}, 2},
      {"", {"## Saturday, 1 January"}, 1},
      {"%B", {"# January 2020"}, 1},
      {"x", {"## [x](http://a.b) `c  d` &amp; _e_ to_do", "#"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day + " / " + c.body.front());
    PageOptions options;
    options.format = PageFormat::kMarkdown;
    if (!c.day.empty()) options.day = DayFormat::Parse(c.day);
    options.body = c.body;
    Rendered rendered;
    ASSERT_NO_FATAL_FAILURE(
        RenderWithPandoc(WritePages(dir, "pages.md", options, kMonths), rendered));
    ExpectEveryLinkResolves(rendered, kMonths, c.headings);
  }
}

// The headings velm finds among body lines, and their slugs, are those the
// reader finds and the ids it gives them.
TEST(ReadersTest, PandocFindsTheHeadingsOfABody) {
  VELM_REQUIRE_PROGRAM("pandoc", "pandoc");
  testing::ScratchDir dir("velm-readers");
  const std::vector<std::vector<std::string>> bodies = {
      {"# x", "## x ##", "### x #no", "#### x\\#", "####### x", "#x", " # x", "    # x"},
      {"a", "b", "===", "", "c", "--", "", "---", "", "d", "- e", "---"},
      {"> # q", "> > ## qq", "- # li", "1. ## one", "+ x", "  # under the item"},
      {"- a", "---", "> b", "> ---", "", "c", "-", "", "d", "- ", "", "e", "- f"},
      {"```", "# in code", "````", "# still", "```", "", "~~~ x", "# tilde", "~~~", "# after"},
      {"## *a* **b** _c_ __d__ to_do e_ _f", "## `x  y` ``a`b``", "## [t](u) ![i](j.png) [n]"},
      {"## &amp; &lt; &#42; &#x41; &copy; &bogus; x", "## \\* \\_ \\\\ \\a"},
      {"## İ É Straße ǅ", "## \t spaced   out \t", "#"},
      {"<!--", "# hidden", "-->", "# shown", "<!-- one line -->", "# also"},
      // The reader counts each slug on its own: "a-1" twice.
      {"## a", "## A", "## a-1", "## !", "## -1", "## ?", "## a"},
  };
  for (const std::vector<std::string>& body : bodies) {
    SCOPED_TRACE(body.front());
    std::string text = "# start\n\n";
    for (const std::string& line : body) text += line + "\n";
    const std::string path = dir / "body.md";
    std::ofstream(path, std::ios::binary) << text;
    Rendered rendered;
    ASSERT_NO_FATAL_FAILURE(RenderWithPandoc(path, rendered));
    std::vector<std::string> ids;
    for (const Heading& heading : rendered.headings) ids.push_back(heading.id);
    HeadingIds expected_ids;
    std::vector<std::string> expected{expected_ids.Add("start")};
    for (const std::string& heading : BodyHeadings(body)) {
      expected.push_back(expected_ids.Add(heading));
    }
    EXPECT_EQ(ids, expected);
  }
}

TEST(ReadersTest, PandocResolvesLinksInLocaleNames) {
  VELM_REQUIRE_PROGRAM("pandoc", "pandoc");
  testing::ScratchDir dir("velm-readers");
  for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
    SCOPED_TRACE(locale);
    VELM_REQUIRE_LOCALE(locale);
    PageOptions options;
    options.format = PageFormat::kMarkdown;
    options.names = LocaleNames(locale);
    Rendered rendered;
    ASSERT_NO_FATAL_FAILURE(
        RenderWithPandoc(WritePages(dir, "pages.md", options, kMonths), rendered));
    ExpectEveryLinkResolves(rendered, kMonths);
    const std::string march = options.names->month_in_date[2];
    const std::vector<std::string> day_headings = DayHeadings(rendered);
    EXPECT_NE(
        std::find_if(day_headings.begin(), day_headings.end(),
                     [&](const std::string& h) { return h.find(march) != std::string::npos; }),
        day_headings.end());
  }
}

// Emacs' org parser reads every day heading with its date: the active
// timestamp of the title is chrono's date of the day, from year 0 on; a day
// of a negative year has its heading without one.
TEST(ReadersTest, OrgParsesEveryDayHeadingWithItsDate) {
  VELM_REQUIRE_PROGRAM("emacs", "emacs-nox");
  testing::ScratchDir dir("velm-readers");
  std::vector<std::optional<CalendarNames>> names = {std::nullopt};
  for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
    if (testing::LocaleInstalled(locale)) {
      names.push_back(LocaleNames(locale));
    } else if (testing::UnderCi()) {
      ADD_FAILURE() << locale << " is not installed";
    }
  }
  for (const auto& locale_names : names) {
    for (const bool monday : {false, true}) {
      PageOptions options;
      options.format = PageFormat::kOrg;
      options.week_start = monday ? WeekStart::kMonday : WeekStart::kSunday;
      options.week_numbers = true;
      options.body = {"- [ ] "};
      options.names = locale_names;
      const std::string path = WritePages(dir, "pages.org", options, kMonths);
      const testing::CommandResult parsed =
          testing::RunCommand({"emacs", "--batch", "-Q", "-l",
                               VELM_SOURCE_DIR "/tests/document/readers/org_days.el", path});
      ASSERT_EQ(parsed.status, 0);
      std::vector<std::vector<std::string>> lines;
      std::size_t start = 0;
      for (std::size_t end; (end = parsed.out.find('\n', start)) != std::string::npos;
           start = end + 1) {
        std::vector<std::string> fields;
        const std::string line = parsed.out.substr(start, end - start);
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
          fields.push_back(line.substr(from, tab - from));
        }
        fields.push_back(line.substr(from));
        lines.push_back(fields);
      }
      std::size_t i = 0;
      for (const Month& month : kMonths) {
        ASSERT_LT(i, lines.size());
        EXPECT_EQ(lines[i++][0], "1");  // the title
        for (int d = 1; d <= Length(month); ++d, ++i) {
          ASSERT_LT(i, lines.size());
          ASSERT_EQ(lines[i].size(), 3U);
          EXPECT_EQ(lines[i][0], "2");
          char date[32];
          std::snprintf(date, sizeof date, "%04d-%02d-%02d", month.y, month.m, d);
          EXPECT_EQ(lines[i][2], month.y >= 0 ? date : "-") << lines[i][1];
        }
      }
      ASSERT_LT(i, lines.size());
      EXPECT_EQ(lines[i][0], "tables");
      EXPECT_EQ(lines[i][1], std::to_string(kMonths.size()));
      EXPECT_EQ(i + 1, lines.size());
    }
  }
}

}  // namespace
}  // namespace velm
