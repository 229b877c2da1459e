// The end of the run: the run-time error report, and the steps every ending
// goes through (files written out and closed, the key wait after an error,
// the terminal restored) with the exit status that says what happened.
#pragma once

#include <string>

#include "console/screen.h"
#include "errors/errors.h"
#include "output/print.h"

namespace velm {

// How the run ended.
struct Ending {
  enum class Kind {
    kEndStatement,    // the dialogue reached its end: status 0
    kInputExhausted,  // input ran out before the dialogue was complete: status 1
    kRunTimeError,    // a run-time error was reported: status 1
    kSignal,          // a signal from outside ended the run: status 128 + n
    kOutputLost,      // standard output could not be written: status 1
  };
  Kind kind = Kind::kEndStatement;
  int signal_number = 0;
  int error = 0;  // kOutputLost: the errno value of the failed write
};

// The module name shown in every report: VELM2 and three blanks.
inline constexpr std::string_view kModuleName = "VELM2   ";
// The fixed number of velm's code block, the first group of the location.
inline constexpr Site kCodeBlock = 0x0F5C;
inline constexpr std::string_view kKeyWaitPrompt = "Hit any key to return to system";
inline constexpr std::string_view kInputEndedMessage =
    "velm: input ended before the dialogue was complete";

// Returns the line that says standard output could not be written, with its
// line end: "velm: write error: " and the text of the errno value error.
std::string WriteErrorLine(int error);

// Returns the report line of an error without its line ends: the message,
// " in ", "module ", the module name, " at address " and the location field
// (code block and site as two groups of four upper-case hex digits).
std::string ReportLine(const RunTimeError& error);

// Drops a statement in progress and writes CR LF, the report line and CR LF
// to standard output, not through print statements: on a terminal through
// the console model (each CR LF one line end), redirected as bytes.
void ReportRunTimeError(Runtime& rt, const RunTimeError& error);

// Ends the run: closes every open file channel (a failure while closing is
// reported in turn), waits for a key after an error when the host has the
// terminal at both ends, restores the host (the terminal) and returns the
// exit status. After an early end of input, writes kInputEndedMessage on
// standard error on a fresh line; after lost output, the write error
// ("velm: write error: No space left on device").
int EndRun(Runtime& rt, ConsoleHost& host, Ending ending);

}  // namespace velm
