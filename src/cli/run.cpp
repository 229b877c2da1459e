#include "cli/run.h"

#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/options.h"
#include "console/terminal.h"
#include "errors/errors.h"
#include "flow/dialogue.h"

namespace velm {
namespace {

int RunCommandLine(const std::vector<std::string>& arguments, bool& dialogue) {
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (!parsed.error.empty()) {
    // The fault on one line, then the usage line.
    ReportError(parsed.error + "\n" + std::string(kUsageLine));
    return 2;
  }
  switch (parsed.options.action) {
    case Options::Action::kHelp:
      return WriteStandardOutput(HelpText());
    case Options::Action::kVersion:
      return WriteStandardOutput(VersionText());
    case Options::Action::kDocuments:
      return RunDocuments(parsed.options);
    case Options::Action::kDialogue:
      break;
  }
  dialogue = true;
  return 0;
}

}  // namespace

int RunVelm(int argc, char** argv) {
  bool dialogue = argc <= 1;
  if (!dialogue) {
    try {
      const int status =
          RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), dialogue);
      if (!dialogue) return status;
    } catch (const std::bad_alloc&) {
      ReportError("memory exhausted");
      return 1;
    }
  }
  try {
    return RunDialogue();
  } catch (const std::bad_alloc&) {
    WriteStartupRefusal(kOutOfMemory);
    return 1;
  }
}

}  // namespace velm
