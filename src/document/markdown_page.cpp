#include "document/markdown_page.h"

#include <fmt/format.h>
#include <locale.h>
#include <wctype.h>

#include <string_view>
#include <vector>

#include "document/markup.h"

namespace velm {
namespace {

// The characters that could start markup inside a heading or a table cell.
constexpr std::string_view kMarkupCharacters = "\\`*_[]<>!&~#|";

std::string Escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (kMarkupCharacters.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

void WriteTableRow(Runtime& rt, const std::vector<std::string>& cells,
                   const std::vector<int>& widths) {
  std::string line = "|";
  for (std::size_t c = 0; c < cells.size(); ++c) line += " " + PadLeft(cells[c], widths[c]) + " |";
  WriteLfLine(rt, line);
}

}  // namespace

std::string HeadingSlug(std::string_view text) {
  const locale_t ctype = Utf8Ctype();
  std::string slug;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = NextUtf8Character(text, i);
    if (c == kIllFormedUtf8) continue;
    const auto wide = static_cast<wint_t>(c);
    if (c == ' ' || c == '\t' || c == 0xA0) {
      slug += '-';
    } else if (c == '-' || c == '_') {
      slug += static_cast<char>(c);
    } else if (c < 0x80) {
      if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) slug += static_cast<char>(c);
      if (c >= 'A' && c <= 'Z') slug += static_cast<char>(c - 'A' + 'a');
    } else if (ctype != nullptr && iswalnum_l(wide, ctype) != 0) {
      AppendUtf8(slug, static_cast<char32_t>(towlower_l(wide, ctype)));
    } else if (DisplayWidth(text.substr(start, i - start)) == 0) {
      slug.append(text.substr(start, i - start));  // a combining mark
    }
  }
  return slug;
}

std::string HeadingIds::Add(std::string_view text) {
  const std::string base = HeadingSlug(text);
  std::string id = base;
  for (int n = 1; used_.count(id) != 0; ++n) id = base + "-" + std::to_string(n);
  used_.insert(id);
  return id;
}

void WriteMarkdownPage(Runtime& rt, const MonthPage& page, const PageOptions& options,
                       const CalendarNames& names, HeadingIds& ids) {
  const auto m = static_cast<std::size_t>(page.month - 1);
  // The ids in the order of the headings: the title's, then the days'.
  const std::string title = names.month[m] + " " + std::to_string(page.year);
  ids.Add(title);
  std::vector<std::string> headings;
  std::vector<std::string> day_ids;
  for (const PageDay& day : page.days) {
    headings.push_back(DayHeadingText(page, day, options, names));
    // A heading without an id cannot be linked to: one whose text gives
    // none gets the day's date after it.
    if (HeadingSlug(headings.back()).empty()) {
      headings.back() += fmt::format(" {:04}-{:02}-{:02}", page.year, page.month, day.day);
    }
    day_ids.push_back(ids.Add(headings.back()));
  }

  WriteLfLine(rt, "# " + Escape(title));
  WriteLfLine(rt, "");
  // Each day number is a reference link, labelled with the day's date; the
  // labels' definitions follow the table.
  const auto label = [&](const PageDay& day) {
    return fmt::format("{:04}-{:02}-{:02}", page.year, page.month, day.day);
  };
  const TextTable table = GridTable(page, options, names, [&](const PageDay& day) {
    return "[" + std::to_string(day.day) + "][" + label(day) + "]";
  });
  WriteTableRow(rt, table.rows.front(), table.widths);
  std::string rule = "|";
  for (const int width : table.widths) {
    rule += std::string(static_cast<std::size_t>(width + 1), '-') + ":|";
  }
  WriteLfLine(rt, rule);
  for (std::size_t r = 1; r < table.rows.size(); ++r)
    WriteTableRow(rt, table.rows[r], table.widths);
  if (!page.days.empty()) WriteLfLine(rt, "");
  for (const PageDay& day : page.days) {
    WriteLfLine(rt, "[" + label(day) + "]: #" + day_ids[static_cast<std::size_t>(day.day - 1)]);
  }

  for (std::size_t i = 0; i < page.days.size(); ++i) {
    WriteLfLine(rt, "");
    const std::string week = WeekLine(page, i, options);
    if (!week.empty()) {
      WriteLfLine(rt, week);
      WriteLfLine(rt, "");
    }
    WriteLfLine(rt, "## " + Escape(headings[i]));
    if (!options.body.empty()) {
      WriteLfLine(rt, "");
      for (const std::string& line : options.body) WriteLfLine(rt, line);
    }
  }
  WriteLfLine(rt, "");
}

}  // namespace velm
