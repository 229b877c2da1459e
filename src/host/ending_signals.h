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

enum class EndingKind {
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
  EndingKind ending;
};

// Every ending signal with a fixed number; the real-time signals, whose
// range is known only at run time, end as kPlain ones do
// (ForEachEndingSignal).
inline constexpr std::array kEndingSignals{
    EndingSignal{SIGHUP, EndingKind::kRequest},
    EndingSignal{SIGINT, EndingKind::kRequest},
    EndingSignal{SIGQUIT, EndingKind::kRequest},
    EndingSignal{SIGTERM, EndingKind::kRequest},
    EndingSignal{SIGUSR1, EndingKind::kPlain},
    EndingSignal{SIGUSR2, EndingKind::kPlain},
    EndingSignal{SIGALRM, EndingKind::kPlain},
    EndingSignal{SIGVTALRM, EndingKind::kPlain},
    EndingSignal{SIGPROF, EndingKind::kPlain},
    EndingSignal{SIGIO, EndingKind::kPlain},
    EndingSignal{SIGPWR, EndingKind::kPlain},
    EndingSignal{SIGSTKFLT, EndingKind::kPlain},
    EndingSignal{SIGPIPE, EndingKind::kAsTheSignal},
    EndingSignal{SIGXCPU, EndingKind::kAsTheSignal},
    EndingSignal{SIGILL, EndingKind::kAsTheSignal},
    EndingSignal{SIGTRAP, EndingKind::kAsTheSignal},
    EndingSignal{SIGABRT, EndingKind::kAsTheSignal},
    EndingSignal{SIGBUS, EndingKind::kAsTheSignal},
    EndingSignal{SIGFPE, EndingKind::kAsTheSignal},
    EndingSignal{SIGSEGV, EndingKind::kAsTheSignal},
    EndingSignal{SIGSYS, EndingKind::kAsTheSignal},
};

// Calls visit(number, ending) for every ending signal, the real-time ones
// last.
template <typename Visit>
void ForEachEndingSignal(Visit visit) {
  for (const EndingSignal& s : kEndingSignals) visit(s.number, s.ending);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) visit(s, EndingKind::kPlain);
}

// Returns how the signal ends velm; kPlain for one that is not listed.
constexpr EndingKind EndingOf(int number) {
  for (const EndingSignal& s : kEndingSignals) {
    if (s.number == number) return s.ending;
  }
  return EndingKind::kPlain;
}

// Returns the set of every ending signal.
inline sigset_t AllEndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  ForEachEndingSignal([&](int number, EndingKind) { sigaddset(&set, number); });
  return set;
}

}  // namespace velm
