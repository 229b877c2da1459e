// The signals whose default action ends the process, and how each ends
// velm: the one list that the dialogue's handlers and the command line's
// clean-up both take theirs from.
//
// SIGKILL and SIGSTOP cannot be caught and are not listed. SIGXFSZ ends the
// process by default too, but every run ignores it, so that a write past
// the file size limit fails with EFBIG and is reported.
#pragma once

#include <signal.h>

#include <array>

namespace velm {

enum class SignalEnding {
  // A request to end (a terminal's hang-up, Ctrl-C, Ctrl-\, kill): the
  // dialogue ends its run through the ordinary restore; the command line
  // cleans up and exits with 128 + n.
  kRequest,
  // Any other signal that ends the process without a core dump: the
  // command line cleans up and exits with 128 + n.
  kPlain,
  // A fault or a limit of the process itself, or a broken pipe: after the
  // clean-up velm ends by the signal itself, with the core dump its default
  // action gives (SIGPIPE: none).
  kAsTheSignal,
};

struct EndingSignal {
  int number;
  SignalEnding ending;
};

// Every ending signal with a fixed number; the real-time signals, whose
// range is known only at run time, end as kPlain ones do
// (ForEachEndingSignal).
inline constexpr std::array kEndingSignals{
    EndingSignal{SIGHUP, SignalEnding::kRequest},
    EndingSignal{SIGINT, SignalEnding::kRequest},
    EndingSignal{SIGQUIT, SignalEnding::kRequest},
    EndingSignal{SIGTERM, SignalEnding::kRequest},
    EndingSignal{SIGUSR1, SignalEnding::kPlain},
    EndingSignal{SIGUSR2, SignalEnding::kPlain},
    EndingSignal{SIGALRM, SignalEnding::kPlain},
    EndingSignal{SIGVTALRM, SignalEnding::kPlain},
    EndingSignal{SIGPROF, SignalEnding::kPlain},
    EndingSignal{SIGIO, SignalEnding::kPlain},
    EndingSignal{SIGPWR, SignalEnding::kPlain},
    EndingSignal{SIGSTKFLT, SignalEnding::kPlain},
    EndingSignal{SIGPIPE, SignalEnding::kAsTheSignal},
    EndingSignal{SIGXCPU, SignalEnding::kAsTheSignal},
    EndingSignal{SIGILL, SignalEnding::kAsTheSignal},
    EndingSignal{SIGTRAP, SignalEnding::kAsTheSignal},
    EndingSignal{SIGABRT, SignalEnding::kAsTheSignal},
    EndingSignal{SIGBUS, SignalEnding::kAsTheSignal},
    EndingSignal{SIGFPE, SignalEnding::kAsTheSignal},
    EndingSignal{SIGSEGV, SignalEnding::kAsTheSignal},
    EndingSignal{SIGSYS, SignalEnding::kAsTheSignal},
};

// Calls visit(number, ending) for every ending signal, the real-time ones
// last.
template <typename Visit>
void ForEachEndingSignal(Visit visit) {
  for (const EndingSignal& s : kEndingSignals) visit(s.number, s.ending);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) visit(s, SignalEnding::kPlain);
}

// Returns how the signal ends velm; kPlain for one that is not listed.
constexpr SignalEnding EndingOf(int number) {
  for (const EndingSignal& s : kEndingSignals) {
    if (s.number == number) return s.ending;
  }
  return SignalEnding::kPlain;
}

// Returns the set of every ending signal.
inline sigset_t AllEndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  ForEachEndingSignal([&](int number, SignalEnding) { sigaddset(&set, number); });
  return set;
}

}  // namespace velm
