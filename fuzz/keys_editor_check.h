// The key decoder and the field editor under arbitrary terminal input.
//
// One input describes one EditField call and the terminal bytes it reads:
//
//   byte 0     field length 1 + b % 79
//   byte 1     bit 0: numeric, bit 1: insert (each flag one of 0, 1, -1,
//              256 by bits 4-5 and 6-7; any nonzero value sets it, as the
//              flags once were numbers), bit 2: redirected input (every
//              byte is a one-character key text, no decoder), bit 3:
//              redirected output (the editor's echo goes to console.out)
//   byte 2     default text length b % (length + 1); 255 asks for one
//              character more than the field holds, which
//              EditField refuses with error 5
//   byte 3, 4  the cursor's row and column before the call
//   ...        the default text (each byte mapped to a printable character)
//   rest       events: a header byte h, then (h & 15) bytes, times 16 when
//              h & 128; no bytes means time passes without input. Bits 4-6
//              choose the milliseconds since the previous event.
//
// A scripted ConsoleHost hands the events to DecodeBytes or DecodeTimeout
// one per ReadKeys and checks the console each time the editor waits for a
// key. The checks (every one returns the first fault found, or the empty
// text):
//   - the decoder: every key text is one character of a nonzero code, or
//     code 0 and one of the PC keyboard's extended codes; pending bytes stay
//     few; after each call the deadline is -1 (nothing pending) or 1 ms up
//     to the Esc delay, never an overdue 0 that DecodeTimeout left
//     unresolved; and the keys do not depend on how bytes that arrive at one
//     moment are split up.
//   - the editor, at every wait and at the end: cursor on row 12 within the
//     field's columns (from column 2, one per cell) and visible; no cell
//     outside the field changed; Up and Down give "UP"/"DN", marked as left
//     by an arrow, every other ending gives a result of at most the field's
//     length in printable characters without a trailing blank (in a numeric
//     field only "-.0123456789", blanks and characters of the default
//     text); and every field cell
//     the editor wrote shows the buffer's character (cells start with codes
//     1-6, which no key can type, so an unwritten cell is recognisable and
//     its buffer position must still hold the default text).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_codes.h"
#include "console/keys.h"
#include "console/screen.h"
#include "errors/errors.h"
#include "field_editor/field_editor.h"
#include "fuzz_input.h"

namespace velm::fuzz {

inline constexpr std::int16_t kFieldRow = 12;
inline constexpr std::int16_t kFieldStart = 2;
inline constexpr std::size_t kMaxEvents = 4096;
// An unfinished escape sequence or character never needs more bytes than
// this; a decoder that kept more could be made to grow without bound.
inline constexpr std::size_t kMaxPendingBytes = 64;

// Returns whether code is an extended code that a key of the PC keyboard
// gives: the named ones and their neighbours in the keyboard's numbering
// (114, Ctrl-PrtSc, lies among them and is allowed).
inline bool IsPcExtendedCode(unsigned code) {
  const auto in = [code](ExtendedKey first, ExtendedKey last) {
    return code >= static_cast<unsigned>(first) && code <= static_cast<unsigned>(last);
  };
  const auto is = [code](ExtendedKey key) { return code == static_cast<unsigned>(key); };
  return is(ExtendedKey::kCtrl2) || is(ExtendedKey::kShiftTab) ||
         in(ExtendedKey::kAltQ, ExtendedKey::kAltP) || in(ExtendedKey::kAltA, ExtendedKey::kAltL) ||
         in(ExtendedKey::kAltZ, ExtendedKey::kAltM) || in(ExtendedKey::kF1, ExtendedKey::kF10) ||
         is(ExtendedKey::kHome) || is(ExtendedKey::kUp) || is(ExtendedKey::kPageUp) ||
         is(ExtendedKey::kLeft) || is(ExtendedKey::kRight) ||
         in(ExtendedKey::kEnd, ExtendedKey::kAltF12);
}

inline std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
    out += ' ';
  }
  return out;
}

// Returns the fault of a key text the decoder produced, or the empty text.
inline std::string CheckKeyText(const std::string& key) {
  if (key.size() == 1 && key[0] != '\0') return {};
  if (key.size() == 2 && key[0] == '\0' && IsPcExtendedCode(static_cast<unsigned char>(key[1]))) {
    return {};
  }
  return "decoder produced the key text [" + Hex(key) + "]";
}

// Returns the fault of the decoder's state right after a call at now_ms.
inline std::string CheckDecoderState(const KeyDecoder& decoder, std::int64_t now_ms) {
  if (decoder.pending.size() > kMaxPendingBytes) {
    return "decoder keeps " + std::to_string(decoder.pending.size()) + " pending bytes";
  }
  const int deadline = DecodeDeadline(decoder, now_ms);
  if (decoder.pending.empty() ? deadline != -1
                              : (deadline < 1 || deadline > decoder.esc_delay_ms)) {
    return "decoder deadline " + std::to_string(deadline) + " with " +
           std::to_string(decoder.pending.size()) + " pending bytes";
  }
  return {};
}

struct Event {
  std::string bytes;  // empty: only time passes
  std::int64_t delay_ms = 0;
};

struct EditorScript {
  std::int16_t length = 1;
  std::int16_t numeric = 0;
  std::int16_t insert = 0;
  bool raw_keys = false;
  bool redirected_output = false;
  std::string default_text;
  std::int16_t row = 1;
  std::int16_t column = 1;
  bool visible = false;
  std::vector<Event> events;
};

inline EditorScript ReadEditorScript(FuzzInput& in) {
  static constexpr std::int16_t kFlagValues[] = {0, 1, -1, 256};
  static constexpr std::int64_t kDelays[] = {
      0, 0, 1, 5, kDefaultEscDelayMs - 1, kDefaultEscDelayMs, kDefaultEscDelayMs + 1, 1000};
  EditorScript s;
  s.length = static_cast<std::int16_t>(1 + in.Byte() % 79);
  const std::uint8_t flags = in.Byte();
  s.numeric = (flags & 1) ? kFlagValues[1 + ((flags >> 4) & 3) % 3] : std::int16_t{0};
  s.insert = (flags & 2) ? kFlagValues[1 + ((flags >> 6) & 3) % 3] : std::int16_t{0};
  s.raw_keys = (flags & 4) != 0;
  s.redirected_output = (flags & 8) != 0;
  const std::uint8_t default_byte = in.Byte();
  const std::size_t default_length = default_byte == 255
                                         ? static_cast<std::size_t>(s.length) + 1
                                         : default_byte % (static_cast<std::size_t>(s.length) + 1);
  const std::uint8_t row_byte = in.Byte();
  const std::uint8_t column_byte = in.Byte();
  s.row = static_cast<std::int16_t>(1 + row_byte % kRows);
  s.column = static_cast<std::int16_t>(1 + column_byte % kPendingWrap);
  s.visible = (row_byte & 128) != 0;
  for (std::size_t i = 0; i < default_length; ++i) {
    s.default_text += static_cast<char>(32 + in.Byte() % 95);
  }
  while (!in.Empty() && s.events.size() < kMaxEvents) {
    const std::uint8_t h = in.Byte();
    Event e;
    e.delay_ms = kDelays[(h >> 4) & 7];
    const std::size_t n = static_cast<std::size_t>(h & 15) * ((h & 128) ? 16 : 1);
    e.bytes = in.Bytes(n);
    s.events.push_back(std::move(e));
  }
  return s;
}

// The console the editor starts from: every cell holds a code from 1 to 6,
// which no key can type.
inline Console MarkedConsole() {
  Console c;
  for (std::size_t r = 0; r < c.cells.size(); ++r) {
    for (std::size_t col = 0; col < c.cells[r].size(); ++col) {
      c.cells[r][col] = static_cast<unsigned char>(1 + (r * 7 + col) % 6);
    }
  }
  return c;
}

// Returns the fault of the console while or after the editor runs: the
// cursor and the cells outside the field.
inline std::string CheckConsole(const Console& c, const Console& before, int length) {
  if (c.row != kFieldRow || c.column < kFieldStart || c.column > kFieldStart + length - 1) {
    return "cursor at row " + std::to_string(c.row) + ", column " + std::to_string(c.column) +
           " outside the field of " + std::to_string(length);
  }
  if (!c.visible) return "cursor hidden while the editor waits or after it";
  for (std::size_t r = 0; r < c.cells.size(); ++r) {
    if (static_cast<int>(r) + 1 != kFieldRow && c.cells[r] == before.cells[r]) continue;
    for (std::size_t col = 0; col < c.cells[r].size(); ++col) {
      const bool in_field = static_cast<int>(r) + 1 == kFieldRow &&
                            static_cast<int>(col) + 1 >= kFieldStart &&
                            static_cast<int>(col) + 1 <= kFieldStart + length - 1;
      if (!in_field && c.cells[r][col] != before.cells[r][col]) {
        return "cell at row " + std::to_string(r + 1) + ", column " + std::to_string(col + 1) +
               " outside the field changed";
      }
    }
  }
  for (const char ch : c.out) {
    if (ch != '\a' && !c.redirected.on) return "non-bell byte on standard output";
  }
  return {};
}

// Feeds the script's events, one per ReadKeys, and checks the console at
// each wait. A fault ends the input, so the editor stops.
class ScriptedHost final : public ConsoleHost {
 public:
  ScriptedHost(const EditorScript& script, const Console& before)
      : script_(script), before_(before) {}

  void ReadKeys(Console& console, bool /*wait*/) override {
    if (fault.empty()) fault = CheckConsole(console, before_, script_.length);
    // One call per event, then at most two at the end: one in which what is
    // pending times out, one that finds nothing more.
    if (fault.empty() && (console.input_ended || ++calls_ > script_.events.size() + 2)) {
      fault = "ReadKeys called again after the end of input";
    }
    if (!fault.empty()) {
      console.keys.clear();
      console.input_ended = true;
      return;
    }
    const std::size_t first_new = console.keys.size();
    if (next_ < script_.events.size()) {
      const Event& e = script_.events[next_++];
      now_ms_ += e.delay_ms;
      if (script_.raw_keys) {
        for (const char ch : e.bytes) console.keys.emplace_back(1, ch);
        return;
      }
      if (e.bytes.empty()) {
        DecodeTimeout(decoder_, now_ms_, console.keys);
      } else {
        DecodeBytes(decoder_, e.bytes, now_ms_, console.keys);
      }
    } else {
      // The end of input: what is pending times out, then nothing comes.
      now_ms_ += decoder_.esc_delay_ms;
      DecodeTimeout(decoder_, now_ms_, console.keys);
      if (!decoder_.pending.empty()) fault = "pending bytes survive their timeout";
      if (console.keys.size() == first_new) console.input_ended = true;
    }
    if (fault.empty()) fault = CheckDecoderState(decoder_, now_ms_);
    for (std::size_t i = first_new; i < console.keys.size() && fault.empty(); ++i) {
      fault = CheckKeyText(console.keys[i]);
    }
  }

  void Flush(Console& /*console*/) override {}

  std::string fault;

 private:
  const EditorScript& script_;
  const Console& before_;
  KeyDecoder decoder_;
  std::int64_t now_ms_ = 1000;
  std::size_t next_ = 0;
  std::size_t calls_ = 0;
};

// Returns the fault of the decoder when the script's bytes all arrive at one
// moment: decoding them in one call must give what decoding them in the
// script's pieces gives.
inline std::string CheckChunking(const EditorScript& s) {
  KeyDecoder whole_decoder;
  KeyDecoder split_decoder;
  std::deque<std::string> whole;
  std::deque<std::string> split;
  std::string all;
  for (const Event& e : s.events) {
    all += e.bytes;
    DecodeBytes(split_decoder, e.bytes, 0, split);
  }
  DecodeBytes(whole_decoder, all, 0, whole);
  DecodeTimeout(whole_decoder, 1000, whole);
  DecodeTimeout(split_decoder, 1000, split);
  if (whole != split) return "keys depend on how the bytes [" + Hex(all) + "] are split";
  for (const std::string& key : whole) {
    std::string fault = CheckKeyText(key);
    if (!fault.empty()) return fault;
  }
  return {};
}

// Returns the fault of the result of an edit that ended with Enter or Esc:
// every field cell the editor wrote shows the buffer; an unwritten cell
// (still its code 1-6) means the buffer position still holds the default.
inline std::string CheckBufferOnScreen(const Console& c, const Console& before,
                                       const EditorScript& s, const std::string& result) {
  const auto length = static_cast<std::size_t>(s.length);
  std::string buffer = result;
  buffer.resize(length, ' ');
  std::string initial = s.default_text;
  initial.resize(length, ' ');
  for (std::size_t q = 0; q < length; ++q) {
    const std::size_t col = static_cast<std::size_t>(kFieldStart - 1) + q;
    const unsigned char cell = c.cells[kFieldRow - 1][col];
    if (cell == before.cells[kFieldRow - 1][col]) {
      if (buffer[q] != initial[q]) {
        return "position " + std::to_string(q + 1) + " changed without being written";
      }
    } else if (cell != static_cast<unsigned char>(buffer[q])) {
      return "position " + std::to_string(q + 1) + " shows '" +
             std::string(1, static_cast<char>(cell)) + "' but the result holds '" +
             std::string(1, buffer[q]) + "'";
    }
  }
  return {};
}

// Runs one input; returns the first fault found, or the empty text.
inline std::string CheckKeysAndEditor(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const EditorScript s = ReadEditorScript(in);

  if (!s.raw_keys) {
    std::string fault = CheckChunking(s);
    if (!fault.empty()) return fault;
  }

  Console console = MarkedConsole();
  console.row = s.row;
  console.column = s.column;
  console.visible = s.visible;
  console.redirected.on = s.redirected_output;
  const Console before = console;
  ScriptedHost host(s, before);
  console.host = &host;

  FieldAnswer answer{"(unset)", false};
  bool returned = false;
  try {
    answer = EditField(console, {.default_text = s.default_text,
                                 .length = s.length,
                                 .numeric = s.numeric != 0,
                                 .insert = s.insert != 0});
    returned = true;
  } catch (const InputExhausted&) {
  } catch (const RunTimeError& e) {
    if (s.default_text.size() > static_cast<std::size_t>(s.length) &&
        e.code() == code::kIllegalFunctionCall) {
      return {};
    }
    return "EditField raised error " + std::to_string(e.code()) + " at site " +
           std::to_string(e.site());
  }
  if (!host.fault.empty()) return host.fault;
  if (s.default_text.size() > static_cast<std::size_t>(s.length)) {
    return "a default text longer than the field was accepted";
  }
  std::string fault = CheckConsole(console, before, s.length);
  if (!fault.empty()) return "after the edit: " + fault;
  if (!returned) return {};

  // Up and Down leave with "UP" or "DN" (longer than a field of 1); the
  // buffer is not returned.
  const std::string& result = answer.text;
  if (answer.left_by_arrow) {
    if (result == "UP" || result == "DN") return {};
    return "left by an arrow with the result " + result;
  }
  if (result.size() > static_cast<std::size_t>(s.length)) return "result longer than the field";
  if (!result.empty() && result.back() == ' ') return "result ends with a blank";
  for (const char ch : result) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 32 || b > 126) return "result holds the code " + std::to_string(b);
    if (s.numeric != 0 && std::string_view("-.0123456789 ").find(ch) == std::string_view::npos &&
        s.default_text.find(ch) == std::string::npos) {
      return "numeric result holds '" + std::string(1, ch) + "'";
    }
  }
  if (!s.redirected_output) return CheckBufferOnScreen(console, before, s, result);
  return {};
}

}  // namespace velm::fuzz
