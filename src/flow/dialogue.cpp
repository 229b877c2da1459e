/*
 * Carries one run from terminal set-up through MainFlow to EndRun, turning each exception caught
 * from the flow into the Ending that decides the exit status.
 */
#include "flow/dialogue.h"

#include <sys/stat.h>
#include <unistd.h>

#include "console/terminal.h"
#include "flow/end_run.h"
#include "flow/main_flow.h"
#include "host/descriptor.h"

namespace velm {

int RunDialogue(const PageOptions& page, const std::vector<std::string>& read_files) {
  Runtime rt;
  for (const std::string& file : read_files) {
    struct stat status {};
    // Device and inode identify the file itself, whichever path or link names it; a file stat
    // cannot reach is left out.
    if (stat(file.c_str(), &status) == 0) rt.read_files.emplace_back(status.st_dev, status.st_ino);
  }
  Terminal terminal;
  try {
    terminal.Start(rt.console);
  } catch (const TerminalSetupFailed&) {
    WriteStartupRefusal(kRunTimeInitializationFailed);
    return 1;
  } catch (const OutputLost& lost) {
    WriteAll(STDERR_FILENO, WriteErrorLine(lost.error()));
    return 1;
  }

  // Keeps its default, kEndStatement with status 0, when MainFlow returns normally.
  Ending ending;
  try {
    MainFlow(rt, page);
  } catch (const RunTimeError& error) {
    // Reported before EndRun, which itself reports only errors from closing channels.
    ReportRunTimeError(rt, error);
    ending = {Ending::Kind::kRunTimeError, 0};
  } catch (const InputExhausted&) {
    ending = {Ending::Kind::kInputExhausted, 0};
  } catch (const SignalEnding& signal) {
    ending = {Ending::Kind::kSignal, signal.signal_number()};
  } catch (const OutputLost& lost) {
    ending = {Ending::Kind::kOutputLost, 0, lost.error()};
  }
  return EndRun(rt, terminal, ending);
}

}  // namespace velm
