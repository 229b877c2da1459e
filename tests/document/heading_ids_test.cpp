#include "document/heading_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/markup.h"
#include "document/page_writer.h"
#include "output/files.h"
#include "support/locales.h"
#include "support/scratch.h"

namespace velm {
namespace {

TEST(IdYearTest, TheYearASlugCarries) {
  struct Case {
    std::string slug;
    std::optional<std::int64_t> year;
  };
  const Case cases[] = {
      {"saturday-1-january-2000", 2000},
      {"saturday-1-january-2000-3", 2000},
      {"friday-1-january--5", -5},
      {"friday-1-january--5-12", -5},
      {"sunday-1-january-0", 0},
      {"2000-01-01", 2000},
      {"-5-01-01", -5},
      {"0-01-01-2", 0},
      {"2000", 2000},
      {"2000-7", 2000},
      {"january-2000", 2000},
      {"märz-2000", 2000},
      {"saturday", std::nullopt},
      {"saturday-1", 1},  // what a heading "Saturday 1" carries
      {"0005-01-01", 5},
      {"-005-01-01", -5},
      {"0000-01-01", 0},
      {"-000-01-01", std::nullopt},
      {"01-01-2000", 1},
      {"january_2000", std::nullopt},
      {"january-02000", std::nullopt},
      {"january--0", std::nullopt},
      {"-0", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"--5", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slug);
    EXPECT_EQ(IdYear(c.slug), c.year);
  }
}

// The headings the pages of a run have, as the reader counts them: each
// slug's first heading has it as its id, the next ones slug-1, slug-2 ...
struct ReaderCount {
  std::map<std::string, int> seen;
  std::string Add(const std::string& slug) {
    const int n = seen[slug]++;
    return n == 0 ? slug : slug + "-" + std::to_string(n);
  }
};

struct Month {
  int y, m;
};

std::vector<Month> MonthsOf(int first_year, int years) {
  std::vector<Month> months;
  for (int y = first_year; y < first_year + years; ++y) {
    for (int m = 1; m <= 12; ++m) months.push_back({y, m});
  }
  return months;
}

// Over runs of years, the links of a markdown file name the ids the
// reader's count gives the day headings, and the bookkeeping stays within
// a year's headings where the plan lets it forget.
TEST(HeadingIdsTest, LongRunsGiveTheReadersIdsAndForgetPastYears) {
  testing::ScratchDir dir("velm-ids");
  ASSERT_TRUE(dir.ok());
  struct Case {
    std::optional<std::string> day;  // none: the default heading
    std::vector<std::string> body;
    int first_year, years;
    bool forgets;
  };
  const Case cases[] = {
      {std::nullopt, {}, 1998, 8, true},
      {std::nullopt, {"## Saturday, 1 January"}, 1998, 8, true},
      {std::nullopt, {}, -3, 6, true},  // negative years and year 0
      {"%A", {"### Notes"}, 2000, 4, true},
      {"%B", {"# January 2000", "- [ ] "}, 1999, 3, true},  // a body heading that is a title
      {"%Y-%m-%d", {"## 2000-03-05"}, 1999, 3, true},       // a body heading that is a day
      {"%A %Y", {}, 1999, 4, true},
      {"%a, %d. %B %Y", {"Notes", "==="}, 1999, 3, true},
      {"%Y", {}, 1999, 4, true},
      {"%d.%m.%Y", {}, 1998, 4, true},              // the year after fixed numbers
      {"%m/%d/%Y", {"# 01012000"}, 1999, 3, true},  // a body heading that is a day
      {"%d %m %Y", {}, -2, 4, true},                // "01-01--2"
      {"%j%u %Y", {}, 1999, 2, true},
      {"%-d.%m.%Y", {}, 1999, 2, false},  // "1112000": 1 November or 11 January
      {"%e.%m.%Y", {}, 1999, 2, false},
      {"Day %d.%m.%Y", {}, 1999, 2, false},
      {"%d %B", {}, 1999, 3, false},  // no year: every count is kept
      {" ", {}, 1999, 3, true},       // the date alone
      {"", {}, -2, 4, true},          // "-002-01-01", "0000-01-01"
      {"%%", {}, 1999, 2, false},     // "% 2000-01-01": the date after a text
      {"Week %V, %Y", {}, 1999, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "'" << c.day.value_or("(default)") << "' from " << c.first_year);
    PageOptions options;
    options.format = PageFormat::kMarkdown;
    if (c.day) options.day = DayFormat::Parse(*c.day);
    options.body = c.body;
    const std::vector<Month> months = MonthsOf(c.first_year, c.years);

    Runtime rt;
    rt.has_screen = false;
    OpenForOutput(rt, dir / "pages.md", 1);
    PageWriter writer(options);
    std::vector<MonthPage> pages;
    for (const Month& month : months) {
      pages.push_back(BuildMonthPage(static_cast<float>(month.m), static_cast<float>(month.y),
                                     WeekStart::kSunday));
      writer.Write(rt, pages.back());
    }
    CloseChannels(rt);
    const std::string file = dir.Read("pages.md");

    // The reader's ids, heading by heading; the plan's bookkeeping beside.
    ReaderCount reader;
    HeadingIds ids(PlanHeadings(options, EnglishNames()));
    std::vector<std::string> body_slugs;
    for (const std::string& text : BodyHeadings(c.body)) body_slugs.push_back(HeadingSlug(text));
    std::string expected_links;
    std::size_t most = 0;
    for (const MonthPage& page : pages) {
      ids.StartPage(page.year);
      const std::string title = EnglishNames().month[static_cast<std::size_t>(page.month - 1)] +
                                " " + std::to_string(page.year);
      ASSERT_EQ(ids.Add(title), reader.Add(HeadingSlug(title)));
      for (const PageDay& day : page.days) {
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", page.year, page.month, day.day);
        std::string text = DayHeadingText(page, day, options, EnglishNames());
        if (HeadingSlug(text).empty()) text += (text.empty() ? "" : " ") + std::string(date);
        const std::string id = reader.Add(HeadingSlug(text));
        ASSERT_EQ(ids.Add(text), id) << date;
        expected_links += "[" + std::string(date) + "]: #" + id + "\n";
        for (const std::string& slug : body_slugs) ASSERT_EQ(ids.AddSlug(slug), reader.Add(slug));
      }
      most = std::max(most, ids.size());
    }
    std::string links;
    for (std::size_t at = 0; (at = file.find("\n[", at)) != std::string::npos; ++at) {
      if (file.compare(at + 12, 4, "]: #") == 0) {
        links += file.substr(at + 1, file.find('\n', at + 1) - at);
      }
    }
    EXPECT_EQ(links, expected_links);
    EXPECT_EQ(ids.forgets(), c.forgets);
    // A year's days and titles, and the headings that come every year.
    if (c.forgets) {
      EXPECT_LE(most, 366U + 12U + 12U * 7U + body_slugs.size());
    }
  }
}

// The titles and default headings in a locale's names carry their year.
TEST(HeadingIdsTest, LocaleNamesKeepTheDefaultHeadingsDated) {
  for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
    SCOPED_TRACE(locale);
    VELM_REQUIRE_LOCALE(locale);
    PageOptions options;
    options.format = PageFormat::kMarkdown;
    EXPECT_TRUE(PlanHeadings(options, LocaleNames(locale)).dated);
    options.day = DayFormat::Parse("%A %-d. %B %Y");
    EXPECT_TRUE(PlanHeadings(options, LocaleNames(locale)).dated);
  }
}

// Headings the plan did not foresee (a page out of the order of time) make
// the bookkeeping keep every count from then on.
TEST(HeadingIdsTest, AHeadingOutsideThePlanStopsTheForgetting) {
  PageOptions options;
  options.format = PageFormat::kMarkdown;
  HeadingIds ids(PlanHeadings(options, EnglishNames()));
  ids.StartPage(2000);
  EXPECT_EQ(ids.Add("January 2000"), "january-2000");
  EXPECT_TRUE(ids.forgets());
  EXPECT_EQ(ids.Add("January 2001"), "january-2001");  // a heading of another year
  EXPECT_FALSE(ids.forgets());
  ids.StartPage(2001);
  EXPECT_EQ(ids.Add("January 2001"), "january-2001-1");
  EXPECT_EQ(ids.Add("January 2000"), "january-2000-1");
}

TEST(BodyHeadingsTest, WhichLinesAreHeadings) {
  struct Case {
    std::vector<std::string> body;
    std::vector<std::string> headings;
  };
  const Case cases[] = {
      {{"- [ ] ", "Notes:"}, {}},
      {{"# x", "## x ##", "### a #b", "#x", "    # code", "####### seven"}, {"x", "x", "a #b"}},
      {{"a", "b", "===", "", "---", "c", "-"}, {"a b", "c"}},
      {{"- a", "---", "> b", "> ---", "", "d", "- "}, {"b", "d"}},
      {{"> # q", "- ## li", "1) # one"}, {"q", "li", "one"}},
      {{"```", "# no", "``", "# still", "```", "# yes"}, {"yes"}},
      {{"~~~~", "# no", "~~~", "~~~~~", "# yes"}, {"yes"}},
      {{"## *a* `b  c` [d](e) ![f](g) &amp; &eacute; \\* _h_ i_j"}, {"*a* b  c d f & é * h i_j"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.front());
    EXPECT_EQ(BodyHeadings(c.body), c.headings);
  }
}

TEST(BodyHeadingsTest, BlocksLeftOpen) {
  struct Case {
    std::vector<std::string> body;
    bool open;
  };
  const Case cases[] = {
      {{"- [ ] "}, false},
      {{"```"}, true},
      {{"```", "x", "```"}, false},
      {{"````", "```"}, true},
      {{"> ```"}, true},
      {{"    ```"}, false},  // indented code
      {{"``` a`b"}, false},  // not a fence: a "`" after it
      {{"<!-- x"}, true},
      {{"<!-- x -->"}, false},
      {{"<!--", "# x", "-->", "# y"}, false},
      {{"```", "<!--", "```"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.front());
    EXPECT_EQ(BodyLeavesBlockOpen(c.body), c.open);
  }
  EXPECT_EQ(BodyHeadings({"<!--", "# x", "-->", "# y"}), std::vector<std::string>{"y"});
}

}  // namespace
}  // namespace velm
