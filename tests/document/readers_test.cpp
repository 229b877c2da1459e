// The markdown and org pages read by their real readers: pandoc (GitHub's
// markdown as input) and Emacs' own org parser in batch.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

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

struct Rendered {
  std::map<std::string, std::string> heading_by_id;        // every heading's id and text
  std::vector<std::string> day_headings;                   // the h2 texts, in order
  std::vector<std::pair<std::string, std::string>> links;  // (link text, target id)
};

void RenderWithPandoc(const std::string& path, Rendered& rendered) {
  const testing::CommandResult html =
      testing::RunCommand({"pandoc", "--from=gfm", "--to=html", "--wrap=none", path});
  ASSERT_EQ(html.status, 0);
  // <hN id="ID">TEXT</hN> for the title and day headings.
  for (std::size_t at = 0; (at = html.out.find("<h", at)) != std::string::npos; ++at) {
    const char level = at + 2 < html.out.size() ? html.out[at + 2] : ' ';
    const std::string open = std::string("<h") + level + " id=\"";
    if ((level != '1' && level != '2') || html.out.compare(at, open.size(), open) != 0) continue;
    const std::size_t id_end = html.out.find("\">", at + open.size());
    const std::size_t text_end = html.out.find(std::string("</h") + level + ">", id_end);
    ASSERT_NE(text_end, std::string::npos);
    const std::string id = Unescaped(html.out.substr(at + open.size(), id_end - at - open.size()));
    const std::string text = Unescaped(html.out.substr(id_end + 2, text_end - id_end - 2));
    EXPECT_EQ(rendered.heading_by_id.count(id), 0U) << "two headings have the id " << id;
    rendered.heading_by_id[id] = text;
    if (level == '2') rendered.day_headings.push_back(text);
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
// and that each links to the day heading written in the same place.
void ExpectEveryLinkResolves(const Rendered& rendered, const std::vector<Month>& months) {
  std::size_t link = 0;
  std::size_t heading = 0;
  for (const Month& month : months) {
    for (int d = 1; d <= Length(month); ++d, ++link, ++heading) {
      ASSERT_LT(link, rendered.links.size());
      ASSERT_LT(heading, rendered.day_headings.size());
      EXPECT_EQ(rendered.links[link].first, std::to_string(d));
      const auto target = rendered.heading_by_id.find(rendered.links[link].second);
      ASSERT_NE(target, rendered.heading_by_id.end())
          << "no heading has the id " << rendered.links[link].second;
      EXPECT_EQ(target->second, rendered.day_headings[heading]);
    }
  }
  EXPECT_EQ(link, rendered.links.size());
  EXPECT_EQ(heading, rendered.day_headings.size());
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
    std::size_t h = 0;
    for (const Month& month : kMonths) {
      for (int d = 1; d <= Length(month); ++d, ++h) {
        const auto date =
            sys_days(year(month.y) / std::chrono::month(static_cast<unsigned>(month.m)) /
                     day(static_cast<unsigned>(d)));
        ASSERT_LT(h, rendered.day_headings.size());
        EXPECT_EQ(rendered.day_headings[h], std::string(kDays[weekday(date).c_encoding()]) + ", " +
                                                std::to_string(d) + " " + kMonthNames[month.m - 1] +
                                                " " + std::to_string(month.y));
      }
    }
  }
}

// Headings that repeat through the file, and headings full of characters
// that are markup, punctuation, not ASCII or wide.
TEST(ReadersTest, PandocResolvesLinksToRepeatedAndUnusualHeadings) {
  VELM_REQUIRE_PROGRAM("pandoc", "pandoc");
  testing::ScratchDir dir("velm-readers");
  for (const std::string format : {"%A", "%B", "Tag — %A_%d (x) [y] & <z> *%e* `c` \\ ~s~ #",
                                   "日 %-d — Ünd", "%%", "%Y-%m-%d"}) {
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
    EXPECT_NE(
        std::find_if(rendered.day_headings.begin(), rendered.day_headings.end(),
                     [&](const std::string& h) { return h.find(march) != std::string::npos; }),
        rendered.day_headings.end());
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
