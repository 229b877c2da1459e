// The real velm given an input that never ends a line or never ends at all:
// the calendar reader stops at once with one line, and nothing is written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using ::testing::HasSubstr;

TEST(EndlessInput, StopsTheRunWithOneLineAndWritesNothing) {
  const testing::ScratchDir dir;
  const std::string velm = testing::ShellQuote(testing::kVelmBinary);
  struct Case {
    const char* name;
    std::string command;
    const char* message;
  };
  const std::vector<Case> cases = {
      // No line end ever: refused at the first NUL, not read on and on.
      {"zeros", "timeout 20 " + velm + " --events=/dev/zero 1 2026 -o out.txt",
       "velm: /dev/zero:1: not an iCalendar file (its first line is not BEGIN:VCALENDAR)\n"},
      // A calendar whose one line never ends: refused once it is larger
      // than any calendar.
      {"endless line",
       "{ printf 'BEGIN:VCALENDAR\\r\\nX-A:'; exec yes x | tr -d '\\n'; } | timeout 60 " + velm +
           " --events=/dev/stdin 1 2026 -o out.txt",
       "velm: /dev/stdin: larger than 256 MiB, more than a calendar holds\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::VelmOutcome run = testing::RunShell(dir.path(), c.command);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
  }
}

}  // namespace
}  // namespace velm
