// The real velm with calendars whose rules would cost libical hours (rules
// that never match, counted rules followed second by second, zones that
// change their clocks every day, a thousand dense series) or that libical
// would place on wrong days (week numbers). Each run ends with status 0, names what it left
// out and shows the rest. A CPU limit
// far above what a run takes keeps a regression from hanging the tests;
// the time the runs take is measured by bench/hostile_calendars.sh.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using ::testing::HasSubstr;

std::string Calendar(const std::vector<std::string>& lines) {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velm tests//EN\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text + "END:VCALENDAR\r\n";
}

std::vector<std::string> Event(const std::string& uid, const std::string& start,
                               const std::string& rule, const std::string& summary) {
  std::vector<std::string> lines = {"BEGIN:VEVENT", "UID:" + uid, "DTSTART:" + start};
  if (!rule.empty()) lines.push_back("RRULE:" + rule);
  lines.push_back("SUMMARY:" + summary);
  lines.emplace_back("END:VEVENT");
  return lines;
}

// A zone whose two observances take turns by the given rule.
std::vector<std::string> Zone(const std::string& id, const std::string& rule) {
  return {"BEGIN:VTIMEZONE",    id,
          "BEGIN:STANDARD",     "DTSTART:16010101T000000",
          "TZOFFSETFROM:+0100", "TZOFFSETTO:+0000",
          "RRULE:" + rule,      "END:STANDARD",
          "BEGIN:DAYLIGHT",     "DTSTART:16010101T120000",
          "TZOFFSETFROM:+0000", "TZOFFSETTO:+0100",
          "RRULE:" + rule,      "END:DAYLIGHT",
          "END:VTIMEZONE"};
}

std::size_t Count(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    ++n;
  }
  return n;
}

class HostileRules : public ::testing::Test {
 protected:
  // Runs velm on the calendar for the days (velm's own arguments) in
  // markdown, under a CPU limit of a minute.
  testing::VelmOutcome Run(const std::string& calendar, const std::vector<std::string>& days) {
    std::ofstream(dir_ / "cal.ics", std::ios::binary) << calendar;
    std::string command = "ulimit -t 60; TZ=UTC exec " + testing::ShellQuote(testing::kVelmBinary) +
                          " --events=cal.ics --format=markdown";
    for (const std::string& d : days) command += " " + d;
    return testing::RunShell(dir_.path(), command);
  }
  testing::ScratchDir dir_;
};

// Each rule would keep libical trying period after period, for minutes to
// hours: velm bounds the tries before libical takes them and names the
// event it gave up on; an ordinary event of the same file is shown.
TEST_F(HostileRules, RulesThatWouldTakeLibicalHoursAreBoundedAndNamed) {
  struct Case {
    const char* what;
    std::vector<std::string> event;
    std::vector<std::string> days;
    const char* warning;  // empty: nothing is left out, nothing shown
  };
  const std::vector<Case> cases = {
      {"every minute of the 30th of February, over a month",
       Event("a", "20251201T000000", "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30", "Never"),
       {"1", "2026"},
       ""},
      {"every minute of the 30th of February, over a year",
       Event("a", "20251201T000000", "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30", "Never"),
       {"2026"},
       ""},
      {"every second of the 30th of February",
       Event("a", "20251201T000000", "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30", "Never"),
       {"1", "2026"},
       "cal.ics:4: the event 'Never' is left out: libical would try more than"},
      {"100,000 seconds at three o'clock, counted from 2000",
       Event("a", "20000101T000000", "FREQ=SECONDLY;COUNT=100000;BYHOUR=3;BYMINUTE=0,1,2", "Never"),
       {"1", "2026"},
       "cal.ics:4: the event 'Never' is left out: libical would try more than"},
      {"five hours of the 30th of February, counted from 1970",
       Event("a", "19700101T000000", "FREQ=HOURLY;COUNT=5;BYMONTH=2;BYMONTHDAY=30", "Never"),
       {"1", "2026"},
       "cal.ics:4: the event 'Never' is left out: libical would try more than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = c.event;
    for (const std::string& line : Event("b", "20260115T120000Z", "", "Plain")) {
      lines.push_back(line);
    }
    const testing::VelmOutcome run = Run(Calendar(lines), c.days);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Count(run.out, "- 12:00 Plain\n"), 1u);
    EXPECT_EQ(Count(run.out, "Never"), 0u);
    if (*c.warning == '\0') {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_THAT(run.err, HasSubstr(c.warning));
      EXPECT_EQ(Count(run.err, "\n"), 1u) << run.err;
    }
  }
}

// Series that run for decades and a rule libical follows minute by minute
// are still shown in full.
TEST_F(HostileRules, LongSeriesAndMinuteByMinuteRulesAreShownInFull) {
  std::vector<std::string> lines = Event("d", "19700101T080000Z", "FREQ=DAILY", "Daily since 1970");
  for (const auto& event :
       {Event("c", "19700105T090000Z", "FREQ=WEEKLY;COUNT=5000", "Weekly counted"),
        Event("m", "20250101T000000Z", "FREQ=MINUTELY;BYHOUR=9;BYMINUTE=0,30", "Twice at nine")}) {
    lines.insert(lines.end(), event.begin(), event.end());
  }
  const testing::VelmOutcome run = Run(Calendar(lines), {"2026"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Count(run.out, "- 08:00 Daily since 1970\n"), 365u);
  EXPECT_EQ(Count(run.out, "- 09:00 Weekly counted\n"), 52u);
  EXPECT_EQ(Count(run.out, "- 09:00 Twice at nine\n") + Count(run.out, "- 09:30 Twice at nine\n"),
            730u);
}

// libical puts the days of week numbers on other weekdays (BYWEEKNO=2,3,4,5
// from a Monday gives Saturdays) or gives only the first of them; velm
// follows them itself. The days are checked against std::chrono's weekdays
// (the week-number oracle over a whole year is tests/events/dateutil/).
TEST_F(HostileRules, WeekNumbersGiveEveryDayOfTheirWeeks) {
  using namespace std::chrono;
  std::string weeks;
  for (int week = 1; week <= 53; ++week) weeks += (week > 1 ? "," : "") + std::to_string(week);
  struct Case {
    std::string rule;
    bool (*wanted)(year_month_day);
  };
  const std::vector<Case> cases = {
      // Weeks 2 to 5 of 2026 are 5 January to 1 February: every day of them.
      {"FREQ=YEARLY;BYWEEKNO=2,3,4,5", [](year_month_day d) { return d.day() >= day{5}; }},
      {"FREQ=YEARLY;BYWEEKNO=" + weeks + ";BYDAY=MO",
       [](year_month_day d) { return weekday{sys_days{d}} == Monday; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const testing::VelmOutcome run =
        Run(Calendar(Event("w", "20260105T090000Z", c.rule, "Weeks")), {"1", "2026"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::istringstream out(run.out);
    std::string shown;
    std::string want;
    std::string day_shown;
    for (std::string line; std::getline(out, line);) {
      if (line.starts_with("## <a id=\"Day-")) day_shown = line.substr(14, 10);
      if (line == "- 09:00 Weeks") shown += day_shown + " ";
    }
    for (sys_days d = sys_days{2026y / January / 1}; d <= sys_days{2026y / January / 31};
         d += days{1}) {
      const year_month_day date{d};
      char text[16];
      std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                    static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
      if (c.wanted(date)) want += std::string(text) + " ";
    }
    EXPECT_EQ(shown, want);
  }
}

// A zone that would change its clocks every day from 1601 on is not used
// (its events are named as left out), alone and a hundred times over.
TEST_F(HostileRules, ZonesThatChangeTheirClocksEveryDayAreNotUsed) {
  for (const int zones : {1, 100}) {
    SCOPED_TRACE(zones);
    std::vector<std::string> lines;
    for (int i = 0; i < zones; ++i) {
      const std::string id = "Busy" + std::to_string(i);
      for (const std::string& line : Zone("TZID:" + id, "FREQ=YEARLY;BYDAY=MO,TU,WE,TH,FR,SA,SU")) {
        lines.push_back(line);
      }
      for (const std::string& line :
           {std::string("BEGIN:VEVENT"), "UID:" + id, "DTSTART;TZID=" + id + ":20260110T100000",
            std::string("SUMMARY:In a busy zone"), std::string("END:VEVENT")}) {
        lines.push_back(line);
      }
    }
    const testing::VelmOutcome run = Run(Calendar(lines), {"1", "2026"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Count(run.out, "busy zone"), 0u);
    EXPECT_EQ(Count(run.err, "is not used: its rules change the clocks more often"),
              static_cast<std::size_t>(zones));
    EXPECT_EQ(Count(run.err, "'In a busy zone' is left out: its time zone"),
              static_cast<std::size_t>(zones));
  }
  // A real zone's rules of a Sunday in March and one in October (as some
  // calendars write them: the second week's days and a Sunday) are used.
  std::vector<std::string> lines = {
      "BEGIN:VTIMEZONE",
      "TZID:Old style",
      "BEGIN:DAYLIGHT",
      "DTSTART:19700308T020000",
      "TZOFFSETFROM:-0500",
      "TZOFFSETTO:-0400",
      "RRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=8,9,10,11,12,13,14;BYDAY=SU",
      "END:DAYLIGHT",
      "BEGIN:STANDARD",
      "DTSTART:19701101T020000",
      "TZOFFSETFROM:-0400",
      "TZOFFSETTO:-0500",
      "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU",
      "END:STANDARD",
      "END:VTIMEZONE",
      "BEGIN:VEVENT",
      "UID:o",
      "DTSTART;TZID=Old style:20260710T100000",
      "SUMMARY:Summer time",
      "END:VEVENT"};
  const testing::VelmOutcome run = Run(Calendar(lines), {"7", "2026"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Count(run.out, "- 14:00 Summer time\n"), 1u);
}

// A thousand series of every five minutes: each alone is shown, together
// they would give nine million lines for a month. What the read's bound
// leaves out is named, ten events by name and one line for the rest.
TEST_F(HostileRules, AThousandDenseSeriesFillTheDaysUpToTheReadsBound) {
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; ++i) {
    const auto event = Event("m" + std::to_string(i), "20250101T000000Z",
                             "FREQ=MINUTELY;INTERVAL=5", "Dense " + std::to_string(i));
    lines.insert(lines.end(), event.begin(), event.end());
  }
  const testing::VelmOutcome run = Run(Calendar(lines), {"1", "2026"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t shown = Count(run.out, " Dense ");
  EXPECT_GE(shown, 288u * 31);
  EXPECT_LE(shown, 1000u * 31);
  EXPECT_EQ(Count(run.out, "- 00:05 Dense 0\n"), 31u);
  // Lines 4-9 are the first event, six lines each. The events after the
  // bound on lines are left out by it until the read's tries run out.
  EXPECT_THAT(run.err, HasSubstr("cal.ics:22: the event 'Dense 3' is left out: the events read "
                                 "before it fill the days shown with 1000 lines a day"));
  EXPECT_THAT(run.err, HasSubstr("cal.ics:82: this event and "));
  EXPECT_THAT(run.err, HasSubstr(" more after it are left out: the events read before it took the "
                                 "600000 tries libical may make for one read"));
  EXPECT_LE(Count(run.err, "\n"), 22u) << run.err;
  EXPECT_EQ(Count(run.err, "\n") - Count(run.err, "'Dense "), 2u) << run.err;
}

}  // namespace
}  // namespace velm
