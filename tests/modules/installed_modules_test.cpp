// The real velm with its modules beside it, copied to a folder of the
// test's: a module cut short, folders others may write, and a velm that
// cannot learn its own folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/locales.h"
#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using velm::testing::RunShell;
using velm::testing::ShellQuote;

constexpr const char* kCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
    "BEGIN:VEVENT\r\nUID:1\r\nDTSTAMP:20000101T000000Z\r\n"
    "DTSTART;VALUE=DATE:20000105\r\nSUMMARY:Meeting\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// velm and its modules in <scratch>/velm/ (bin/velm and bin/lib/velm/), and
// a calendar and a folder to write in.
class InstalledModules : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    fs::create_directories(lib());
    fs::copy_file(velm::testing::kVelmBinary, velm());
    for (const char* name : {"velm-events.so", "velm-dates.so", "velm-pdf.so"}) {
      fs::copy_file(fs::path(VELM_BINARY_DIR) / "lib/velm" / name, lib() / name);
    }
    std::ofstream(scratch_ / "cal.ics") << kCalendar;
  }

  fs::path top() const { return scratch_.path() / "velm"; }
  fs::path lib() const { return top() / "lib/velm"; }
  std::string velm() const { return (top() / "velm").string(); }

  velm::testing::VelmOutcome Run(const std::string& arguments) const {
    return RunShell(scratch_.path().string(),
                    "ulimit -c 0; exec " + ShellQuote(velm()) + " " + arguments);
  }

  velm::testing::ScratchDir scratch_;
};

TEST_F(InstalledModules, AModuleCutShortIsVelmsOwnBrokenFileNotACrash) {
  fs::resize_file(lib() / "velm-events.so", 20000);
  const auto outcome = Run("--events=cal.ics -o jan.txt 1 2000");
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_THAT(outcome.err, HasSubstr("velm-events.so: cut short"));
  EXPECT_THAT(outcome.err, HasSubstr("reinstall velm"));
  EXPECT_THAT(outcome.err, Not(HasSubstr("libical3")));
  EXPECT_FALSE(fs::exists(scratch_ / "jan.txt"));
}

// A velm in a folder anyone may write loads none of the modules beside it:
// whoever planted them there would run code as the user.
TEST_F(InstalledModules, NoModuleLoadsFromAFolderOthersCanWrite) {
  VELM_REQUIRE_LOCALE("de_DE.UTF-8");
  struct Case {
    const char* arguments;
    const char* module;
  };
  const Case cases[] = {
      {"--events=cal.ics -o out 1 2000", "velm-events.so"},
      {"--locale=de_DE.UTF-8 -o out 1 2000", "velm-dates.so"},
      {"--format=pdf -o out 1 2000", "velm-pdf.so"},
  };
  // First as installed: every module loads.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
  }
  fs::remove(scratch_ / "out");
  for (const fs::path& open : {top(), lib()}) {
    chmod(open.c_str(), 0777);
    for (const Case& c : cases) {
      SCOPED_TRACE(open.string() + ": " + c.arguments);
      const auto outcome = Run(c.arguments);
      EXPECT_EQ(outcome.status, 1);
      EXPECT_THAT(outcome.err, HasSubstr(std::string(c.module) + ": not loaded: " + open.string() +
                                         " may be written by other users"));
      EXPECT_FALSE(fs::exists(scratch_ / "out"));
    }
    chmod(open.c_str(), 0755);
  }
  // A module file another user owns is theirs to change.
  if (geteuid() == 0) {
    ASSERT_EQ(chown((lib() / "velm-events.so").c_str(), 65534, 65534), 0);
    const auto outcome = Run(cases[0].arguments);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.err, HasSubstr("velm-events.so belongs to another user"));
  }
}

// With /proc/self/exe unreadable velm does not know its own folder: a
// module in the current folder's lib/velm/ must not stand in for its own.
TEST_F(InstalledModules, WithoutItsOwnPathVelmLoadsNoModuleFromTheCurrentFolder) {
  VELM_REQUIRE_LOCALE("de_DE.UTF-8");
  // A private mount namespace, /proc covered by an empty file system.
  const std::string hide_proc = "unshare --mount --map-root-user sh -c 'mount -t tmpfs none /proc";
  if (RunShell("/", hide_proc + " && test ! -e /proc/self/exe'").status != 0) {
    GTEST_SKIP() << "cannot mount over /proc in a mount namespace here (unshare)";
  }
  // The current folder holds lib/velm/ with velm's own modules in it.
  fs::create_directories(scratch_ / "lib");
  fs::copy(lib(), scratch_ / "lib/velm");
  for (const char* arguments :
       {"--locale=de_DE.UTF-8 1 2000", "--events=cal.ics 1 2000", "--format=pdf -o out 1 2000"}) {
    SCOPED_TRACE(arguments);
    const auto outcome =
        RunShell(scratch_.path().string(),
                 hide_proc + " && exec " + ShellQuote(velm()) + " " + arguments + "'");
    EXPECT_EQ(outcome.status, 1) << outcome.out;
    EXPECT_THAT(outcome.err, HasSubstr("velm's own folder is unknown"));
    EXPECT_THAT(outcome.out, IsEmpty());
  }
}

}  // namespace
}  // namespace velm
