// The real dialogue given an events input that never ends: the read into
// memory stops with one line before the dialogue starts, and no file is
// written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

TEST(DialogueEvents, AnEndlessInputStopsTheRunBeforeTheDialogue) {
  const testing::ScratchDir dir;
  const std::string velm = testing::ShellQuote(testing::kVelmBinary);
  struct Case {
    const char* name;
    std::string setup;  // shell commands run first
    std::string events;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"zeros", "", "/dev/zero",
       "velm: /dev/zero:1: not an iCalendar file (its first line is not BEGIN:VCALENDAR)\n"},
      {"endless lines", "mkfifo pipe && { yes BEGIN:VCALENDAR > pipe & } && ", "pipe",
       "velm: pipe: larger than 256 MiB, more than a calendar holds\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::VelmOutcome run =
        testing::RunShell(dir.path(), c.setup + "printf '1\\r2026\\rF.TXT\\r' | timeout 60 " +
                                          velm + " --events=" + c.events + " > /dev/null");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
    EXPECT_FALSE(std::filesystem::exists(dir / "F.TXT"));
  }
}

}  // namespace
}  // namespace velm
