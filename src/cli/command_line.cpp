#include "cli/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cli/documents.h"
#include "cli/month_arguments.h"
#include "cli/quote.h"
#include "cli/safe_file.h"
#include "cli/split_pattern.h"
#include "document/page_writer.h"
#include "errors/errors.h"
#include "host/descriptor.h"
#include "language/messages.h"
#include "output/files.h"
#include "pdf/paper.h"
#include "pdf/planner_month.h"
#include "pdf/planner_run.h"
#include "pdf/planner_writer.h"

namespace velm {
namespace {

constexpr std::int16_t kChannel = 1;

// The host of the documents' channel: the channel's 512-byte blocks are
// gathered and written in blocks of 64 KiB. After a failure every call
// fails with the first one's errno, which the channel's error carries to
// the report ("No space left on device").
class DocumentHost final : public FileHost {
 public:
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    if (error_ != 0 || !blocks_.Write(fd, {static_cast<const char*>(data), size})) return Failed();
    return static_cast<ssize_t>(size);
  }
  int Close(int fd) override {
    const bool flushed = error_ == 0 && blocks_.Flush(fd);
    if (close(fd) != 0 && errno != EINTR && error_ == 0 && blocks_.error() == 0) error_ = errno;
    return flushed && error_ == 0 ? 0 : Failed();
  }

 private:
  int Failed() const {
    errno = blocks_.error() != 0 ? blocks_.error() : error_;
    return -1;
  }

  BlockWriter blocks_;
  int error_ = 0;  // the close's errno, when only the close failed
};

// Where the documents go, as the messages name it.
struct Destination {
  std::string name;  // "-" for standard output
  std::string Subject() const { return name == "-" ? Translate("write error") : name; }
};

// The report of a failure (the line after "velm: "), for the destination.
std::string Failure(const Destination& destination, int error) {
  return destination.Subject() + ": " + ErrorReason(error);
}

std::string OpenFailure(const Destination& destination, const OpenFault& fault) {
  std::string line = Failure(destination, fault.error);
  if (!fault.folder.empty()) {
    line += " " + Translate("(the temporary file needs write permission on the folder %s)",
                            {Quote(fault.folder)});
  }
  return line;
}

// Writes the months [first, first + count) (counted from January of the first
// year) into one destination, safely, the file then waiting in pending to be
// put in place. Returns the report of a failure, or the empty text.
std::string WriteDestination(const Destination& destination, long first, long count,
                             const Options& options, PendingFiles& pending) {
  OutputFile file;
  if (const OpenFault fault = file.Open(destination.name, options.no_clobber); fault.error != 0) {
    return OpenFailure(destination, fault);
  }
  Runtime rt;
  rt.has_screen = false;  // the document alone: no echo, no screen
  DocumentHost host;
  rt.file_host = &host;
  try {
    AttachForOutput(rt, file.fd(), kChannel);
    MonthDocuments documents(options.page);
    for (long i = first; i < first + count; ++i) documents.Write(rt, MonthAtIndex(i));
    CloseChannels(rt);
  } catch (const RunTimeError& error) {
    // The channel is freed when its write-out fails; anything else leaves it
    // open, and its descriptor is closed here.
    if (rt.files[kChannel]) {
      close(rt.files[kChannel]->fd);
      rt.files[kChannel].reset();
    }
    file.Abandon();
    // A host call's failure is told by the host's own words; any other
    // error by its message.
    if (error.host_error() != 0) return Failure(destination, error.host_error());
    return destination.Subject() + ": " + error.what();
  }
  file.Finish(pending, destination.name);
  return {};
}

// Writes the months [first, first + count) as a printable planner into one
// destination, safely, the file then waiting in pending to be put in place.
// Returns the report of a failure, or the empty text.
std::string WritePlanner(const Destination& destination, long first, long count,
                         const Options& options, PendingFiles& pending) {
  pdf::PlannerWriter writer;
  if (std::string fault = writer.Open(); !fault.empty()) return fault;
  OutputFile file;
  if (const OpenFault fault = file.Open(destination.name, options.no_clobber); fault.error != 0) {
    return OpenFailure(destination, fault);
  }
  const auto page_at = [&](long i) {
    const CalendarMonth month = MonthAtIndex(i);
    return BuildPage(static_cast<float>(month.month), static_cast<float>(month.year), options.page);
  };
  const pdf::PlannerRequest request{
      .paper = options.paper ? *options.paper : pdf::ChoosePaper(pdf::SystemPaperSources()),
      .days_per_page = options.days_per_page,
      .hand = options.hand,
      .language = options.locale ? pdf::LanguageTagOf(*options.locale) : std::string(),
      .fd = file.fd(),
      .title = pdf::RunTitle(page_at(first), page_at(first + count - 1), count),
      .creation_date = pdf::CreationDateOf(std::getenv("SOURCE_DATE_EPOCH"))};
  std::string fault = writer.Begin(request);
  // A run of more than one month opens with its overview, a page for each
  // kOverviewMonths of its months.
  for (long i = first; count > 1 && fault.empty() && i < first + count; i += pdf::kOverviewMonths) {
    const long shown = std::min<long>(pdf::kOverviewMonths, first + count - i);
    std::vector<MonthPage> pages;
    for (long j = i; j < i + shown; ++j) pages.push_back(page_at(j));
    fault = writer.WriteOverview(
        shown == count ? request.title : pdf::RunTitle(pages.front(), pages.back(), shown), pages);
  }
  for (long i = first; fault.empty() && i < first + count; ++i) {
    fault = writer.Write(page_at(i));
    if (const std::string unshown = writer.TakeUnshownText(); !unshown.empty()) {
      ReportError(Translate(
          "no installed font has every character of %s: those characters are drawn as boxes",
          {"'" + unshown + "'"}));
    }
  }
  // Finished after a failure too, so the module is done with the descriptor
  // before it is closed.
  if (std::string finished = writer.Finish(); fault.empty()) fault = std::move(finished);
  if (close(file.fd()) != 0 && errno != EINTR && fault.empty()) fault = ErrorReason(errno);
  if (!fault.empty()) {
    file.Abandon();
    return destination.Subject() + ": " + fault;
  }
  if (!writer.cut_days().empty()) {
    std::string days;
    for (const std::string& day : writer.cut_days()) days += (days.empty() ? "" : ", ") + day;
    ReportError(Translate(
        "not every event fits its day's block; these days end with a line \"+N more\": %s",
        {days}));
  }
  file.Finish(pending, destination.name);
  return {};
}

std::string WriteDocuments(const Destination& destination, long first, long count,
                           const Options& options, PendingFiles& pending) {
  return options.page.format == PageFormat::kPdf
             ? WritePlanner(destination, first, count, options, pending)
             : WriteDestination(destination, first, count, options, pending);
}

// Puts the files waiting in pending in place; returns 0, or 1 after
// reporting the first that failed.
int PutInPlace(PendingFiles& pending) {
  const PendingFiles::Failure failure = pending.Commit();
  if (failure.error == 0) return 0;
  ReportError(Failure({failure.name}, failure.error));
  return 1;
}

// Ends a run whose destination failed: the files written before it are put
// in place, then the failure is reported (after theirs, should one of them
// fail too). Returns 1.
int EndWithFailure(PendingFiles& pending, const std::string& failure) {
  if (PutInPlace(pending) == 0) ReportError(failure);
  return 1;
}

// Returns the error line when one of the names is a file --events reads,
// which the documents would replace; else the empty text.
std::string OverwritesEvents(const Options& options, const std::vector<std::string>& names) {
  std::vector<std::pair<dev_t, ino_t>> calendars;
  struct stat info;
  for (const std::string& file : options.events) {
    if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      calendars.emplace_back(info.st_dev, info.st_ino);
    }
  }
  for (const std::string& name : names) {
    if (name == "-" || stat(name.c_str(), &info) != 0) continue;
    for (const auto& [device, inode] : calendars) {
      if (info.st_dev == device && info.st_ino == inode) {
        return name + ": " +
               Translate("it is a calendar --events reads, which velm does not replace");
      }
    }
  }
  return {};
}

}  // namespace

void ReportError(std::string_view line) {
  WriteAll(STDERR_FILENO, "velm: " + std::string(line) + "\n");
}

int WriteStandardOutput(std::string_view text) {
  if (WriteAll(STDOUT_FILENO, text)) return 0;
  const int error = errno;
  ReportError(std::string(Translate("write error")) + ": " + ErrorReason(error));
  return 1;
}

int RunDocuments(const Options& options) {
  InstallOutputSignals();
  const bool to_standard_output = options.output.empty() || options.output == "-";
  if (options.page.format == PageFormat::kPdf && to_standard_output && isatty(STDOUT_FILENO)) {
    ReportError(std::string(Translate(
                    "the pdf format is not for a terminal: give -o FILE or redirect the output")) +
                "\n" + UsageLine());
    return 2;
  }
  const long first = options.first;
  const std::string output = options.output.empty() ? "-" : options.output;
  if (!options.events.empty()) {
    std::vector<std::string> names{output};
    if (options.split) {
      names.clear();
      for (long i = first; i < first + options.months; ++i) {
        const CalendarMonth month = MonthAtIndex(i);
        names.push_back(ExpandSplitPattern(output, month.month, month.year));
      }
    }
    if (const std::string fault = OverwritesEvents(options, names); !fault.empty()) {
      ReportError(fault);
      return 1;
    }
  }
  // The files wait to be put in place together: one wait for the disk for
  // all of those that replace old ones.
  PendingFiles pending;
  if (!options.split) {
    const std::string failure = WriteDocuments({output}, first, options.months, options, pending);
    return failure.empty() ? PutInPlace(pending) : EndWithFailure(pending, failure);
  }
  for (long i = first; i < first + options.months; ++i) {
    if (pending.Full() && PutInPlace(pending) != 0) return 1;
    const CalendarMonth month = MonthAtIndex(i);
    const Destination destination{ExpandSplitPattern(output, month.month, month.year)};
    if (const std::string failure = WriteDocuments(destination, i, 1, options, pending);
        !failure.empty()) {
      return EndWithFailure(pending, failure);
    }
  }
  return PutInPlace(pending);
}

std::string HelpText() {
  // Each paragraph, and each option of the lists, is a message of its own,
  // so that a new option leaves the others translated.
  std::string text = UsageLine();
  text += "\n";
  text += "\n";
  text += Translate(
      "Writes a calendar page and a day-by-day journal template for a month as\nplain text (lines "
      "end CR CR LF, ready for a word processor), Markdown, org\nor a printable PDF planner.\n");
  text += "\n";
  text += Translate(
      "  velm                              ask for the month, the year and a file\n  velm "
      "[OPTION]... MONTH YEAR       write one month\n  velm [OPTION]... YEAR             write the "
      "twelve months of YEAR\n  velm [OPTION]... -n N MONTH YEAR  write N months from MONTH YEAR "
      "on\n");
  text += "\n";
  text += Translate(
      "MONTH is 1-12, an English month name or its first three letters, in any\nletter case; YEAR "
      "is a whole number from -999 to 9999 (0 is the year before\n1). The months are written one "
      "after another to standard output.\n");
  text += "\n";
  text += Translate("Options:\n");
  text += Translate(
      "  -o, --output=FILE  write to FILE (\"-\" is standard output); an old FILE is\n             "
      "        replaced only once the new one is complete\n");
  text += Translate("  -n, --months=N     write N months from MONTH YEAR (or January YEAR) on\n");
  // xgettext:no-c-format
  text += Translate(
      "      --split        one file per month: FILE is a pattern in which %Y is\n                 "
      "    the year (2000, 0005, -005), %m the month (01-12)\n                     and %% a "
      "\"%\"\n");
  text += Translate("      --no-clobber   never replace an existing file\n");
  text += "\n";
  // xgettext:no-c-format
  text += Translate(
      "Day and week notes: with --split and -o 'daily/%Y-%m-%d.md' (%d or %j), -o\n"
      "'weekly/%G-W%V.md' (%V with %G) or both, a note per day or per ISO week, in\n"
      "markdown or org (--format, or a name ending in .org); folders are made as\n"
      "needed, and a note that exists is never replaced.\n");
  text +=
      Translate("      --links=L      how notes link: relative (the default) or wiki ([[NAME]])\n");
  text += Translate(
      "      --template=FILE  each note is FILE with {{date}}, {{date:FORMAT}},\n"
      "                     {{title}}, {{week}}, {{events}}, {{prev}}, {{next}} and\n"
      "                     {{body}} filled in\n");
  text += Translate(
      "      --update       rewrite the events velm marked in the notes that exist,\n"
      "                     and nothing else of them\n");
  text += "\n";
  text +=
      Translate("Page options (the dialogue's file too; without them the page is as always):\n");
  text += Translate("  -m, --monday       weeks start on Monday\n");
  text += Translate("  -s, --sunday       weeks start on Sunday (the default)\n");
  text += Translate(
      "  -w, --week-numbers a week-number column and a \"Week N\" line before each\n               "
      "      week's first day: ISO 8601 weeks with --monday, else\n                     US weeks "
      "(week 1 holds 1 January)\n");
  text += Translate(
      "      --format=FMT   text (the default), markdown (a table whose days link\n                "
      "     to a heading per day), org (a heading per day with\n                     an active "
      "timestamp) or pdf (a printable planner: a\n                     grid page, then ruled "
      "journal pages); markdown and\n                     org end lines LF\n");
  text += Translate(
      "      --line-ends=E  the text format's line ends: original (CR CR LF after\n                "
      "     grid rows and journal lines, CR LF after the others),\n                     crlf or "
      "lf\n");
  // xgettext:no-c-format
  text += Translate(
      "      --day=FORMAT   each day's line or heading: text with %A %a (weekday),\n               "
      "      %B %b (month), %d %e %m %j %V (with %-d... unpadded),\n                     %Y, %G "
      "(the ISO week's year), %u, %J (velm's two-letter\n                     day) and %%\n");
  text += Translate("      --body=TEXT    a line under each day (repeatable)\n");
  text += Translate(
      "      --locale[=NAME]  the month and day names, the titles, the day headings\n              "
      "       and velm's words of the locale NAME (without NAME the\n                     one "
      "LC_ALL, LC_TIME or LANG chooses)\n");
  text += Translate(
      "      --paper=SHEET  the pdf format's paper: a4, letter, a5, WIDTHxHEIGHTmm\n"
      "                     (90 to 1200 mm a side) or a tablet's screen: remarkable,\n"
      "                     remarkable-paper-pro, kindle-scribe, supernote-a6x or\n"
      "                     boox-note-air (by default the system's: PAPERSIZE,\n"
      "                     /etc/papersize, LC_PAPER)\n");
  text += Translate(
      "      --hand=HAND    the hand that writes on a tablet: right (the default)\n"
      "                     keeps the left edge free for the toolbar, left the\n"
      "                     right edge\n");
  text += Translate(
      "      --days-per-page=N  the pdf journal's days on a page, 1-8 (by default\n                "
      "     4 on A4 and Letter, 3 on A5)\n");
  text += Translate(
      "      --events=FILE  the events of an iCalendar file, or of the .ics files of\n"
      "                     a folder, under their days, and their days marked in\n"
      "                     the grid (repeatable)\n");
  text += Translate("      --timezone=ZONE  the zone the events are shown in (by default TZ's)\n");
  text += Translate(
      "      --anchors=A    markdown's day anchors: html (the default, an <a id> at\n"
      "                     the heading's start) or attributes ({#id} at its end,\n"
      "                     for readers that drop raw HTML, such as Hugo)\n");
  text += Translate(
      "      --grid-links   org: the grid's days link to their headings (CUSTOM_ID),\n"
      "                     one #+OPTIONS line a file, no section numbers\n");
  text += Translate(
      "      --day-stamps=S org: the day headings' timestamps, active (the default:\n"
      "                     the agenda lists every day) or inactive (it lists the\n"
      "                     events alone)\n");
  text += "\n";
  text += Translate("  -h, --help         show this help and exit\n");
  text += Translate("  -V, --version      show the version and exit\n");
  text += "\n";
  text += Translate(
      "Without MONTH and YEAR velm asks for the month number (1-12), the year\n(exactly four "
      "characters) and the name of the output file.\n");
  text += "\n";
  text += Translate(
      "Keys in a field:\n  Left, Right, Home, End  move within the field\n  Backspace              "
      " move the character under the cursor left\n  Delete                  delete under the "
      "cursor\n  Enter, Esc              end the field\n  Up, Down                end the field "
      "with the answer UP or DN\n  Ctrl-C twice in a row   end the run at once: no file, status "
      "130\nNumber fields take only -.0123456789; any other refused key rings the bell.\n");
  text += "\n";
  text += Translate("With standard input redirected every byte is one key, for instance:\n");
  text += "  printf '1\\r2000\\rCAL.TXT\\r' | velm > /dev/null\n";
  text += "\n";
  text += Translate("Examples:\n");
  text +=
      "  velm $(date -d \"$(date +%Y-%m-15) +1 month\" '+%m %Y') -o next.txt\n"
      "  velm 2026 --split -o 'journal-%Y-%m.txt'\n"
      "  velm 2026 --split -o 'daily/%Y-%m-%d.md' -o 'weekly/%G-W%V.md'\n"
      "  velm feb 2024 | tr -d '\\r' | more\n"
      "  velm -m -w --format=markdown --body='- [ ] ' 2026 -o journal.md\n";
  text += "\n";
  text += Translate(
      "Exit status: 0 when the file was written, 1 after an error report or an\nearly end of "
      "input, 2 for a usage error, 128+n when ended by signal n.\n");
  return text;
}

std::string VersionText() {
  return "velm " VELM_VERSION
         "\n"
         "Copyright (c) 2026 the velm developers\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace velm
