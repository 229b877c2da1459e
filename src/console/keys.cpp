// The key decoder. Terminal bytes pass through three layers:
//
//   1. Framing: a byte either is a key by itself, or starts something longer
//      that stays in decoder.pending until it is complete: an escape sequence
//      (ESC, ESC [ ..., ESC O ..., ESC ESC [ ...) or a multi-byte UTF-8
//      character. Classify looks at the pending bytes after every new byte and
//      says whether they are unfinished, complete, or broken by the new byte
//      (which is then decoded afresh).
//   2. Naming: a complete CSI or SS3 sequence is looked up in the tables below
//      by its form (final byte, or the number before ~ $ ^ @) and becomes a
//      named key with its modifiers (shift, alt, ctrl).
//   3. Coding: kKeyCodes gives the extended code of a named key for no
//      modifier, Shift, Ctrl or Alt alone; any other combination, and every
//      key the PC keyboard gives no code for here, gives nothing.
//
// The lone-Esc rule lives apart from all of this in TimeoutKey.
#include "console/keys.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <vector>

#include "console/key_codes.h"

namespace velm {
namespace {

constexpr unsigned char kEscByte = 0x1B;

// A sequence longer than this gives nothing. Once the pending bytes reach it,
// further parameter and intermediate bytes are skipped, so the overlong
// sequence is still consumed up to its final byte.
constexpr std::size_t kMaxSequenceBytes = 32;

// ---------------------------------------------------------------------------
// Named keys, modifiers and their extended codes.

enum class Key {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kInsert,
  kDelete,
  kPageUp,
  kPageDown,
  kKeypadCentre,
  kKeypadEnter,
  kShiftTab,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};

// Modifier bits, numbered as xterm's modifier parameter minus 1 (8 is Meta,
// which no key here has a code for).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;

// A code in kKeyCodes is an extended code, 0 for nothing, or kOrdinary plus
// the code of an ordinary one-character key.
constexpr int kNoCode = 0;
constexpr int kOrdinary = 0x100;

struct KeyCodes {
  Key key;
  int plain, shift, ctrl, alt;
};

using E = ExtendedKey;

// The PC keyboard's codes for each key alone and with one modifier. Shift
// leaves the editing keys as they are; Ctrl with Up, Down, Insert or Delete,
// and Alt with any editing key, have codes above 140, which give nothing.
constexpr KeyCodes kKeyCodes[] = {
    {Key::kUp, CodeOf(E::kUp), CodeOf(E::kUp), kNoCode, kNoCode},
    {Key::kDown, CodeOf(E::kDown), CodeOf(E::kDown), kNoCode, kNoCode},
    {Key::kRight, CodeOf(E::kRight), CodeOf(E::kRight), CodeOf(E::kCtrlRight), kNoCode},
    {Key::kLeft, CodeOf(E::kLeft), CodeOf(E::kLeft), CodeOf(E::kCtrlLeft), kNoCode},
    {Key::kHome, CodeOf(E::kHome), CodeOf(E::kHome), CodeOf(E::kCtrlHome), kNoCode},
    {Key::kEnd, CodeOf(E::kEnd), CodeOf(E::kEnd), CodeOf(E::kCtrlEnd), kNoCode},
    {Key::kInsert, CodeOf(E::kInsert), CodeOf(E::kInsert), kNoCode, kNoCode},
    {Key::kDelete, CodeOf(E::kDelete), CodeOf(E::kDelete), kNoCode, kNoCode},
    {Key::kPageUp, CodeOf(E::kPageUp), CodeOf(E::kPageUp), CodeOf(E::kCtrlPageUp), kNoCode},
    {Key::kPageDown, CodeOf(E::kPageDown), CodeOf(E::kPageDown), CodeOf(E::kCtrlPageDown), kNoCode},
    {Key::kKeypadCentre, kNoCode, kNoCode, kNoCode, kNoCode},
    {Key::kKeypadEnter, kOrdinary + 13, kOrdinary + 13, kNoCode, kNoCode},
    {Key::kShiftTab, CodeOf(E::kShiftTab), CodeOf(E::kShiftTab), kNoCode, kNoCode},
    {Key::kF1, CodeOf(E::kF1), CodeOf(E::kShiftF1), CodeOf(E::kCtrlF1), CodeOf(E::kAltF1)},
    {Key::kF2, CodeOf(E::kF2), CodeOf(E::kShiftF2), CodeOf(E::kCtrlF2), CodeOf(E::kAltF2)},
    {Key::kF3, CodeOf(E::kF3), CodeOf(E::kShiftF3), CodeOf(E::kCtrlF3), CodeOf(E::kAltF3)},
    {Key::kF4, CodeOf(E::kF4), CodeOf(E::kShiftF4), CodeOf(E::kCtrlF4), CodeOf(E::kAltF4)},
    {Key::kF5, CodeOf(E::kF5), CodeOf(E::kShiftF5), CodeOf(E::kCtrlF5), CodeOf(E::kAltF5)},
    {Key::kF6, CodeOf(E::kF6), CodeOf(E::kShiftF6), CodeOf(E::kCtrlF6), CodeOf(E::kAltF6)},
    {Key::kF7, CodeOf(E::kF7), CodeOf(E::kShiftF7), CodeOf(E::kCtrlF7), CodeOf(E::kAltF7)},
    {Key::kF8, CodeOf(E::kF8), CodeOf(E::kShiftF8), CodeOf(E::kCtrlF8), CodeOf(E::kAltF8)},
    {Key::kF9, CodeOf(E::kF9), CodeOf(E::kShiftF9), CodeOf(E::kCtrlF9), CodeOf(E::kAltF9)},
    {Key::kF10, CodeOf(E::kF10), CodeOf(E::kShiftF10), CodeOf(E::kCtrlF10), CodeOf(E::kAltF10)},
    {Key::kF11, CodeOf(E::kF11), CodeOf(E::kShiftF11), CodeOf(E::kCtrlF11), CodeOf(E::kAltF11)},
    {Key::kF12, CodeOf(E::kF12), CodeOf(E::kShiftF12), CodeOf(E::kCtrlF12), CodeOf(E::kAltF12)},
};

// ---------------------------------------------------------------------------
// Sequences ending in a letter (or other final byte) after CSI "ESC [", SS3
// "ESC O" or the Linux console's "ESC [ [". They may carry xterm's modifier
// as "1;m" (or, from older xterms, a lone "m"), which adds to the table's
// modifiers.

struct FinalKey {
  std::string_view introducer;  // "[", "O" or "[["
  char final_byte;
  Key key;
  int modifiers;
};

constexpr FinalKey kFinalKeys[] = {
    // xterm, VT100, the Linux console, tmux and screen: cursor keys, CSI in
    // normal cursor mode, SS3 in application cursor mode.
    {"[", 'A', Key::kUp, 0},
    {"[", 'B', Key::kDown, 0},
    {"[", 'C', Key::kRight, 0},
    {"[", 'D', Key::kLeft, 0},
    {"O", 'A', Key::kUp, 0},
    {"O", 'B', Key::kDown, 0},
    {"O", 'C', Key::kRight, 0},
    {"O", 'D', Key::kLeft, 0},
    // xterm, tmux and screen: Home and End, CSI H/F or SS3 H/F.
    {"[", 'H', Key::kHome, 0},
    {"[", 'F', Key::kEnd, 0},
    {"O", 'H', Key::kHome, 0},
    {"O", 'F', Key::kEnd, 0},
    // Keypad centre: xterm CSI E and SS3 E, the Linux console CSI G.
    {"[", 'E', Key::kKeypadCentre, 0},
    {"O", 'E', Key::kKeypadCentre, 0},
    {"[", 'G', Key::kKeypadCentre, 0},
    // xterm, tmux and screen: F1-F4 as SS3 P-S, with a modifier as CSI 1;m P-S.
    {"O", 'P', Key::kF1, 0},
    {"O", 'Q', Key::kF2, 0},
    {"O", 'R', Key::kF3, 0},
    {"O", 'S', Key::kF4, 0},
    {"[", 'P', Key::kF1, 0},
    {"[", 'Q', Key::kF2, 0},
    {"[", 'R', Key::kF3, 0},
    {"[", 'S', Key::kF4, 0},
    // Keypad Enter in application keypad mode (xterm and most others).
    {"O", 'M', Key::kKeypadEnter, 0},
    // Shift-Tab (back tab), sent by every family as CSI Z.
    {"[", 'Z', Key::kShiftTab, 0},
    // rxvt: shifted cursor keys CSI a-d, control cursor keys SS3 a-d.
    {"[", 'a', Key::kUp, kShift},
    {"[", 'b', Key::kDown, kShift},
    {"[", 'c', Key::kRight, kShift},
    {"[", 'd', Key::kLeft, kShift},
    {"O", 'a', Key::kUp, kCtrl},
    {"O", 'b', Key::kDown, kCtrl},
    {"O", 'c', Key::kRight, kCtrl},
    {"O", 'd', Key::kLeft, kCtrl},
    // The Linux console: F1-F5 as ESC [ [ A-E.
    {"[[", 'A', Key::kF1, 0},
    {"[[", 'B', Key::kF2, 0},
    {"[[", 'C', Key::kF3, 0},
    {"[[", 'D', Key::kF4, 0},
    {"[[", 'E', Key::kF5, 0},
};

// Sequences "ESC [ n ~" (and rxvt's "ESC [ n $", "^", "@"), by their number n.
// xterm adds its modifier as "ESC [ n;m ~".
struct NumberKey {
  int number;
  Key key;
  int modifiers;
};

constexpr NumberKey kNumberKeys[] = {
    // VT220 editing keypad, also sent by xterm, the Linux console, tmux and
    // screen: Find (Home), Insert, Remove (Delete), Select (End), Prev, Next.
    {1, Key::kHome, 0},
    {2, Key::kInsert, 0},
    {3, Key::kDelete, 0},
    {4, Key::kEnd, 0},
    {5, Key::kPageUp, 0},
    {6, Key::kPageDown, 0},
    // rxvt: Home and End.
    {7, Key::kHome, 0},
    {8, Key::kEnd, 0},
    // VT220 function keys, also xterm (F5 on), rxvt (F1 on) and the Linux
    // console (F6 on). 23 and 24 are F11 and F12, which rxvt and the Linux
    // console also send for Shift-F1 and Shift-F2; they are taken as F11, F12.
    {11, Key::kF1, 0},
    {12, Key::kF2, 0},
    {13, Key::kF3, 0},
    {14, Key::kF4, 0},
    {15, Key::kF5, 0},
    {17, Key::kF6, 0},
    {18, Key::kF7, 0},
    {19, Key::kF8, 0},
    {20, Key::kF9, 0},
    {21, Key::kF10, 0},
    {23, Key::kF11, 0},
    {24, Key::kF12, 0},
    // rxvt and the Linux console: Shift-F3 to Shift-F10 (F13-F20 of a VT220).
    {25, Key::kF3, kShift},
    {26, Key::kF4, kShift},
    {28, Key::kF5, kShift},
    {29, Key::kF6, kShift},
    {31, Key::kF7, kShift},
    {32, Key::kF8, kShift},
    {33, Key::kF9, kShift},
    {34, Key::kF10, kShift},
};

// The endings of number sequences: VT220's ~ and rxvt's modifier marks.
struct NumberEnding {
  char final_byte;
  int modifiers;
};

constexpr NumberEnding kNumberEndings[] = {
    {'~', 0}, {'$', kShift}, {'^', kCtrl}, {'@', kCtrl | kShift}};

// ESC followed by a character: Alt with that key. Letters in either case.
constexpr std::string_view kAltLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr ExtendedKey kAltLetterRowStarts[] = {E::kAltQ, E::kAltA, E::kAltZ};
constexpr std::string_view kAltDigits = "1234567890";  // Alt-1 .. Alt-0

// ---------------------------------------------------------------------------
// Key texts.

std::string Ordinary(unsigned char code) { return std::string(1, static_cast<char>(code)); }

std::string Extended(int code) { return std::string{'\0', static_cast<char>(code)}; }

// Returns the key text of a code from kKeyCodes.
std::string CodeText(int code) {
  if (code == kNoCode) return {};
  if (code >= kOrdinary) return Ordinary(static_cast<unsigned char>(code - kOrdinary));
  return Extended(code);
}

// Returns the key text of a named key with its modifiers; combined modifiers
// give nothing.
std::string NamedKeyText(Key key, int modifiers) {
  const auto row = std::find_if(std::begin(kKeyCodes), std::end(kKeyCodes),
                                [key](const KeyCodes& k) { return k.key == key; });
  switch (modifiers) {
    case 0:
      return CodeText(row->plain);
    case kShift:
      return CodeText(row->shift);
    case kCtrl:
      return CodeText(row->ctrl);
    case kAlt:
      return CodeText(row->alt);
    default:
      return {};
  }
}

// Returns the key text of a byte that is a key by itself (not ESC and not
// the lead byte of a UTF-8 character).
std::string SingleByteKey(unsigned char b) {
  if (b == 0) return Extended(CodeOf(E::kCtrl2));
  if (b == 127 || b == 8) return Ordinary(8);    // Backspace arrives as either
  if (b >= 0x80) return Ordinary(kNonAsciiKey);  // stray or invalid byte
  return Ordinary(b);
}

// Returns the key text of ESC followed by the byte b: Alt with a letter, a
// digit, minus or equals; nothing for any other byte.
std::string AltKey(unsigned char b) {
  if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 'a' + 'A');
  for (std::size_t r = 0; r < std::size(kAltLetterRows); ++r) {
    const auto at = kAltLetterRows[r].find(static_cast<char>(b));
    if (at != std::string_view::npos) {
      return Extended(CodeOf(kAltLetterRowStarts[r]) + static_cast<int>(at));
    }
  }
  const auto digit = kAltDigits.find(static_cast<char>(b));
  if (digit != std::string_view::npos) return Extended(CodeOf(E::kAlt1) + static_cast<int>(digit));
  if (b == '-') return Extended(CodeOf(E::kAltMinus));
  if (b == '=') return Extended(CodeOf(E::kAltEquals));
  return {};
}

// ---------------------------------------------------------------------------
// Naming a complete CSI or SS3 sequence.

// Returns the numbers of a parameter string of digits and semicolons (an
// empty number is 0), or nothing when it holds any other byte (the private
// markers < = > ? and the sub-parameter colon).
std::optional<std::vector<int>> ParseParameters(std::string_view params) {
  std::vector<int> numbers{0};
  for (char c : params) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 10000);
    } else {
      return std::nullopt;
    }
  }
  if (params.empty()) numbers.clear();
  return numbers;
}

// Returns the modifier bits of xterm's modifier parameter m (1 for none; 0,
// an empty parameter, also counts as none), or nothing for a value out of
// range.
std::optional<int> XtermModifiers(int m) {
  if (m == 0) m = 1;
  if (m < 1 || m > 16) return std::nullopt;
  return m - 1;
}

// Returns the key text of a complete sequence ESC <introducer> <params>
// <final>, with alt_modifiers from an ESC in front of it.
std::string SequenceKey(std::string_view introducer, std::string_view params, char final_byte,
                        int alt_modifiers) {
  const auto numbers = ParseParameters(params);
  if (!numbers) return {};
  const std::vector<int>& n = *numbers;

  // Number sequences: ESC [ n ~, ESC [ n ; m ~, ESC [ n $ ^ @.
  const auto ending =
      std::find_if(std::begin(kNumberEndings), std::end(kNumberEndings),
                   [final_byte](const NumberEnding& e) { return e.final_byte == final_byte; });
  if (introducer == "[" && ending != std::end(kNumberEndings)) {
    if (n.empty() || n.size() > 2 || (n.size() == 2 && final_byte != '~')) return {};
    const auto row = std::find_if(std::begin(kNumberKeys), std::end(kNumberKeys),
                                  [&n](const NumberKey& k) { return k.number == n[0]; });
    if (row == std::end(kNumberKeys)) return {};
    const auto extra = XtermModifiers(n.size() == 2 ? n[1] : 1);
    if (!extra) return {};
    const int modifiers = row->modifiers | ending->modifiers | *extra | alt_modifiers;
    return NamedKeyText(row->key, modifiers);
  }

  // Final-byte sequences: no parameter, "1", "1;m", or an older xterm's "m".
  const auto row = std::find_if(
      std::begin(kFinalKeys), std::end(kFinalKeys),
      [&](const FinalKey& k) { return k.introducer == introducer && k.final_byte == final_byte; });
  if (row == std::end(kFinalKeys)) return {};
  int m = 1;
  if (n.size() == 1) {
    m = n[0];
  } else if (n.size() == 2 && n[0] <= 1) {
    m = n[1];
  } else if (!n.empty()) {
    return {};
  }
  const auto extra = XtermModifiers(m);
  if (!extra) return {};
  const int modifiers = row->modifiers | *extra | alt_modifiers;
  return NamedKeyText(row->key, modifiers);
}

// ---------------------------------------------------------------------------
// Framing: what the pending bytes are.

enum class Status {
  kUnfinished,  // wait for more bytes
  kComplete,    // the bytes are one key (or nothing); key holds it
  kBroken,      // the last byte cannot continue the rest: the rest resolves
                // as on a timeout and the last byte is decoded afresh
};

struct Outcome {
  Status status;
  std::string key;
};

bool IsUtf8Lead(unsigned char b) { return b >= 0xC2 && b <= 0xF4; }

// Parameter (0x30-0x3F) and intermediate (0x20-0x2F) bytes continue a CSI or
// SS3; '$' is not an intermediate here but rxvt's shift mark, which ends it.
bool IsSequenceContinuation(unsigned char b) { return b >= 0x20 && b <= 0x3F && b != '$'; }

bool IsSequenceFinal(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || b == '$'; }

// Classifies the bytes of a UTF-8 character from its lead byte on. The
// second byte's range excludes overlong forms, surrogates and code points
// beyond U+10FFFF.
Outcome ClassifyUtf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (i == 1) {
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    if (b < low || b > high) return {Status::kBroken, {}};
  }
  if (bytes.size() < length) return {Status::kUnfinished, {}};
  return {Status::kComplete, Ordinary(kNonAsciiKey)};
}

// Classifies a CSI or SS3 sequence whose introducer ('[' or 'O') is at
// seq[at], with the modifiers of an ESC in front of it.
Outcome ClassifySequence(std::string_view seq, std::size_t at, int alt_modifiers) {
  const std::string_view introducer = seq.substr(at, 1);
  std::string_view body = seq.substr(at + 1);
  if (body.empty()) return {Status::kUnfinished, {}};

  // The Linux console's ESC [ [ X: exactly one printable byte after "[[".
  if (introducer == "[" && body[0] == '[') {
    if (body.size() == 1) return {Status::kUnfinished, {}};
    const auto b = static_cast<unsigned char>(body[1]);
    if (b < 0x20 || b > 0x7E) return {Status::kBroken, {}};
    return {Status::kComplete, SequenceKey("[[", {}, body[1], alt_modifiers)};
  }

  const auto last = static_cast<unsigned char>(body.back());
  if (IsSequenceContinuation(last)) return {Status::kUnfinished, {}};
  if (!IsSequenceFinal(last)) return {Status::kBroken, {}};
  if (seq.size() > kMaxSequenceBytes) return {Status::kComplete, {}};
  body.remove_suffix(1);
  // Parameter bytes first, then intermediates; no known key has
  // intermediates, and a parameter byte after one is malformed.
  const auto params_end =
      std::find_if(body.begin(), body.end(), [](char c) { return c < 0x30; }) - body.begin();
  if (static_cast<std::size_t>(params_end) != body.size()) return {Status::kComplete, {}};
  return {Status::kComplete, SequenceKey(introducer, body, static_cast<char>(last), alt_modifiers)};
}

// Classifies pending bytes that start with ESC.
Outcome ClassifyEscape(std::string_view seq) {
  if (seq.size() == 1) return {Status::kUnfinished, {}};
  const auto b1 = static_cast<unsigned char>(seq[1]);
  if (b1 == '[' || b1 == 'O') return ClassifySequence(seq, 1, 0);
  if (b1 == kEscByte) {
    // ESC ESC: Alt-Esc (nothing), or Alt with a sequence as rxvt sends it.
    if (seq.size() == 2) return {Status::kUnfinished, {}};
    const auto b2 = static_cast<unsigned char>(seq[2]);
    if (b2 == '[' || b2 == 'O') return ClassifySequence(seq, 2, kAlt);
    return {Status::kBroken, {}};
  }
  if (IsUtf8Lead(b1)) {
    // Alt with a non-ASCII character: consumed whole, gives nothing.
    Outcome o = ClassifyUtf8(seq.substr(1));
    o.key.clear();
    return o;
  }
  return {Status::kComplete, AltKey(b1)};
}

// Classifies the pending bytes (ESC or a UTF-8 lead byte first).
Outcome Classify(std::string_view pending) {
  if (static_cast<unsigned char>(pending[0]) == kEscByte) return ClassifyEscape(pending);
  return ClassifyUtf8(pending);
}

// Returns the key that unfinished pending bytes give when no more bytes come
// in time (or when the next byte cannot continue them): a lone ESC is the Esc
// key, ESC O is Alt-O, a cut-off UTF-8 character is one non-ASCII key, and
// anything else (ESC [, ESC ESC, a partial sequence) gives nothing.
std::string TimeoutKey(std::string_view pending) {
  if (pending == "\x1b") return Ordinary(kEscByte);
  if (pending == "\x1bO") return AltKey('O');
  if (IsUtf8Lead(static_cast<unsigned char>(pending[0]))) return Ordinary(kNonAsciiKey);
  return {};
}

void Emit(std::deque<std::string>& keys, std::string key) {
  if (!key.empty()) keys.push_back(std::move(key));
}

// Decodes one byte that arrived at now_ms.
void DecodeByte(KeyDecoder& decoder, unsigned char b, std::int64_t now_ms,
                std::deque<std::string>& keys) {
  std::string& pending = decoder.pending;
  if (pending.empty()) {
    if (b == kEscByte || IsUtf8Lead(b)) {
      pending.push_back(static_cast<char>(b));
      decoder.pending_since_ms = now_ms;
    } else {
      Emit(keys, SingleByteKey(b));
    }
    return;
  }
  // An overlong sequence: skip its middle, keep waiting for its end.
  if (pending.size() >= kMaxSequenceBytes && IsSequenceContinuation(b)) return;

  pending.push_back(static_cast<char>(b));
  Outcome outcome = Classify(pending);
  switch (outcome.status) {
    case Status::kUnfinished:
      return;
    case Status::kComplete:
      pending.clear();
      Emit(keys, std::move(outcome.key));
      return;
    case Status::kBroken:
      pending.pop_back();
      Emit(keys, TimeoutKey(pending));
      pending.clear();
      DecodeByte(decoder, b, now_ms, keys);
      return;
  }
}

}  // namespace

int EscDelayFromEnvironment(const char* value) {
  if (value == nullptr || *value == '\0') return kDefaultEscDelayMs;
  int ms = 0;
  for (const char* c = value; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return kDefaultEscDelayMs;
    ms = std::min(ms * 10 + (*c - '0'), kMaxEscDelayMs + 1);
  }
  return std::clamp(ms, 1, kMaxEscDelayMs);
}

void DecodeBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t now_ms,
                 std::deque<std::string>& keys) {
  // Bytes that come after the timeout do not join what was pending.
  DecodeTimeout(decoder, now_ms, keys);
  for (char c : bytes) DecodeByte(decoder, static_cast<unsigned char>(c), now_ms, keys);
}

void DecodeTimeout(KeyDecoder& decoder, std::int64_t now_ms, std::deque<std::string>& keys) {
  if (decoder.pending.empty() || DecodeDeadline(decoder, now_ms) > 0) return;
  Emit(keys, TimeoutKey(decoder.pending));
  DiscardPending(decoder);
}

int DecodeDeadline(const KeyDecoder& decoder, std::int64_t now_ms) {
  if (decoder.pending.empty()) return -1;
  const std::int64_t left = decoder.pending_since_ms + decoder.esc_delay_ms - now_ms;
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, decoder.esc_delay_ms));
}

void DiscardPending(KeyDecoder& decoder) {
  decoder.pending.clear();
  decoder.pending_since_ms = 0;
}

}  // namespace velm
