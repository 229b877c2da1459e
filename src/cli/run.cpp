#include "cli/run.h"

#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/options.h"
#include "console/terminal.h"
#include "errors/errors.h"
#include "flow/dialogue.h"
#include "language/catalog.h"

namespace velm {

int RunVelm(int argc, char** argv) {
  // Without arguments the parser is not even asked: the dialogue as it has
  // always been.
  Options options;
  if (argc > 1) {
    try {
      const ParsedCommandLine parsed =
          ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
      if (!parsed.error.empty()) {
        // The fault on one line, then the usage line.
        ReportError(parsed.error + "\n" + std::string(kUsageLine));
        return 2;
      }
      options = parsed.options;
      if (options.action == Options::Action::kDocuments ||
          options.action == Options::Action::kDialogue) {
        const LocaleFault fault = LoadLocale(options, ProgramPath());
        if (!fault.usage.empty()) {
          ReportError(fault.usage + "\n" + std::string(kUsageLine));
          return 2;
        }
        if (!fault.error.empty()) {
          ReportError(fault.error);
          return 1;
        }
      }
      switch (options.action) {
        case Options::Action::kHelp:
          return WriteStandardOutput(HelpText());
        case Options::Action::kVersion:
          return WriteStandardOutput(VersionText());
        case Options::Action::kDocuments:
          return RunDocuments(options);
        case Options::Action::kDialogue:
          break;
      }
    } catch (const std::bad_alloc&) {
      ReportError("memory exhausted");
      return 1;
    }
  }
  try {
    return RunDialogue(options.page);
  } catch (const std::bad_alloc&) {
    WriteStartupRefusal(kOutOfMemory);
    return 1;
  }
}

}  // namespace velm
