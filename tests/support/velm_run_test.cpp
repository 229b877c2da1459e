// RunShell, through which the command-line tests and their probes run
// commands: the outcome is the command's whatever the folder.
#include "support/velm_run.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scratch.h"

namespace velm {
namespace {

using testing::RunShell;
using testing::ScratchDir;

TEST(RunShell, GivesTheCommandsOutcomeAndLeavesItsFolderAsItWas) {
  const ScratchDir dir("velm-run-shell");
  ASSERT_TRUE(dir.ok());
  struct Case {
    std::string folder;  // /proc: nobody, root included, may create a file in it
    std::string command;
    int status;
    std::string out;
    std::string err;
  };
  for (const Case& c : {
           Case{"/proc", "echo out; echo err >&2; exit 3", 3, "out\n", "err\n"},
           Case{dir.path().string(), "ls -A; echo err >&2", 0, "", "err\n"},
       }) {
    SCOPED_TRACE(c.folder + ": " + c.command);
    const testing::VelmOutcome outcome = RunShell(c.folder, c.command);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
  }
}

}  // namespace
}  // namespace velm
