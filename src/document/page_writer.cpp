#include "document/page_writer.h"

#include <string>

#include "calendar/calendar.h"
#include "document/markdown_page.h"
#include "document/org_page.h"
#include "document/text_page.h"

namespace velm {

void PageWriter::Write(Runtime& rt, const MonthPage& page) {
  if (IsDefault(options_) && page.week_start == WeekStart::kSunday) {
    const std::string month_name(MonthName(static_cast<std::int16_t>(page.month)));
    text_of_always_.Write(rt, month_name, static_cast<float>(page.first_weekday),
                          static_cast<float>(page.length), page.year_value);
    return;
  }
  const bool text = options_.format == PageFormat::kText;
  const CalendarNames& names =
      options_.names ? *options_.names : (text ? TextNames() : EnglishNames());
  if (text) {
    WriteTextPage(rt, page, options_, names);
    return;
  }
  // The screen echo of a markdown or org page: its text layout in velm's
  // names, on the screen only.
  WriteTextEcho(rt, page);
  if (options_.format == PageFormat::kMarkdown) {
    if (!heading_ids_) heading_ids_.emplace(PlanHeadings(options_, names));
    WriteMarkdownPage(rt, page, options_, names, *heading_ids_);
  } else {
    WriteOrgPage(rt, page, options_, names);
  }
}

}  // namespace velm
