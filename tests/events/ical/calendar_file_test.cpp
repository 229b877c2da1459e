// The real velm given calendars written to hurt it: a TZID that names a
// path, components nested without end, lines of megabytes, times that are
// no times, old line ends and text that turns the page around. Each run ends
// with status 0 and what was left out named, or status 1 and FILE:LINE:,
// and opens no file the user did not name. The limits below only keep a
// fault from holding the test run; what the files cost is measured by
// bench/hostile_calendars.sh.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Calendar(const std::vector<std::string>& lines) {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velm tests//EN\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text + "END:VCALENDAR\r\n";
}

// One VEVENT (lines 4 to 8 of its Calendar) on 5 January 2026.
std::vector<std::string> Event(const std::string& start, const std::string& summary = "Dentist",
                               const std::vector<std::string>& more = {}) {
  std::vector<std::string> lines = {"BEGIN:VEVENT", "UID:1", start, "SUMMARY:" + summary};
  lines.insert(lines.end(), more.begin(), more.end());
  lines.emplace_back("END:VEVENT");
  return lines;
}

// Returns the shell command that limits the address space to the KiB, or
// none under the sanitizers, which reserve terabytes of it for themselves.
std::string AddressLimit(long kib) {
#if defined(__SANITIZE_ADDRESS__)
  return (void)kib, "";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return (void)kib, "";
#endif
#endif
  return "ulimit -v " + std::to_string(kib) + "; ";
}

class HostileCalendars : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // Runs velm in the scratch folder with TZ=UTC, each run given at most
  // 60 s and 1 GiB of address space, so that a fault fails the test rather
  // than holding it.
  testing::VelmOutcome Run(const std::string& arguments, const std::string& limits = "") {
    return testing::RunShell(dir_.path(),
                             AddressLimit(1 << 20) + limits + "TZ=UTC timeout -s KILL 60 " +
                                 testing::ShellQuote(testing::kVelmBinary) + " " + arguments);
  }
  std::string Markdown(const std::string& calendar, const std::string& month = "1 2026") {
    Write("cal.ics", calendar);
    const testing::VelmOutcome run = Run("--events=cal.ics --format=markdown " + month);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }
  testing::ScratchDir dir_;
};

// A TZID the file does not define is looked up in the system's zone data
// only when it is a zone name, and only a regular file there is read: a
// path out of the zone folder, to a FIFO, to a crafted or a real zone file
// elsewhere is a zone the system does not have, as for --timezone.
TEST_F(HostileCalendars, ATzidOpensOnlyTheSystemsZoneFiles) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  std::filesystem::copy_file("/usr/share/zoneinfo/Europe/Berlin", dir_ / "Berlin");
  // Zone data that names ten changes of clock and no offsets to change to.
  std::string crafted = std::string("TZif", 4) + std::string(16, '\0');
  for (const int count : {0, 0, 0, 10, 0, 0}) {
    crafted += std::string(3, '\0') + static_cast<char>(count);
  }
  crafted += std::string(220 - crafted.size(), '\x7f');
  Write("crafted", crafted);
  const std::string up = "../../../../../../../../..";  // from the zone folder to the root
  for (const std::string& zone :
       {up + "/etc/passwd", up + dir_.path().string() + "/fifo",
        up + dir_.path().string() + "/Berlin", up + dir_.path().string() + "/crafted",
        up + "/dev/tty", std::string("/usr/share/zoneinfo/Europe/Berlin"), std::string("Europe"),
        std::string("Europe//Berlin"), std::string(".")}) {
    SCOPED_TRACE(zone);
    Write("cal.ics", Calendar(Event("DTSTART;TZID=" + zone + ":20260105T100000")));
    const testing::VelmOutcome run = Run("--events=cal.ics --format=markdown 1 2026 < /dev/null");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "velm: cal.ics:4: the event 'Dentist' is left out: its time zone '" + zone +
                           "' is neither in the file nor in the system's\n");
    EXPECT_THAT(run.out, Not(HasSubstr("Dentist")));
  }
  // The system's zones, by their names and by libical's own TZIDs.
  for (const char* zone :
       {"Europe/Berlin", "/freeassociation.sourceforge.net/Tzfile/Europe/Berlin"}) {
    SCOPED_TRACE(zone);
    EXPECT_THAT(Markdown(Calendar(Event(std::string("DTSTART;TZID=") + zone + ":20260105T100000"))),
                HasSubstr("- 09:00 Dentist"));
  }
}

// libical follows nested components by recursion: a file of 300,000 of
// them would overflow its stack, in the documents and in the dialogue.
TEST_F(HostileCalendars, DeepNestingIsABrokenFile) {
  std::vector<std::string> lines = {"BEGIN:VTIMEZONE", "TZID:Deep"};
  lines.insert(lines.end(), 300'000, "BEGIN:X");
  lines.insert(lines.end(), 300'000, "END:X");
  lines.emplace_back("END:VTIMEZONE");
  Write("deep.ics", Calendar(lines));
  const std::string message = "velm: deep.ics:14: components nested more than 10 deep\n";
  const testing::VelmOutcome documents = Run("--events=deep.ics 1 2026 -o out.txt");
  EXPECT_EQ(documents.status, 1);
  EXPECT_EQ(documents.err, message);
  const testing::VelmOutcome dialogue =
      Run("--events=deep.ics > /dev/null", "printf '1\\r2026\\rF.TXT\\r' | ");
  EXPECT_EQ(dialogue.status, 1);
  EXPECT_EQ(dialogue.err, message);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "F.TXT"));
  // Ten deep is read: an alarm in an event, X components within.
  std::vector<std::string> event = Event("DTSTART:20260105T100000Z");
  event.insert(event.end() - 1,
               {"BEGIN:VALARM", "BEGIN:X-A", "BEGIN:X-B", "BEGIN:X-C", "BEGIN:X-D", "BEGIN:X-E",
                "BEGIN:X-F", "BEGIN:X-G", "END:X-G", "END:X-F", "END:X-E", "END:X-D", "END:X-C",
                "END:X-B", "END:X-A", "END:VALARM"});
  EXPECT_THAT(Markdown(Calendar(event)), HasSubstr("- 10:00 Dentist"));
}

// A summary or location is cut after 500 characters (a page shows no more,
// and a word of 256,000 characters held the PDF's line breaking for a
// minute); a line of megabytes is read in one pass, and an EXDATE list of
// a million dates costs the dates near the days shown.
TEST_F(HostileCalendars, LongLinesAreReadOnceAndLongTextsCut) {
  std::string long_summary;
  for (int i = 0; i < 256'000; ++i) long_summary += static_cast<char>('a' + i % 26);
  // The same text folded over 3,460 lines, its location in Greek letters.
  std::string folded = "SUMMARY:";
  for (std::size_t i = 0; i < long_summary.size(); i += 74) {
    folded += (i == 0 ? "" : "\r\n ") + long_summary.substr(i, 74);
  }
  std::string location = "LOCATION:";
  for (int i = 0; i < 600; ++i) location += "\xce\xb1";  // U+03B1
  // 2,000,000 dates, 36 MB, on one line: every day at 10:00 from 1970 on
  // but 7 January 2026 (day 20460).
  std::string exdates = "EXDATE:";
  for (int day = 0; day < 2'000'000; ++day) {
    if (day == 20460) continue;
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
    char text[32];
    std::snprintf(text, sizeof text, "%s%04d%02u%02uT100000Z", day == 0 ? "" : ",",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    exdates += text;
  }
  std::vector<std::string> lines = Event("DTSTART:20260105T100000Z", "x", {location});
  lines[3] = folded;
  const std::vector<std::string> daily =
      Event("DTSTART:19700101T100000Z", "Daily", {"RRULE:FREQ=DAILY", exdates});
  lines.insert(lines.end(), daily.begin(), daily.end());
  const std::string calendar = Calendar(lines);
  std::string alpha;
  for (int i = 0; i < 500; ++i) alpha += "\xce\xb1";
  const std::string page = Markdown(calendar);
  EXPECT_THAT(
      page, HasSubstr("- 10:00 " + long_summary.substr(0, 500) + "\u2026 (" + alpha + "\u2026)\n"));
  EXPECT_EQ(page.find("- 10:00 Daily"), page.rfind("- 10:00 Daily")) << "only on the 7th";
  EXPECT_THAT(page, HasSubstr("Day-2026-01-07\"></a>Wednesday, 7 January 2026\n\n- 10:00 Daily"));
  // The PDF's one word, unfolded.
  Write("cal.ics", Calendar(Event("DTSTART:20260105T100000Z", long_summary)));
  const testing::VelmOutcome pdf = Run("--events=cal.ics --format=pdf 1 2026 -o out.pdf");
  EXPECT_EQ(pdf.status, 0) << pdf.err;
}

// 25 MB of EXDATE lines, a million of them: read in a small multiple of the
// file's size, even where the address space is a few times the file.
TEST_F(HostileCalendars, AMillionExdateLinesFitInAFewTimesTheFile) {
  std::vector<std::string> lines = Event("DTSTART:19700101T100000Z", "Daily", {"RRULE:FREQ=DAILY"});
  lines.pop_back();
  for (int day = 0; day < 1'000'000; ++day) {
    if (day == 20460) continue;
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
    char text[40];
    std::snprintf(text, sizeof text, "EXDATE:%04d%02u%02uT100000Z", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    lines.emplace_back(text);
  }
  lines.emplace_back("END:VEVENT");
  Write("cal.ics", Calendar(lines));
  const testing::VelmOutcome run =
      testing::RunShell(dir_.path(), AddressLimit(256 << 10) + "TZ=UTC timeout -s KILL 60 " +
                                         testing::ShellQuote(testing::kVelmBinary) +
                                         " --events=cal.ics --format=markdown 1 2026");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.find("- 10:00 Daily"), run.out.rfind("- 10:00 Daily"));
  EXPECT_THAT(run.out, HasSubstr("7 January 2026\n\n- 10:00 Daily"));
  // Where the address space runs out, the run says so: libical, which does
  // not check its allocations, is never left to run out.
  if (AddressLimit(1).empty()) return;
  std::vector<std::string> more = lines;
  more.pop_back();
  for (int second = 0; second < 100'000; ++second) {
    char text[40];
    std::snprintf(text, sizeof text, "EXDATE:202601%02dT%02d%02d%02dZ", 1 + second / 3600 % 28,
                  second / 3600 % 24, second / 60 % 60, second % 60);
    more.emplace_back(text);
  }
  more.emplace_back("END:VEVENT");
  Write("cal.ics", Calendar(more));
  for (long mib = 64; mib <= 320; mib += 8) {  // from where the module loads
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    const testing::VelmOutcome limited =
        testing::RunShell(dir_.path(), AddressLimit(mib << 10) + "TZ=UTC timeout -s KILL 60 " +
                                           testing::ShellQuote(testing::kVelmBinary) +
                                           " --events=cal.ics 1 2026 -o out.txt");
    EXPECT_TRUE(limited.status == 0 ||
                (limited.status == 1 && limited.err == "velm: memory exhausted\n"))
        << limited.status << " " << limited.err;
  }
}

// A date or time is read only in a form libical reads as written; one whose
// fields name no real day or time is a broken line. A minute may end with
// its leap second.
TEST_F(HostileCalendars, ImpossibleTimesAreBrokenLines) {
  for (const char* value :
       {"2027062T9999999", "20260105T10000Z", "20260105T1000000", "2026-01-05T10:00:0x",
        "2026-01-05T10-00-00", "20260105T235961", "+2026010T100000", "2026010"}) {
    SCOPED_TRACE(value);
    Write("cal.ics", Calendar(Event(std::string("DTSTART:") + value)));
    const testing::VelmOutcome run = Run("--events=cal.ics 1 2026 -o out.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              std::string("velm: cal.ics:6: DTSTART: ") + value + " is no real date or time\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt"));
  }
  for (const char* value : {"20260105T235960Z", "2026-01-05T23:59:60Z", "2026-01-05"}) {
    SCOPED_TRACE(value);
    const std::string page = Markdown(Calendar(Event(std::string("DTSTART:") + value)));
    EXPECT_THAT(page, HasSubstr("Dentist"));
  }
}

// Lines ended by a CR alone are lines; a line folded with a TAB goes on as
// one folded with a space does.
TEST_F(HostileCalendars, OldLineEndsAndTabFoldsAreRead) {
  std::vector<std::string> lines = Event("DTSTART:20260105T100000Z", "Dentist app");
  lines.insert(lines.end() - 1, {"\tointment", "LOCATION:Room", " 12"});
  std::string crlf = Calendar(lines);
  const std::string expected = "- 10:00 Dentist appointment (Room12)\n";
  EXPECT_THAT(Markdown(crlf), HasSubstr(expected));
  std::string cr;
  for (const char c : crlf) {
    if (c != '\n') cr += c;
  }
  EXPECT_THAT(Markdown(cr), HasSubstr(expected));
  // A lone CR after the first line ends in CR LF stays a byte of its line,
  // and a calendar's first line still must be BEGIN:VCALENDAR.
  Write("cal.ics", "BEGIN:VCALENDA\rR\r\n");
  EXPECT_EQ(Run("--events=cal.ics 1 2026").err,
            "velm: cal.ics:1: not an iCalendar file (its first line is not BEGIN:VCALENDAR)\n");
}

// The controls that turn the direction of the text after them (an RLO, an
// RLI) are dropped from what the pages show: in org the timestamp after
// the summary stays as written.
TEST_F(HostileCalendars, BidiControlsAreDropped) {
  Write("cal.ics", Calendar(Event("DTSTART:20260105T100000Z", "\u202Eevil\u2067",
                                  {"LOCATION:\u202Bthere\u202C"})));
  const testing::VelmOutcome run = Run("--events=cal.ics --format=org 1 2026");
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("*** evil <2026-01-05 Mon 10:00>"));
  for (const char* control : {"\u202E", "\u2067", "\u202B", "\u202C"}) {
    EXPECT_THAT(run.out, Not(HasSubstr(control)));
  }
}

}  // namespace
}  // namespace velm
