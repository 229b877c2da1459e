// The calendar module through velm's side of the boundary: faults that stop
// the run, events left out with a warning, hostile files that must cost only
// what their shown occurrences cost, and the laying out of events by day.
#include "events/event_days.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "calendar/civil_days.h"
#include "modules/module.h"
#include "support/scratch.h"

namespace velm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const EventsModule& Module() {
  const OpenedTable<EventsModule> module = OpenModuleTableIn<EventsModule>(
      {VELM_BINARY_DIR "/lib/velm"}, "events", kEventsInterfaceVersion, kEventsPackage);
  if (module.table == nullptr) {
    ADD_FAILURE() << module.error;
    std::abort();
  }
  return *module.table;
}

// The day number of a date, as the pages ask for events by them.
std::int64_t Day(int y, int m, int d) { return DaysFromCivil(y, m, d); }

// A calendar of the given lines between BEGIN and END:VCALENDAR, CR LF ended.
std::string Calendar(const std::vector<std::string>& lines) {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velm tests//EN\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text + "END:VCALENDAR\r\n";
}

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (scratch_.path() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  EventsRead Read(const std::string& text, std::int64_t first = Day(2026, 1, 1),
                  std::int64_t last = Day(2026, 12, 31)) {
    return ReadEventsWith(Module(), {Write("cal.ics", text)}, first, last);
  }
  velm::testing::ScratchDir scratch_;
};

TEST_F(EventsTest, FaultsNameTheFileAndLineAndGiveNoEvents) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // after the scratch folder
  };
  const std::vector<Case> cases = {
      {"plain text", "hello\r\n", "cal.ics:1: not an iCalendar file"},
      {"empty", "", "cal.ics: not an iCalendar file (it holds no BEGIN:VCALENDAR)"},
      {"a line without a colon",
       Calendar({"BEGIN:VEVENT", "DTSTART:20260105T093000", "SUMMARYDentist", "END:VEVENT"}),
       "cal.ics:6: a line without a ':'"},
      {"a name with a stray character",
       Calendar({"BEGIN:VEVENT", "DT START:20260105", "END:VEVENT"}),
       "cal.ics:5: the line's name holds a character"},
      {"a value libical refuses",
       Calendar({"BEGIN:VEVENT", "UID:1", "DTSTART:tomorrow", "END:VEVENT"}), "cal.ics:6: "},
      {"a date that is no day",
       Calendar({"BEGIN:VEVENT", "UID:1", "EXDATE:20260101,20270229", "END:VEVENT"}),
       "cal.ics:6: EXDATE: 20270229 is no real date or time"},
      {"a time that is no time",
       Calendar({"BEGIN:VEVENT", "UID:1", "DTSTART:20260101T250000", "END:VEVENT"}),
       "cal.ics:6: DTSTART: 20260101T250000 is no real date or time"},
      {"a date whose digits are not all digits (libical would read day 0)",
       Calendar({"BEGIN:VEVENT", "UID:1", "DTSTART:2028010x", "END:VEVENT"}),
       "cal.ics:6: DTSTART: 2028010x is no real date or time"},
      {"a time with a sign in it",
       Calendar({"BEGIN:VEVENT", "UID:1", "DTSTART:20280101T-10000", "END:VEVENT"}),
       "cal.ics:6: DTSTART: 20280101T-10000 is no real date or time"},
      {"a period's end that is no time",
       Calendar({"BEGIN:VEVENT", "UID:1", "DTSTART:20280101T100000",
                 "RDATE;VALUE=PERIOD:20280102T100000/PT2H,20280103T100000/2028+103T120000",
                 "END:VEVENT"}),
       "cal.ics:7: RDATE: 2028+103T120000 is no real date or time"},
      {"a period in a list of date-times, years from the days asked",
       Calendar({"BEGIN:VEVENT", "UID:1", "DTSTART:20260101T100000",
                 "RDATE:20260102T100000,20310103T100000/PT2H", "END:VEVENT"}),
       "cal.ics:7: Can't parse as DATE-TIME value in RDATE property"},
      {"END of another component",
       Calendar({"BEGIN:VEVENT", "DTSTART:20260105T093000", "END:VTODO"}),
       "cal.ics:6: END:VTODO does not close the VEVENT begun on line 4"},
      {"a file cut short", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20260105\r\n",
       "cal.ics:3: the file ends inside the VEVENT begun on line 2"},
      {"a NUL byte", Calendar({std::string("X-A:b\0c", 7)}), "cal.ics:4: the line holds a NUL"},
      {"folded lines count as the lines they are",
       Calendar({"BEGIN:VEVENT", "SUMMARY:a", " b", " c", "DTSTART", "END:VEVENT"}),
       "cal.ics:8: a line without a ':'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EventsRead read = Read(c.text);
    EXPECT_THAT(read.error, HasSubstr(c.error));
    EXPECT_THAT(read.error, ::testing::StartsWith(scratch_.path().string() + "/cal.ics"));
    EXPECT_THAT(read.events.occurrences, IsEmpty());
  }
  // Only checking a file (no days asked) finds the same faults.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("only checking: ") + c.what);
    EXPECT_THAT(Read(c.text, 0, -1).error, HasSubstr(c.error));
  }
  const std::string missing = (scratch_.path() / "missing.ics").string();
  EXPECT_EQ(ReadEventsWith(Module(), {missing}, Day(2026, 1, 1), Day(2026, 1, 31)).error,
            missing + ": No such file or directory");
  EXPECT_EQ(
      ReadEventsWith(Module(), {scratch_.path().string()}, Day(2026, 1, 1), Day(2026, 1, 31)).error,
      scratch_.path().string() + ": Is a directory");
}

TEST_F(EventsTest, AnEventThatCannotBePlacedIsNamedAndTheRestShown) {
  const EventsRead read = Read(Calendar({
      "BEGIN:VEVENT",
      "UID:a",
      "DTSTART:20260105T093000",
      "RRULE:FREQ=FORTNIGHTLY",
      "SUMMARY:Bad rule",
      "END:VEVENT",  // lines 4-9
      "BEGIN:VEVENT",
      "UID:b",
      "DTSTART;TZID=Mars/Olympus:20260105T093000",
      "SUMMARY:Unknown zone",
      "END:VEVENT",  // lines 10-14
      "BEGIN:VEVENT",
      "UID:c",
      "DTSTART:20260101T000000Z",
      "RRULE:FREQ=SECONDLY",
      "SUMMARY:Every second",
      "END:VEVENT",  // lines 15-20
      "BEGIN:VEVENT",
      "UID:d",
      "SUMMARY:No start",
      "END:VEVENT",  // lines 21-24
      "BEGIN:VEVENT",
      "UID:e",
      "DTSTART:20260105T093000",
      "SUMMARY:Fine",
      "END:VEVENT",
  }));
  EXPECT_EQ(read.error, "");
  ASSERT_EQ(read.events.occurrences.size(), 1u);
  EXPECT_EQ(read.events.texts[read.events.occurrences[0].text].summary, "Fine");
  ASSERT_EQ(read.warnings.size(), 4u);
  EXPECT_THAT(read.warnings[0], HasSubstr("cal.ics:7: "));
  EXPECT_THAT(read.warnings[0], HasSubstr("'Bad rule' is left out"));
  EXPECT_THAT(read.warnings[1], HasSubstr("cal.ics:10: the event 'Unknown zone' is left out: "
                                          "its time zone 'Mars/Olympus'"));
  EXPECT_THAT(read.warnings[2], HasSubstr("cal.ics:15: the event 'Every second' is left out: "
                                          "its rule repeats more than 288 times a day"));
  EXPECT_THAT(read.warnings[3], HasSubstr("cal.ics:21: the event 'No start' is left out"));
}

// An EXDATE that is a date removes the instance of a timed series on that
// date of the series' own zone, wherever it is shown (neither oracle reads
// such a file: recurring-ical-events keeps the instances, khal fails).
TEST_F(EventsTest, ADateExcludedFromATimedSeriesRemovesThatDaysInstance) {
  const std::string calendar =
      Calendar({"BEGIN:VEVENT", "UID:gym", "DTSTART;TZID=Europe/Berlin:20280103T180000",
                "DTEND;TZID=Europe/Berlin:20280103T190000", "RRULE:FREQ=DAILY;COUNT=10",
                "EXDATE;VALUE=DATE:20280105,20280107", "EXDATE;TZID=Europe/Berlin:20280109T180000",
                "SUMMARY:Gym", "END:VEVENT"});
  struct Case {
    const char* zone;
    int hour;               // 18:00 in Berlin, shown there
    std::vector<int> days;  // of January 2028
  };
  const std::vector<Case> cases = {
      {"Europe/Berlin", 18, {3, 4, 6, 8, 10, 11, 12}},
      {"Asia/Tokyo", 2, {4, 5, 7, 9, 11, 12, 13}},  // the next morning: the 6th and 8th are gone
      {"America/New_York", 12, {3, 4, 6, 8, 10, 11, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    setenv("TZ", c.zone, 1);
    tzset();
    const EventsRead read = Read(calendar, Day(2028, 1, 1), Day(2028, 1, 31));
    EXPECT_EQ(read.error, "");
    EXPECT_THAT(read.warnings, IsEmpty());
    std::vector<int> days;
    for (const EventOccurrence& o : read.events.occurrences) {
      EXPECT_EQ(o.start.hour, c.hour);
      days.push_back(o.start.day);
    }
    std::sort(days.begin(), days.end());
    EXPECT_EQ(days, c.days);
  }
}

// The request's zone is the shown zone for that read alone: the times are
// those TZ would give, and the caller's TZ (or its absence) is as it was.
TEST_F(EventsTest, TheRequestsZoneShowsTheEventsAndLeavesTzAlone) {
  const std::string file = Write(
      "cal.ics", Calendar({"BEGIN:VEVENT", "UID:a", "DTSTART;TZID=Europe/Berlin:20280103T180000",
                           "SUMMARY:Gym", "END:VEVENT"}));
  const auto hour_in = [&](const char* zone) {
    const EventsRead read =
        ReadEventsWith(Module(), {file}, Day(2028, 1, 1), Day(2028, 1, 31), zone);
    EXPECT_EQ(read.error, "");
    return read.events.occurrences.size() == 1 ? read.events.occurrences[0].start.hour : -1;
  };
  for (const bool tz_set : {true, false}) {
    SCOPED_TRACE(tz_set ? "TZ=UTC" : "no TZ");
    if (tz_set) {
      setenv("TZ", "UTC", 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    EXPECT_EQ(hour_in("Asia/Tokyo"), 2);
    EXPECT_EQ(hour_in("America/New_York"), 12);
    const char* after = std::getenv("TZ");
    EXPECT_EQ(after == nullptr ? "(none)" : std::string(after), tz_set ? "UTC" : "(none)");
  }
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(hour_in(nullptr), 17);
}

// What one event shows is bounded as its rules are: at most 288 lines a day
// on average, each instance counted on every day it covers. A few lines of
// overlapping instances (an hourly rule of month-long instances, two dense
// rules) would otherwise fill the pages with millions of lines; they are
// left out before all their instances are followed. Every five minutes all
// day, or a long event every day, is still shown.
TEST_F(EventsTest, AnEventShownMoreThan288TimesADayIsLeftOut) {
  struct Case {
    const char* what;
    std::vector<std::string> event;  // the VEVENT's lines, from line 5
    std::size_t occurrences;         // in January 2026; 0: left out
  };
  const std::vector<Case> cases = {
      {"hourly instances of a month each",
       {"DTSTART:20251201T000000", "DURATION:P30D", "RRULE:FREQ=HOURLY"},
       0},
      {"two rules, every 10 and every 7 minutes",
       {"DTSTART:20260101T000000", "RRULE:FREQ=MINUTELY;INTERVAL=10",
        "RRULE:FREQ=MINUTELY;INTERVAL=7"},
       0},
      {"every five minutes since 2025",
       {"DTSTART:20250101T000000", "DURATION:PT5M", "RRULE:FREQ=MINUTELY;INTERVAL=5"},
       288 * 31},
      {"three days long, every day",
       {"DTSTART:20260101T090000", "DURATION:P3D", "RRULE:FREQ=DAILY"},
       31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = {"BEGIN:VEVENT", "UID:a", "SUMMARY:Often"};
    lines.insert(lines.end(), c.event.begin(), c.event.end());
    lines.emplace_back("END:VEVENT");
    const EventsRead read = Read(Calendar(lines), Day(2026, 1, 1), Day(2026, 1, 31));
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.events.occurrences.size(), c.occurrences);
    if (c.occurrences == 0) {
      ASSERT_EQ(read.warnings.size(), 1u);
      EXPECT_THAT(read.warnings[0], HasSubstr("cal.ics:4: the event 'Often' is left out: it would "
                                              "be shown more than 288 times a day"));
    } else {
      EXPECT_THAT(read.warnings, IsEmpty());
    }
  }
}

// A warning or an error quotes the file's text (a summary, a TZID) as one
// line: a line end, a lone CR or a terminal escape in it is shown as '?'.
TEST_F(EventsTest, MessagesStayOneLineWhateverTheFileQuotes) {
  struct Case {
    const char* what;
    std::vector<std::string> event;  // the VEVENT's lines, from line 5
    const char* line;                // where the warning points
  };
  const std::vector<Case> cases = {
      {"a summary's escaped line end, a rule libical refuses",
       {"UID:a", "DTSTART:20260105T093000", "RRULE:FREQ=FORTNIGHTLY", "SUMMARY:one\\ntwo"},
       "cal.ics:7: "},
      {"a lone CR in a summary, a rule libical refuses",
       {"UID:b", "DTSTART:20260105T093000", "RRULE:FREQ=FORTNIGHTLY", "SUMMARY:one\rtwo"},
       "cal.ics:7: "},
      {"a lone CR and an escape in an unknown TZID",
       {"UID:c", "DTSTART;TZID=Mars\r\x1b[2J:20260105T093000", "SUMMARY:x"},
       "cal.ics:4: "},
      {"an escaped line end in a summary, no start",
       {"UID:d", "SUMMARY:one\\ntwo\x1b[0m"},
       "cal.ics:4: "},
      {"a C1 control, as a raw byte and as UTF-8, and a line separator, no start",
       {"UID:e",
        "SUMMARY:a\x9b"
        "2Jb\xc2\x9b"
        "2Jc\xe2\x80\xa8"
        "d\xc3"},
       "cal.ics:4: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = {"BEGIN:VEVENT"};
    lines.insert(lines.end(), c.event.begin(), c.event.end());
    lines.emplace_back("END:VEVENT");
    const EventsRead read = Read(Calendar(lines));
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_THAT(read.warnings[0], HasSubstr(c.line));
    for (const char ch : read.warnings[0]) {
      EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << read.warnings[0];
    }
    for (const char* control : {"\x9b", "\xe2\x80\xa8"}) {
      EXPECT_EQ(read.warnings[0].find(control), std::string::npos) << read.warnings[0];
    }
  }
}

// Rules without end, huge counts, long lists and long lines: each read gives
// the occurrences of the shown days and no more (the time and memory they
// take are measured by bench/events.sh).
TEST_F(EventsTest, HostileRulesGiveTheShownOccurrencesOnly) {
  std::vector<std::string> lines = {"BEGIN:VEVENT", "UID:x", "DTSTART:19700101T080000Z",
                                    "RRULE:FREQ=DAILY", "SUMMARY:Daily but excluded"};
  // 100,000 EXDATEs, one a line, one for each day from 1970-01-01 on but
  // 2026-01-31 (day 20484): January 2026 keeps its 31st only.
  for (int day = 0; day < 100000; ++day) {
    if (day == 20484) continue;
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
    char text[40];
    std::snprintf(text, sizeof text, "EXDATE:%04d%02u%02uT080000Z", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    lines.emplace_back(text);
  }
  lines.emplace_back("END:VEVENT");
  for (const char* line :
       {"BEGIN:VEVENT", "UID:c", "DTSTART:19700101T000000Z", "RRULE:FREQ=DAILY;COUNT=2000000000",
        "SUMMARY:Counted from 1970", "END:VEVENT", "BEGIN:VEVENT", "UID:s",
        "DTSTART:19700101T000000Z", "RRULE:FREQ=SECONDLY;COUNT=2000000000", "SUMMARY:Every second",
        "END:VEVENT"}) {
    lines.emplace_back(line);
  }
  // A summary folded after each of its 100,000 characters.
  lines.emplace_back("BEGIN:VEVENT");
  lines.emplace_back("DTSTART:20260115T120000Z");
  std::string folded = "SUMMARY:";
  for (int i = 0; i < 100000; ++i) folded += (i % 2 == 0 ? "a" : "b") + std::string("\r\n ");
  lines.push_back(folded + "!");
  lines.emplace_back("END:VEVENT");

  // A zone whose clocks would change every second, which libical would
  // expand from 1970 on.
  for (const char* line :
       {"BEGIN:VTIMEZONE", "TZID:Fast", "BEGIN:STANDARD", "DTSTART:19700101T000000",
        "TZOFFSETFROM:+0100", "TZOFFSETTO:+0000", "RRULE:FREQ=SECONDLY", "END:STANDARD",
        "END:VTIMEZONE", "BEGIN:VEVENT", "UID:z", "DTSTART;TZID=Fast:20260110T100000",
        "SUMMARY:In a fast zone", "END:VEVENT"}) {
    lines.emplace_back(line);
  }
  const EventsRead read = Read(Calendar(lines), Day(2026, 1, 1), Day(2026, 1, 31));
  EXPECT_EQ(read.error, "");
  int excluded_daily = 0;
  int counted = 0;
  std::string long_summary;
  for (const EventOccurrence& o : read.events.occurrences) {
    const std::string& summary = read.events.texts[o.text].summary;
    if (summary == "Daily but excluded") {
      ++excluded_daily;
      EXPECT_EQ(o.start.day, 31);
    } else if (summary == "Counted from 1970") {
      ++counted;
    } else {
      long_summary = summary;
    }
  }
  EXPECT_EQ(excluded_daily, 1);
  EXPECT_EQ(counted, 31);
  // Cut after its first 500 characters, the cut shown.
  std::string first_500;
  for (int i = 0; i < 500; ++i) first_500 += i % 2 == 0 ? 'a' : 'b';
  EXPECT_EQ(long_summary, first_500 + "\u2026");
  EXPECT_THAT(read.warnings,
              ElementsAre(HasSubstr("the VTIMEZONE 'Fast' is not used"),
                          HasSubstr("'Every second' is left out"),
                          HasSubstr("'In a fast zone' is left out: its time zone 'Fast'")));
}

TEST(EventsByDay, EachDayShowsAllDayEventsFirstThenByStartAndContinuedEventsOnLaterDays) {
  Events events;
  events.texts = {{"Trip", ""}, {"Late", ""}, {"Early", ""}, {"Night", ""}, {"Point", ""}};
  const auto at = [](int d, int h, int m) {
    CivilTime t;
    t.year = 2026;
    t.month = 1;
    t.day = d;
    t.hour = h;
    t.minute = m;
    return t;
  };
  events.occurrences = {
      {at(2, 0, 0), at(4, 0, 0), 1, 0},    // all day on the 2nd and 3rd
      {at(2, 18, 0), at(2, 19, 0), 0, 1},  // the 2nd
      {at(2, 7, 0), at(2, 8, 0), 0, 2},    // the 2nd, before Late
      {at(1, 22, 0), at(3, 0, 0), 0, 3},   // the 1st and the 2nd: ends at 00:00
      {at(3, 0, 0), at(3, 0, 0), 0, 4},    // no length: the 3rd only
  };
  const std::vector<EventsOfDay> days = EventsByDay(events, Day(2026, 1, 2), Day(2026, 1, 31));
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].day, Day(2026, 1, 2));
  std::vector<std::string> second;
  for (const DayOccurrence& e : days[0].events) {
    second.push_back(events.texts[events.occurrences[e.occurrence].text].summary +
                     (e.from_before ? "<" : "") + (e.into_after ? ">" : ""));
  }
  EXPECT_THAT(second, ElementsAre("Trip>", "Night<", "Early", "Late"));
  std::vector<std::string> third;
  for (const DayOccurrence& e : days[1].events) {
    third.push_back(events.texts[events.occurrences[e.occurrence].text].summary +
                    (e.from_before ? "<" : "") + (e.into_after ? ">" : ""));
  }
  EXPECT_THAT(third, ElementsAre("Trip<", "Point"));
  EXPECT_EQ(Day(1970, 1, 1), 0);
  EXPECT_EQ(Day(2026, 1, 31), 20484);
}

TEST(IsKnownTimeZone, TakesTheSystemsZoneNamesOnly) {
  for (const char* name : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata"}) {
    EXPECT_TRUE(IsKnownTimeZone(name)) << name;
  }
  for (const char* name :
       {"", "Mars/Olympus", "/etc/passwd", "../zoneinfo/UTC", "Europe", "zone.tab"}) {
    EXPECT_FALSE(IsKnownTimeZone(name)) << name;
  }
}

}  // namespace
}  // namespace velm
