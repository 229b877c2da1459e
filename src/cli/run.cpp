#include "cli/run.h"

#include <new>
#include <string>
#include <vector>

#include "calendar/civil_days.h"
#include "cli/command_line.h"
#include "cli/locale_option.h"
#include "cli/month_arguments.h"
#include "cli/notes_run.h"
#include "cli/options.h"
#include "cli/run_events.h"
#include "cli/time_zone_option.h"
#include "console/terminal.h"
#include "errors/errors.h"
#include "events/calendar_folders.h"
#include "flow/dialogue.h"
#include "host/program_path.h"
#include "language/messages.h"

namespace velm {
namespace {

// Reads the --events of the options for the run's pages, each folder as
// its calendar files (which replace it in options.events, so that no output
// replaces one of them); returns the error line, or the empty text.
std::string ReadRunEvents(Options& options, RunEvents& events) {
  if (options.events.empty()) return {};
  CalendarFiles calendars = CalendarFilesOf(options.events);
  if (!calendars.error.empty()) return calendars.error;
  for (const std::string& warning : calendars.warnings) ReportError(warning);
  options.events = std::move(calendars.files);
  std::string fault;
  if (options.action == Options::Action::kDocuments) {
    const CalendarMonth end = MonthAtIndex(options.first + options.months - 1);
    const std::int64_t last =
        DaysFromCivil(end.year, end.month, DaysInCivilMonth(end.year, end.month));
    const std::int64_t first = DaysFromCivil(options.first_year, options.first_month, 1);
    // A week note holds its seven days, which may lie up to three days
    // either side of the months.
    const std::int64_t margin = options.week_notes.empty() ? 0 : 3;
    fault = events.ReadForDocuments(options.events, first - margin, last + margin);
  } else {
    fault = events.ReadForDialogue(options.events);
  }
  if (fault.empty()) options.page.events = events.Lookup();
  return fault;
}

}  // namespace

int RunVelm(int argc, char** argv) {
  // Without arguments the parser is not even asked: the dialogue as it has
  // always been.
  Options options;
  RunEvents events;  // the --events; the pages' lookup refers to it
  if (argc > 1) {
    try {
      const ParsedCommandLine parsed =
          ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
      if (!parsed.error.empty()) {
        // The fault on one line, then the usage line.
        ReportError(parsed.error + "\n" + UsageLine());
        return 2;
      }
      options = parsed.options;
      if (options.action == Options::Action::kDocuments ||
          options.action == Options::Action::kDialogue) {
        const LocaleFault fault = LoadLocale(options, ProgramPath());
        if (!fault.usage.empty()) {
          ReportError(fault.usage + "\n" + UsageLine());
          return 2;
        }
        if (!fault.error.empty()) {
          ReportError(fault.error);
          return 1;
        }
        if (const std::string zone = TimeZoneFault(options); !zone.empty()) {
          ReportError(zone + "\n" + UsageLine());
          return 2;
        }
        events.ShowIn(options.timezone);
        if (const std::string unread = ReadRunEvents(options, events); !unread.empty()) {
          ReportError(unread);
          return 1;
        }
      }
      switch (options.action) {
        case Options::Action::kHelp:
          return WriteStandardOutput(HelpText());
        case Options::Action::kVersion:
          return WriteStandardOutput(VersionText());
        case Options::Action::kDocuments:
          if (!options.day_notes.empty() || !options.week_notes.empty()) {
            return RunNotes(options);
          }
          return RunDocuments(options);
        case Options::Action::kDialogue:
          break;
      }
    } catch (const std::bad_alloc&) {
      ReportError(Translate("memory exhausted"));
      return 1;
    }
  }
  try {
    const int status = RunDialogue(options.page, options.events);
    events.ReportLeftOut();
    return status;
  } catch (const std::bad_alloc&) {
    WriteStartupRefusal(kOutOfMemory);
    return 1;
  }
}

}  // namespace velm
