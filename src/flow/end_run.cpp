#include "flow/end_run.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/signals.h"
#include "host/descriptor.h"
#include "output/files.h"

namespace velm {
namespace {

// The pause before the key wait, so that a key still held down from typing
// does not answer it.
constexpr long kKeyWaitPauseMs = 250;

std::string Hex4(unsigned value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}

// Sleeps, ending early when a terminating signal arrives.
void Pause(long ms) {
  struct timespec left {
    ms / 1000, (ms % 1000) * 1000000L
  };
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    if (PendingSignal() != 0) return;
  }
}

bool IsError(const Ending& ending) { return ending.kind == Ending::Kind::kRunTimeError; }

int ExitStatus(const Ending& ending) {
  switch (ending.kind) {
    case Ending::Kind::kEndStatement:
      return 0;
    case Ending::Kind::kSignal:
      return 128 + ending.signal_number;
    case Ending::Kind::kInputExhausted:
    case Ending::Kind::kRunTimeError:
    case Ending::Kind::kOutputLost:
      return 1;
  }
  return 1;
}

// The key wait after an error: a line end, the prompt, a short pause, the
// type-ahead discarded, one key of any kind, a line end.
void KeyWait(Runtime& rt, ConsoleHost& host) {
  ScreenWrite(rt.console, "\r");
  ScreenWrite(rt.console, kKeyWaitPrompt);
  host.Flush(rt.console);
  Pause(kKeyWaitPauseMs);
  if (const int signal_number = PendingSignal(); signal_number != 0) {
    throw SignalEnding(signal_number);
  }
  host.DiscardTypeAhead(rt.console);
  host.WaitAnyKey(rt.console);
  ScreenWrite(rt.console, "\r");
}

}  // namespace

std::string WriteErrorLine(int error) {
  return "velm: write error: " + std::string(std::strerror(error)) + "\n";
}

std::string ReportLine(const RunTimeError& error) {
  std::string line(ErrorMessageTable(error.code()));
  line += " in ";
  line += "module ";
  line += kModuleName;
  line += " at address ";
  line += Hex4(kCodeBlock) + ":" + Hex4(error.site());
  return line;
}

void ReportRunTimeError(Runtime& rt, const RunTimeError& error) {
  ScreenWrite(rt.console, "\r");
  ScreenWrite(rt.console, ReportLine(error));
  ScreenWrite(rt.console, "\r");
}

int EndRun(Runtime& rt, ConsoleHost& host, Ending ending) {
  // Every byte printed to a file reaches it. A channel that fails to close
  // is freed before its report, so the next pass closes only the others.
  for (;;) {
    try {
      CloseChannels(rt);
      break;
    } catch (const RunTimeError& error) {
      ReportRunTimeError(rt, error);
      if (ending.kind != Ending::Kind::kSignal) ending = {Ending::Kind::kRunTimeError, 0};
    }
  }

  try {
    if (IsError(ending) && host.BothTerminal()) KeyWait(rt, host);
    host.Flush(rt.console);
  } catch (const SignalEnding& signal) {
    ending = {Ending::Kind::kSignal, signal.signal_number()};
  } catch (const OutputLost& lost) {
    ending = {Ending::Kind::kOutputLost, 0, lost.error()};
  }
  if (ending.kind != Ending::Kind::kSignal) {
    if (const int signal_number = PendingSignal();
        signal_number != 0 && ending.kind != Ending::Kind::kEndStatement) {
      ending = {Ending::Kind::kSignal, signal_number};
    }
  }

  const bool mid_line = host.OutputTerminal() && rt.console.column != 1;
  host.Restore();
  if (ending.kind == Ending::Kind::kInputExhausted) {
    WriteAll(STDERR_FILENO,
             std::string(mid_line ? "\n" : "") + std::string(kInputEndedMessage) + "\n");
  }
  if (ending.kind == Ending::Kind::kOutputLost) {
    WriteAll(STDERR_FILENO, std::string(mid_line ? "\n" : "") + WriteErrorLine(ending.error));
  }
  return ExitStatus(ending);
}

}  // namespace velm
