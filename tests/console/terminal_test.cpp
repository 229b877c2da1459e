// The terminal backend through real terminals: the edit driver in a tmux pane
// read back with capture-pane, with its standard input and output redirected
// to files and pipes, and the backend itself on a pseudo-terminal pair opened
// here, whose far side shows the exact bytes sent.
#include "console/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "errors/errors.h"
#include "support/scratch.h"
#include "support/tmux_session.h"

namespace velm {
namespace {

using testing::RunCommand;
using testing::TmuxSession;
using testing::WaitUntil;

const std::string kDriver = std::string(VELM_BINARY_DIR) + "/tests/edit_driver_tool";
const std::string kLabel = " Type and press Enter:";

// Row 12 as shown for a field whose buffer starts with text.
std::string FieldRow(const std::string& text) { return " " + text; }

// Starts the driver in a pane and waits until it waits at the field.
void WaitReady(const TmuxSession& session) {
  ASSERT_TRUE(session.ok()) << session.error();
  ASSERT_TRUE(session.WaitForRow(11, kLabel)) << "row 11: " << session.Row(11);
  ASSERT_TRUE(session.WaitForCursor(12, 2));
}

// ---------------------------------------------------------------------------
// In a tmux pane.

TEST(TerminalInPane, TypedTextAppearsAtTheFieldWithTheCursorOnIt) {
  VELM_REQUIRE_TMUX();
  TmuxSession session(kDriver);
  WaitReady(session);
  EXPECT_TRUE(session.CursorShown());
  EXPECT_FALSE(session.WrapOn());
  // The corners of the grid, and nothing wrapped or scrolled by the
  // character written into column 80.
  EXPECT_EQ(session.Row(1), std::string(76, ' ') + "EDGE");
  EXPECT_EQ(session.Row(2), "");
  EXPECT_EQ(session.Row(25), "BOTTOM");

  session.SendText("Hello, World");
  EXPECT_TRUE(session.WaitForRow(12, FieldRow("Hello, World")));
  EXPECT_TRUE(session.WaitForCursor(12, 14));
  EXPECT_TRUE(session.CursorShown());

  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 0);
  EXPECT_EQ(session.Row(14), " [Hello, World]");
  EXPECT_EQ(session.Row(12), FieldRow("Hello, World"));
  EXPECT_EQ(session.Row(11), kLabel);
}

TEST(TerminalInPane, LoneEscEndsTheFieldOnceItsTimeRunsOut) {
  VELM_REQUIRE_TMUX();
  TmuxSession session(kDriver);
  WaitReady(session);
  session.SendText("ab");
  ASSERT_TRUE(session.WaitForRow(12, FieldRow("ab")));
  // Nothing follows the Esc: only the wait's timeout can turn it into a key.
  session.SendBytes("\x1b");
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.Row(14), " [ab]");
  EXPECT_EQ(session.ExitStatus(), 0);
}

// The editing keys as each terminal family sends them.
struct Family {
  const char* name;
  std::string left, right, home, end, del, backspace;
};

TEST(TerminalInPane, EditingKeysOfEveryTerminalFamily) {
  VELM_REQUIRE_TMUX();
  const std::vector<Family> families = {
      {"xterm CSI", "\x1b[D", "\x1b[C", "\x1b[H", "\x1b[F", "\x1b[3~", "\x7f"},
      {"xterm SS3", "\x1bOD", "\x1bOC", "\x1bOH", "\x1bOF", "\x1b[3~", "\x7f"},
      {"VT220", "\x1b[D", "\x1b[C", "\x1b[1~", "\x1b[4~", "\x1b[3~", "\x08"},
      {"rxvt", "\x1b[D", "\x1b[C", "\x1b[7~", "\x1b[8~", "\x1b[3~", "\x08"},
      {"Linux console", "\x1b[D", "\x1b[C", "\x1b[1~", "\x1b[4~", "\x1b[3~", "\x7f"},
      {"tmux key names", "", "", "", "", "", ""},
  };
  for (const Family& family : families) {
    SCOPED_TRACE(family.name);
    TmuxSession session(kDriver);
    WaitReady(session);
    if (HasFatalFailure()) return;
    const bool named = family.left.empty();
    const auto press = [&](const std::string& bytes, const std::string& name) {
      if (named) {
        session.SendKeys({name});
      } else {
        session.SendBytes(bytes);
      }
    };
    // Each step: the key, then row 12 and the cursor column it leads to.
    struct Step {
      std::string what;
      std::function<void()> send;
      std::string row;
      int column;
    };
    const std::string last_cell = "b d" + std::string(50, ' ') + "z";
    const std::vector<Step> steps = {
        {"type abcd", [&] { session.SendText("abcd"); }, FieldRow("abcd"), 6},
        {"Left", [&] { press(family.left, "Left"); }, FieldRow("abcd"), 5},
        {"Left", [&] { press(family.left, "Left"); }, FieldRow("abcd"), 4},
        {"Del", [&] { press(family.del, "DC"); }, FieldRow("abd"), 4},
        {"Home", [&] { press(family.home, "Home"); }, FieldRow("abd"), 2},
        {"Right", [&] { press(family.right, "Right"); }, FieldRow("abd"), 3},
        // Only the character under the cursor moves left, over the 'a'.
        {"Backspace", [&] { press(family.backspace, "BSpace"); }, FieldRow("b d"), 2},
        {"End", [&] { press(family.end, "End"); }, FieldRow("b d"), 55},
        {"type z in the last cell", [&] { session.SendText("z"); }, FieldRow(last_cell), 55},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.send();
      EXPECT_TRUE(session.WaitForRow(12, step.row)) << "row 12: [" << session.Row(12) << "]";
      EXPECT_TRUE(session.WaitForCursor(12, step.column))
          << "cursor column " << session.Cursor().second;
    }
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.Row(14), " [" + last_cell + "]");
  }
}

TEST(TerminalInPane, BreakSuspendAndFlowControlKeysAreOrdinaryKeys) {
  VELM_REQUIRE_TMUX();
  TmuxSession session(kDriver);
  WaitReady(session);
  // Ctrl-C, Ctrl-\, Ctrl-Z, Ctrl-Q, Ctrl-S: keys the field refuses with the
  // bell. As signals they would end or stop the run; as flow control Ctrl-S
  // would hold back all further output.
  session.SendBytes("\x03\x1c\x1a\x11\x13");
  session.SendText("ok");
  EXPECT_TRUE(session.WaitForRow(12, FieldRow("ok")));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 0);
  EXPECT_EQ(session.Row(14), " [ok]");
}

struct Ending {
  const char* name;
  int signal_number;  // 0: Enter
  int status;
  std::pair<int, int> cursor;  // where the model leaves it
};

TEST(TerminalInPane, EveryEndingRestoresTheTerminalAndKeepsTheScreen) {
  VELM_REQUIRE_TMUX();
  const Ending endings[] = {
      {"Enter", 0, 0, {14, 5}},
      {"SIGTERM", SIGTERM, 128 + 15, {12, 3}},
      {"SIGHUP", SIGHUP, 128 + 1, {12, 3}},
      {"SIGINT", SIGINT, 128 + 2, {12, 3}},
      {"SIGQUIT", SIGQUIT, 128 + 3, {12, 3}},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    TmuxSession session(kDriver);
    WaitReady(session);
    if (HasFatalFailure()) return;
    const std::string before = session.SttyBefore();
    ASSERT_FALSE(before.empty());
    EXPECT_NE(session.SttyNow(), before) << "the run's settings differ from the shell's";
    session.SendText("x");
    ASSERT_TRUE(session.WaitForRow(12, FieldRow("x")));
    if (ending.signal_number == 0) {
      session.SendKeys({"Enter"});
    } else {
      ASSERT_EQ(kill(session.CommandPid(), ending.signal_number), 0);
    }
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.ExitStatus(), ending.status);
    EXPECT_EQ(session.SttyAfter(), before);
    EXPECT_TRUE(session.WrapOn());
    // Nothing erased: the label and the field stay as they were.
    EXPECT_EQ(session.Row(11), kLabel);
    EXPECT_EQ(session.Row(12), FieldRow("x"));
    EXPECT_EQ(session.Cursor(), ending.cursor);
  }
}

// Returns the distinct printable characters used to fill a field.
std::string Distinct(std::size_t n) {
  const std::string pool = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  return pool.substr(0, n);
}

TEST(TerminalInPane, SmallerWindowShowsOnlyWhatFitsAndAResizeRepaints) {
  VELM_REQUIRE_TMUX();
  TmuxSession session(kDriver, {40, 20});
  WaitReady(session);
  // The corners at column 77 and row 25 lie outside: nothing of them may be
  // drawn (clamped onto column 40 or row 20).
  EXPECT_EQ(session.Row(1), "");
  EXPECT_EQ(session.Row(20), "");
  EXPECT_EQ(session.Screen().size(), 20u);

  const std::string typed = Distinct(45);  // field columns 2 to 46
  session.SendText(typed);
  EXPECT_TRUE(session.WaitForRow(12, " " + typed.substr(0, 39)));
  // The model's cursor (column 47) lies outside the window: not shown.
  EXPECT_TRUE(WaitUntil([&] { return !session.CursorShown(); }));
  for (int i = 0; i < 8; ++i) session.SendKeys({"Left"});
  EXPECT_TRUE(session.WaitForCursor(12, 39));
  EXPECT_TRUE(session.CursorShown());
  EXPECT_EQ(session.Row(12), " " + typed.substr(0, 39));

  ASSERT_TRUE(session.Resize({80, 25}));
  EXPECT_TRUE(session.WaitForRow(12, " " + typed));
  EXPECT_TRUE(session.WaitForRow(1, std::string(76, ' ') + "EDGE"));
  EXPECT_TRUE(session.WaitForRow(25, "BOTTOM"));
  EXPECT_TRUE(session.WaitForCursor(12, 39));

  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 0);
  EXPECT_EQ(session.Row(14), " [" + typed + "]");
}

TEST(TerminalInPane, ForeignOutputIsRepaintedAwayAfterAStopFromOutside) {
  VELM_REQUIRE_TMUX();
  // The pane's process is alone in an orphaned process group, where a stop
  // signal does not stop; the run still restores, sets its settings again
  // and repaints in full.
  TmuxSession session(kDriver);
  WaitReady(session);
  session.SendText("ab");
  ASSERT_TRUE(session.WaitForRow(12, FieldRow("ab")));
  ASSERT_TRUE(session.WriteToPane("\x1b[2J\x1b[12;2Hjunk"));
  ASSERT_TRUE(session.WaitForRow(12, " junk"));
  ASSERT_EQ(kill(session.CommandPid(), SIGTSTP), 0);
  EXPECT_TRUE(session.WaitForRow(12, FieldRow("ab")));
  EXPECT_TRUE(session.WaitForRow(11, kLabel));
  session.SendText("c");
  EXPECT_TRUE(session.WaitForRow(12, FieldRow("abc")));
  EXPECT_NE(session.SttyNow(), session.SttyBefore());
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.Row(14), " [abc]");
  EXPECT_EQ(session.SttyAfter(), session.SttyBefore());
}

TEST(TerminalInPane, StoppedByAJobControlShellAndContinuedInTheForeground) {
  VELM_REQUIRE_TMUX();
  TmuxSession session("env PS1='$ ' bash --norc --noprofile -i");
  ASSERT_TRUE(session.ok()) << session.error();
  ASSERT_TRUE(WaitUntil([&] { return session.Row(1).rfind("$", 0) == 0; }));
  session.SendText(kDriver + "\r");
  WaitReady(session);
  session.SendText("x");
  ASSERT_TRUE(session.WaitForRow(12, FieldRow("x")));
  pid_t driver = -1;
  ASSERT_TRUE(WaitUntil([&] { return (driver = TmuxSession::ChildOf(session.CommandPid())) > 0; }));

  ASSERT_EQ(kill(driver, SIGTSTP), 0);
  // Stopped: the shell has the terminal back, with the cursor shown and
  // autowrap on, and says so below the field.
  EXPECT_TRUE(WaitUntil([&] {
    const auto rows = session.Screen();
    return std::any_of(rows.begin(), rows.end(),
                       [](const std::string& r) { return r.find("Stopped") != std::string::npos; });
  }));
  EXPECT_TRUE(session.CursorShown());
  EXPECT_TRUE(session.WrapOn());

  session.SendText("fg\r");
  // Continued: repainted in full (the shell's lines are gone) and raw again,
  // so a typed key reaches the field at once.
  EXPECT_TRUE(session.WaitForRow(11, kLabel));
  session.SendText("y");
  EXPECT_TRUE(session.WaitForRow(12, FieldRow("xy")));
  EXPECT_FALSE(session.WrapOn());
  for (const std::string& row : session.Screen()) EXPECT_EQ(row.find("Stopped"), std::string::npos);
  session.SendKeys({"Enter"});
  // The shell's prompt follows the result on its row.
  EXPECT_TRUE(WaitUntil([&] { return session.Row(14).rfind(" [xy]$", 0) == 0; }))
      << session.Row(14);
}

TEST(TerminalInPane, KeyWaitTakesOneWholeKeyAfterDiscardingTypeAhead) {
  VELM_REQUIRE_TMUX();
  TmuxSession session(kDriver + " 0 keywait");
  WaitReady(session);
  // "abc" is typed ahead before the key wait and must not count.
  session.SendText("done\rabc");
  ASSERT_TRUE(session.WaitForRow(16, " waiting"));
  // Left is three bytes and one key: none of them may reach the next poll.
  session.SendBytes("\x1b[D");
  ASSERT_TRUE(session.WaitForRow(16, " got key"));
  session.SendText("x");
  EXPECT_TRUE(session.WaitForRow(17, " next 120")) << session.Row(17);
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.Row(14), " [done]");
}

// ---------------------------------------------------------------------------
// Redirected standard input and output.

TEST(TerminalInPane, InputFromTheTerminalOutputToAFile) {
  VELM_REQUIRE_TMUX();
  TmuxSession probe("true");  // only for its directory
  ASSERT_TRUE(probe.ok()) << probe.error();
  const std::string out = probe.dir() + "/out.bin";
  TmuxSession session(kDriver + " > " + testing::ShellQuote(out));
  ASSERT_TRUE(session.ok()) << session.error();
  // The label goes to the file before the first wait for a key.
  ASSERT_TRUE(WaitUntil(
      [&] { return testing::ReadFile(out).find("Type and press Enter:") != std::string::npos; }));
  session.SendBytes("\x03");
  session.SendText("hi\r");
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 0);
  EXPECT_EQ(session.SttyAfter(), session.SttyBefore());
  const std::string bytes = testing::ReadFile(out);
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "[hi]");
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\a'), 1) << "the bell of Ctrl-C";
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << "no escape sequence in the file";
  // Not echoed: the pane shows nothing of what was typed.
  for (const std::string& row : session.Screen()) EXPECT_EQ(row, "");
}

TEST(TerminalInPane, InputFromAFileOutputToTheTerminal) {
  VELM_REQUIRE_TMUX();
  TmuxSession probe("true");
  ASSERT_TRUE(probe.ok()) << probe.error();
  const std::string in = probe.dir() + "/in.bin";
  std::ofstream(in, std::ios::binary) << "hello\r";
  TmuxSession session(kDriver + " < " + testing::ShellQuote(in));
  ASSERT_TRUE(session.ok()) << session.error();
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 0);
  EXPECT_EQ(session.Row(11), kLabel);
  EXPECT_EQ(session.Row(12), FieldRow("hello"));
  EXPECT_EQ(session.Row(14), " [hello]");
  EXPECT_EQ(session.SttyAfter(), session.SttyBefore());
  EXPECT_TRUE(session.WrapOn());
}

TEST(TerminalInPane, WaitingOnAPipeShowsTheScreenAndEndsOnASignal) {
  VELM_REQUIRE_TMUX();
  TmuxSession probe("true");
  ASSERT_TRUE(probe.ok()) << probe.error();
  const std::string fifo = probe.dir() + "/keys";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  TmuxSession session(kDriver + " < " + testing::ShellQuote(fifo));
  ASSERT_TRUE(session.ok()) << session.error();
  const int keys = open(fifo.c_str(), O_WRONLY);  // the pane's shell opens the other end
  ASSERT_GE(keys, 0);
  ASSERT_EQ(write(keys, "ab", 2), 2);
  // Blocked for the third byte, the screen is up to date.
  EXPECT_TRUE(session.WaitForRow(12, FieldRow("ab")));
  EXPECT_TRUE(session.WaitForRow(11, kLabel));
  ASSERT_EQ(kill(session.CommandPid(), SIGTERM), 0);
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 128 + 15);
  EXPECT_EQ(session.SttyAfter(), session.SttyBefore());
  close(keys);
}

// Runs the driver with standard input from in_path and standard output to
// out_path; returns its exit status (128 + n after signal n).
int RunDriver(const std::string& in_path, const std::string& out_path,
              std::vector<std::string> args = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    std::vector<char*> argv{const_cast<char*>(kDriver.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(kDriver.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class RedirectedBothWays : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  std::string Path(const char* name) const { return dir_ / name; }
  testing::ScratchDir dir_{"velm-redirect"};
};

TEST_F(RedirectedBothWays, EveryByteIsAKeyAndTheScreenTextGoesOut) {
  // 0, 255 and the line feed are keys too (refused with the bell each).
  const std::string input("ab\x00\xff\ncd\r", 8);
  std::ofstream(Path("in.bin"), std::ios::binary) << input;
  EXPECT_EQ(RunDriver(Path("in.bin"), Path("out.bin")), 0);
  const std::string bytes = testing::ReadFile(Path("out.bin"));
  // Positioning does nothing to redirected output: the texts follow each other.
  EXPECT_EQ(bytes.rfind("EDGEBOTTOMType and press Enter:", 0), 0u);
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "[abcd]");
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\a'), 3);
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
}

TEST_F(RedirectedBothWays, EndOfInputBeforeEnterEndsTheRun) {
  std::ofstream(Path("in.bin"), std::ios::binary) << "ab";
  EXPECT_EQ(RunDriver(Path("in.bin"), Path("out.bin")), 1);
  EXPECT_EQ(RunDriver("/dev/null", Path("out.bin")), 1);
}

TEST_F(RedirectedBothWays, InputFromAPipe) {
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(keys[0], 0);
    close(keys[1]);
    const int out = open(Path("out.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    execl(kDriver.c_str(), kDriver.c_str(), "1", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(keys[0]);
  // A numeric field: the letter is refused.
  ASSERT_EQ(write(keys[1], "1x2", 3), 3);
  testing::SleepMs(20);  // let the reader block once on the empty pipe
  ASSERT_EQ(write(keys[1], "3\r", 2), 2);
  close(keys[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string bytes = testing::ReadFile(Path("out.bin"));
  EXPECT_EQ(bytes.substr(bytes.size() - 5), "[123]");
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\a'), 1);
}

TEST_F(RedirectedBothWays, LostOutputEndsTheRunWithoutDyingOfSigpipe) {
  std::ofstream(Path("in.bin"), std::ios::binary) << "x\r";
  // /dev/full refuses every write.
  EXPECT_EQ(RunDriver(Path("in.bin"), "/dev/full"), 3);
  // A pipe nobody reads: EPIPE, not death by SIGPIPE (128 + 13).
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  close(out[0]);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(Path("in.bin").c_str(), O_RDONLY);
    dup2(in, 0);
    dup2(out[1], 1);
    execl(kDriver.c_str(), kDriver.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

// ---------------------------------------------------------------------------
// The backend on a pseudo-terminal pair: the far side reads the bytes sent.

class OnPseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_name_ = ptsname(master_);
    slave_ = open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
  }
  void TearDown() override {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  // Returns what the far side has received so far.
  std::string Received() const {
    std::string bytes;
    char buffer[4096];
    struct pollfd p {
      master_, POLLIN, 0
    };
    while (poll(&p, 1, 50) == 1 && (p.revents & POLLIN) != 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  bool SameSettings(const struct termios& a, const struct termios& b) const {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
  struct termios original_ {};
};

TEST_F(OnPseudoTerminal, FramesSendOnlyWhatChangedAndNoControlBytes) {
  Console console;
  Terminal terminal(slave_, slave_);
  terminal.Start(console);
  EXPECT_EQ(Received(), "\x1b[?7l\x1b[?25l");

  ClearScreen(console);
  SetCursor(console, 3, 5);
  ScreenWrite(console, std::string("A\x07\xc8"
                                   "B",
                                   4));
  terminal.Flush(console);
  const std::string first = Received();
  EXPECT_NE(first.find("A??B"), std::string::npos);
  EXPECT_EQ(first.find('\x07'), std::string::npos);
  EXPECT_EQ(first.find('\xc8'), std::string::npos);

  terminal.Flush(console);
  EXPECT_EQ(Received(), "") << "an unchanged model sends nothing";

  SetCursor(console, 3, 9, 1);
  terminal.Flush(console);
  EXPECT_EQ(Received(), "\x1b[?25h") << "the cursor already stands after the run";
  ScreenWrite(console, "C");
  SoundBell(console);
  terminal.Flush(console);
  EXPECT_EQ(Received(), "\aC");

  terminal.Restore();
  EXPECT_EQ(Received(), "\x1b[?25h\x1b[?7h");
  struct termios after {};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameSettings(after, original_));
  EXPECT_EQ(console.host, nullptr);
}

TEST_F(OnPseudoTerminal, LoneEscIsAKeyAfterTheTimeoutAndAHangUpEndsInput) {
  Console console;
  Terminal terminal(slave_, slave_);
  terminal.Start(console);
  ASSERT_EQ(write(master_, "\x1b", 1), 1);
  terminal.ReadKeys(console, true);
  ASSERT_EQ(console.keys.size(), 1u);
  EXPECT_EQ(console.keys.front(), "\x1b");
  console.keys.clear();

  ASSERT_EQ(write(master_, "\x1b[", 2), 2);  // half a sequence, then the far side goes
  close(master_);
  master_ = -1;
  alarm(10);  // a wait that does not see the hang-up would hang the test
  terminal.ReadKeys(console, true);
  alarm(0);
  EXPECT_TRUE(console.input_ended);
  EXPECT_THROW(WaitForKey(console), InputExhausted);
  terminal.Restore();
}

TEST_F(OnPseudoTerminal, SecondSignalRestoresInTheHandlerAndKills) {
  const pid_t pid = fork();
  if (pid == 0) {
    Console console;
    Terminal terminal(slave_, slave_);
    terminal.Start(console);
    raise(SIGTERM);  // recorded only
    if (PendingSignal() != SIGTERM) _exit(10);
    raise(SIGTERM);  // the run did not end: restore and die
    _exit(11);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(Received(), "\x1b[?7l\x1b[?25l\x1b[?25h\x1b[?7h");
  struct termios after {};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameSettings(after, original_));
}

TEST_F(OnPseudoTerminal, SetUpRefusedInAnOrphanedBackgroundGroup) {
  // A terminal's settings cannot be changed from a background process group
  // that is orphaned (tcsetattr fails with EIO): the driver is started so,
  // on the pair's far side as its controlling terminal, and must refuse.
  struct termios plain = original_;
  plain.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // the bytes as written
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &plain), 0);
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int hold[2];
  int report[2];
  ASSERT_EQ(pipe(hold), 0);
  ASSERT_EQ(pipe(report), 0);
  const pid_t leader = fork();
  if (leader == 0) {
    // The session leader keeps the terminal; its child starts the driver in
    // a group of its own and leaves, so the driver's parent becomes this
    // test process, outside the session.
    close(hold[1]);
    setsid();
    const int tty = open(slave_name_.c_str(), O_RDWR);
    if (tty < 0) _exit(20);
    int inner[2];
    if (pipe(inner) != 0) _exit(21);
    const pid_t middle = fork();
    if (middle == 0) {
      const pid_t driver = fork();
      if (driver == 0) {
        setpgid(0, 0);
        while (getppid() == middle) usleep(1000);
        dup2(tty, 0);
        dup2(tty, 1);
        testing::CloseFrom(3);
        signal(SIGTTOU, SIG_DFL);
        execl(kDriver.c_str(), kDriver.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      setpgid(driver, driver);
      [[maybe_unused]] const ssize_t n = write(inner[1], &driver, sizeof driver);
      _exit(0);
    }
    // Once the middle process is gone, the driver is the test's child.
    pid_t driver = -1;
    if (read(inner[0], &driver, sizeof driver) != static_cast<ssize_t>(sizeof driver)) _exit(22);
    waitpid(middle, nullptr, 0);
    [[maybe_unused]] const ssize_t w = write(report[1], &driver, sizeof driver);
    char ignored;
    [[maybe_unused]] const ssize_t n = read(hold[0], &ignored, 1);  // until the test is done
    _exit(0);
  }
  close(hold[0]);
  close(report[1]);
  pid_t driver = -1;
  ASSERT_EQ(read(report[0], &driver, sizeof driver), static_cast<ssize_t>(sizeof driver));
  int status = 0;
  const bool ended = WaitUntil([&] { return waitpid(driver, &status, WNOHANG) == driver; });
  if (!ended) {
    kill(driver, SIGKILL);
    waitpid(driver, &status, 0);
  }
  close(hold[1]);
  waitpid(leader, nullptr, 0);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_TRUE(ended) << "the driver did not refuse to start";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(Received(), "\r\nError during run-time initialization\r\n");
  struct termios after {};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameSettings(after, plain));
}

}  // namespace
}  // namespace velm
