// scripts/run-tests on a small project of its own, through the real cmake
// and ctest: short result lines, ctest's status, and a closing count of the
// skipped tests by reason, a test that cannot start not among them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/locales.h"
#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using testing::RunShell;
using testing::ScratchDir;
using testing::VelmOutcome;

// Tests that skip as a GoogleTest test does (GTEST_SKIP, or a part of a
// test reported skipped), one that passes, and one whose program is missing
// (ctest: "Not Run", a failure).
constexpr const char* kProject = R"(cmake_minimum_required(VERSION 3.25)
project(mini NONE)
enable_testing()
add_test(NAME Mini.NeedsRoot COMMAND sh -c
  "printf '[ RUN      ] Mini.NeedsRoot\nx.cpp:9: Skipped\nneeds root to mount\n\n[  SKIPPED ] Mini.NeedsRoot (0 ms)\n'")
add_test(NAME Mini.AnotherOneNeedsRootAndHasAVeryLongNameIndeedLongerThanTheRest COMMAND sh -c
  "printf 'x.cpp:9: Skipped\nneeds root to mount\n\n[  SKIPPED ] Mini.Another (0 ms)\n'")
add_test(NAME Mini.OneReaderMissing COMMAND sh -c
  "printf '[  SKIPPED ] pandoc is not installed\n[       OK ] Mini.OneReaderMissing (1 ms)\n'")
set_tests_properties(Mini.NeedsRoot Mini.AnotherOneNeedsRootAndHasAVeryLongNameIndeedLongerThanTheRest
  Mini.OneReaderMissing PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME Mini.Passes COMMAND true)
add_test(NAME Mini.ProgramMissing COMMAND /nonexistent/program)
)";

constexpr const char* kPresets = R"({
  "version": 6,
  "configurePresets": [
    {"name": "base", "hidden": true, "generator": "Ninja",
     "binaryDir": "${sourceDir}/build/${presetName}"},
    {"name": "mini", "inherits": "base"}
  ],
  "testPresets": [{"name": "mini", "configurePreset": "mini"}]
})";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(RunTests, ShortLinesCtestsStatusAndTheSkippedByReasonLast) {
  VELM_REQUIRE_PROGRAM("python3", "python3");
  const ScratchDir dir("velm-run-tests");
  ASSERT_TRUE(dir.ok());
  std::filesystem::create_directory(dir / "scripts");
  std::filesystem::copy_file(std::string(VELM_SOURCE_DIR) + "/scripts/run-tests",
                             dir / "scripts/run-tests");
  std::ofstream(dir / "CMakeLists.txt") << kProject;
  std::ofstream(dir / "CMakePresets.json") << kPresets;
  const VelmOutcome configured = RunShell(dir.path().string(), "cmake --preset mini");
  ASSERT_EQ(configured.status, 0) << configured.err;

  const VelmOutcome run = RunShell(dir.path().string(), "scripts/run-tests mini");
  EXPECT_EQ(run.status, 8) << "ctest's status for a failure";
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 4u) << run.out;
  const std::vector<std::string> last(lines.end() - 4, lines.end());
  EXPECT_EQ(last, (std::vector<std::string>{
                      "3 of 5 tests skipped; the reasons, and what runs them:",
                      "   2  needs root to mount",
                      "   1  pandoc is not installed",
                      "Those that need root: sudo scripts/run-tests mini --skipped",
                  }))
      << run.out;
  int results = 0;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const std::size_t text = line.find_first_not_of(' ');
    EXPECT_FALSE(text != std::string::npos && line.compare(text, 6, "Start ") == 0);
    if (line.find("/5 ") == std::string::npos || line.find(" Mini.") == std::string::npos) continue;
    ++results;
    EXPECT_EQ(line.find(".."), std::string::npos) << "no padding";
    if (line.find("Mini.Another") == std::string::npos) {
      EXPECT_LE(line.size(), 80u);
    }
  }
  EXPECT_EQ(results, 5) << run.out;

  // --skipped runs the skipped tests again, without ctest: run with sudo, a
  // ctest would leave a log in the build folder that the user cannot replace.
  const std::string log = dir / "build/mini/Testing/Temporary/LastTest.log";
  const std::string logged = testing::ReadFile(log);
  ASSERT_FALSE(logged.empty());
  const VelmOutcome again = RunShell(dir.path().string(), "scripts/run-tests mini --skipped");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Lines(again.out),
            (std::vector<std::string>{
                "Skipped  Mini.AnotherOneNeedsRootAndHasAVeryLongNameIndeedLongerThanTheRest: "
                "needs root to mount",
                "Skipped  Mini.NeedsRoot: needs root to mount",
                "Skipped  Mini.OneReaderMissing: pandoc is not installed",
                "0 passed, 0 failed, 3 skipped",
            }));
  EXPECT_EQ(testing::ReadFile(log), logged);
}

}  // namespace
}  // namespace velm
