// The terminal backend: the console shown on a Linux terminal and fed from its
// keyboard, or from redirected standard input and output.
//
// This is the only code of velm that touches termios, poll, read, write and
// signals. Start switches whichever of standard input and standard output is
// a terminal into raw mode; from then on every wait for a key first brings
// the terminal up to the console model in one write, and Restore (also the
// destructor) puts back everything Start changed, however the run ends.
//
// Only one Terminal may be started at a time in a process: the signal
// handlers reach the saved settings through the signal unit's state.
#pragma once

#include <array>
#include <exception>
#include <string>
#include <string_view>

#include "console/frame.h"
#include "console/keys.h"
#include "console/redirected_input.h"
#include "console/screen.h"
#include "console/signals.h"

namespace velm {

// Setting up the terminal failed (tcgetattr or tcsetattr refused on a
// terminal): the run is refused at start-up.
class TerminalSetupFailed : public std::exception {
 public:
  const char* what() const noexcept override { return "terminal set-up failed"; }
};

class Terminal final : public ConsoleHost {
 public:
  // Uses in_fd as standard input and out_fd as standard output; nothing is
  // touched until Start.
  explicit Terminal(int in_fd = 0, int out_fd = 1)
      : in_fd_(in_fd), out_fd_(out_fd), input_(in_fd) {}
  ~Terminal() override { Restore(); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Takes over the console for the run: records which ends are terminals,
  // takes the Esc delay from ESCDELAY (EscDelayFromEnvironment), sets
  // console.redirected.on and console.host, installs the signal
  // handlers (SIGPIPE ignored), puts each terminal into raw mode and turns
  // autowrap off and the cursor off. The console must outlive the Terminal.
  // Throws TerminalSetupFailed when a terminal's settings cannot be read or
  // set (everything already changed is undone first), OutputLost when the
  // set-up sequence cannot be written.
  void Start(Console& console);

  // Brings the terminal up to the model one last time (its content and the
  // cursor where the model has them; nothing is erased), shows the cursor,
  // turns autowrap back on, puts back each terminal's settings and the
  // signal dispositions, and detaches from the console. After a continue not
  // yet taken the screen is not drawn again, and a terminal whose foreground
  // is another job is not touched. Redirected input read ahead and not used
  // is given back (see RedirectedInput). Idempotent; write failures are
  // ignored here.
  void Restore() noexcept override;

  // Moves waiting input into console.keys (see ConsoleHost). Throws
  // SignalEnding when a terminating signal has been recorded, OutputLost
  // when bringing the screen up to date fails; sets console.input_ended at
  // the end of input (end of file, EIO or a hang-up of the terminal).
  void ReadKeys(Console& console, bool wait) override;

  // Writes console.out and, on a terminal, the cells, cursor position and
  // cursor visibility that changed, in one write. Throws OutputLost when
  // standard output cannot be written (EPIPE, EIO, ...).
  void Flush(Console& console) override;

  // Returns true when standard input and standard output are both
  // terminals (valid after Start).
  bool BothTerminal() const override { return in_tty_ && out_tty_; }
  bool InputTerminal() const override { return in_tty_; }
  bool OutputTerminal() const override { return out_tty_; }

  // Discards type-ahead: what the terminal holds unread, a half-decoded
  // sequence and the key texts already queued.
  void DiscardTypeAhead(Console& console) override;

  // Brings the screen up to date and waits for exactly one key press of any
  // kind, neither echoed nor interpreted: a whole escape sequence counts as
  // one key, and keys the decoder ignores count too. End of input, EIO or a
  // hang-up end the wait (console.input_ended is set). Whatever the terminal
  // still holds after the key (the rest of a paste) is discarded. Redirected
  // input takes one byte. Throws SignalEnding and OutputLost as ReadKeys
  // does.
  void WaitAnyKey(Console& console) override;

 private:
  void HandleEvents();
  void TakeJobEvents();
  bool ApplyRawMode();
  void QuerySize();
  void ReadTerminal(Console& console, bool wait);
  void ReadRedirected(Console& console, bool wait);
  bool ReadInto(Console& console);
  void EndInput(Console& console);

  int in_fd_;
  int out_fd_;
  RedirectedInput input_;  // standard input when it is not a terminal
  bool in_tty_ = false;
  bool out_tty_ = false;
  bool started_ = false;
  bool drawing_ = false;  // the set-up sequence is out: frames are drawn
  Console* console_ = nullptr;
  KeyDecoder decoder_;
  // Each terminal's settings found at start (once when both ends are the
  // same terminal).
  std::array<SavedTty, 2> ttys_{};
  int tty_count_ = 0;
  SignalDispositions signals_;
  Frame frame_;  // what the terminal shows
};

// Writes a start-up refusal to standard output between two line ends
// (CR LF, the text, CR LF), without a location. Write failures are ignored:
// there is nowhere else to report them.
void WriteStartupRefusal(std::string_view message, int out_fd = 1);

}  // namespace velm
