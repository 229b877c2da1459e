/*
 * Checks how a run ends: the wording of the run-time error report, the place it takes on the
 * screen or in redirected output, and the status that EndRun returns for each kind of ending. The
 * report tests drive a bare Runtime and read its console cells or its collected bytes. The EndRun
 * tests pass a host as well: either a Terminal on /dev/null, with a real file open on channel 1,
 * or a scripted host that logs each call as text, so that the order of flush, discard, wait and
 * restore can be compared as a list.
 */
#include "flow/end_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/terminal.h"
#include "output/files.h"
#include "support/scratch.h"

namespace velm {
namespace {

// Rows count from 1, as on the screen, while cells counts from 0. For a blank row find_last_not_of
// gives npos, and adding 1 wraps it to 0, so the result is the empty text.
std::string Row(const Console& c, int r) {
  const auto& cells = c.cells[static_cast<std::size_t>(r - 1)];
  std::string text(cells.begin(), cells.end());
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(ReportLine, MessageModuleAndLocation) {
  struct Case {
    int code;
    Site site;
    std::string line;
  };
  // The offset must show as four upper-case hex digits, zero-filled: 0x0007 gives 0007. Code 99
  // stands for codes without a message of their own.
  const Case cases[] = {
      {52, 0x0501, "Bad file name or number in module VELM2    at address 0F5C:0501"},
      {6, 0x0110, "Overflow in module VELM2    at address 0F5C:0110"},
      {61, 0xABCD, "Disk full in module VELM2    at address 0F5C:ABCD"},
      {75, 0x0007, "Path/File access error in module VELM2    at address 0F5C:0007"},
      {99, 0x0000, "Unprintable error in module VELM2    at address 0F5C:0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ReportLine(RunTimeError(c.code, c.site)), c.line);
  }
}

TEST(ReportRunTimeError, StartsOnTheRowBelowTheCursorAndLeavesTheNextRowAlone) {
  Runtime rt;
  SetCursor(rt.console, 12, 7);
  // Index 13 is row 14, where the cursor comes to rest. The filling shows that the line end after
  // the report moves there without blanking the row.
  rt.console.cells[13].fill('x');
  ReportRunTimeError(rt, RunTimeError(52, 0x0501));
  EXPECT_EQ(Row(rt.console, 13), "Bad file name or number in module VELM2    at address 0F5C:0501");
  EXPECT_EQ(Row(rt.console, 14), std::string(80, 'x'));
  EXPECT_EQ(rt.console.row, 14);
  EXPECT_EQ(rt.console.column, 1);
}

TEST(ReportRunTimeError, ScrollsTheWindowAtRowTwentyFour) {
  Runtime rt;
  rt.console.cells[0].fill('a');
  rt.console.cells[24].fill('z');
  // The first line end scrolls, so the report is written on row 24 again; the second lifts it to
  // row 23.
  SetCursor(rt.console, 24, 10);
  ReportRunTimeError(rt, RunTimeError(61, 0x0520));
  // Two line ends from row 24: rows 1-24 moved up twice, row 25 kept.
  EXPECT_EQ(Row(rt.console, 23), "Disk full in module VELM2    at address 0F5C:0520");
  EXPECT_EQ(Row(rt.console, 24), "");
  EXPECT_EQ(Row(rt.console, 25), std::string(80, 'z'));
  EXPECT_EQ(rt.console.row, 24);
}

TEST(ReportRunTimeError, RedirectedBytesBelowAStatementInProgress) {
  Runtime rt;
  // Set before the first print, so that the unfinished line is also collected in out.
  rt.console.redirected.on = true;
  PrintText(rt, "half a line", Separator::kContinue);  // a statement in progress
  ReportRunTimeError(rt, RunTimeError(5, 0x0301));
  EXPECT_EQ(rt.console.out,
            "half a line\r\nIllegal function call in module VELM2    at address 0F5C:0301\r\n");
}

// A terminal backend that was never started: standard output is /dev/null,
// nothing is a terminal, so no key wait.
class EndRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    null_fd_ = open("/dev/null", O_RDWR);
    ASSERT_GE(null_fd_, 0);
  }
  // GoogleTest calls this even after a fatal failure in SetUp; null_fd_ may then still be -1, and
  // close merely fails.
  void TearDown() override { close(null_fd_); }

  testing::ScratchDir dir_{"velm-end"};
  int null_fd_ = -1;
};

TEST_F(EndRunTest, EveryEndingWritesOutWhatWasPrintedToTheFile) {
  struct Case {
    Ending ending;
    int status;
  };
  // A signal ending gives 128 plus the signal's number, as a shell reports it: SIGTERM is 15, so
  // 143, and SIGHUP is 1, so 129.
  const Case cases[] = {
      {{Ending::Kind::kEndStatement, 0}, 0},
      {{Ending::Kind::kRunTimeError, 0}, 1},
      {{Ending::Kind::kSignal, SIGTERM}, 128 + SIGTERM},
      {{Ending::Kind::kSignal, SIGHUP}, 128 + SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Runtime rt;
    Terminal terminal(null_fd_, null_fd_);
    const std::string path = dir_ / "OUT.TXT";
    // The cases share one file name, so opening must drop the line of the case before; appending
    // would make the comparison below fail.
    OpenForOutput(rt, path, 1);
    PrintText(rt, Channel::kFile1, "still in the buffer", Separator::kEnd);
    EXPECT_EQ(EndRun(rt, terminal, c.ending), c.status);
    // Read while rt is still alive, so the bytes must have been written by EndRun and not by a
    // destructor at the end of the scope.
    EXPECT_EQ(dir_.Read("OUT.TXT"), "still in the buffer\r\n");
    EXPECT_EQ(rt.files[1], nullptr);
  }
}

// A full disk at the last write-out: the report comes below the closing
// message, and the run ends as after any run-time error.
TEST_F(EndRunTest, AFailureWhileClosingIsReportedAndEndsWithStatusOne) {
  Runtime rt;
  Terminal terminal(null_fd_, null_fd_);
  // On Linux /dev/full opens normally and fails every write with ENOSPC. The short text has to
  // stay in the buffer until EndRun, since an error raised by PrintText would not be caught here.
  OpenForOutput(rt, "/dev/full", 1);
  PrintText(rt, Channel::kFile1, "lost", Separator::kEnd);
  SetCursor(rt.console, 23, 1);
  EXPECT_EQ(EndRun(rt, terminal, {Ending::Kind::kEndStatement, 0}), 1);
  // Written on row 24, then scrolled up by the line end after it.
  EXPECT_EQ(Row(rt.console, 23).substr(0, 22), "Disk full in module VE");
  EXPECT_EQ(rt.files[1], nullptr);
}

// A host with the terminal at both ends (or not), scripted: it records what
// the end of the run asks of it, and what the screen showed at each step.
class ScriptedTerminal : public ConsoleHost {
 public:
  enum class Key { kPressed, kInputEnds, kSignal };
  ScriptedTerminal(bool both_terminal, Key key) : both_terminal_(both_terminal), key_(key) {}

  void ReadKeys(Console&, bool) override { steps.push_back("read"); }
  void Flush(Console& console) override {
    steps.push_back("flush");
    flushed_out += console.out;
    console.out.clear();
  }
  bool BothTerminal() const override { return both_terminal_; }
  bool OutputTerminal() const override { return both_terminal_; }
  void DiscardTypeAhead(Console& console) override {
    // The count is logged before the keys are cleared, so the step tells how many were still
    // queued.
    steps.push_back("discard " + std::to_string(console.keys.size()));
    console.keys.clear();
  }
  // The step is logged before the scripted outcome, so a wait cut short by a signal still appears
  // in the list. The signal leaves by an exception, which EndRun must turn into a status; ended
  // input returns normally with only the flag set.
  void WaitAnyKey(Console& console) override {
    steps.push_back("wait on row " + std::to_string(console.row) + ", column " +
                    std::to_string(console.column));
    if (key_ == Key::kSignal) throw SignalEnding(SIGTERM);
    if (key_ == Key::kInputEnds) console.input_ended = true;
  }
  void Restore() noexcept override { steps.push_back("restore"); }

  std::vector<std::string> steps;
  std::string flushed_out;

 private:
  bool both_terminal_;
  Key key_;
};

TEST(EndRunKeyWait, AfterAnErrorWhenBothEndsAreTheTerminal) {
  using Key = ScriptedTerminal::Key;
  // The prompt has 31 characters and starts in column 1 of row 15, which leaves the cursor in
  // column 32.
  const std::vector<std::string> key_wait = {"flush", "discard 2", "wait on row 15, column 32",
                                             "flush", "restore"};
  const std::vector<std::string> no_wait = {"flush", "restore"};
  struct Case {
    std::string what;
    Ending ending;
    bool both_terminal;
    Key key;
    int status;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {.what = "an error: the prompt, type-ahead discarded, one key",
       .ending = {Ending::Kind::kRunTimeError, 0},
       .both_terminal = true,
       .key = Key::kPressed,
       .status = 1,
       .steps = key_wait},
      {.what = "input ends during the wait",
       .ending = {Ending::Kind::kRunTimeError, 0},
       .both_terminal = true,
       .key = Key::kInputEnds,
       .status = 1,
       .steps = key_wait},
      {.what = "a signal during the wait ends the run by it",
       .ending = {Ending::Kind::kRunTimeError, 0},
       .both_terminal = true,
       .key = Key::kSignal,
       .status = 128 + SIGTERM,
       .steps = {"flush", "discard 2", "wait on row 15, column 32", "restore"}},
      {.what = "an error, either end redirected: no wait",
       .ending = {Ending::Kind::kRunTimeError, 0},
       .both_terminal = false,
       .key = Key::kPressed,
       .status = 1,
       .steps = no_wait},
      {.what = "the dialogue's end: no wait",
       .ending = {Ending::Kind::kEndStatement, 0},
       .both_terminal = true,
       .key = Key::kPressed,
       .status = 0,
       .steps = no_wait},
      {.what = "a signal: no wait",
       .ending = {Ending::Kind::kSignal, SIGHUP},
       .both_terminal = true,
       .key = Key::kPressed,
       .status = 128 + SIGHUP,
       .steps = no_wait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    ScriptedTerminal host(c.both_terminal, c.key);
    rt.console.host = &host;
    SetCursor(rt.console, 12, 5);
    // Done in every case, also those that end without an error, so that the rows checked below
    // start out the same. From row 12 the report takes row 13 and leaves the cursor on row 14.
    ReportRunTimeError(rt, RunTimeError(52, 0x0501));
    // Queued only now, just before the end of the run; these two entries are the 2 in "discard 2".
    rt.console.keys = {"x", "\r"};  // type-ahead
    EXPECT_EQ(EndRun(rt, host, c.ending), c.status);
    EXPECT_EQ(host.steps, c.steps);
    // A run without a wait has exactly two steps, flush and restore; the lists with a wait have
    // four or five.
    const bool waited = c.steps.size() > 2;
    // The report on row 13; the prompt after a line end, and the key wait
    // ends with another.
    EXPECT_EQ(Row(rt.console, 14), "");
    EXPECT_EQ(Row(rt.console, 15), waited ? "Hit any key to return to system" : "");
    if (c.key == Key::kPressed && waited) {
      EXPECT_EQ(rt.console.row, 16);
      EXPECT_EQ(rt.console.column, 1);
    }
  }
}

}  // namespace
}  // namespace velm
