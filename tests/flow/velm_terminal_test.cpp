// The real velm binary in a pseudo-terminal, read back through tmux.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "support/tmux_session.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using testing::ShellQuote;
using testing::TmuxSession;

const std::string kVelm = std::string(VELM_BINARY_DIR) + "/velm";

class VelmTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VELM_REQUIRE_TMUX();
    ASSERT_TRUE(dir_.ok());
  }

  // Starts velm in the scratch folder, with the redirections given and the
  // environment changed by env's options (-u NAME, NAME=VALUE).
  std::unique_ptr<TmuxSession> Start(const std::string& redirections = "",
                                     const std::string& environment = "") {
    auto session =
        std::make_unique<TmuxSession>("env -C " + ShellQuote(dir_.path().string()) + " " +
                                      environment + " " + ShellQuote(kVelm) + redirections);
    EXPECT_TRUE(session->ok()) << session->error();
    return session;
  }
  // Starts an interactive shell with job control in the scratch folder and
  // waits for its first prompt, "$ ".
  std::unique_ptr<TmuxSession> StartShell() {
    auto session = std::make_unique<TmuxSession>("env -C " + ShellQuote(dir_.path().string()) +
                                                 " PS1='$ ' bash --norc --noprofile -i");
    EXPECT_TRUE(session->ok()) << session->error();
    if (session->ok()) {
      EXPECT_TRUE(testing::WaitUntil([&] { return session->Row(1).rfind("$", 0) == 0; }));
    }
    return session;
  }
  std::string Read(const std::string& name) const { return dir_.Read(name); }

  testing::ScratchDir dir_{"velm-e2e"};
};

// Presses a key every 100 ms until the run ends: keys that come during the
// pause before the key wait are discarded. Returns whether it ended.
bool PressUntilExit(TmuxSession& s, const std::string& key) {
  for (int i = 0; i < 50; ++i) {
    s.SendKeys({key});
    if (s.WaitForExit(std::chrono::milliseconds(100))) return true;
  }
  return false;
}

// Answers the two number prompts, checking each prompt on row 11.
void AnswerMonthAndYear(TmuxSession& s, const std::string& month, const std::string& year) {
  ASSERT_TRUE(s.WaitForRow(11, " Month Number"));
  s.SendText(month);
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRow(11, " January of what year?"));
  s.SendText(year);
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRow(11, " Give the name\\path for VELM file for January of 2000"));
}

TEST_F(VelmTerminalTest, JanuaryTwoThousandFromBannerToClosingMessage) {
  auto s = Start();
  ASSERT_TRUE(s->ok());
  ASSERT_TRUE(s->WaitForRow(11, " Month Number"));
  EXPECT_EQ(s->Row(1), std::string(80, '*'));
  EXPECT_EQ(s->Row(3),
            "*          >>>>>>>>>>>>>>>>>>>>>MOBRILTON<<<<<<<<<<<<<<<<<<<<<<<<<"
            "             *");
  EXPECT_EQ(s->Row(9), std::string(80, '*'));
  EXPECT_EQ(s->Row(10), "");
  EXPECT_TRUE(s->WaitForCursor(12, 2));
  EXPECT_TRUE(s->CursorShown());

  // A refused month is asked again; the earlier answer is blanked.
  s->SendText("13");
  s->SendKeys({"Enter"});
  ASSERT_TRUE(s->WaitForRow(12, ""));
  ASSERT_TRUE(s->WaitForCursor(12, 2));
  EXPECT_EQ(s->Row(11), " Month Number");

  AnswerMonthAndYear(*s, "1", "2000");
  s->SendText("CAL.TXT");
  s->SendKeys({"Enter"});
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(s->ExitStatus(), 0);

  EXPECT_EQ(s->Row(1), std::string(10, ' ') + "January, 2000");
  EXPECT_EQ(s->Row(3), "Su    M   Tu    W   Th    F   Sa");
  EXPECT_EQ(s->Row(5), std::string(30, ' ') + " 1");
  EXPECT_EQ(s->Row(10), "30   31");
  EXPECT_EQ(s->Row(12), "Day by day for January 2000");
  EXPECT_EQ(s->Row(13), "Sa 1 --");
  EXPECT_EQ(s->Row(19), "     .... A VELM PIM FORM LIKE THIS");
  EXPECT_EQ(s->Row(20), "          WAS WRITTEN TO A FILE");
  EXPECT_EQ(s->Row(21), "          CALLED CAL.TXT");
  EXPECT_EQ(s->Row(22), "");
  EXPECT_EQ(s->Cursor(), std::make_pair(23, 1));
  EXPECT_EQ(s->SttyAfter(), s->SttyBefore());

  const std::string file = Read("CAL.TXT");
  ASSERT_EQ(file.size(), 662u);
  EXPECT_EQ(file.substr(267, 29), "Day by day for January 2000\r\n");

  // The same answers through redirected input and output give the same file.
  const testing::CommandResult redirected =
      testing::RunCommand({"sh", "-c",
                           "cd " + ShellQuote(dir_.path().string()) +
                               " && printf '1\\r2000\\rOUT.TXT\\r' | " + ShellQuote(kVelm)});
  EXPECT_EQ(redirected.status, 0);
  EXPECT_EQ(Read("OUT.TXT"), file);
}

// Page options shape the file; the screen echoes the text layout of the
// same page with the chosen week start, above the closing message.
TEST_F(VelmTerminalTest, PageOptionsShapeTheFileAndTheEchoShowsTheWeekStart) {
  auto s = Start(" --format=markdown --monday --week-numbers '--body=- [ ] '");
  ASSERT_TRUE(s->ok());
  AnswerMonthAndYear(*s, "1", "2000");
  s->SendText("PAGE.MD");
  s->SendKeys({"Enter"});
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(s->ExitStatus(), 0);
  EXPECT_EQ(s->Row(1), std::string(10, ' ') + "January, 2000");
  EXPECT_EQ(s->Row(3), " M   Tu    W   Th    F   Sa   Su");
  EXPECT_EQ(s->Row(5), std::string(25, ' ') + " 1    2");
  EXPECT_EQ(s->Row(6), " 3    4    5    6    7    8    9");
  EXPECT_EQ(s->Row(10), "31");
  EXPECT_EQ(s->Row(12), "Day by day for January 2000");
  EXPECT_EQ(s->Row(13), "Sa 1 --");
  EXPECT_EQ(s->Row(14), "Su 2 --");
  EXPECT_EQ(s->Row(15), "");
  EXPECT_EQ(s->Row(21), "          CALLED PAGE.MD");
  EXPECT_EQ(s->SttyAfter(), s->SttyBefore());
  const std::string file = Read("PAGE.MD");
  EXPECT_TRUE(file.starts_with("# January 2000\n\n| Wk |")) << file;
  EXPECT_NE(file.find("\n## <a id=\"Day-2000-01-01\"></a>Saturday, 1 January 2000\n\nWeek 52\n\n"
                      "- [ ] \n"),
            std::string::npos)
      << file;
}

TEST_F(VelmTerminalTest, EmptyFileNameReportsWaitsForANewKeyAndCreatesNothing) {
  auto s = Start();
  ASSERT_TRUE(s->ok());
  AnswerMonthAndYear(*s, "1", "2000");
  s->SendKeys({"Enter", "Enter"});  // the second Enter is type-ahead, discarded
  ASSERT_TRUE(s->WaitForRow(15, "Hit any key to return to system"));
  EXPECT_EQ(s->Row(13), "Bad file name or number in module VELM2    at address 0F5C:0501");
  EXPECT_EQ(s->Row(14), "");
  testing::SleepMs(600);
  EXPECT_FALSE(s->ExitStatus().has_value()) << "type-ahead answered the key wait";
  ASSERT_TRUE(PressUntilExit(*s, "Left"));  // an escape sequence is one key
  EXPECT_EQ(s->ExitStatus(), 1);
  EXPECT_EQ(s->Cursor(), std::make_pair(16, 1));
  EXPECT_EQ(s->SttyAfter(), s->SttyBefore());
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(VelmTerminalTest, ThirtyNineNinesOverflowBeforeTheRangeTest) {
  auto s = Start();
  ASSERT_TRUE(s->ok());
  ASSERT_TRUE(s->WaitForRow(11, " Month Number"));
  s->SendText(std::string(39, '9'));
  s->SendKeys({"Enter"});
  ASSERT_TRUE(s->WaitForRow(15, "Hit any key to return to system"));
  EXPECT_EQ(s->Row(13).substr(0, 28), "Overflow in module VELM2    ");
  ASSERT_TRUE(PressUntilExit(*s, "x"));
  EXPECT_EQ(s->ExitStatus(), 1);
  EXPECT_EQ(s->SttyAfter(), s->SttyBefore());
}

TEST_F(VelmTerminalTest, CtrlCIsAKeyThatChangesNothing) {
  auto s = Start();
  ASSERT_TRUE(s->ok());
  ASSERT_TRUE(s->WaitForRow(11, " Month Number"));
  s->SendText("1");
  s->SendKeys({"C-c", "C-\\", "C-z"});
  s->SendText("2");
  ASSERT_TRUE(s->WaitForRow(12, " 12"));
  EXPECT_FALSE(s->ExitStatus().has_value());
}

// Waits until the recorded output holds the restore sequence, the last bytes
// velm writes, and returns how many bells it holds.
long BellsWhenDone(const TmuxSession& s) {
  EXPECT_TRUE(testing::WaitUntil(
      [&] { return s.RecordedOutput().find("\x1b[?25h\x1b[?7h") != std::string::npos; }));
  const std::string out = s.RecordedOutput();
  return std::count(out.begin(), out.end(), '\a');
}

// The first Ctrl-C is a refused key with its bell; a second one pressed
// straight after it ends the run as an interrupt does: status 130, the
// terminal restored, the screen left as it was, no file.
TEST_F(VelmTerminalTest, SecondCtrlCInARowEndsTheRunAsAnInterrupt) {
  struct Case {
    const char* name;
    int answered;  // prompts answered first: month 1, year 2000
    const char* typed;
    const char* field;  // row 12 when the run has ended
    bool apart;         // the first Ctrl-C is taken before the second is sent
  };
  for (const Case& c :
       {Case{"month, apart", 0, "1", " 1", true}, Case{"year, together", 1, "20", " 20", false},
        Case{"file name, together", 2, "CAL.TXT", " CAL.TXT", false}}) {
    SCOPED_TRACE(c.name);
    auto s = Start();
    ASSERT_TRUE(s->ok());
    ASSERT_TRUE(s->WaitForRow(11, " Month Number"));
    if (c.answered >= 1) {
      s->SendText("1");
      s->SendKeys({"Enter"});
      ASSERT_TRUE(s->WaitForRow(11, " January of what year?"));
    }
    if (c.answered >= 2) {
      s->SendText("2000");
      s->SendKeys({"Enter"});
      ASSERT_TRUE(s->WaitForRow(11, " Give the name\\path for VELM file for January of 2000"));
    }
    s->SendText(c.typed);
    ASSERT_TRUE(s->WaitForRow(12, c.field));
    ASSERT_TRUE(s->RecordOutput());
    if (c.apart) {
      s->SendKeys({"C-c"});
      ASSERT_TRUE(testing::WaitUntil([&] {
        return s->RecordedOutput().find('\a') != std::string::npos;
      })) << ::testing::PrintToString(s->RecordedOutput());
      testing::SleepMs(100);
      EXPECT_FALSE(s->ExitStatus().has_value()) << "the first Ctrl-C ended the run";
      s->SendKeys({"C-c"});
    } else {
      s->SendKeys({"C-c", "C-c"});
    }
    ASSERT_TRUE(s->WaitForExit());
    EXPECT_EQ(s->ExitStatus(), 128 + SIGINT);
    EXPECT_EQ(s->SttyAfter(), s->SttyBefore());
    EXPECT_EQ(BellsWhenDone(*s), 1);
    EXPECT_EQ(s->Row(1), std::string(80, '*'));  // nothing erased
    EXPECT_EQ(s->Row(12), c.field);
    EXPECT_TRUE(fs::is_empty(dir_.path()));
  }
}

// Left split after its Esc, the rest 150 ms late: it joins the Esc within
// the Esc delay (ESCDELAY, at most 1000 ms) and moves the cursor, so the 1
// typed next overwrites the 5; beyond the delay the Esc ends the field with
// the answer 5 and the rest lands in the year field.
TEST_F(VelmTerminalTest, EscDelayDecidesWhetherALateArrowJoinsItsEsc) {
  struct Case {
    const char* environment;
    bool joins;
  };
  for (const Case& c :
       {Case{"-u ESCDELAY", false}, Case{"ESCDELAY=1000", true}, Case{"ESCDELAY=99999", true},
        Case{"ESCDELAY=abc", false}, Case{"ESCDELAY=20", false}}) {
    SCOPED_TRACE(c.environment);
    auto s = Start("", c.environment);
    ASSERT_TRUE(s->ok());
    ASSERT_TRUE(s->WaitForRow(11, " Month Number"));
    s->SendText("5");
    ASSERT_TRUE(s->WaitForRow(12, " 5"));
    s->SendBytes("\x1b");
    testing::SleepMs(150);
    s->SendBytes("[D");
    s->SendText("1");
    s->SendKeys({"Enter"});
    EXPECT_TRUE(s->WaitForRow(11, c.joins ? " January of what year?" : " May of what year?"))
        << s->Row(11);
  }
}

// Any key between two Ctrl-C keeps both ordinary refused keys, whatever
// field the second comes in.
TEST_F(VelmTerminalTest, CtrlCWithAKeyBetweenStaysAnOrdinaryKey) {
  auto s = Start();
  ASSERT_TRUE(s->ok());
  ASSERT_TRUE(s->WaitForRow(11, " Month Number"));
  ASSERT_TRUE(s->RecordOutput());
  s->SendKeys({"C-c", "1", "C-c", "Left", "C-c", "Right", "Enter", "C-c"});
  ASSERT_TRUE(s->WaitForRow(11, " January of what year?"));
  s->SendText("2000");
  s->SendKeys({"C-c", "Enter"});
  ASSERT_TRUE(s->WaitForRow(11, " Give the name\\path for VELM file for January of 2000"));
  EXPECT_FALSE(s->ExitStatus().has_value());
  s->SendText("CAL.TXT");
  s->SendKeys({"Enter"});
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(s->ExitStatus(), 0);
  EXPECT_EQ(BellsWhenDone(*s), 5);
  EXPECT_TRUE(fs::exists(dir_ / "CAL.TXT"));
}

TEST_F(VelmTerminalTest, NoKeyWaitWhenEitherEndIsRedirected) {
  {
    std::ofstream(dir_ / "answers", std::ios::binary) << "1\r2000\r\r";
    auto s = Start(" < " + ShellQuote(dir_ / "answers"));
    ASSERT_TRUE(s->ok());
    ASSERT_TRUE(s->WaitForExit());
    EXPECT_EQ(s->ExitStatus(), 1);
    EXPECT_EQ(s->Row(13), "Bad file name or number in module VELM2    at address 0F5C:0501");
    EXPECT_EQ(s->Row(15), "");
    EXPECT_EQ(s->SttyAfter(), s->SttyBefore());
  }
  {
    auto s = Start(" > " + ShellQuote(dir_ / "screen.txt"));
    ASSERT_TRUE(s->ok());
    testing::SleepMs(200);
    s->SendText("1");
    s->SendKeys({"Enter"});
    s->SendText("2000");
    s->SendKeys({"Enter", "Enter"});
    ASSERT_TRUE(s->WaitForExit());
    EXPECT_EQ(s->ExitStatus(), 1);
    EXPECT_EQ(s->SttyAfter(), s->SttyBefore());
    const std::string screen = Read("screen.txt");
    EXPECT_NE(
        screen.find("\r\nBad file name or number in module VELM2    at address 0F5C:0501\r\n"),
        std::string::npos);
    EXPECT_EQ(screen.find("Hit any key"), std::string::npos);
  }
}

TEST_F(VelmTerminalTest, SignalsFromOutsideRestoreTheTerminal) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    auto s = Start();
    ASSERT_TRUE(s->ok());
    ASSERT_TRUE(s->WaitForRow(11, " Month Number"));
    ASSERT_EQ(kill(s->CommandPid(), signal_number), 0);
    ASSERT_TRUE(s->WaitForExit());
    EXPECT_EQ(s->ExitStatus(), 128 + signal_number);
    EXPECT_EQ(s->SttyAfter(), s->SttyBefore());
    EXPECT_EQ(s->Row(1), std::string(80, '*'));  // nothing erased
  }
}

// A hang-up ignored when velm started (nohup) stays ignored in the dialogue
// too: the run goes on, and another request still ends it.
TEST_F(VelmTerminalTest, AnInheritedIgnoredHangUpLeavesTheDialogueRunning) {
  auto s = Start("", "--ignore-signal=HUP");
  ASSERT_TRUE(s->ok());
  ASSERT_TRUE(s->WaitForRow(11, " Month Number"));
  ASSERT_EQ(kill(s->CommandPid(), SIGHUP), 0);
  EXPECT_FALSE(s->WaitForExit(std::chrono::milliseconds(500)));
  s->SendText("1");
  s->SendKeys({"Enter"});
  ASSERT_TRUE(s->WaitForRow(11, " January of what year?"));
  ASSERT_EQ(kill(s->CommandPid(), SIGTERM), 0);
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(s->ExitStatus(), 128 + SIGTERM);
  EXPECT_EQ(s->SttyAfter(), s->SttyBefore());
}

// Returns the state letter of a process (R, S, T, Z, ...), or 0 when it is
// gone.
char ProcessState(pid_t pid) {
  const std::string stat = testing::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size() ? '\0' : stat[name_end + 2];
}

// velm as a job of an interactive shell, stopped from outside. A stopped
// process takes no signal but SIGKILL until it is continued (the kernel keeps
// them for it till then); the shell's kill continues a stopped job after
// SIGTERM and SIGHUP, and SIGINT is followed by SIGCONT here. However it is
// continued, also from the background, the signal must end it at once: the
// shell reports the job killed by that signal (its status 128 + n), with the
// shell's terminal settings back, the cursor shown and autowrap on.
TEST_F(VelmTerminalTest, AStoppedJobEndsAtOnceOnATerminatingSignal) {
  struct Case {
    std::vector<std::string> lines;  // typed at the shell's prompt after the stop
    int signal_number;
  };
  const std::vector<Case> cases = {
      {{"kill %1"}, SIGTERM},
      {{"kill -HUP %1"}, SIGHUP},
      {{"kill -INT %1; kill -CONT %1"}, SIGINT},
      {{"bg", "kill %1"}, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    const auto shell = StartShell();
    ASSERT_TRUE(shell->ok());
    TmuxSession& s = *shell;
    s.SendText("stty -g > stty-before; " + kVelm + "\r");
    ASSERT_TRUE(s.WaitForRow(11, " Month Number"));
    pid_t velm = -1;
    ASSERT_TRUE(
        testing::WaitUntil([&] { return (velm = TmuxSession::ChildOf(s.CommandPid())) > 0; }));
    const auto stopped = [&] { return ProcessState(velm) == 'T'; };
    ASSERT_EQ(kill(velm, SIGTSTP), 0);
    ASSERT_TRUE(testing::WaitUntil(stopped));
    for (const std::string& line : c.lines) {
      ASSERT_TRUE(testing::WaitUntil([&] { return s.Row(s.Cursor().first) == "$"; }));
      s.SendText(line + "\r");
      if (&line != &c.lines.back()) {
        // bg says "[1]+ ... &"; continued in the background, velm stops
        // again at its terminal.
        ASSERT_TRUE(testing::WaitUntil([&] {
          const std::vector<std::string> screen = s.Screen();
          return std::any_of(screen.begin(), screen.end(), [](const std::string& row) {
            return row.size() > 2 && row.compare(row.size() - 2, 2, " &") == 0;
          });
        }));
        testing::SleepMs(100);
        ASSERT_TRUE(testing::WaitUntil(stopped));
      }
    }
    const bool ended = testing::WaitUntil([&] {
      const char state = ProcessState(velm);
      return state == '\0' || state == 'Z';  // gone, or ended and not yet reaped
    });
    EXPECT_TRUE(ended) << "velm is still there, state " << ProcessState(velm);
    if (!ended) kill(velm, SIGKILL);
    // The shell reports the job's end before the next command runs.
    s.SendText("stty -g > stty-after\r");
    EXPECT_TRUE(testing::WaitUntil([&] { return !Read("stty-after").empty(); }));
    const std::vector<std::string> screen = s.Screen();
    const std::string notice = std::string("[1]+  ") + strsignal(c.signal_number);
    EXPECT_TRUE(std::any_of(screen.begin(), screen.end(),
                            [&](const std::string& row) { return row.rfind(notice, 0) == 0; }))
        << "no \"" << notice << "\" on the screen";
    EXPECT_EQ(Read("stty-after"), Read("stty-before"));
    EXPECT_TRUE(s.CursorShown());
    EXPECT_TRUE(s.WrapOn());
    fs::remove(dir_ / "stty-before");
    fs::remove(dir_ / "stty-after");
  }
}

// A paste that answers the key wait brings more than the one key: the rest
// is discarded with the key wait, so the shell that reads the terminal next
// never runs it. The paste is longer than one read of the key wait.
TEST_F(VelmTerminalTest, APasteThatAnswersTheKeyWaitDoesNotReachTheShell) {
  const auto shell = StartShell();
  ASSERT_TRUE(shell->ok());
  TmuxSession& s = *shell;
  s.SendText(kVelm + "\r");
  AnswerMonthAndYear(s, "1", "2000");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRow(15, "Hit any key to return to system"));
  testing::SleepMs(600);  // past the pause that discards type-ahead
  s.SendBytes("x" + std::string(100, ' ') + "\recho LEAKED\r");
  // Whatever the shell was given runs before this line does.
  ASSERT_TRUE(testing::WaitUntil([&] { return s.Row(s.Cursor().first) == "$"; }));
  s.SendText("echo \"mark $((6 * 7))\"\r");
  ASSERT_TRUE(testing::WaitUntil([&] {
    const std::vector<std::string> screen = s.Screen();
    return std::find(screen.begin(), screen.end(), "mark 42") != screen.end();
  }));
  const std::vector<std::string> screen = s.Screen();
  EXPECT_EQ(std::count(screen.begin(), screen.end(), "LEAKED"), 0)
      << "the rest of the paste ran in the shell";
}

// In a window of fewer rows than the screen, the closing message and the
// model's cursor lie partly below it: the shell's prompt must still come on
// a line of its own, right below the last text the window shows (scrolled up
// one line when that is its bottom row). Each case names that text.
TEST_F(VelmTerminalTest, TheCursorEndsBelowTheLastTextInASmallWindow) {
  struct Case {
    testing::PaneSize size;
    std::string last_text;
  };
  const Case cases[] = {
      {{60, 20}, "          WAS WRITTEN TO A FILE"},
      {{40, 10}, "30   31"},
      {{80, 22}, "          CALLED CAL.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.columns) + "x" + std::to_string(c.size.rows));
    TmuxSession s("env -C " + ShellQuote(dir_.path().string()) + " " + ShellQuote(kVelm), c.size);
    ASSERT_TRUE(s.ok()) << s.error();
    // The answers typed ahead once the banner shows (the terminal is raw).
    ASSERT_TRUE(s.WaitForRow(1, std::string(static_cast<std::size_t>(c.size.columns), '*')));
    s.SendBytes("1\r2000\rCAL.TXT\r");
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_EQ(s.ExitStatus(), 0);
    const std::vector<std::string> screen = s.Screen();
    const auto [row, column] = s.Cursor();
    EXPECT_EQ(column, 1);
    ASSERT_GE(row, 2);
    ASSERT_LE(row, static_cast<int>(screen.size()));
    EXPECT_EQ(screen[static_cast<std::size_t>(row - 2)], c.last_text);
    for (std::size_t r = static_cast<std::size_t>(row - 1); r < screen.size(); ++r) {
      EXPECT_EQ(screen[r], "") << "row " << r + 1 << " below the cursor";
    }
    fs::remove(dir_ / "CAL.TXT");
  }
}

// Redirected input that runs out ends the run with its own message.
TEST_F(VelmTerminalTest, RedirectedInputEndingEarly) {
  const testing::CommandResult r =
      testing::RunCommand({"sh", "-c",
                           "cd " + ShellQuote(dir_.path().string()) + " && printf '1\\r20' | " +
                               ShellQuote(kVelm) + " 2>err.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Read("err.txt"), "velm: input ended before the dialogue was complete\n");
  EXPECT_NE(r.out.find("January of what year?\r\n"), std::string::npos);
}

// Redirected input is not typed: every byte is a key, and Ctrl-C bytes in a
// row are refused one by one.
TEST_F(VelmTerminalTest, RedirectedCtrlCBytesInARowAreOrdinaryKeys) {
  const testing::CommandResult r = testing::RunCommand(
      {"sh", "-c",
       "cd " + ShellQuote(dir_.path().string()) +
           " && printf '1\\003\\003\\r2000\\rCAL.TXT\\r' | " + ShellQuote(kVelm)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\a'), 2);
  EXPECT_TRUE(fs::exists(dir_ / "CAL.TXT"));
}

// A file size limit makes the host take only part of a block: the run
// reports "Disk full" instead of being killed by the limit's signal, and the
// file keeps the bytes the host took.
TEST_F(VelmTerminalTest, FileSizeLimitIsDiskFull) {
  if (testing::RunCommand({"prlimit", "--fsize=400", "true"}).status != 0) {
    GTEST_SKIP() << "prlimit unusable";
  }
  const auto run = [&](const std::string& limit, const std::string& name) {
    return testing::RunCommand({"sh", "-c",
                                "cd " + ShellQuote(dir_.path().string()) +
                                    " && printf '1\\r2000\\r" + name + "\\r' | " + limit +
                                    ShellQuote(kVelm)});
  };
  ASSERT_EQ(run("", "FULL.TXT").status, 0);
  const testing::CommandResult r = run("prlimit --fsize=400 ", "CAL.TXT");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\r\nDisk full in module VELM2    at address 0F5C:050D\r\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(Read("CAL.TXT"), Read("FULL.TXT").substr(0, 400));
}

// A full disk at the last write-out, on the terminal: the report comes below
// the closing message at row 24, and every line end there scrolls the
// terminal as it scrolls the model.
TEST_F(VelmTerminalTest, AReportAtTheBottomScrollsTheScreen) {
  if (testing::RunCommand({"prlimit", "--fsize=600", "true"}).status != 0) {
    GTEST_SKIP() << "prlimit unusable";
  }
  // The first 512-byte block fits; the rest of the 662 bytes does not.
  auto s = std::make_unique<TmuxSession>(
      "prlimit --fsize=600 env -C " + ShellQuote(dir_.path().string()) + " " + ShellQuote(kVelm));
  ASSERT_TRUE(s->ok()) << s->error();
  AnswerMonthAndYear(*s, "1", "2000");
  s->SendText("CAL.TXT");
  s->SendKeys({"Enter"});
  ASSERT_TRUE(s->WaitForRow(24, "Hit any key to return to system"));
  ASSERT_TRUE(PressUntilExit(*s, "Enter"));
  EXPECT_EQ(s->ExitStatus(), 1);
  // Three line ends on row 24 (after the report, before and after the key
  // wait) moved everything up three rows.
  EXPECT_EQ(s->Row(16), "     .... A VELM PIM FORM LIKE THIS");
  EXPECT_EQ(s->Row(18), "          CALLED CAL.TXT");
  EXPECT_EQ(s->Row(19), "");
  EXPECT_EQ(s->Row(21), "Disk full in module VELM2    at address 0F5C:050D");
  EXPECT_EQ(s->Row(22), "");
  EXPECT_EQ(s->Row(23), "Hit any key to return to system");
  EXPECT_EQ(s->Cursor(), std::make_pair(24, 1));
  EXPECT_EQ(s->SttyAfter(), s->SttyBefore());
  EXPECT_EQ(Read("CAL.TXT").size(), 600u);
}

}  // namespace
}  // namespace velm
