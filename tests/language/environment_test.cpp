// The real velm in environments that ask for other languages: the dialogue's
// screen and file and every document without --locale stay byte for byte
// what they are in the C locale (tests/language/golden/), whatever LANGUAGE,
// LC_ALL, LC_MESSAGES or LANG say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/locales.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using testing::ReadFile;
using testing::RunShell;
using testing::ShellQuote;

const std::string kGolden = std::string(VELM_SOURCE_DIR) + "/tests/language/golden/";
const std::string kVelm = ShellQuote(testing::kVelmBinary);

const std::vector<std::string> kEnvironments = {
    "LANGUAGE=de LC_ALL=de_DE.UTF-8",
    "LANGUAGE=fr:de LANG=fr_FR.UTF-8 LC_MESSAGES=fr_FR.UTF-8",
    "LANGUAGE=ja LC_ALL=ja_JP.UTF-8",
    "LANGUAGE=he LANG=he_IL.UTF-8 LC_TIME=de_DE.UTF-8",
};

TEST(Environment, TheDialogueIsTheSameInEveryLanguage) {
  VELM_REQUIRE_LOCALE("de_DE.UTF-8");
  VELM_REQUIRE_LOCALE("fr_FR.UTF-8");
  testing::ScratchDir scratch;
  const std::string folder = scratch.path().string();
  struct Answers {
    std::string keys;
    std::string golden;
  };
  const std::vector<Answers> answers = {{"1\\r2000\\rCAL.TXT\\r", "jan2000.txt"},
                                        {"3\\r2001\\rCAL.TXT\\r", "mar2001.txt"},
                                        {"2\\r2015\\rCAL.TXT\\r", "feb2015.txt"}};
  for (const std::string& environment : kEnvironments) {
    for (const Answers& a : answers) {
      SCOPED_TRACE(environment + ": " + a.golden);
      const auto outcome = RunShell(
          folder, "printf '" + a.keys + "' | env " + environment + " " + kVelm + " > screen");
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.err, "");
      EXPECT_EQ(ReadFile(folder + "/CAL.TXT"), ReadFile(kGolden + a.golden));
      if (a.golden == "jan2000.txt") {
        EXPECT_EQ(ReadFile(folder + "/screen"), ReadFile(kGolden + "jan2000.stdout"));
      }
    }
  }
}

TEST(Environment, DocumentsWithoutLocaleAreTheSameInEveryLanguage) {
  VELM_REQUIRE_LOCALE("de_DE.UTF-8");
  testing::ScratchDir scratch;
  const std::string folder = scratch.path().string();
  const std::vector<std::string> commands = {
      "1 2000", "-m -w 3 2026", "--format=markdown -w 2 2024", "--format=org -m -w 12 2026",
      "--day='%A %d' --body=x 1 2026"};
  EXPECT_EQ(RunShell(folder, kVelm + " 1 2000").out, ReadFile(kGolden + "jan2000.txt"));
  for (const std::string& command : commands) {
    const auto reference = RunShell(folder, "env -i " + kVelm + " " + command);
    ASSERT_EQ(reference.status, 0) << command;
    for (const std::string& environment : kEnvironments) {
      SCOPED_TRACE(environment + ": velm " + command);
      const auto outcome = RunShell(folder, "env " + environment + " " + kVelm + " " + command);
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.out, reference.out);
    }
  }
}

// A --locale page's words and dates follow the locale it names, not the
// language the environment asks messages in.
TEST(Environment, LocalePagesFollowTheirLocaleNotTheEnvironment) {
  VELM_REQUIRE_LOCALE("de_DE.UTF-8");
  VELM_REQUIRE_LOCALE("fr_FR.UTF-8");
  testing::ScratchDir scratch;
  const std::string folder = scratch.path().string();
  // The C locale too: ICU alone would take its dates from the environment.
  for (const std::string command :
       {"--locale=de_DE.UTF-8 -w -m 3 2026", "--locale=de_DE.UTF-8 -w --format=org 3 2026",
        "--locale=C -w --format=org 3 2026"}) {
    SCOPED_TRACE(command);
    const auto reference = RunShell(folder, "env -i " + kVelm + " " + command);
    ASSERT_EQ(reference.status, 0) << reference.err;
    const bool german = command.starts_with("--locale=de");
    EXPECT_NE(reference.out.find(german ? "Woche 10" : "* March 2026"), std::string::npos);
    for (const std::string& environment : kEnvironments) {
      SCOPED_TRACE(environment);
      EXPECT_EQ(RunShell(folder, "env " + environment + " " + kVelm + " " + command).out,
                reference.out);
    }
  }
}

// A run that reports nothing reads no catalog and no locale data for its
// messages: the C library's gettext is bound only when a message is shown.
// (The sanitizers' leak check cannot run under strace.)
TEST(Environment, ARunWithoutMessagesReadsNoCatalog) {
  VELM_REQUIRE_PROGRAM("strace", "strace");
  VELM_REQUIRE_LOCALE("de_DE.UTF-8");
  testing::ScratchDir scratch;
  const std::string folder = scratch.path().string();
  for (const std::string command :
       {"1 2000", "--day='%A %d' --body=x -w -m 1 2000", "--format=markdown --body=x 2 2024"}) {
    SCOPED_TRACE(command);
    const auto traced =
        RunShell(folder,
                 "env LANGUAGE=de LC_ALL=de_DE.UTF-8 strace -f -E ASAN_OPTIONS=detect_leaks=0 -e "
                 "trace=open,openat -o trace " +
                     kVelm + " " + command + " > /dev/null");
    ASSERT_EQ(traced.status, 0) << traced.err;
    const std::string trace = ReadFile(folder + "/trace");
    EXPECT_NE(trace.find("openat"), std::string::npos);
    EXPECT_EQ(trace.find("velm.mo"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("locale-archive"), std::string::npos) << trace;
  }
  // The same run with a usage error reads the German catalog.
  RunShell(folder,
           "env LANGUAGE=de LC_ALL=de_DE.UTF-8 strace -f -E ASAN_OPTIONS=detect_leaks=0 -e "
           "trace=open,openat -o trace " +
               kVelm + " --day=%q 1 2000");
  EXPECT_NE(ReadFile(folder + "/trace").find("de/LC_MESSAGES/velm.mo"), std::string::npos);
}

}  // namespace
}  // namespace velm
