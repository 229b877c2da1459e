// The markdown page of a month (CommonMark with GitHub's tables), UTF-8,
// LF line ends:
//
//   # January 2000
//
//   |   Su |   Mo |   Tu |   We |   Th |   Fr |                Sa |
//   |-----:|-----:|-----:|-----:|-----:|-----:|------------------:|
//   |      |      |      |      |      |      |  [1][2000-01-01] |
//   ...
//
//   [2000-01-01]: #Day-2000-01-01
//   ...
//
//   ## <a id="Day-2000-01-01"></a>Saturday, 1 January 2000
//
//   ## <a id="Day-2000-01-02"></a>Sunday, 2 January 2000
//
// Each day number in the grid is a reference link, labelled with the date,
// to the anchor velm writes at the start of that day's heading. The link
// does not depend on the ids a reader derives from the headings' texts, so
// no day format, locale or body can send it elsewhere; and the anchor's id
// holds a capital letter, which none of those derived ids can (every
// reader's rule lower-cases them), so no heading earlier in the file can
// take it first.
//
// The heading is one line whatever its text: runs of blanks and tabs are one
// blank, and every character that could start inline markup in some reader
// is escaped, by a backslash where CommonMark and Python-Markdown both take
// one and as a character reference where one of them does not (< & ~ ^ $ @)
// or where a site generator's templates would read it first ({);
// a "-" or "." after another is escaped too, so that pandoc makes no dash or
// ellipsis of them.
// A heading whose text is empty is the day's date. With week numbers the
// grid starts with a "Wk" column, and the heading of each week's first day
// (and of day 1) has a "Week N" paragraph under it. A day's events are a
// list under it; body lines follow an empty line under that (or under the
// heading and the week's paragraph) as the user wrote them, then one more
// empty line. A body whose first line would continue the events' list (an
// item with their "-" marker, or an indented line) is kept apart from it by
// an empty HTML comment, "<!-- -->", between empty lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/page.h"
#include "output/runtime.h"

namespace velm {

// Returns the text with every character that could start markup in a
// heading escaped, as the page writes its titles and headings.
std::string EscapeMarkdownText(std::string_view text);

// Returns the id of the day's anchor: "Day-2000-01-01", "Day--044-03-15".
std::string DayAnchor(std::int32_t year, int month, int day);

// Returns the id of the month's: "Month-2000-01", "Month--044-03".
std::string MonthAnchor(std::int32_t year, int month);

// How a day heading carries its anchor: an empty HTML element at its start
// ("## <a id=\"Day-2000-01-01\"></a>Saturday, ..."), which every reader that
// keeps raw HTML follows; or an attribute at its end ("## Saturday, ...
// {#Day-2000-01-01}"), which readers that drop raw HTML but read heading
// attributes follow (pandoc's markdown, kramdown, Hugo).
enum class Anchors { kHtml, kAttributes };

// Writes the page to file channel 1. Raises the file channel's errors.
void WriteMarkdownPage(Runtime& rt, const MonthPage& page, Anchors anchors = Anchors::kHtml);

}  // namespace velm
