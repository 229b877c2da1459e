// The real velm given a folder of calendars as --events, as synchronizers
// keep them (one event a file), alone or beside files; khal's listing of
// such a folder is compared by khal_test.py.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string OneEvent(const std::string& uid, const std::string& start, const std::string& summary) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velm tests//EN\r\nBEGIN:VEVENT\r\nUID:" +
         uid + "\r\nDTSTART:" + start + "\r\nSUMMARY:" + summary +
         "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

class CalendarFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.path() / "cal" / "sub.ics");
    Write("cal/b.ics", OneEvent("b", "20260105T090000Z", "Second file"));
    Write("cal/a.ics", OneEvent("a", "20260105T080000Z", "First file"));
    Write("cal/.hidden.ics", OneEvent("h", "20260105T070000Z", "Hidden"));
    Write("cal/notes.txt", OneEvent("t", "20260105T060000Z", "Not a calendar name"));
    Write("cal/sub.ics/c.ics", OneEvent("c", "20260105T050000Z", "In a subfolder"));
    Write("other.ics", OneEvent("o", "20260106T100000Z", "Beside the folder"));
    ASSERT_EQ(mkfifo((dir_.path() / "cal" / "pipe.ics").c_str(), 0600), 0);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  testing::VelmOutcome Run(const std::string& arguments) {
    return testing::RunShell(dir_.path(), "TZ=UTC timeout -s KILL 60 " +
                                              testing::ShellQuote(testing::kVelmBinary) + " " +
                                              arguments + " < /dev/null");
  }
  testing::ScratchDir dir_;
};

// A folder is its regular .ics files, by name; its subfolders, hidden
// files and other names are not read, and an entry named as a calendar
// that is no file (a FIFO, which would hold the run) is named as left out.
TEST_F(CalendarFolders, AFolderIsItsCalendarFilesMixedWithFilesGiven) {
  const testing::VelmOutcome run = Run("--events=cal --events=other.ics --format=markdown 1 2026");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "velm: cal/pipe.ics: not a regular file; it is left out\n"
            "velm: cal/sub.ics: not a regular file; it is left out\n");
  EXPECT_THAT(run.out, HasSubstr("5 January 2026\n\n- 08:00 First file\n- 09:00 Second file\n"));
  EXPECT_THAT(run.out, HasSubstr("6 January 2026\n\n- 10:00 Beside the folder\n"));
  for (const char* unread : {"Hidden", "Not a calendar name", "In a subfolder"}) {
    EXPECT_THAT(run.out, Not(HasSubstr(unread)));
  }
  // The same in the dialogue, whose file shows the events.
  const testing::VelmOutcome dialogue = testing::RunShell(
      dir_.path(), "printf '1\\r2026\\rF.TXT\\r' | TZ=UTC timeout -s KILL 60 " +
                       testing::ShellQuote(testing::kVelmBinary) + " --events=cal/ > /dev/null");
  EXPECT_EQ(dialogue.status, 0);
  EXPECT_THAT(testing::ReadFile(dir_ / "F.TXT"), HasSubstr("First file"));
  // A fault in one file names that file.
  Write("cal/c.ics", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:2026\r\nEND:VEVENT\r\n");
  const testing::VelmOutcome broken = Run("--events=cal 1 2026 -o out.txt");
  EXPECT_EQ(broken.status, 1);
  EXPECT_THAT(broken.err, HasSubstr("velm: cal/c.ics:3: DTSTART: 2026 is no real date or time\n"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt"));
}

// An output that is one of the folder's calendars is refused before
// anything is written, as one named on its own is.
TEST_F(CalendarFolders, NoOutputReplacesACalendarOfTheFolder) {
  const std::string before = testing::ReadFile(dir_.path() / "cal" / "a.ics");
  const testing::VelmOutcome run = Run("--events=cal 1 2026 -o cal/a.ics");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err,
              HasSubstr("velm: cal/a.ics: it is a calendar --events reads, which velm does not "
                        "replace\n"));
  EXPECT_EQ(testing::ReadFile(dir_.path() / "cal" / "a.ics"), before);
}

}  // namespace
}  // namespace velm
