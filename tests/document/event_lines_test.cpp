// The real velm's org page of a calendar whose location holds org's own
// syntax, read back by Emacs' org-agenda: the location stays the calendar's
// words and adds no entry of its own to the agenda.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/locales.h"
#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A LOCATION property is no place for markup, but org-agenda reads the
// timestamps of the whole entry, its property drawer too; a diary sexp
// there would be evaluated by Emacs.
TEST(OrgLocation, AddsNoTimestampOrSexpToTheAgenda) {
  VELM_REQUIRE_PROGRAM("emacs", "emacs-nox");
  const testing::ScratchDir dir;
  const std::string marker = dir / "evaluated";
  std::ofstream(dir / "c.ics", std::ios::binary)
      << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
         "BEGIN:VEVENT\r\nUID:a@t\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260105T100000Z\r\n"
         "SUMMARY:Meeting\r\nLOCATION:Room <2026-01-02 Fri> <%%(progn (write-region \"x\" nil \""
      << marker << "\") t)>\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  const testing::VelmOutcome run =
      testing::RunShell(dir.path(), "TZ=UTC exec " + testing::ShellQuote(testing::kVelmBinary) +
                                        " --events=c.ics --format=org 1 2026 -o jan.org");
  ASSERT_EQ(run.status, 0) << run.err;
  const testing::CommandResult agenda = testing::RunCommand(
      {"emacs", "--batch", "-Q", "--eval",
       "(progn (require 'org-agenda) (setq org-agenda-files (list \"" + (dir / "jan.org") +
           "\")) (org-batch-agenda-csv \"a\" org-agenda-start-day \"2026-01-01\" "
           "org-agenda-span 31))"},
      "/dev/null");
  EXPECT_THAT(agenda.out, HasSubstr("jan,Meeting,timestamp,,,2026-1-5,10:00"));
  EXPECT_THAT(agenda.out, Not(HasSubstr("Meeting,timestamp,,,2026-1-2")));
  EXPECT_FALSE(std::filesystem::exists(marker));
  // The location's words are all there, as the calendar has them.
  std::string page = testing::ReadFile(dir / "jan.org");
  for (std::size_t at; (at = page.find("\u200B")) != std::string::npos;) page.erase(at, 3);
  EXPECT_THAT(page, HasSubstr(":LOCATION: Room <2026-01-02 Fri> <%%(progn (write-region"));
}

}  // namespace
}  // namespace velm
