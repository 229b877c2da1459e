// The terminal backend.
//
// The terminal contract
// ---------------------
// Escape sequences written to a terminal on standard output (and nothing
// else is ever written there but cell characters and the bell):
//   ESC [ ? 7 l      DECAWM off: a character written into the last column
//                    neither wraps nor scrolls; the cursor stays there.
//   ESC [ ? 7 h      DECAWM on again, at the end of the run.
//   ESC [ ? 25 l     DECTCEM off: cursor hidden (the model's visible flag is
//                    off at start; also hidden while a frame draws more than
//                    one run of cells).
//   ESC [ ? 25 h     DECTCEM on: cursor shown (visible flag on, and at the
//                    end of the run whatever it was, since its state at start
//                    cannot be read).
//   ESC [ r ; c H    CUP: cursor to row r, column c (1-based); ESC [ r H for
//                    column 1, ESC [ H for the top-left corner.
//   ESC [ c G        CHA: cursor to column c of its row.
//   ESC [ n C        CUF: cursor n columns right (ESC [ C for one).
//   BS (8)           cursor one column left (no output processing: it erases
//                    nothing).
//   ESC [ K          EL: erase from the cursor to the end of its row, for a
//                    row whose rest is blank in the model.
//   ESC [ 2 J        ED: erase the whole screen, after ESC [ H: a full repaint
//                    (the first frame, after a resize, after a stop), or any
//                    frame for which clearing and drawing the non-blank cells
//                    is shorter than drawing the changes.
//   BEL (7)          the bell, sent at the start of the frame that follows it.
// A cell holding a code outside 32..126 (the dialogue never writes one) is
// shown as '?' so that no control byte reaches the terminal raw. Character
// attributes and colours are never changed.
//
// termios flags changed, on each of standard input and standard output that
// is a terminal (once when both are the same terminal), and why:
//   c_lflag  -ECHO -ECHONL   keys are not echoed; the program draws the field.
//            -ICANON         bytes arrive as typed, not by lines.
//            -ISIG           Ctrl-C, Ctrl-\ and Ctrl-Z arrive as keys 3, 28
//                            and 26 instead of signals.
//            -IEXTEN         Ctrl-V and Ctrl-O arrive as keys.
//   c_iflag  +IGNBRK -BRKINT a break gives nothing: no byte, no signal.
//            -IXON -IXOFF    Ctrl-S and Ctrl-Q arrive as keys; output is never
//                            held back by them.
//            -ICRNL -INLCR -IGNCR  Enter arrives as 13 and a line feed as 10.
//            -ISTRIP -INPCK -PARMRK  all eight bits of each byte arrive, and
//                            nothing is inserted before them.
//   c_oflag  -OPOST          bytes go out as written: no CR/LF translation,
//                            so cursor motion is exactly what is sent.
//   c_cc     VMIN=0 VTIME=0  read never waits; waiting is poll's business.
// c_cflag (the line's framing) is left alone. The settings are applied with
// TCSANOW, so type-ahead typed before the start is kept.
//
// Signals
// -------
// SIGTERM, SIGHUP, SIGINT, SIGQUIT: the handler records the signal number and
// returns; no handler uses SA_RESTART, so a wait in ppoll ends with EINTR and
// the next ReadKeys throws SignalEnding, which ends the run through the
// ordinary restore. The waits block these signals, test the record, and let
// ppoll unblock them atomically, so a signal can never slip in between the
// test and the wait. Should a second terminating signal arrive before the run
// has ended (the main path is stuck, say in a write to a stalled terminal),
// the handler restores the terminal itself from the state saved at start
// (one write of the restore sequence, one tcsetattr per terminal, all
// async-signal-safe), resets the signal to its default action and re-raises
// it. A signal that was ignored at start stays ignored.
// SIGTSTP (only sent from outside, since ISIG is off): the same emergency
// restore, then the default action stops the process; once continued the
// handler reinstalls itself and records the continue.
// SIGCONT records the continue: the next wait sets the run's terminal settings
// again and repaints in full. SIGWINCH records the resize: the size is read
// again and the screen repainted in full. Nothing is ever drawn inside a
// handler. SIGPIPE is ignored: a write to a closed pipe fails with EPIPE,
// which ends the run as OutputLost. SIGXFSZ is ignored: a write past the
// file size limit fails with EFBIG, which the file channel reports as a
// full disk.
//
// The grid is drawn at the terminal's top-left corner. On a terminal smaller
// than 80x25 the cells outside it are not drawn, and a cursor outside it is
// not shown.
#include "console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "errors/errors.h"

namespace velm {
namespace {

// ---------------------------------------------------------------------------
// State the signal handlers reach. Written by Start before any handler is
// installed and only read by the handlers.

struct SavedTty {
  int fd;
  struct termios settings;
};

volatile std::sig_atomic_t g_ending_signal = 0;  // first terminating signal
volatile std::sig_atomic_t g_continued = 0;      // SIGCONT since the last look
volatile std::sig_atomic_t g_resized = 0;        // SIGWINCH since the last look
volatile std::sig_atomic_t g_armed = 0;          // the saved state is valid

SavedTty g_ttys[2];
int g_tty_count = 0;
int g_restore_fd = -1;  // the terminal on standard output, or -1

// Shows the cursor and turns autowrap back on (the reverse order of the
// set-up sequence).
constexpr char kRestoreSequence[] = "\x1b[?25h\x1b[?7h";
constexpr char kSetUpSequence[] = "\x1b[?7l\x1b[?25l";

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr int kJobSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// The old disposition of each signal Start changed, for Restore.
struct SavedAction {
  int signal_number;
  struct sigaction action;
};
SavedAction g_saved_actions[16];
int g_saved_action_count = 0;

// Restores the terminal from the saved state; async-signal-safe.
void EmergencyRestore() {
  if (g_armed == 0) return;
  if (g_restore_fd >= 0) {
    [[maybe_unused]] const ssize_t n =
        write(g_restore_fd, kRestoreSequence, sizeof kRestoreSequence - 1);
  }
  for (int i = g_tty_count - 1; i >= 0; --i) tcsetattr(g_ttys[i].fd, TCSANOW, &g_ttys[i].settings);
}

void SetDisposition(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int s : kEndingSignals) sigaddset(&action.sa_mask, s);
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

extern "C" void OnStopSignal(int) {
  const int saved_errno = errno;
  EmergencyRestore();
  SetDisposition(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigset_t old;
  sigprocmask(SIG_UNBLOCK, &stop, &old);  // the process stops here
  sigprocmask(SIG_SETMASK, &old, nullptr);
  SetDisposition(SIGTSTP, OnStopSignal);
  g_continued = 1;
  errno = saved_errno;
}

extern "C" void OnContinueSignal(int) { g_continued = 1; }

extern "C" void OnResizeSignal(int) { g_resized = 1; }

// Installs handler for signal_number unless it is ignored, remembering the
// old disposition.
void Install(int signal_number, void (*handler)(int)) {
  struct sigaction old {};
  if (sigaction(signal_number, nullptr, &old) != 0) return;
  if (old.sa_handler == SIG_IGN && handler != SIG_IGN) return;
  if (g_saved_action_count == static_cast<int>(std::size(g_saved_actions))) return;
  g_saved_actions[g_saved_action_count++] = {signal_number, old};
  SetDisposition(signal_number, handler);
}

sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kEndingSignals) sigaddset(&set, s);
  for (const int s : kJobSignals) sigaddset(&set, s);
  return set;
}

// ---------------------------------------------------------------------------
// System calls with their retries.

std::int64_t NowMs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Writes all of data to fd, retrying partial writes, EINTR and EAGAIN.
// Returns false on any other failure.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd p {
        fd, POLLOUT, 0
      };
      poll(&p, 1, -1);
    } else {
      return false;
    }
  }
  return true;
}

bool SetAttributes(int fd, const struct termios& settings) {
  while (tcsetattr(fd, TCSANOW, &settings) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool AnyEvent() { return g_ending_signal != 0 || g_continued != 0 || g_resized != 0; }

enum class Wake { kReady, kTimeout, kEvent, kInvalid };

// Waits until fd can be read (or has hung up) or timeout_ms have passed
// (-1: no limit, 0: just look). A recorded signal, or one arriving during the
// wait, gives kEvent; the test and the wait cannot be separated by a signal.
Wake WaitReadable(int fd, int timeout_ms) {
  const sigset_t handled = HandledSignals();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &handled, &old);
  if (AnyEvent()) {
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return Wake::kEvent;
  }
  struct pollfd p {
    fd, POLLIN, 0
  };
  struct timespec limit {
    timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000
  };
  const int r = ppoll(&p, 1, timeout_ms < 0 ? nullptr : &limit, &old);
  const int error = errno;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (r < 0) return error == EINTR ? Wake::kEvent : Wake::kInvalid;
  if (r == 0) return Wake::kTimeout;
  if ((p.revents & POLLNVAL) != 0) return Wake::kInvalid;
  return Wake::kReady;  // POLLIN, POLLHUP or POLLERR: read tells which
}

bool SameTerminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

// The run's settings made from the settings found at start.
struct termios RawMode(struct termios t) {
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_iflag |= IGNBRK;
  t.c_iflag &= ~static_cast<tcflag_t>(BRKINT | IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP |
                                      INPCK | PARMRK);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return t;
}

bool RawModeTook(int fd, const struct termios& wanted) {
  struct termios now {};
  if (tcgetattr(fd, &now) != 0) return false;
  return now.c_lflag == wanted.c_lflag && now.c_iflag == wanted.c_iflag &&
         now.c_oflag == wanted.c_oflag && now.c_cc[VMIN] == wanted.c_cc[VMIN] &&
         now.c_cc[VTIME] == wanted.c_cc[VTIME];
}

// The byte shown for a cell: '?' for anything outside 32..126.
char Visible(unsigned char ch) { return ch >= 32 && ch <= 126 ? static_cast<char>(ch) : '?'; }

void AppendNumber(std::string& s, int n) { s += std::to_string(n); }

// Runs of changed cells separated by at most this many unchanged ones are
// drawn as one run: rewriting a few cells is cheaper than moving the cursor.
constexpr int kMaxGap = 4;
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";

}  // namespace

// ---------------------------------------------------------------------------

int PendingSignal() { return g_ending_signal; }

void WriteStartupRefusal(std::string_view message, int out_fd) {
  std::string text = "\r\n";
  text += message;
  text += "\r\n";
  WriteAll(out_fd, text);
}

void Terminal::Start(Console& console) {
  if (started_) return;
  console_ = &console;
  in_tty_ = isatty(in_fd_) == 1;
  out_tty_ = isatty(out_fd_) == 1;
  console.output_redirected = !out_tty_;
  console.host = this;

  // 1. Save each terminal's settings.
  g_armed = 0;
  g_tty_count = 0;
  g_saved_action_count = 0;
  g_restore_fd = out_tty_ ? out_fd_ : -1;
  g_ending_signal = 0;
  g_continued = 0;
  g_resized = 0;
  const bool same = in_tty_ && out_tty_ && SameTerminal(in_fd_, out_fd_);
  const int ttys[] = {in_tty_ ? in_fd_ : -1, out_tty_ && !same ? out_fd_ : -1};
  for (const int fd : ttys) {
    if (fd < 0) continue;
    SavedTty& saved = g_ttys[g_tty_count];
    saved.fd = fd;
    if (tcgetattr(fd, &saved.settings) != 0) {
      g_tty_count = 0;
      console.host = nullptr;
      throw TerminalSetupFailed();
    }
    ++g_tty_count;
  }
  g_armed = 1;
  started_ = true;

  // 2. Signal handlers, before anything they would have to undo.
  Install(SIGPIPE, SIG_IGN);
  Install(SIGXFSZ, SIG_IGN);
  for (const int s : kEndingSignals) Install(s, OnEndingSignal);
  if (g_tty_count > 0) {
    Install(SIGTSTP, OnStopSignal);
    Install(SIGCONT, OnContinueSignal);
    Install(SIGWINCH, OnResizeSignal);
  }

  // 3. Raw mode.
  if (!ApplyRawMode()) {
    Restore();
    throw TerminalSetupFailed();
  }

  // 4. Autowrap and cursor off; the first frame repaints in full.
  if (out_tty_) {
    QuerySize();
    repaint_all_ = true;
    if (!WriteAll(out_fd_, kSetUpSequence)) {
      Restore();
      throw OutputLost();
    }
    cursor_shown_ = Shown::kOff;
    drawing_ = true;
  }
}

bool Terminal::ApplyRawMode() {
  for (int i = 0; i < g_tty_count; ++i) {
    const struct termios raw = RawMode(g_ttys[i].settings);
    if (!SetAttributes(g_ttys[i].fd, raw) || !RawModeTook(g_ttys[i].fd, raw)) return false;
  }
  return true;
}

void Terminal::Restore() noexcept {
  if (!started_) return;
  started_ = false;
  const sigset_t handled = HandledSignals();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &handled, &old);

  // Reverse order of Start: the last frame and the restore sequence, the
  // settings, the signal dispositions.
  std::string tail = std::move(console_->out);
  console_->out.clear();
  if (drawing_) {
    TakeJobEvents();
    AppendFrame(*console_, tail, true);
    tail += kRestoreSequence;
    drawing_ = false;
  }
  if (!tail.empty()) WriteAll(out_fd_, tail);
  g_armed = 0;
  for (int i = g_tty_count - 1; i >= 0; --i) SetAttributes(g_ttys[i].fd, g_ttys[i].settings);
  for (int i = g_saved_action_count - 1; i >= 0; --i) {
    sigaction(g_saved_actions[i].signal_number, &g_saved_actions[i].action, nullptr);
  }
  g_saved_action_count = 0;
  if (console_->host == this) console_->host = nullptr;
  console_ = nullptr;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void Terminal::QuerySize() {
  struct winsize size {};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    screen_rows_ = size.ws_row;
    screen_columns_ = size.ws_col;
  } else {
    screen_rows_ = kRows;
    screen_columns_ = kColumns;
  }
}

// A continue sets the run's settings again; either event repaints in full.
void Terminal::TakeJobEvents() {
  bool repaint = false;
  if (g_continued != 0) {
    g_continued = 0;
    ApplyRawMode();  // a failure here has no one to be reported to
    repaint = true;
  }
  if (g_resized != 0) {
    g_resized = 0;
    repaint = true;
  }
  if (repaint && out_tty_) {
    QuerySize();
    repaint_all_ = true;
  }
}

void Terminal::HandleEvents() {
  if (g_ending_signal != 0) throw SignalEnding(g_ending_signal);
  if (started_) TakeJobEvents();
}

// Appends the shortest of a few ways to move the terminal's cursor to row,
// column: CUP always works; on the same row BS, CHA, CUF or rewriting the
// cells in between may be shorter.
void Terminal::MoveCursor(std::string& frame, int row, int column) {
  if (cursor_row_ == row && cursor_column_ == column) return;
  std::string best = "\x1b[";
  if (row != 1 || column != 1) AppendNumber(best, row);
  if (column != 1) {
    best += ';';
    AppendNumber(best, column);
  }
  best += 'H';
  if (cursor_row_ == row && cursor_column_ > 0) {
    std::string cha = "\x1b[";
    AppendNumber(cha, column);
    cha += 'G';
    if (cha.size() < best.size()) best = cha;
    const int delta = column - cursor_column_;
    if (delta < 0 && static_cast<std::size_t>(-delta) < best.size()) {
      best.assign(static_cast<std::size_t>(-delta), '\b');
    } else if (delta > 0) {
      std::string cuf = "\x1b[";
      if (delta > 1) AppendNumber(cuf, delta);
      cuf += 'C';
      if (cuf.size() < best.size()) best = cuf;
      if (static_cast<std::size_t>(delta) < best.size() && column - 1 <= kColumns && row <= kRows) {
        std::string cells;
        for (int c = cursor_column_; c < column; ++c) cells += Visible(shown_[row - 1][c - 1]);
        best = cells;
      }
    }
  }
  frame += best;
  cursor_row_ = row;
  cursor_column_ = column;
}

// Appends the runs of cells that bring what the terminal shows (shown_) to
// the model, and returns how many runs there were. A row whose rest is blank
// in the model is erased with EL instead of being written with blanks.
int Terminal::AppendRuns(const Console& console, std::string& draw) {
  const int rows = std::min(kRows, screen_rows_);
  const int columns = std::min(kColumns, screen_columns_);
  int runs = 0;
  for (int r = 0; r < rows; ++r) {
    const auto& model = console.cells[static_cast<std::size_t>(r)];
    auto& shown = shown_[static_cast<std::size_t>(r)];
    // Columns from blank_from on are blank in the model.
    int blank_from = columns;
    while (blank_from > 0 && model[static_cast<std::size_t>(blank_from - 1)] == ' ') --blank_from;
    int c = 0;
    while (c < columns) {
      if (model[static_cast<std::size_t>(c)] == shown[static_cast<std::size_t>(c)]) {
        ++c;
        continue;
      }
      ++runs;
      MoveCursor(draw, r + 1, c + 1);
      if (c >= blank_from) {
        draw += "\x1b[K";
        for (int j = c; j < columns; ++j) shown[static_cast<std::size_t>(j)] = ' ';
        break;
      }
      // A run from c to last, taking in gaps of up to kMaxGap equal cells.
      int last = c;
      for (int j = c + 1; j < columns && j - last <= kMaxGap + 1; ++j) {
        if (model[static_cast<std::size_t>(j)] != shown[static_cast<std::size_t>(j)]) last = j;
      }
      for (int j = c; j <= last; ++j) {
        draw += Visible(model[static_cast<std::size_t>(j)]);
        shown[static_cast<std::size_t>(j)] = model[static_cast<std::size_t>(j)];
      }
      // Writing into the terminal's last column leaves the cursor there
      // (autowrap is off); not relying on it, the position is forgotten.
      cursor_column_ = last + 1 < screen_columns_ ? last + 2 : 0;
      c = last + 1;
    }
  }
  return runs;
}

// Appends what brings the terminal from what it shows to what the model
// holds: the changed cells, or a clear screen and the model's non-blank
// cells where that is shorter (after the model's own clear screen, say).
// The final frame also puts the cursor where the model has it, shown or not.
void Terminal::AppendFrame(const Console& console, std::string& frame, bool final_frame) {
  std::string draw;
  int runs = 0;
  if (!repaint_all_) runs = AppendRuns(console, draw);
  if (repaint_all_ || draw.size() > kClearScreen.size()) {
    const auto diff_shown = shown_;
    const int diff_row = cursor_row_;
    const int diff_column = cursor_column_;
    for (auto& r : shown_) r.fill(' ');
    cursor_row_ = 1;
    cursor_column_ = 1;
    // After a stop the shell may have turned autowrap on again.
    std::string repaint(repaint_all_ ? kAutowrapOff : "");
    repaint += kClearScreen;
    const int repaint_runs = AppendRuns(console, repaint);
    if (repaint_all_ || repaint.size() < draw.size()) {
      draw = std::move(repaint);
      runs = repaint_runs;
      if (repaint_all_) cursor_shown_ = Shown::kUnknown;
    } else {
      shown_ = diff_shown;
      cursor_row_ = diff_row;
      cursor_column_ = diff_column;
    }
    repaint_all_ = false;
  }
  if (runs > 1 && cursor_shown_ == Shown::kOn) {
    frame += "\x1b[?25l";  // the cursor would be seen jumping from run to run
    cursor_shown_ = Shown::kOff;
  }
  frame += draw;

  const int row = console.row;
  const int column = std::min<int>(console.column, kColumns);
  const bool inside = row <= screen_rows_ && column <= screen_columns_;
  const bool want_shown = console.visible && inside;
  if (want_shown || (final_frame && inside)) MoveCursor(frame, row, column);
  if (final_frame) return;  // the restore sequence shows the cursor
  if (want_shown && cursor_shown_ != Shown::kOn) {
    frame += "\x1b[?25h";
    cursor_shown_ = Shown::kOn;
  } else if (!want_shown && cursor_shown_ != Shown::kOff) {
    frame += "\x1b[?25l";
    cursor_shown_ = Shown::kOff;
  }
}

void Terminal::Flush(Console& console) {
  std::string frame = std::move(console.out);
  console.out.clear();
  if (drawing_) {
    TakeJobEvents();
    AppendFrame(console, frame, false);
  }
  if (frame.empty()) return;
  if (!WriteAll(out_fd_, frame)) throw OutputLost();
}

void Terminal::EndInput(Console& console) {
  // Whatever is half-decoded is resolved as if its time had run out.
  DecodeTimeout(decoder_, NowMs() + kEscTimeoutMs, console.keys);
  console.input_ended = true;
}

// Reads what the terminal holds into the decoder; returns false when input
// has ended (end of file or a hang-up: read gives 0 after poll reported the
// terminal readable, or an error other than EINTR/EAGAIN).
bool Terminal::ReadInto(Console& console) {
  char buffer[256];
  const ssize_t n = read(in_fd_, buffer, sizeof buffer);
  if (n > 0) {
    DecodeBytes(decoder_, std::string_view(buffer, static_cast<std::size_t>(n)), NowMs(),
                console.keys);
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  EndInput(console);
  return false;
}

void Terminal::ReadTerminal(Console& console, bool wait) {
  if (!wait) {
    HandleEvents();
    const Wake w = WaitReadable(in_fd_, 0);
    if (w == Wake::kReady) {
      if (!ReadInto(console)) return;
    } else if (w == Wake::kInvalid) {
      EndInput(console);
      return;
    }
    DecodeTimeout(decoder_, NowMs(), console.keys);
    return;
  }
  // Wait in poll, the pending Esc's deadline as the limit, until a key text
  // is queued or input ends; the screen is up to date before each wait.
  for (;;) {
    HandleEvents();
    Flush(console);
    if (!console.keys.empty()) return;
    const Wake w = WaitReadable(in_fd_, DecodeDeadline(decoder_, NowMs()));
    if (w == Wake::kInvalid) {
      EndInput(console);
      return;
    }
    if (w == Wake::kReady && !ReadInto(console)) return;
    if (w == Wake::kTimeout) DecodeTimeout(decoder_, NowMs(), console.keys);
  }
}

// One byte, one key text; waits for it. The screen is brought up to date
// before the wait when asked to, or when the byte is not there yet.
void Terminal::ReadRedirected(Console& console, bool wait) {
  HandleEvents();
  if (wait) Flush(console);
  int limit = wait ? -1 : 0;
  for (;;) {
    const Wake w = WaitReadable(in_fd_, limit);
    if (w == Wake::kEvent || w == Wake::kTimeout) {
      HandleEvents();
      Flush(console);
      limit = -1;
      continue;
    }
    if (w == Wake::kInvalid) {
      console.input_ended = true;
      return;
    }
    unsigned char byte = 0;
    const ssize_t n = read(in_fd_, &byte, 1);
    if (n == 1) {
      console.keys.emplace_back(1, static_cast<char>(byte));
      return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    console.input_ended = true;
    return;
  }
}

void Terminal::ReadKeys(Console& console, bool wait) {
  if (console.input_ended) return;
  if (in_tty_) {
    ReadTerminal(console, wait);
  } else {
    ReadRedirected(console, wait);
  }
}

void Terminal::DiscardTypeAhead(Console& console) {
  if (in_tty_) tcflush(in_fd_, TCIFLUSH);
  DiscardPending(decoder_);
  console.keys.clear();
}

void Terminal::WaitAnyKey(Console& console) {
  if (console.input_ended) return;
  if (!in_tty_) {
    ReadRedirected(console, true);
    console.keys.clear();
    return;
  }
  // The key press is over when bytes have come and the decoder holds no
  // unfinished sequence, or its rest has not come in time.
  DiscardPending(decoder_);
  std::deque<std::string> ignored;
  bool pressed = false;
  for (;;) {
    HandleEvents();
    Flush(console);
    const int limit = DecodeDeadline(decoder_, NowMs());
    if (pressed && limit < 0) break;
    const Wake w = WaitReadable(in_fd_, limit);
    if (w == Wake::kTimeout) break;
    if (w == Wake::kInvalid) {
      console.input_ended = true;
      break;
    }
    if (w == Wake::kReady) {
      char buffer[64];
      const ssize_t n = read(in_fd_, buffer, sizeof buffer);
      if (n > 0) {
        DecodeBytes(decoder_, std::string_view(buffer, static_cast<std::size_t>(n)), NowMs(),
                    ignored);
        pressed = true;
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        console.input_ended = true;
        break;
      }
    }
  }
  DiscardPending(decoder_);
}

}  // namespace velm
