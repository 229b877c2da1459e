#include "document/page_writer.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "calendar/calendar.h"
#include "calendar/civil_days.h"
#include "document/markdown_body.h"
#include "document/markdown_page.h"
#include "document/markup.h"
#include "document/org_page.h"
#include "document/text_page.h"
#include "language/messages.h"
#include "numbers/numbers.h"

namespace velm {

namespace {

// Gives each day of the page its events, in the order the day shows them.
void AddEvents(MonthPage& page, const EventsLookup& lookup) {
  const std::int64_t first = DaysFromCivil(page.year, page.month, 1);
  const EventPages& found = lookup(first, first + page.length - 1);
  for (PageDay& day : page.days) {
    const EventsOfDay* events = found.Day(first + day.day - 1);
    if (events == nullptr) continue;
    for (const DayOccurrence& on_day : events->events) {
      const EventOccurrence& o = found.events.occurrences[on_day.occurrence];
      const EventText& text = found.events.texts[o.text];
      day.events.push_back({text.summary, text.location, o.start, o.end, o.all_day != 0,
                            on_day.from_before, on_day.into_after});
    }
  }
}

}  // namespace

std::string PageOptionsFault(const PageOptions& options) {
  if (options.format == PageFormat::kMarkdown) {
    if (std::string fault = MarkdownBodyFault(options.body); !fault.empty()) {
      return Translate("option %s: %s", {"'--body'", fault});
    }
  }
  return {};
}

MonthPage BuildPage(float month, float year, const PageOptions& options, Headings headings) {
  MonthPage page = BuildMonthPage(month, year, options.week_start);
  const bool text = options.format == PageFormat::kText;
  page.names = options.names ? &*options.names : (text ? &TextNames() : &EnglishNames());
  page.week_numbers = options.week_numbers;
  page.words = options.words;
  // A locale's dates give the title and, unless the user gives a day
  // format, the markdown and org headings; the text layout's day lines keep
  // their form.
  const bool locale_headings = options.dates && !options.day && !text;
  if (options.dates && page.month >= 1 && page.month <= 12) {
    page.title = options.dates->MonthYear(page.year, page.month);
  }
  static const DayFormat kMarkup = DayFormat::Parse(kMarkupDayFormat);
  const DayFormat* format = options.day ? &*options.day : (text ? nullptr : &kMarkup);
  if (headings == Headings::kByWriter && !text && !locale_headings) {
    page.heading_format = format;
  }
  const std::size_t most_bytes = format != nullptr ? format->MostBytes(*page.names) : 0;
  for (PageDay& day : JournalDays(page)) {
    if (page.heading_format != nullptr) {
      // Made as the page is written.
    } else if (locale_headings) {
      day.heading = options.dates->FullDate(page.year, page.month, day.day);
    } else if (format != nullptr) {
      format->AppendTo(day.heading, day, page.month, page.year, *page.names, most_bytes);
    } else {
      day.heading = TextDayLine(day, *page.names);
    }
    day.body = options.body;
  }
  if (options.events && page.length > 0) AddEvents(page, options.events);
  return page;
}

namespace {

bool Ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Returns false when a page written with the options may hold a byte that
// is not ASCII: in a locale's names or words, a locale's dates, the day
// format's own text, a body line or the events (their times hold an en dash
// or an ellipsis, their texts are the calendar's). The choice is made once
// for the run, so that every page of a file ends its lines alike.
bool AsciiPages(const PageOptions& options) {
  if (options.dates || options.events) return false;
  const auto all_ascii = [](const auto& texts) {
    return std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return Ascii(t); });
  };
  if (options.names) {
    const CalendarNames& n = *options.names;
    if (!all_ascii(n.month) || !all_ascii(n.month_in_date) || !all_ascii(n.month_abbreviation) ||
        !all_ascii(n.day) || !all_ascii(n.day_abbreviation) || !all_ascii(n.short_day) ||
        !all_ascii(n.header)) {
      return false;
    }
  }
  if (!Ascii(options.words.journal_heading) || !Ascii(options.words.week_line) ||
      !Ascii(options.words.week_header)) {
    return false;
  }
  if (options.day) {
    for (const DayFormat::Piece& piece : options.day->pieces()) {
      if (!Ascii(piece.text)) return false;
    }
  }
  return all_ascii(options.body);
}

}  // namespace

PageWriter::PageWriter(PageOptions options)
    : options_(std::move(options)),
      text_line_ends_(TextLineEnds(options_.line_ends, AsciiPages(options_))) {}

PreparedMonth PageWriter::Prepare(float month, float year) const {
  if (IsDefault(options_)) {
    return PageOfAlways{std::string(MonthName(RoundToInteger(Widen(month)))),
                        FirstWeekday(month, year), DaysInMonth(month, year), year};
  }
  return BuildPage(month, year, options_, Headings::kByWriter);
}

void PageWriter::Write(Runtime& rt, const PreparedMonth& month) {
  if (const auto* always = std::get_if<PageOfAlways>(&month)) {
    always_.Write(rt, always->month_name, always->first_weekday, always->month_length,
                  always->year);
    return;
  }
  const MonthPage& page = std::get<MonthPage>(month);
  switch (options_.format) {
    case PageFormat::kText:
      WriteTextPage(rt, page, text_line_ends_);
      return;
    case PageFormat::kMarkdown:
      WriteTextEcho(rt, page);
      WriteMarkdownPage(rt, page, options_.anchors);
      return;
    case PageFormat::kOrg: {
      WriteTextEcho(rt, page);
      const FileChannel* file = rt.files[static_cast<std::size_t>(Channel::kFile1)].get();
      WriteOrgPage(rt, page,
                   {options_.grid_links, options_.inactive_day_stamps,
                    file == nullptr || file->bytes_put == 0},
                   &org_grids_);
      return;
    }
    case PageFormat::kPdf:
      // The planner is drawn from BuildPage's pages by the pdf room's
      // writer, never through file channel 1: nothing comes here with it.
      return;
  }
}

}  // namespace velm
