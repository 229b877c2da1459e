// The signals of a terminal run: the dispositions the run installs, what the
// handlers record, and the emergency restore of the terminal from inside a
// handler.
//
// SIGTERM, SIGHUP, SIGINT, SIGQUIT: the handler records the signal number and
// returns; no handler uses SA_RESTART, so a wait in ppoll ends with EINTR and
// the next wait throws SignalEnding, which ends the run through the ordinary
// restore. The waits block these signals, test the record, and let ppoll
// unblock them atomically, so a signal can never slip in between the test and
// the wait. Should a second terminating signal arrive before the run has
// ended (the main path is stuck, say in a write to a stalled terminal), the
// handler restores the terminal itself from the state recorded by Arm (one
// write of the restore sequence, one tcsetattr per terminal, all
// async-signal-safe), resets the signal to its default action and re-raises
// it. A signal that was ignored at start stays ignored.
// SIGTSTP (only sent from outside, since ISIG is off), and SIGTTIN and SIGTTOU
// (the terminal used from the background): the same emergency restore, then
// the default action stops the process; once continued the handler
// reinstalls itself and records the continue. While stopped, the terminating
// signals have their default action, so that a stopped run ends at once
// (with 128 + n, the terminal already restored) instead of waiting for a
// continue. The emergency restore leaves alone a terminal whose foreground
// is another process group: it belongs to that job.
// SIGCONT records the continue and SIGWINCH the resize; the terminal backend
// takes them before its next wait. Nothing is ever drawn inside a handler.
// SIGPIPE is ignored: a write to a closed pipe fails with EPIPE. SIGXFSZ is
// ignored: a write past the file size limit fails with EFBIG.
//
// Only one run may be armed at a time in a process: the handlers reach what
// they restore through this unit's state, the only state of velm outside the
// run-wide state.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>

namespace velm {

// A terminal's settings as found at start, which every ending puts back.
struct SavedTty {
  int fd = -1;
  struct termios settings {};
};

// Shows the cursor and turns autowrap back on (the reverse order of the
// set-up sequence).
inline constexpr char kRestoreSequence[] = "\x1b[?25h\x1b[?7h";

// The dispositions a run changes, put back when it ends.
class SignalDispositions {
 public:
  SignalDispositions() = default;
  ~SignalDispositions() { Uninstall(); }
  SignalDispositions(const SignalDispositions&) = delete;
  SignalDispositions& operator=(const SignalDispositions&) = delete;

  // Ignores SIGPIPE and SIGXFSZ and installs the terminating signals'
  // handler; with job_control, also those of SIGTSTP, SIGTTIN, SIGTTOU,
  // SIGCONT and SIGWINCH.
  // A signal ignored at start is left ignored.
  void Install(bool job_control);

  // Puts back every disposition Install changed, last first. Idempotent.
  void Uninstall() noexcept;

 private:
  struct SavedAction {
    int signal_number = 0;
    struct sigaction action {};
  };

  void InstallOne(int signal_number, void (*handler)(int));

  // Room for every signal Install may change.
  std::array<SavedAction, 11> saved_{};
  int count_ = 0;
};

// Records what the emergency restore puts back (count terminals, at most 2,
// each set back to its saved settings, last first) and the terminal on
// standard output that gets the restore sequence (-1: none), and forgets
// every signal recorded so far. Call before installing the handlers.
void ArmEmergencyRestore(const SavedTty* ttys, int count, int restore_fd);

// Stops the emergency restore: the run restores the terminal itself.
void DisarmEmergencyRestore();

// Returns the terminating signal recorded since the run was armed (SIGTERM,
// SIGHUP, SIGINT or SIGQUIT), or 0 when none arrived.
int PendingSignal();

// The record PendingSignal reads, for a loop that cannot return to a wait
// (the calendar module's) to look at as it goes.
const volatile sig_atomic_t* PendingSignalRecord();

// Returns whether a continue (or a resize) was recorded since the last look,
// and forgets it.
bool TakeContinued();
bool TakeResized();

// Returns whether any signal is recorded and not yet taken.
bool AnyEvent();

// Returns whether fd is a terminal whose foreground process group is velm's,
// or a terminal without job control for velm (not its controlling terminal):
// whether velm may change its settings without being stopped.
// Async-signal-safe.
bool InForeground(int fd);

// The signals the run handles: blocked around the waits and the restore.
sigset_t HandledSignals();

}  // namespace velm
