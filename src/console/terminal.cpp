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
//                            and 26 instead of signals (PollKey turns a
//                            second Ctrl-C in a row into the interrupt).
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
// The signal unit (console/signals.h) records the terminating signals, a stop
// and continue, and a resize; each wait here blocks them, tests the record
// and lets ppoll unblock them atomically. A terminating signal ends the run
// through the ordinary restore; a continue sets the run's terminal settings
// again and repaints in full (from the background, that draws SIGTTOU and
// the run stops again, as a job that uses its terminal does); a resize reads
// the size again and repaints in full. Nothing is ever drawn inside a
// handler, and the ending never sets the run's settings again.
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
#include <cstdlib>
#include <ctime>

#include "errors/errors.h"
#include "host/descriptor.h"

namespace velm {
namespace {

constexpr char kSetUpSequence[] = "\x1b[?7l\x1b[?25l";

// Redirected input that never pauses still has what it owes standard output
// written out once it comes to this many bytes.
constexpr std::size_t kOutputBound = 4096;

// ---------------------------------------------------------------------------
// System calls with their retries.

std::int64_t NowMs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool SetAttributes(int fd, const struct termios& settings) {
  while (tcsetattr(fd, TCSANOW, &settings) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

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

}  // namespace

// ---------------------------------------------------------------------------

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
  console.redirected.on = !out_tty_;
  console.host = this;
  decoder_.esc_delay_ms = EscDelayFromEnvironment(std::getenv("ESCDELAY"));

  // 1. Save each terminal's settings.
  tty_count_ = 0;
  const bool same = in_tty_ && out_tty_ && SameTerminal(in_fd_, out_fd_);
  const int ttys[] = {in_tty_ ? in_fd_ : -1, out_tty_ && !same ? out_fd_ : -1};
  for (const int fd : ttys) {
    if (fd < 0) continue;
    SavedTty& saved = ttys_[static_cast<std::size_t>(tty_count_)];
    saved.fd = fd;
    if (tcgetattr(fd, &saved.settings) != 0) {
      tty_count_ = 0;
      console.host = nullptr;
      throw TerminalSetupFailed();
    }
    ++tty_count_;
  }
  ArmEmergencyRestore(ttys_.data(), tty_count_, out_tty_ ? out_fd_ : -1);
  started_ = true;

  // 2. Signal handlers, before anything they would have to undo.
  signals_.Install(tty_count_ > 0);

  // 3. Raw mode.
  if (!ApplyRawMode()) {
    Restore();
    throw TerminalSetupFailed();
  }

  // 4. Autowrap and cursor off; the first frame repaints in full.
  if (out_tty_) {
    QuerySize();
    if (!WriteAll(out_fd_, kSetUpSequence)) {
      const int error = errno;
      Restore();
      throw OutputLost(error);
    }
    frame_.CursorHidden();
    drawing_ = true;
  }
}

bool Terminal::ApplyRawMode() {
  for (int i = 0; i < tty_count_; ++i) {
    const SavedTty& saved = ttys_[static_cast<std::size_t>(i)];
    const struct termios raw = RawMode(saved.settings);
    if (!SetAttributes(saved.fd, raw) || !RawModeTook(saved.fd, raw)) return false;
  }
  return true;
}

void Terminal::Restore() noexcept {
  if (!started_) return;
  started_ = false;
  const sigset_t handled = HandledSignals();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &handled, &old);
  input_.GiveBack();  // what was not used stays for the next reader

  // Reverse order of Start: the last frame and the restore sequence, the
  // settings, the signal dispositions. An ending never sets the run's
  // settings again: after a stop whose continue has not been taken, the
  // screen is left as the stop left it (the restore sequence alone goes out).
  // A terminal in use by another job (velm is in the background) is not
  // touched at all; SIGTTOU is blocked here, so nothing stops the ending.
  const bool continued = TakeContinued();
  if (TakeResized() && out_tty_) QuerySize();
  std::string tail = std::move(console_->out);
  console_->out.clear();
  if (drawing_) {
    if (continued) {
      tail.clear();  // the bells of a frame that is not drawn
    } else {
      frame_.AppendFinal(*console_, tail);
    }
    tail += kRestoreSequence;
    if (!InForeground(out_fd_)) tail.clear();
    drawing_ = false;
  }
  if (!tail.empty()) WriteAll(out_fd_, tail);
  DisarmEmergencyRestore();
  for (int i = tty_count_ - 1; i >= 0; --i) {
    const SavedTty& saved = ttys_[static_cast<std::size_t>(i)];
    if (InForeground(saved.fd)) SetAttributes(saved.fd, saved.settings);
  }
  signals_.Uninstall();
  if (console_->host == this) console_->host = nullptr;
  console_ = nullptr;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Reads the terminal's size; the next frame repaints in full.
void Terminal::QuerySize() {
  struct winsize size {};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    frame_.Repaint(size.ws_row, size.ws_col);
  } else {
    frame_.Repaint(kRows, kColumns);
  }
}

// A continue sets the run's settings again; either event repaints in full.
void Terminal::TakeJobEvents() {
  bool repaint = false;
  if (TakeContinued()) {
    ApplyRawMode();  // a failure here has no one to be reported to
    repaint = true;
  }
  if (TakeResized()) repaint = true;
  if (repaint && out_tty_) QuerySize();
}

void Terminal::HandleEvents() {
  if (const int signal_number = PendingSignal(); signal_number != 0) {
    throw SignalEnding(signal_number);
  }
  if (started_) TakeJobEvents();
}

void Terminal::Flush(Console& console) {
  std::string frame = std::move(console.out);
  console.out.clear();
  if (drawing_) {
    TakeJobEvents();
    frame_.Append(console, frame);
  }
  if (frame.empty()) return;
  if (!WriteAll(out_fd_, frame)) throw OutputLost(errno);
}

void Terminal::EndInput(Console& console) {
  // Whatever is half-decoded is resolved as if its time had run out.
  DecodeTimeout(decoder_, NowMs() + decoder_.esc_delay_ms, console.keys);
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
// before the byte is waited for, when asked to, and whenever the bytes owed
// to standard output reach kOutputBound: memory stays flat however long the
// input runs without a pause.
void Terminal::ReadRedirected(Console& console, bool wait) {
  HandleEvents();
  if (wait || console.out.size() >= kOutputBound) Flush(console);
  bool readable = false;
  for (;;) {
    unsigned char byte = 0;
    switch (input_.Next(byte, readable)) {
      case RedirectedInput::Result::kByte:
        console.keys.emplace_back(1, static_cast<char>(byte));
        return;
      case RedirectedInput::Result::kEnded:
        console.input_ended = true;
        return;
      case RedirectedInput::Result::kWait:
        break;
    }
    Flush(console);
    const Wake w = WaitReadable(in_fd_, -1);
    if (w == Wake::kInvalid) {
      console.input_ended = true;
      return;
    }
    readable = w == Wake::kReady;
    if (w == Wake::kEvent) HandleEvents();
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
  // The rest of a paste that brought the key goes with it: nothing typed
  // for the key wait is left for the program that reads the terminal next.
  tcflush(in_fd_, TCIFLUSH);
  DiscardPending(decoder_);
}

}  // namespace velm
