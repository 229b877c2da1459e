// The key decoder: bytes from a Linux terminal, as they arrive, become the
// console's key texts: one character for an ordinary key, code 0 and the PC
// keyboard's extended code for an extended key.
//
// Time enters only through the now_ms arguments (any monotonic clock in
// milliseconds), so the decoder is a pure function of its inputs: a lone Esc
// becomes the Esc key once the decoder's Esc delay (esc_delay_ms) has passed
// with no further byte.
//
// What the bytes give:
// - Ordinary bytes are keys of their own code, with three translations: 127
//   and 8 are Backspace (8), the NUL byte is Ctrl-2 (extended 3). Enter is
//   13; a line feed stays 10.
// - Escape sequences of xterm (normal and application cursor mode, with
//   modifiers), VT220, rxvt, the Linux console, tmux and screen become the
//   extended codes of the editing keys, F1-F12 and their Shift, Ctrl and Alt
//   forms. ESC followed by a letter (either case), a digit, '-' or '=' is the
//   Alt key with it. Everything the PC keyboard has no code for here (Ctrl-Up,
//   Ctrl-Down, Alt with an arrow, Esc, Backspace, Enter or punctuation, the
//   keypad centre, two modifiers at once) and every unknown or malformed
//   sequence is consumed whole and gives nothing.
// - A control byte or ESC inside a sequence breaks it off: the broken
//   sequence gives nothing and the byte is decoded afresh. A sequence longer
//   than 32 bytes is consumed up to its final byte and gives nothing.
// - When the timeout runs out on an unfinished sequence, it gives nothing,
//   with two exceptions: a lone ESC gives Esc (27), and ESC O gives Alt-O.
//   The timeout counts from the first pending byte, so a sequence split
//   across reads is joined as long as it is whole within the Esc delay; bytes
//   that come later do not join it.
// - A non-ASCII character (a well-formed UTF-8 character of 2 to 4 bytes,
//   possibly split across reads) is one key text: the single character
//   kNonAsciiKey, which the field editor refuses with one bell. So is each
//   stray continuation byte or invalid byte, and a UTF-8 character cut off by
//   the timeout or by a byte that cannot continue it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace velm {

// How long an Esc waits for the rest of an escape sequence, unless the
// ESCDELAY environment variable says otherwise (EscDelayFromEnvironment);
// the longest wait ESCDELAY can ask for.
inline constexpr int kDefaultEscDelayMs = 50;
inline constexpr int kMaxEscDelayMs = 1000;

// The code of the one-character key text of every non-ASCII character.
inline constexpr unsigned char kNonAsciiKey = 0xFF;

struct KeyDecoder {
  std::string pending;                    // bytes of an unfinished sequence or character
  std::int64_t pending_since_ms = 0;      // when the first pending byte arrived
  int esc_delay_ms = kDefaultEscDelayMs;  // 1..kMaxEscDelayMs
};

// Returns the Esc delay an ESCDELAY value asks for: a whole number of
// milliseconds written in decimal digits alone, kept within 1 (0 asks for
// the shortest wait) and kMaxEscDelayMs (a larger number gives the longest).
// No value (null), an empty one or any other text (a sign, a blank, a unit,
// a fraction) gives kDefaultEscDelayMs.
int EscDelayFromEnvironment(const char* value);

// Decodes bytes that arrived at now_ms and appends the finished key texts to
// keys. What was pending and has timed out by now_ms is resolved first (see
// DecodeTimeout). An unfinished sequence stays pending.
void DecodeBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t now_ms,
                 std::deque<std::string>& keys);

// Lets time pass without input: once the Esc delay or more has passed since
// the first pending byte, what is pending is resolved (a lone Esc gives the
// Esc key) and the decoder is empty again.
void DecodeTimeout(KeyDecoder& decoder, std::int64_t now_ms, std::deque<std::string>& keys);

// Returns the milliseconds from now_ms until DecodeTimeout has something to
// resolve (0 when overdue), or -1 when nothing is pending.
int DecodeDeadline(const KeyDecoder& decoder, std::int64_t now_ms);

// Drops whatever is pending (type-ahead discarded before the key wait).
void DiscardPending(KeyDecoder& decoder);

}  // namespace velm
