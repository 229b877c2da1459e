// The real velm started with standard descriptors closed: the output file
// never lands on one of them, and the run ends as it always did (a closed
// standard output is lost output, a closed standard input ends the input).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch.h"
#include "support/tmux_session.h"

namespace velm {
namespace {

using testing::ReadFile;
using testing::RunCommand;
using testing::ScratchDir;
using testing::ShellQuote;

const std::string kVelm = std::string(VELM_BINARY_DIR) + "/velm";
const std::string kKeys = "1\r2000\rOUT.TXT\r";

bool StraceUsable() { return RunCommand({"strace", "-o", "/dev/null", "true"}).status == 0; }

// The descriptor that the trace shows the output file opened on, -1 when it
// shows no such opening.
int OutputFileDescriptor(const std::string& log) {
  std::istringstream lines(ReadFile(log));
  for (std::string line; std::getline(lines, line);) {
    if (line.find("OUT.TXT\"") != std::string::npos && line.find("O_CREAT") != std::string::npos) {
      const auto result = line.rfind("= ");
      if (result != std::string::npos) return std::stoi(line.substr(result + 2));
    }
  }
  return -1;
}

class ClosedStandardDescriptors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    std::ofstream(scratch_ / "keys", std::ios::binary) << kKeys;
  }

  // Runs velm in a fresh folder of the scratch folder with the keys as its
  // standard input and the redirections given; returns the exit status.
  int Velm(const std::string& folder, const std::string& redirections, bool traced = false) {
    const std::string dir = scratch_ / folder;
    std::filesystem::create_directory(dir);
    std::string command = "cd " + ShellQuote(dir) + " && ";
    if (traced) {
      // The leak checker of a sanitizer build cannot run traced.
      command += "strace -o " + ShellQuote(scratch_ / (folder + ".log")) +
                 " -e trace=open,openat -E ASAN_OPTIONS=detect_leaks=0 ";
    }
    command += ShellQuote(kVelm) + " <" + ShellQuote(scratch_ / "keys") + " " + redirections;
    return RunCommand({"sh", "-c", command}).status;
  }

  ScratchDir scratch_{"velm-descriptors"};
};

TEST_F(ClosedStandardDescriptors, TheOutputFileNeverLandsOnAClosedOne) {
  if (!StraceUsable()) GTEST_SKIP() << "strace unusable";
  ASSERT_EQ(Velm("reference", ">/dev/null"), 0);
  const std::string reference = ReadFile(scratch_ / "reference/OUT.TXT");
  ASSERT_FALSE(reference.empty());

  const struct {
    const char* folder;
    std::string redirections;
    int status;
  } kRows[] = {
      // Lost output: status 1 and the write error on standard error.
      {"out", ">&- 2>" + (scratch_ / "out.err"), 1},
      {"err", ">/dev/null 2>&-", 0},
      {"both", ">&- 2>&-", 1},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.redirections);
    EXPECT_EQ(Velm(row.folder, row.redirections, true), row.status);
    const int fd = OutputFileDescriptor(scratch_ / (std::string(row.folder) + ".log"));
    EXPECT_GT(fd, 2) << "the output file was opened on a standard descriptor";
    EXPECT_EQ(ReadFile(scratch_ / (std::string(row.folder) + "/OUT.TXT")), reference);
  }
  EXPECT_EQ(ReadFile(scratch_ / "out.err"), "velm: write error: Bad file descriptor\n");
}

// A closed standard input ends the input at once, as an empty one does.
TEST_F(ClosedStandardDescriptors, ClosedInputEndsTheInputAsAnEmptyOne) {
  const auto run = [&](const std::string& input) {
    const std::string out = scratch_ / "out";
    const std::string err = scratch_ / "err";
    const int status =
        RunCommand({"sh", "-c",
                    "cd " + ShellQuote(scratch_.path().string()) + " && " + ShellQuote(kVelm) +
                        " " + input + " >" + ShellQuote(out) + " 2>" + ShellQuote(err)})
            .status;
    return std::to_string(status) + "|" + ReadFile(out) + "|" + ReadFile(err);
  };
  const std::string empty = run("</dev/null");
  EXPECT_EQ(empty.substr(0, 2), "1|");
  EXPECT_NE(empty.find("velm: input ended before the dialogue was complete\n"), std::string::npos);
  EXPECT_EQ(run("<&-"), empty);
}

}  // namespace
}  // namespace velm
