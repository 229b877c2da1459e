// scripts/install-deps --list: what it prints is what the machine lacks.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/locales.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using testing::RunShell;
using testing::ShellQuote;
using testing::VelmOutcome;

const std::string kScript = std::string(VELM_SOURCE_DIR) + "/scripts/install-deps";

TEST(InstallDeps, ListNamesOnlyPackagesThatAreNotInstalled) {
  VELM_REQUIRE_PROGRAM("dpkg-query", "dpkg");
  for (const char* job : {"build", "test", "package", "ci"}) {
    SCOPED_TRACE(job);
    const VelmOutcome listed = RunShell("/", ShellQuote(kScript) + " --list " + job);
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::istringstream names(listed.out);
    for (std::string name; std::getline(names, name);) {
      // dpkg's own word for it (the oracle): not "install ok installed".
      const VelmOutcome status = RunShell("/", "dpkg-query -W -f '${Status}' " + ShellQuote(name));
      EXPECT_NE(status.out, "install ok installed") << name << " is installed, yet listed";
    }
  }
  EXPECT_EQ(RunShell("/", ShellQuote(kScript) + " --list nothing").status, 2);
}

}  // namespace
}  // namespace velm
