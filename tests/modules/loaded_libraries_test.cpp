// What the real velm loads, as the dynamic loader reports it: the runs
// without a module's option load what velm itself links and nothing more,
// and each module's option loads that module alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using ::testing::Contains;
using ::testing::Not;
using velm::testing::ShellQuote;

const std::string kCalendar = VELM_SOURCE_DIR "/tests/events/pages/january.ics";

class LoadedLibraries : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    std::ofstream(dir_ / "keys") << "1\r2000\rCAL.TXT\r";
  }

  // The file names of the objects the loader initialises for a run of velm
  // with these arguments (a shell's words), in the scratch folder.
  std::set<std::string> Loaded(const std::string& arguments) {
    const auto run = velm::testing::RunShell(
        dir_.path().string(), "LD_DEBUG=libs " + ShellQuote(velm::testing::kVelmBinary) + " " +
                                  arguments + " 2>&1 >/dev/null | grep 'calling init:'");
    std::set<std::string> names;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      names.insert(line.substr(line.rfind('/') + 1));
    }
    return names;
  }

  velm::testing::ScratchDir dir_{"velm-loaded"};
};

std::set<std::string> Stems(const std::set<std::string>& names) {
  std::set<std::string> stems;
  for (const std::string& name : names) {
    // The loader by one name on every machine: ld-linux-x86-64.so.2 is ld.
    stems.insert(name.starts_with("ld-") ? "ld" : name.substr(0, name.find('.')));
  }
  return stems;
}

TEST_F(LoadedLibraries, RunsWithoutAModulesOptionLoadWhatVelmLinksAlone) {
  const std::set<std::string> linked = Loaded("--version");
  ASSERT_THAT(Stems(linked), Contains("libc"));
#ifdef VELM_STATIC_RUNTIME
  EXPECT_EQ(Stems(linked), (std::set<std::string>{"ld", "libc", "libm"}))
      << "velm links the C library alone";
#endif
  for (const std::string arguments : {
           "1 2000 -o x.txt",
           "< keys",
           "--format=markdown 1 2000 -o x.md",
           "--format=markdown --anchors=attributes -m -w 2026 -o y.md",
           "--format=org --grid-links --day-stamps=inactive 2026 -o x.org",
           "--split -o 'd/%Y-%m-%d.md' 2026",
           "--split -o 'od/%Y-%m-%d.org' -o 'ow/%G-W%V.org' 2026",
           "--split --links=wiki -o 'wd/%Y-%m-%d.md' --update 2026",
           "--split -o 'm-%Y-%m.txt' --no-clobber 2026",
           "--help",
           "--anchors=x 2000",
       }) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(Loaded(arguments), linked);
  }
}

TEST_F(LoadedLibraries, EachModuleLoadsWithItsOptionAlone) {
  struct Case {
    std::string arguments;
    std::string module;
  };
  const std::vector<Case> cases = {
      {"--events=" + ShellQuote(kCalendar) + " 1 2026 -o e.txt", "velm-events"},
      {"--events=" + ShellQuote(kCalendar) + " --split -o 'n/%Y-%m-%d.md' 1 2026", "velm-events"},
      {"--locale=C.UTF-8 1 2026 -o l.txt", "velm-dates"},
      {"--format=pdf 1 2000 -o x.pdf", "velm-pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::set<std::string> stems = Stems(Loaded(c.arguments));
    for (const char* module : {"velm-events", "velm-dates", "velm-pdf"}) {
      if (module == c.module) {
        EXPECT_THAT(stems, Contains(module));
      } else {
        EXPECT_THAT(stems, Not(Contains(module)));
      }
    }
  }
}

}  // namespace
}  // namespace velm
