// The table of ending signals against the kernel itself: a child with every
// signal at its default action is sent each signal in turn, and the ones
// that end it must be the table's (with SIGKILL, which cannot be caught, and
// SIGXFSZ, which every run ignores, and the C library's own signals).
#include "host/ending_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace velm {
namespace {

// Returns whether a child left at the default action of signal_number is
// ended by it.
bool EndsTheProcess(int signal_number) {
  // The far end closes at the exec: the signal comes to the new program.
  int exec_seen[2];
  if (pipe2(exec_seen, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    const struct rlimit no_core {};
    setrlimit(RLIMIT_CORE, &no_core);
    // A program of its own: a handler this one has (a sanitizer's) is gone
    // after exec, and an ignored signal is set back to its default first.
    for (int s = 1; s <= SIGRTMAX; ++s) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execl("/bin/sleep", "sleep", "10", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(exec_seen[1]);
  char byte = 0;
  while (read(exec_seen[0], &byte, 1) < 0 && errno == EINTR) {
  }
  close(exec_seen[0]);
  if (child < 0) return false;
  kill(child, signal_number);
  int status = 0;
  bool ended = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < give_up) {
    const pid_t got = waitpid(child, &status, WNOHANG | WUNTRACED);
    if (got == child) {
      ended = WIFSIGNALED(status) && WTERMSIG(status) == signal_number;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return ended;
}

TEST(EndingSignals, AreEverySignalWhoseDefaultActionEndsTheProcess) {
  const sigset_t table = AllEndingSignals();
  for (int s = 1; s <= SIGRTMAX; ++s) {
    SCOPED_TRACE(std::string(sigabbrev_np(s) != nullptr ? sigabbrev_np(s) : "RT") + " " +
                 std::to_string(s));
    const bool listed = sigismember(&table, s) == 1;
    // The C library keeps the real-time signals below SIGRTMIN for itself:
    // no program may handle them.
    const bool left_out = s == SIGKILL || s == SIGXFSZ || (s > SIGSYS && s < SIGRTMIN);
    EXPECT_EQ(EndsTheProcess(s), listed || left_out);
    EXPECT_FALSE(listed && left_out);
  }
}

}  // namespace
}  // namespace velm
