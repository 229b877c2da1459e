/*
 * Picks between two paths: with arguments it answers or refuses them without starting a Terminal,
 * and without arguments it runs the dialogue. The dialogue turns the exceptions of MainFlow into
 * an Ending for EndRun, and both paths hand back the exit status.
 */
#include "flow/run.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <string_view>

#include "console/descriptor.h"
#include "console/terminal.h"
#include "flow/end_run.h"
#include "flow/main_flow.h"

namespace velm {
namespace {

constexpr std::string_view kUsage = "usage: velm [--help | --version]\n";
constexpr std::string_view kHelp =
    "Writes a calendar page and a day-by-day journal template for one month\n"
    "into a plain-text file (lines end CR CR LF, ready for a word processor).\n"
    "Started without arguments, velm asks for the month number (1-12), the\n"
    "year (exactly four characters) and the name of the output file.\n"
    "\n"
    "Keys in a field:\n"
    "  Left, Right, Home, End  move within the field\n"
    "  Backspace               move the character under the cursor left\n"
    "  Delete                  delete under the cursor\n"
    "  Enter, Esc              end the field\n"
    "  Up, Down                end the field with the answer UP or DN\n"
    "Number fields take only -.0123456789; any other refused key rings the bell.\n"
    "\n"
    "With standard input redirected every byte is one key, for instance:\n"
    "  printf '1\\r2000\\rCAL.TXT\\r' | velm > /dev/null\n"
    "\n"
    "Exit status: 0 when the file was written, 1 after an error report or an\n"
    "early end of input, 2 for a usage error, 128+n when ended by signal n.\n";

// Answers --help and --version; refuses any other argument with status 2.
int Arguments(int argc, char** argv) {
  // Needs argc above 1, which RunVelm checks before the call.
  const std::string_view argument = argv[1];
  if (argc == 2 && argument == "--help") {
    // A write that WriteAll reports as failed gives status 1 instead of 0.
    return WriteAll(STDOUT_FILENO, std::string(kUsage) + "\n" + std::string(kHelp)) ? 0 : 1;
  }
  if (argc == 2 && argument == "--version") {
    return WriteAll(STDOUT_FILENO, "velm " VELM_VERSION "\n") ? 0 : 1;
  }
  // Name the first argument that cannot stand where it is: an option is
  // only valid alone.
  const bool option = argument == "--help" || argument == "--version";
  // For "velm --help extra" argv[2] is named, since --help could stand alone; for "velm extra
  // --help" it is argv[1].
  const std::string_view unexpected = option && argc > 2 ? argv[2] : argument;
  WriteAll(STDERR_FILENO,
           "velm: unexpected argument '" + std::string(unexpected) + "'; " + std::string(kUsage));
  return 2;
}

int RunDialogue() {
  Runtime rt;
  Terminal terminal;
  try {
    terminal.Start(rt.console);
  } catch (const TerminalSetupFailed&) {
    WriteStartupRefusal(kRunTimeInitializationFailed);
    return 1;
  } catch (const OutputLost&) {
    return 1;
  }

  // Starts as kEndStatement, so a MainFlow that returns without throwing ends with status 0 unless
  // EndRun meets a failure of its own.
  Ending ending;
  try {
    MainFlow(rt);
  } catch (const RunTimeError& error) {
    // Reported before EndRun, whose key wait would otherwise hold the screen with no error shown.
    ReportRunTimeError(rt, error);
    ending = {Ending::Kind::kRunTimeError, 0};
  } catch (const InputExhausted&) {
    ending = {Ending::Kind::kInputExhausted, 0};
  } catch (const SignalEnding& signal) {
    ending = {Ending::Kind::kSignal, signal.signal_number()};
  } catch (const OutputLost&) {
    ending = {Ending::Kind::kOutputLost, 0};
  }
  return EndRun(rt, terminal, ending);
}

}  // namespace

int RunVelm(int argc, char** argv) {
  if (argc > 1) return Arguments(argc, argv);
  // Memory can run out anywhere in the dialogue. By the time the handler runs, unwinding has
  // destroyed the Runtime and Terminal, so the refusal uses neither.
  try {
    return RunDialogue();
  } catch (const std::bad_alloc&) {
    WriteStartupRefusal(kOutOfMemory);
    return 1;
  }
}

}  // namespace velm
