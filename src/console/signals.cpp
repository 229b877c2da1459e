#include "console/signals.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "host/ending_signals.h"

namespace velm {
namespace {

// State the handlers reach. Written by ArmEmergencyRestore before any
// handler is installed and only read by the handlers.
volatile std::sig_atomic_t g_ending_signal = 0;  // first terminating signal
volatile std::sig_atomic_t g_continued = 0;      // SIGCONT since the last look
volatile std::sig_atomic_t g_resized = 0;        // SIGWINCH since the last look
volatile std::sig_atomic_t g_armed = 0;          // the saved state is valid

SavedTty g_ttys[2];
int g_tty_count = 0;
int g_restore_fd = -1;  // the terminal on standard output, or -1

// The requests to end (SIGHUP, SIGINT, SIGQUIT, SIGTERM), from the one
// table of ending signals.
constexpr auto kRequestSignals = [] {
  constexpr auto kCount =
      std::count_if(kEndingSignals.begin(), kEndingSignals.end(),
                    [](const EndingSignal& s) { return s.ending == EndingKind::kRequest; });
  std::array<int, kCount> numbers{};
  std::size_t next = 0;
  for (const EndingSignal& s : kEndingSignals) {
    if (s.ending == EndingKind::kRequest) numbers[next++] = s.number;
  }
  return numbers;
}();
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int kJobSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH};

// Restores the terminal from the saved state; async-signal-safe. A terminal
// whose foreground is another process group belongs to that job now: it is
// left alone.
void EmergencyRestore() {
  if (g_armed == 0) return;
  if (g_restore_fd >= 0 && InForeground(g_restore_fd)) {
    [[maybe_unused]] const ssize_t n =
        write(g_restore_fd, kRestoreSequence, sizeof kRestoreSequence - 1);
  }
  for (int i = g_tty_count - 1; i >= 0; --i) {
    if (InForeground(g_ttys[i].fd)) tcsetattr(g_ttys[i].fd, TCSANOW, &g_ttys[i].settings);
  }
}

void SetDisposition(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int s : kRequestSignals) sigaddset(&action.sa_mask, s);
  for (const int s : kJobSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = 0;  // no SA_RESTART: waits end with EINTR
  sigaction(signal_number, &action, nullptr);
}

extern "C" void OnEndingSignal(int signal_number) {
  if (g_ending_signal == 0) {
    g_ending_signal = signal_number;
    return;
  }
  // A second one: the run has not ended in time. Restore and die by it; the
  // re-raised signal is blocked until this handler returns.
  const int saved_errno = errno;
  EmergencyRestore();
  SetDisposition(signal_number, SIG_DFL);
  raise(signal_number);
  errno = saved_errno;
}

extern "C" void OnStopSignal(int signal_number) {
  const int saved_errno = errno;
  EmergencyRestore();
  // While stopped, a terminating signal takes its default action, which ends
  // a stopped process at once; a handled one would wait for a continue. Only
  // the signals that have the run's handler change: an ignored one stays
  // ignored.
  bool defaulted[std::size(kRequestSignals)] = {};
  sigset_t wake;
  sigemptyset(&wake);
  sigaddset(&wake, signal_number);
  for (std::size_t i = 0; i < std::size(kRequestSignals); ++i) {
    struct sigaction now {};
    if (sigaction(kRequestSignals[i], nullptr, &now) == 0 && now.sa_handler == OnEndingSignal) {
      SetDisposition(kRequestSignals[i], SIG_DFL);
      sigaddset(&wake, kRequestSignals[i]);
      defaulted[i] = true;
    }
  }
  SetDisposition(signal_number, SIG_DFL);
  raise(signal_number);
  sigset_t old;
  sigprocmask(SIG_UNBLOCK, &wake, &old);  // the process stops here
  sigprocmask(SIG_SETMASK, &old, nullptr);
  for (std::size_t i = 0; i < std::size(kRequestSignals); ++i) {
    if (defaulted[i]) SetDisposition(kRequestSignals[i], OnEndingSignal);
  }
  SetDisposition(signal_number, OnStopSignal);
  g_continued = 1;
  errno = saved_errno;
}

extern "C" void OnContinueSignal(int) { g_continued = 1; }

extern "C" void OnResizeSignal(int) { g_resized = 1; }

}  // namespace

void SignalDispositions::InstallOne(int signal_number, void (*handler)(int)) {
  struct sigaction old {};
  if (sigaction(signal_number, nullptr, &old) != 0) return;
  if (old.sa_handler == SIG_IGN && handler != SIG_IGN) return;
  if (count_ == static_cast<int>(saved_.size())) return;
  saved_[static_cast<std::size_t>(count_++)] = {signal_number, old};
  SetDisposition(signal_number, handler);
}

void SignalDispositions::Install(bool job_control) {
  InstallOne(SIGPIPE, SIG_IGN);
  InstallOne(SIGXFSZ, SIG_IGN);
  for (const int s : kRequestSignals) InstallOne(s, OnEndingSignal);
  if (job_control) {
    for (const int s : kStopSignals) InstallOne(s, OnStopSignal);
    InstallOne(SIGCONT, OnContinueSignal);
    InstallOne(SIGWINCH, OnResizeSignal);
  }
}

void SignalDispositions::Uninstall() noexcept {
  for (int i = count_ - 1; i >= 0; --i) {
    const SavedAction& saved = saved_[static_cast<std::size_t>(i)];
    sigaction(saved.signal_number, &saved.action, nullptr);
  }
  count_ = 0;
}

void ArmEmergencyRestore(const SavedTty* ttys, int count, int restore_fd) {
  g_armed = 0;
  g_ending_signal = 0;
  g_continued = 0;
  g_resized = 0;
  g_tty_count = 0;
  for (int i = 0; i < count && i < static_cast<int>(std::size(g_ttys)); ++i) {
    g_ttys[i] = ttys[i];
    g_tty_count = i + 1;
  }
  g_restore_fd = restore_fd;
  g_armed = 1;
}

void DisarmEmergencyRestore() { g_armed = 0; }

int PendingSignal() { return g_ending_signal; }

const volatile sig_atomic_t* PendingSignalRecord() { return &g_ending_signal; }

bool TakeContinued() {
  if (g_continued == 0) return false;
  g_continued = 0;
  return true;
}

bool TakeResized() {
  if (g_resized == 0) return false;
  g_resized = 0;
  return true;
}

bool AnyEvent() { return g_ending_signal != 0 || g_continued != 0 || g_resized != 0; }

bool InForeground(int fd) {
  const pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
}

sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kRequestSignals) sigaddset(&set, s);
  for (const int s : kJobSignals) sigaddset(&set, s);
  return set;
}

}  // namespace velm
