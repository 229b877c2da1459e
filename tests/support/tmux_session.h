// A program run in a real pseudo-terminal and read back through tmux, for
// end-to-end tests.
//
// Each TmuxSession starts a tmux server of its own (a private -L socket, a
// configuration without status line, panes that remain on exit so their exit
// status can be read) with one detached session of the given size, and kills
// that server when it goes. tmux is run with standard input from /dev/null,
// so the tests need no terminal and no standard input of their own.
//
// The pane runs the command through a small sh wrapper:
//   stty -g > DIR/stty-before; COMMAND; status=$?; stty -g > DIR/stty-after; exit $status
// and then records the status:  echo $status > DIR/status; exit $status
// so the pane terminal's settings as the command found them and as it left
// them can be compared (tmux closes the pane's terminal when its process
// ends, so "after" has to be taken inside), and the command's exit status is
// known. The pane remains on exit, so its screen can be read afterwards. The command is the
// wrapper's child: CommandPid() is the process to send signals to.
//
// Every wait is a bounded poll of the screen (10 ms steps, 5 s by default);
// nothing sleeps for a fixed time.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/scratch.h"

namespace velm::testing {

using std::chrono::milliseconds;
inline constexpr milliseconds kDefaultWait{5000};

// Quotes text for sh as one word.
inline std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (const char ch : text) {
    if (ch == '\'') {
      quoted += "'\\''";
    } else {
      quoted += ch;
    }
  }
  return quoted + "'";
}

// Sleeps for ms milliseconds (the step of the bounded polls).
inline void SleepMs(long ms) {
  struct timespec step {
    ms / 1000, (ms % 1000) * 1000000L
  };
  while (nanosleep(&step, &step) != 0 && errno == EINTR) {
  }
}

// Closes every file descriptor from first on (in a child before exec).
inline void CloseFrom(int first) {
  if (close_range(static_cast<unsigned>(first), ~0U, 0) == 0) return;
  const long limit = sysconf(_SC_OPEN_MAX);
  for (long fd = first; fd < (limit > 0 ? limit : 1024); ++fd) close(static_cast<int>(fd));
}

struct CommandResult {
  int status = -1;  // exit status, 128 + n after signal n, -1 when it could not run
  std::string out;  // standard output
};

// Runs argv (searched in PATH) with standard input from /dev/null, standard
// error appended to stderr_path (or discarded), TMUX removed from the
// environment, and collects its standard output and exit status.
inline CommandResult RunCommand(const std::vector<std::string>& argv,
                                const std::string& stderr_path = "/dev/null") {
  CommandResult result;
  int out[2];
  if (pipe(out) != 0) return result;
  const pid_t pid = fork();
  if (pid < 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err, 2);
    CloseFrom(3);  // a tmux server started here must not hold the pipe open
    unsetenv("TMUX");
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      result.out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.status = 128 + WTERMSIG(status);
  }
  return result;
}

// Returns whether an executable tmux is found in PATH.
inline bool TmuxInstalled() { return ProgramInPath("tmux"); }

// Polls condition every 10 ms until it holds or timeout has passed; returns
// whether it held.
template <class Condition>
bool WaitUntil(Condition condition, milliseconds timeout = kDefaultWait) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    SleepMs(10);
  }
}

// The size of a pane.
struct PaneSize {
  int columns = 80;
  int rows = 25;
};

class TmuxSession {
 public:
  // Starts the server and the session running command in a pane of the given
  // size. Check ok() (and error()) before using it.
  explicit TmuxSession(const std::string& command, PaneSize size = {}) : size_(size) {
    if (!TmuxInstalled()) {
      error_ = "tmux is not installed";
      return;
    }
    static std::atomic<int> counter{0};
    socket_ = "velm-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    char dir_template[] = "/tmp/velm-tmux-XXXXXX";
    if (mkdtemp(dir_template) == nullptr) {
      error_ = "mkdtemp failed";
      return;
    }
    dir_ = dir_template;
    std::ofstream(dir_ + "/tmux.conf") << "set -g status off\n"
                                          "set -g remain-on-exit on\n"
                                          "set -g remain-on-exit-format ''\n"
                                          "set -g history-limit 100\n";
    const std::string wrapped = "stty -g > " + ShellQuote(dir_ + "/stty-before") + "; " + command +
                                "; status=$?; stty -g > " + ShellQuote(dir_ + "/stty-after") +
                                "; echo $status > " + ShellQuote(dir_ + "/status") +
                                "; exit $status";
    const CommandResult started =
        Tmux({"new-session", "-d", "-s", "t", "-x", std::to_string(size.columns), "-y",
              std::to_string(size.rows), wrapped});
    if (started.status != 0) {
      error_ = "tmux new-session failed: " + ReadFile(dir_ + "/tmux-stderr");
      return;
    }
    if (!WaitUntil([&] { return !ReadFile(dir_ + "/stty-before").empty(); })) {
      error_ = "the pane did not start";
      return;
    }
    tty_path_ = Display("#{pane_tty}");
    ok_ = true;
  }

  ~TmuxSession() {
    if (!dir_.empty()) {
      Tmux({"kill-server"});
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
      // A killed server leaves its socket behind.
      const char* tmpdir = std::getenv("TMUX_TMPDIR");
      const std::filesystem::path sockets =
          std::filesystem::path(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") /
          ("tmux-" + std::to_string(getuid()));
      std::filesystem::remove(sockets / socket_, ignored);
    }
  }

  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  // A directory of the session's own for the test's files; removed with it.
  const std::string& dir() const { return dir_; }

  // Runs one tmux command against this session's server.
  CommandResult Tmux(std::vector<std::string> args) const {
    std::vector<std::string> argv{"tmux", "-L", socket_, "-f", dir_ + "/tmux.conf"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv, dir_ + "/tmux-stderr");
  }

  // Returns a tmux format expanded for the pane, without the line end.
  std::string Display(const std::string& format) const {
    std::string out = Tmux({"display-message", "-p", "-t", "t", format}).out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  // Sends tmux key names ("Left", "C-c", "Enter", ...), each as one key.
  bool SendKeys(const std::vector<std::string>& keys) const {
    std::vector<std::string> args{"send-keys", "-t", "t"};
    args.insert(args.end(), keys.begin(), keys.end());
    return Tmux(args).status == 0;
  }

  // Sends text as typed, character by character.
  bool SendText(const std::string& text) const {
    return Tmux({"send-keys", "-t", "t", "-l", text}).status == 0;
  }

  // Sends raw bytes, exactly these, in one go.
  bool SendBytes(std::string_view bytes) const {
    std::vector<std::string> args{"send-keys", "-t", "t", "-H"};
    char hex[3];
    for (const char ch : bytes) {
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(ch));
      args.emplace_back(hex);
    }
    return Tmux(args).status == 0;
  }

  // Returns the pane's rows as shown, top first, trailing blanks removed.
  std::vector<std::string> Screen() const {
    std::vector<std::string> rows;
    std::istringstream lines(Tmux({"capture-pane", "-p", "-t", "t"}).out);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    return rows;
  }

  // Returns row (1-based) as shown, trailing blanks removed; empty when the
  // pane has no such row.
  std::string Row(int row) const {
    const auto rows = Screen();
    return row >= 1 && row <= static_cast<int>(rows.size())
               ? rows[static_cast<std::size_t>(row - 1)]
               : std::string();
  }

  // Returns the cursor's row and column, 1-based.
  std::pair<int, int> Cursor() const {
    int x = -1;
    int y = -1;
    std::istringstream(Display("#{cursor_x} #{cursor_y}")) >> x >> y;
    return {y + 1, x + 1};
  }

  // Returns whether the cursor is shown (DECTCEM) while the pane is alive.
  bool CursorShown() const { return Display("#{cursor_flag}") == "1"; }
  // Returns whether autowrap (DECAWM) is on; readable after the exit too.
  bool WrapOn() const { return Display("#{wrap_flag}") == "1"; }

  // Waits until row (1-based) reads exactly text.
  bool WaitForRow(int row, const std::string& text, milliseconds timeout = kDefaultWait) const {
    return WaitUntil([&] { return Row(row) == text; }, timeout);
  }

  // Waits until the cursor stands at row, column (1-based).
  bool WaitForCursor(int row, int column, milliseconds timeout = kDefaultWait) const {
    return WaitUntil([&] { return Cursor() == std::make_pair(row, column); }, timeout);
  }

  // Waits until the pane's command has exited.
  bool WaitForExit(milliseconds timeout = kDefaultWait) const {
    return WaitUntil([&] { return ExitStatus().has_value(); }, timeout);
  }

  // Returns the exit status of the pane's command (128 + n after signal n),
  // or nothing while it runs. The wrapper records it: tmux 3.3 can lose a
  // dead pane's status when the terminal closes before the process is reaped.
  std::optional<int> ExitStatus() const {
    const std::string status = Trimmed(ReadFile(dir_ + "/status"));
    if (status.empty()) return std::nullopt;
    return std::stoi(status);
  }

  // Returns the process id of the pane's shell, the wrapper.
  pid_t PanePid() const { return static_cast<pid_t>(std::stol(Display("#{pane_pid}"))); }
  // Returns the process id of the command (the wrapper's child), or -1 when
  // it is not running.
  pid_t CommandPid() const { return ChildOf(PanePid()); }

  // Returns a child process of parent found in /proc, or -1.
  static pid_t ChildOf(pid_t parent) {
    pid_t found = -1;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return -1;
    while (const dirent* entry = readdir(proc)) {
      const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
      if (pid <= 0) continue;
      const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
      const std::size_t name_end = stat.rfind(')');
      if (name_end == std::string::npos) continue;
      char state = 0;
      long ppid = 0;
      if (std::sscanf(stat.c_str() + name_end + 1, " %c %ld", &state, &ppid) == 2 &&
          ppid == parent) {
        found = pid;
        break;
      }
    }
    closedir(proc);
    return found;
  }

  const std::string& PaneTty() const { return tty_path_; }

  // Returns `stty -g` of the pane's terminal as found before the command
  // started.
  std::string SttyBefore() const { return Trimmed(ReadFile(dir_ + "/stty-before")); }

  // Returns `stty -g` of the pane's terminal as left when the command had
  // ended, or the empty text before then.
  std::string SttyAfter() const { return Trimmed(ReadFile(dir_ + "/stty-after")); }

  // Returns `stty -g` of the pane's terminal now, while the pane lives.
  std::string SttyNow() const {
    const std::string path = dir_ + "/stty-now";
    const pid_t pid = fork();
    if (pid == 0) {
      const int tty = open(tty_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (tty < 0 || out < 0) _exit(127);
      dup2(tty, 0);
      dup2(out, 1);
      CloseFrom(3);
      execlp("stty", "stty", "-g", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return Trimmed(ReadFile(path));
  }

  // Writes bytes straight to the pane's terminal, as if some other program
  // had written them there.
  bool WriteToPane(std::string_view bytes) const {
    const int tty = open(tty_path_.c_str(), O_WRONLY | O_NOCTTY);
    if (tty < 0) return false;
    const bool written =
        write(tty, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(tty);
    return written;
  }

  // Copies every byte the pane's program writes from now on into a file of
  // the session's own (tmux pipe-pane); RecordedOutput reads it so far.
  bool RecordOutput() const {
    return Tmux({"pipe-pane", "-O", "-t", "t", "cat >> " + ShellQuote(dir_ + "/output")}).status ==
           0;
  }
  std::string RecordedOutput() const { return ReadFile(dir_ + "/output"); }

  // Resizes the window (the pane's process gets SIGWINCH).
  bool Resize(PaneSize size) {
    size_ = size;
    return Tmux({"resize-window", "-t", "t", "-x", std::to_string(size.columns), "-y",
                 std::to_string(size.rows)})
               .status == 0;
  }

 private:
  static std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  PaneSize size_;
  std::string socket_;
  std::string dir_;
  std::string tty_path_;
  bool ok_ = false;
  std::string error_;
};

}  // namespace velm::testing

// The first statement of a test that runs programs in tmux: without tmux the
// test is skipped, saying why, except under CI=true, where it fails.
#define VELM_REQUIRE_TMUX()                                                     \
  do {                                                                          \
    if (!::velm::testing::TmuxInstalled()) {                                    \
      if (::velm::testing::UnderCi()) {                                         \
        FAIL() << "tmux is not installed, and CI=true needs every test to run"; \
      }                                                                         \
      GTEST_SKIP() << "tmux is not installed";                                  \
    }                                                                           \
  } while (false)
