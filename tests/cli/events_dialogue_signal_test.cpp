// The real dialogue in tmux, asked to end while it places the events of its
// page: the first ending signal ends it, with the terminal as it was found.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>

#include "support/scratch.h"
#include "support/tmux_session.h"

namespace velm {
namespace {

using testing::ShellQuote;
using testing::TmuxSession;

const std::string kVelm = std::string(VELM_BINARY_DIR) + "/velm";

// Three hundred series of every five minutes in a zone (each instance is
// placed in its zone and shown in UTC) and rules that never match: placing
// the month's events takes the read's whole bound.
std::string BusyCalendar() {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velm tests//EN\r\n";
  for (int i = 0; i < 300; ++i) {
    text += "BEGIN:VEVENT\r\nUID:d" + std::to_string(i) +
            "\r\nDTSTART;TZID=America/New_York:20250101T000000\r\n"
            "RRULE:FREQ=MINUTELY;INTERVAL=5\r\nSUMMARY:Dense\r\nEND:VEVENT\r\n";
  }
  for (int i = 0; i < 10; ++i) {
    text += "BEGIN:VEVENT\r\nUID:n" + std::to_string(i) +
            "\r\nDTSTART:20251201T000000\r\nRRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30\r\n"
            "SUMMARY:Never\r\nEND:VEVENT\r\n";
  }
  return text + "END:VCALENDAR\r\n";
}

TEST(EventsDialogue, TheFirstEndingSignalEndsItWhileItPlacesTheEvents) {
  VELM_REQUIRE_TMUX();
  for (const int signal_number : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    std::ofstream(dir / "busy.ics", std::ios::binary) << BusyCalendar();
    TmuxSession s("env -C " + ShellQuote(dir.path().string()) + " TZ=UTC " + ShellQuote(kVelm) +
                  " --events=busy.ics");
    ASSERT_TRUE(s.ok()) << s.error();
    ASSERT_TRUE(s.WaitForRow(11, " Month Number"));
    s.SendText("1");
    s.SendKeys({"Enter"});
    s.SendText("2026");
    s.SendKeys({"Enter", "Enter"});
    testing::SleepMs(100);
    ASSERT_EQ(kill(s.CommandPid(), signal_number), 0);
    // Far more than the second it may take; a run that placed every event
    // first, or never looked, would still be at it.
    ASSERT_TRUE(s.WaitForExit(std::chrono::milliseconds(5000)));
    EXPECT_EQ(s.ExitStatus(), 128 + signal_number);
    EXPECT_EQ(s.SttyAfter(), s.SttyBefore());
  }
}

}  // namespace
}  // namespace velm
