#include "modules/module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "events/events.h"
#include "language/date_patterns.h"
#include "pdf/planner.h"
#include "support/scratch.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const std::vector<std::string> kProbeFolders = {VELM_PROBE_MODULES};

struct ProbeTable {
  ModuleTableHead head;
  int number;
};

ModuleResult OpenProbe(const std::vector<std::string>& folders, std::uint32_t version = 1,
                       std::size_t size = sizeof(ProbeTable)) {
  return OpenModuleIn(folders, "probe", version, size, "libexample1");
}

// A copy of the probe module in folder, with the folder's and the file's
// modes set as given.
std::string PlantProbe(const fs::path& folder, mode_t folder_mode, mode_t file_mode) {
  fs::create_directories(folder);
  const fs::path file = folder / "velm-probe.so";
  fs::copy_file(fs::path(VELM_PROBE_MODULES) / "velm-probe.so", file,
                fs::copy_options::overwrite_existing);
  chmod(file.c_str(), file_mode);
  chmod(folder.c_str(), folder_mode);
  return folder.string();
}

TEST(ModuleFolders, BuildTreeFirstThenTheInstalledLibraryFolder) {
  EXPECT_EQ(ModuleFolders("/usr/bin/velm"),
            (std::vector<std::string>{"/usr/bin/lib/velm", "/usr/bin/../lib/velm"}));
  EXPECT_EQ(ModuleFolders("/b/default/velm"),
            (std::vector<std::string>{"/b/default/lib/velm", "/b/default/../lib/velm"}));
  // Without velm's own path there is no folder of velm's: never the current
  // one (./lib/velm).
  EXPECT_TRUE(ModuleFolders("").empty());
  EXPECT_TRUE(ModuleFolders("velm").empty());
  EXPECT_THAT(OpenProbe({}).error, HasSubstr("velm's own folder is unknown"));
}

TEST(OpenModule, GivesTheTableOfTheAskedVersionTheSameEachTime) {
  const ModuleResult first = OpenProbe(kProbeFolders);
  ASSERT_NE(first.table, nullptr) << first.error;
  const auto* table = TableOf<ProbeTable>(first).table;
  EXPECT_EQ(table->head.version, 1u);
  EXPECT_EQ(table->head.size, sizeof(ProbeTable));
  EXPECT_EQ(table->number, 42);
  EXPECT_EQ(OpenProbe(kProbeFolders).table, first.table);
}

TEST(OpenModule, EveryFailureIsAnErrorLineAndNoTable) {
  velm::testing::ScratchDir scratch;
  // A file that is no shared object is velm's own file damaged: velm is to
  // be reinstalled, no library is missing.
  std::ofstream(scratch.path() / "velm-broken.so") << "not an object";
  const std::string empty_folder = scratch / "empty";
  fs::create_directory(empty_folder);
  const std::vector<std::string> folders = {empty_folder, scratch.path().string(),
                                            VELM_PROBE_MODULES};
  struct Case {
    std::string name;
    std::uint32_t version;
    std::size_t size;
    std::vector<std::string> parts;
  };
  const std::vector<Case> cases = {
      {"absent",
       1,
       0,
       {"velm-absent.so is not installed (looked in " + empty_folder + ", " +
            scratch.path().string() + " and " VELM_PROBE_MODULES ")",
        "; reinstall velm"}},
      {"broken", 1, 0, {"velm-broken.so: not a shared object; reinstall velm"}},
      {"probe", 2, 0, {"velm-probe.so: interface version 2 is not this module's; reinstall velm"}},
      {"probe", 0, 0, {"interface version 0 is not this module's"}},
      {"probe",
       1,
       sizeof(ProbeTable) + 8,
       {"table of interface version 1 has " + std::to_string(sizeof(ProbeTable)) + " bytes, not " +
        std::to_string(sizeof(ProbeTable) + 8)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.version));
    const ModuleResult result = OpenModuleIn(folders, c.name, c.version, c.size, "libexample1");
    EXPECT_EQ(result.table, nullptr);
    for (const std::string& part : c.parts) EXPECT_THAT(result.error, HasSubstr(part));
    EXPECT_THAT(result.error, Not(HasSubstr("install libexample1")));
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
  }
}

// The modules velm is built with give their own version's table, of the
// size velm expects, and nothing for another version.
TEST(OpenModule, EachOfVelmsModulesGivesOnlyItsOwnVersion) {
  const std::vector<std::string> folders = {VELM_BINARY_DIR "/lib/velm"};
  struct Case {
    std::string name;
    std::uint32_t version;
    std::size_t size;
  };
  const Case cases[] = {
      {"events", kEventsInterfaceVersion, sizeof(EventsModule)},
      {std::string(kDatesModule), kDatesInterfaceVersion, sizeof(DatesInterface)},
      {"pdf", pdf::kPlannerInterfaceVersion, sizeof(pdf::PlannerTable)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModuleResult own = OpenModuleIn(folders, c.name, c.version, c.size, "");
    ASSERT_NE(own.table, nullptr) << own.error;
    EXPECT_EQ(own.table->version, c.version);
    EXPECT_EQ(own.table->size, c.size);
    for (const std::uint32_t other : {c.version - 1, c.version + 1}) {
      const ModuleResult refused = OpenModuleIn(folders, c.name, other, c.size, "");
      EXPECT_EQ(refused.table, nullptr);
      EXPECT_THAT(refused.error, HasSubstr("interface version " + std::to_string(other) +
                                           " is not this module's; reinstall velm"));
    }
  }
}

// Only a file and folders that no one but root or the user can write are
// loaded: anyone else could plant code there.
TEST(OpenModule, RefusesAFileOrFolderOthersCanWrite) {
  velm::testing::ScratchDir scratch;
  struct Case {
    const char* folder;
    mode_t folder_mode;
    mode_t file_mode;
    const char* fault;  // empty: loaded
  };
  const Case cases[] = {
      {"plain", 0755, 0755, ""},
      {"open-folder", 0777, 0755, "open-folder may be written by other users"},
      {"group-folder", 0775, 0755, "group-folder may be written by other users"},
      {"open-file", 0755, 0757, "velm-probe.so may be written by other users"},
      {"group-file", 0755, 0775, "velm-probe.so may be written by other users"},
      // Others may add names to a sticky folder but not replace the user's.
      {"sticky-folder", 01777, 0755, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = PlantProbe(scratch.path() / c.folder, c.folder_mode, c.file_mode);
    const ModuleResult result = OpenProbe({folder});
    if (*c.fault == '\0') {
      EXPECT_NE(result.table, nullptr) << result.error;
    } else {
      EXPECT_EQ(result.table, nullptr);
      EXPECT_THAT(result.error, HasSubstr(c.fault));
      EXPECT_THAT(result.error, HasSubstr("velm-probe.so: not loaded: "));
    }
  }
  // A folder above the module's counts as much as its own.
  const fs::path open_parent = scratch.path() / "open-parent";
  const std::string below = PlantProbe(open_parent / "lib", 0755, 0755);
  chmod(open_parent.c_str(), 0777);
  EXPECT_THAT(OpenProbe({below}).error, HasSubstr("open-parent may be written by other users"));
}

TEST(OpenModule, RefusesAFileOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  velm::testing::ScratchDir scratch;
  const std::string folder = PlantProbe(scratch.path() / "theirs", 0755, 0755);
  ASSERT_EQ(chown((folder + "/velm-probe.so").c_str(), 65534, 65534), 0);
  EXPECT_THAT(OpenProbe({folder}).error, HasSubstr("velm-probe.so belongs to another user"));
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  EXPECT_THAT(OpenProbe({folder}).error, HasSubstr("theirs belongs to another user"));
}

// A module cut short would be mapped past its end and kill velm with
// SIGBUS at the first touch; it is refused as velm's own broken file.
TEST(OpenModule, RefusesAModuleCutShort) {
  velm::testing::ScratchDir scratch;
  const std::string folder = PlantProbe(scratch.path() / "cut", 0755, 0755);
  const std::string file = folder + "/velm-probe.so";
  const auto whole = fs::file_size(file);
  for (const std::uintmax_t size : {whole - 1, whole / 2, std::uintmax_t{100}}) {
    SCOPED_TRACE(size);
    fs::resize_file(file, size);
    const ModuleResult result = OpenProbe({folder});
    EXPECT_EQ(result.table, nullptr);
    EXPECT_THAT(result.error, HasSubstr("velm-probe.so: cut short"));
    EXPECT_THAT(result.error, HasSubstr("; reinstall velm"));
  }
}

}  // namespace
}  // namespace velm
