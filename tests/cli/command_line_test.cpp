// The real velm asked to write its documents over the calendar it reads
// with --events: the calendar stays as it was, and the run fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

// Covers three ways an output can reach the input calendar: its own name, a symbolic link, and a
// name produced from a month pattern.
TEST(DocumentsOverEvents, LeaveTheCalendarAsItWas) {
  const std::string calendar =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:a@t\r\n"
      "DTSTAMP:20260101T000000Z\r\nDTSTART:20260105T100000Z\r\nSUMMARY:Dentist\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  // Each message names the path as the output gives it, so the link case expects link.ics. With
  // --split, three months from January 2026 turn cal-%m.ics into cal-01, cal-02 and cal-03, and
  // only the third collides.
  const std::vector<Case> cases = {
      {"-o", {"--events=cal-03.ics", "1", "2026", "-o", "cal-03.ics"}, "cal-03.ics"},
      {"-o through a link", {"--events=cal-03.ics", "1", "2026", "-o", "link.ics"}, "link.ics"},
      {"a later month of --split",
       {"--events=cal-03.ics", "--format=pdf", "-n", "3", "1", "2026", "--split", "-o",
        "cal-%m.ics"},
       "cal-03.ics"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ScratchDir dir;
    // The temporary stream closes with this statement, so the file is complete before velm runs.
    std::ofstream(dir / "cal-03.ics", std::ios::binary) << calendar;
    std::filesystem::create_symlink("cal-03.ics", dir / "link.ics");
    const testing::VelmOutcome run = testing::RunVelm(dir.path(), c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("velm: ") + c.message +
                           ": it is a calendar --events reads, which velm does not replace\n");
    EXPECT_EQ(testing::ReadFile(dir / "cal-03.ics"), calendar);
    // Matters for --split: the collision at the third month must be found before the first month
    // is written.
    EXPECT_FALSE(std::filesystem::exists(dir / "cal-01.ics")) << "no month written";
  }
}

}  // namespace
}  // namespace velm
