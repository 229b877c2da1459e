/*
 * Checks where velm looks for its modules and what opening one gives: a table on success, or a
 * null table with a one-line error. The probe module built for these tests answers version 1 only,
 * so it serves both the success and the version failure.
 */
#include "modules/module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace velm {
namespace {

using ::testing::HasSubstr;

const std::vector<std::string> kProbeFolders = {VELM_PROBE_MODULES};

TEST(ModuleFolders, BuildTreeFirstThenTheInstalledLibraryFolder) {
  // The folders are built from the program's own path as plain text, so the ".." stays unresolved.
  EXPECT_EQ(ModuleFolders("/usr/bin/velm"),
            (std::vector<std::string>{"/usr/bin/lib/velm", "/usr/bin/../lib/velm"}));
  EXPECT_EQ(ModuleFolders("/b/default/velm"),
            (std::vector<std::string>{"/b/default/lib/velm", "/b/default/../lib/velm"}));
}

TEST(OpenModule, GivesTheTableOfTheAskedVersionTheSameEachTime) {
  const ModuleResult first = OpenModuleIn(kProbeFolders, "probe", 1, "");
  ASSERT_NE(first.table, nullptr) << first.error;
  // The table comes back as an untyped pointer; the cast must match what the probe exports for
  // version 1, an int.
  EXPECT_EQ(*static_cast<const int*>(first.table), 42);
  EXPECT_EQ(OpenModuleIn(kProbeFolders, "probe", 1, "").table, first.table);
}

TEST(OpenModule, EveryFailureIsAnErrorLineAndNoTable) {
  velm::testing::ScratchDir scratch;
  // A file that is no shared object stands for a module whose libraries
  // the loader cannot load: the reason and the package are named.
  std::ofstream(scratch.path() / "velm-broken.so") << "not an object";
  // The probe lies only in the second folder, so its case also shows that the search goes on past
  // a folder without it.
  const std::vector<std::string> folders = {scratch.path().string(), VELM_PROBE_MODULES};
  struct Case {
    std::string name;
    int version;
    std::vector<std::string> parts;
  };
  const std::vector<Case> cases = {
      {"absent", 1, {"velm-absent.so is not installed", scratch.path().string()}},
      {"broken", 1, {"velm-broken.so: ", "(install libexample1)"}},
      {"probe", 2, {"velm-probe.so: interface version 2 is not this module's"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModuleResult result = OpenModuleIn(folders, c.name, c.version, "libexample1");
    EXPECT_EQ(result.table, nullptr);
    for (const std::string& part : c.parts) EXPECT_THAT(result.error, HasSubstr(part));
    // The error carries no line break, not even at its end.
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace velm
