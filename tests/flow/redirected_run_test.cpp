// The real velm with standard input redirected from a file or a pipe: what
// the dialogue did not use is left for the next program, what it owes
// standard output goes out while the input goes on, and the input is not
// polled byte by byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch.h"
#include "support/tmux_session.h"

namespace velm {
namespace {

using testing::ReadFile;
using testing::RunCommand;
using testing::ShellQuote;

const std::string kVelm = std::string(VELM_BINARY_DIR) + "/velm";
const std::string kKeys = "1\r2000\rCAL.TXT\r";

class RedirectedRun : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  // Runs a shell command line in the scratch folder; returns its status.
  int Shell(const std::string& command) {
    return RunCommand({"sh", "-c", "cd " + ShellQuote(dir_.path().string()) + " && " + command})
        .status;
  }
  std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }

  testing::ScratchDir dir_{"velm-redirected"};
};

// A file name answered that names a calendar the run reads (--events), by
// its own name or through a link, is refused as a file already open, and
// the calendar keeps its bytes; another name gets the page.
TEST_F(RedirectedRun, TheCalendarTheRunReadsIsNeverTheFileItWrites) {
  const std::string calendar =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velm tests//EN\r\nBEGIN:VEVENT\r\n"
      "UID:1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20260105\r\n"
      "SUMMARY:Dentist\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  std::ofstream(Path("MINE.ICS"), std::ios::binary) << calendar;
  ASSERT_EQ(symlink("MINE.ICS", Path("LINK.ICS").c_str()), 0);
  for (const std::string name : {"MINE.ICS", "LINK.ICS"}) {
    SCOPED_TRACE(name);
    const int status = Shell("printf '1\\r2026\\r" + name + "\\r' | " + ShellQuote(kVelm) +
                             " --events=MINE.ICS > screen");
    EXPECT_EQ(status, 1);
    EXPECT_NE(ReadFile(Path("screen")).find("File already open"), std::string::npos);
    EXPECT_EQ(ReadFile(Path("MINE.ICS")), calendar);
  }
  ASSERT_EQ(Shell("printf '1\\r2026\\rOTHER.TXT\\r' | " + ShellQuote(kVelm) +
                  " --events=MINE.ICS > screen"),
            0);
  EXPECT_NE(ReadFile(Path("OTHER.TXT")).find("Dentist"), std::string::npos);
}

// The text after the answers, longer than a block read ahead.
std::string Rest() {
  std::string rest = "the rest, for the next reader\n";
  while (rest.size() < 200000) rest += std::to_string(rest.size()) + " ";
  return rest;
}

TEST_F(RedirectedRun, WhatTheDialogueDidNotUseIsLeftForTheNextReader) {
  ASSERT_EQ(Shell("printf '" + std::string("1\\r2000\\rREF.TXT\\r") + "' | " + ShellQuote(kVelm) +
                  " > /dev/null"),
            0);
  const std::string reference = ReadFile(Path("REF.TXT"));
  ASSERT_EQ(reference.size(), 662u);
  std::ofstream(Path("input"), std::ios::binary) << kKeys << Rest();
  const struct {
    const char* what;
    std::string command;  // velm, then cat into "rest"
  } kRows[] = {
      {"a file",
       "{ " + ShellQuote(kVelm) + " > /dev/null; echo $? > status; cat > rest; } < input"},
      {"a pipe",
       "cat input | { " + ShellQuote(kVelm) + " > /dev/null; echo $? > status; cat > rest; }"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(Shell(row.command), 0);
    EXPECT_EQ(ReadFile(Path("status")), "0\n");
    EXPECT_EQ(ReadFile(Path("rest")), Rest());
    EXPECT_EQ(ReadFile(Path("CAL.TXT")), reference);
    std::filesystem::remove(Path("CAL.TXT"));
  }
}

// Returns the file offset of descriptor fd of process pid, or -1.
long long Offset(pid_t pid, int fd) {
  std::istringstream info(
      ReadFile("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd)));
  for (std::string key; info >> key;) {
    long long value = 0;
    if (key == "pos:" && info >> value) return value;
  }
  return -1;
}

// A file never keeps velm waiting for input, so only a bound on what it
// owes standard output gets that written out before the end: with its
// output a pipe nobody reads, velm must fill the pipe and block there long
// before it has read all of a long input of refused keys (each one a bell).
TEST_F(RedirectedRun, WhatIsOwedToStandardOutputGoesOutWhileTheInputGoesOn) {
  const std::size_t size = 4 * 1000 * 1000;
  std::ofstream(Path("input"), std::ios::binary) << std::string(size, 'x');
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(Path("input").c_str(), O_RDONLY);
    const int err = open("/dev/null", O_WRONLY);
    if (in < 0 || err < 0 || chdir(dir_.path().c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err, 2);
    testing::CloseFrom(3);
    execl(kVelm.c_str(), kVelm.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  const int capacity = fcntl(out[0], F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  const auto pipe_full = [&] {
    int waiting = 0;
    return ioctl(out[0], FIONREAD, &waiting) == 0 && waiting >= capacity;
  };
  const bool full = testing::WaitUntil(pipe_full, std::chrono::seconds(20));
  const long long read_so_far = Offset(pid, 0);
  close(out[0]);  // velm's next write fails: lost output ends the run
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(full) << "the output pipe never filled";
  EXPECT_GE(read_so_far, 0);
  EXPECT_LT(read_so_far, static_cast<long long>(size) / 2)
      << "velm read its input to the end before writing out what it owed";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
}

bool StraceUsable() { return RunCommand({"strace", "-o", "/dev/null", "true"}).status == 0; }

// Returns how many lines of the trace name one of the calls.
int Calls(const std::string& log, std::initializer_list<std::string> names) {
  std::istringstream lines(ReadFile(log));
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    for (const std::string& name : names) {
      if (line.rfind(name + "(", 0) == 0) {
        ++count;
        break;
      }
    }
  }
  return count;
}

// A long input from a file or a pipe costs a handful of system calls per
// block, not one poll (and more) per byte.
TEST_F(RedirectedRun, LongInputIsNotPolledByteByByte) {
  if (!StraceUsable()) GTEST_SKIP() << "strace unusable";
  const std::size_t size = 1000 * 1000;
  std::ofstream(Path("input"), std::ios::binary) << std::string(size, 'x');
  const std::string strace =
      "strace -o trace -e trace=read,ppoll,poll,tee,ioctl -E ASAN_OPTIONS=detect_leaks=0 " +
      ShellQuote(kVelm);
  for (const std::string& command :
       {strace + " < input > /dev/null", "cat input | " + strace + " > /dev/null"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Shell(command + " 2> /dev/null"), 1);  // the input ends first
    const int calls = Calls(Path("trace"), {"read", "ppoll", "poll", "tee", "ioctl"});
    EXPECT_GT(calls, 0);
    EXPECT_LT(calls, static_cast<int>(size / 100)) << "calls for " << size << " bytes";
  }
}

}  // namespace
}  // namespace velm
