#include "console/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_codes.h"

namespace velm {
namespace {

using Keys = std::vector<std::string>;

using E = ExtendedKey;

constexpr std::int64_t kNow = 1'000'000;
constexpr ExtendedKey kNothing{};  // no key at all

std::string Ext(ExtendedKey key) { return KeyText(key); }
std::string Ord(int code) { return std::string(1, static_cast<char>(code)); }
const std::string kNonAscii = Ord(kNonAsciiKey);

// Shows escape sequences readably in traces.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1B) {
      out += "ESC ";
    } else if (b < 0x20 || b >= 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// Feeds the pieces as separate reads at the same moment, checks that nothing
// is left pending, and returns the keys.
Keys DecodeInPieces(const std::vector<std::string_view>& pieces) {
  KeyDecoder decoder;
  std::deque<std::string> keys;
  for (std::string_view piece : pieces) DecodeBytes(decoder, piece, kNow, keys);
  EXPECT_EQ(Printable(decoder.pending), "") << "left pending";
  EXPECT_EQ(DecodeDeadline(decoder, kNow), -1);
  return {keys.begin(), keys.end()};
}

// Checks that bytes give exactly the expected keys in one read, one byte per
// read, split in two at every place, and between two ordinary keys.
void ExpectDecodes(std::string_view bytes, const Keys& expected) {
  EXPECT_EQ(DecodeInPieces({bytes}), expected) << "in one read";

  std::vector<std::string_view> single_bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) single_bytes.push_back(bytes.substr(i, 1));
  EXPECT_EQ(DecodeInPieces(single_bytes), expected) << "byte by byte";

  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    EXPECT_EQ(DecodeInPieces({bytes.substr(0, cut), bytes.substr(cut)}), expected)
        << "split after byte " << cut;
  }

  const std::string wrapped = "a" + std::string(bytes) + "z";
  Keys wrapped_expected{"a"};
  wrapped_expected.insert(wrapped_expected.end(), expected.begin(), expected.end());
  wrapped_expected.push_back("z");
  EXPECT_EQ(DecodeInPieces({wrapped}), wrapped_expected) << "between a and z";
}

// A sequence and the extended code it gives (kNothing: no key at all).
struct SequenceCase {
  std::string_view bytes;
  ExtendedKey code;
};

Keys ExpectedKeys(const SequenceCase& c) { return c.code == kNothing ? Keys{} : Keys{Ext(c.code)}; }

// Runs every row on its own, then the whole table back to back in one read.
void RunTable(std::span<const SequenceCase> table) {
  std::string all_bytes;
  Keys all_keys;
  for (const SequenceCase& row : table) {
    SCOPED_TRACE(Printable(row.bytes));
    ExpectDecodes(row.bytes, ExpectedKeys(row));
    all_bytes += row.bytes;
    for (const std::string& k : ExpectedKeys(row)) all_keys.push_back(k);
  }
  SCOPED_TRACE("the whole table back to back");
  EXPECT_EQ(DecodeInPieces({all_bytes}), all_keys);
}

// --- Terminal families -----------------------------------------------------

// xterm, normal cursor mode (CSI) and application cursor mode (SS3).
constexpr SequenceCase kXterm[] = {
    {"\033[A", E::kUp},
    {"\033[B", E::kDown},
    {"\033[C", E::kRight},
    {"\033[D", E::kLeft},
    {"\033[H", E::kHome},
    {"\033[F", E::kEnd},
    {"\033OA", E::kUp},
    {"\033OB", E::kDown},
    {"\033OC", E::kRight},
    {"\033OD", E::kLeft},
    {"\033OH", E::kHome},
    {"\033OF", E::kEnd},
    {"\033[2~", E::kInsert},
    {"\033[3~", E::kDelete},
    {"\033[5~", E::kPageUp},
    {"\033[6~", E::kPageDown},
    {"\033OP", E::kF1},
    {"\033OQ", E::kF2},
    {"\033OR", E::kF3},
    {"\033OS", E::kF4},
    {"\033[15~", E::kF5},
    {"\033[17~", E::kF6},
    {"\033[18~", E::kF7},
    {"\033[19~", E::kF8},
    {"\033[20~", E::kF9},
    {"\033[21~", E::kF10},
    {"\033[23~", E::kF11},
    {"\033[24~", E::kF12},
    {"\033[Z", E::kShiftTab},
    // The keypad centre has no code.
    {"\033[E", kNothing},
    {"\033OE", kNothing},
};

TEST(KeyDecoder, XtermNormalAndApplicationMode) { RunTable(kXterm); }

// xterm's modifier parameter: 2 Shift, 3 Alt, 4 Alt+Shift, 5 Ctrl, 6 Ctrl+Shift,
// 7 Ctrl+Alt, 8 all three.
constexpr SequenceCase kXtermModifiers[] = {
    {"\033[1;5C", E::kCtrlRight},     // Ctrl-Right
    {"\033[1;5D", E::kCtrlLeft},      // Ctrl-Left
    {"\033[1;5H", E::kCtrlHome},      // Ctrl-Home
    {"\033[1;5F", E::kCtrlEnd},       // Ctrl-End
    {"\033[5;5~", E::kCtrlPageUp},    // Ctrl-Page Up
    {"\033[6;5~", E::kCtrlPageDown},  // Ctrl-Page Down
    {"\033[1;5A", kNothing},          // Ctrl-Up must not act as Up
    {"\033[1;5B", kNothing},          // Ctrl-Down must not act as Down
    {"\033[1;3A", kNothing},          // Alt-Up
    {"\033[1;3B", kNothing},          // Alt-Down
    {"\033[1;3C", kNothing},          // Alt-Right
    {"\033[1;3H", kNothing},          // Alt-Home
    {"\033[3;5~", kNothing},          // Ctrl-Delete
    {"\033[2;5~", kNothing},          // Ctrl-Insert
    {"\033[3;3~", kNothing},          // Alt-Delete
    {"\033[1;2A", E::kUp},            // Shift leaves the editing keys as they are
    {"\033[1;2B", E::kDown},         {"\033[1;2D", E::kLeft},     {"\033[1;2H", E::kHome},
    {"\033[1;2F", E::kEnd},          {"\033[3;2~", E::kDelete},   {"\033[5;2~", E::kPageUp},
    {"\033[1;6C", kNothing},  // Ctrl+Shift-Right: two modifiers
    {"\033[1;7D", kNothing},         {"\033[1;4A", kNothing},     {"\033[1;8H", kNothing},
    {"\033[1;9C", kNothing},                                       // Meta
    {"\033[1;1C", E::kRight},                                      // modifier 1 is none
    {"\033[1C", E::kRight},          {"\033[;5C", E::kCtrlRight},  // empty first parameter
    {"\033[3;~", E::kDelete},                                      // empty modifier
    {"\033[5C", E::kCtrlRight},  // older xterm: the modifier alone
    {"\033O5C", E::kCtrlRight},  // and in SS3 form
    {"\033O2P", E::kShiftF1},        {"\033O5A", kNothing},       {"\033[1;2Z", E::kShiftTab},
    {"\033[1;5Z", kNothing},         {"\033[1;5E", kNothing},
};

TEST(KeyDecoder, XtermModifiers) { RunTable(kXtermModifiers); }

// The extended code of function key f (1..12) alone, with Shift, Ctrl or Alt.
struct FunctionKeyCodes {
  ExtendedKey plain, shift, ctrl, alt;
};
constexpr FunctionKeyCodes kFunctionKeys[] = {
    {E::kF1, E::kShiftF1, E::kCtrlF1, E::kAltF1},
    {E::kF2, E::kShiftF2, E::kCtrlF2, E::kAltF2},
    {E::kF3, E::kShiftF3, E::kCtrlF3, E::kAltF3},
    {E::kF4, E::kShiftF4, E::kCtrlF4, E::kAltF4},
    {E::kF5, E::kShiftF5, E::kCtrlF5, E::kAltF5},
    {E::kF6, E::kShiftF6, E::kCtrlF6, E::kAltF6},
    {E::kF7, E::kShiftF7, E::kCtrlF7, E::kAltF7},
    {E::kF8, E::kShiftF8, E::kCtrlF8, E::kAltF8},
    {E::kF9, E::kShiftF9, E::kCtrlF9, E::kAltF9},
    {E::kF10, E::kShiftF10, E::kCtrlF10, E::kAltF10},
    {E::kF11, E::kShiftF11, E::kCtrlF11, E::kAltF11},
    {E::kF12, E::kShiftF12, E::kCtrlF12, E::kAltF12},
};

TEST(KeyDecoder, XtermFunctionKeysWithEveryModifier) {
  constexpr int kVt220Numbers[] = {0, 0, 0, 0, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int f = 1; f <= 12; ++f) {
    for (int m = 1; m <= 8; ++m) {
      std::string bytes;
      if (f <= 4) {
        const char letter = static_cast<char>('P' + f - 1);
        bytes = m == 1 ? std::string("\033O") + letter : "\033[1;" + std::to_string(m) + letter;
      } else {
        bytes = "\033[" + std::to_string(kVt220Numbers[f - 1]) +
                (m == 1 ? "" : ";" + std::to_string(m)) + "~";
      }
      const FunctionKeyCodes& codes = kFunctionKeys[f - 1];
      ExtendedKey code = kNothing;
      if (m == 1) code = codes.plain;
      if (m == 2) code = codes.shift;
      if (m == 5) code = codes.ctrl;
      if (m == 3) code = codes.alt;
      SCOPED_TRACE(Printable(bytes));
      ExpectDecodes(bytes, ExpectedKeys({bytes, code}));
    }
  }
}

// VT220 editing keypad and function keys; 23 and 24 are F11 and F12 (not
// Shift-F1 and Shift-F2), 25 to 34 Shift-F3 to Shift-F10.
constexpr SequenceCase kVt220[] = {
    {"\033[1~", E::kHome},
    {"\033[2~", E::kInsert},
    {"\033[3~", E::kDelete},
    {"\033[4~", E::kEnd},
    {"\033[5~", E::kPageUp},
    {"\033[6~", E::kPageDown},
    {"\033[11~", E::kF1},
    {"\033[12~", E::kF2},
    {"\033[13~", E::kF3},
    {"\033[14~", E::kF4},
    {"\033[15~", E::kF5},
    {"\033[17~", E::kF6},
    {"\033[18~", E::kF7},
    {"\033[19~", E::kF8},
    {"\033[20~", E::kF9},
    {"\033[21~", E::kF10},
    {"\033[23~", E::kF11},
    {"\033[24~", E::kF12},
    {"\033[25~", E::kShiftF3},
    {"\033[26~", E::kShiftF4},
    {"\033[28~", E::kShiftF5},
    {"\033[29~", E::kShiftF6},
    {"\033[31~", E::kShiftF7},
    {"\033[32~", E::kShiftF8},
    {"\033[33~", E::kShiftF9},
    {"\033[34~", E::kShiftF10},
    // Numbers between the keys are not keys.
    {"\033[9~", kNothing},
    {"\033[16~", kNothing},
    {"\033[22~", kNothing},
    {"\033[27~", kNothing},
    {"\033[30~", kNothing},
    {"\033[35~", kNothing},
};

TEST(KeyDecoder, Vt220) { RunTable(kVt220); }

// rxvt: Home and End as 7 and 8, the marks $ Shift, ^ Ctrl, @ Ctrl+Shift,
// shifted arrows CSI a-d, control arrows SS3 a-d, Alt as an ESC in front.
constexpr SequenceCase kRxvt[] = {
    {"\033[7~", E::kHome},        {"\033[8~", E::kEnd},          {"\033[7$", E::kHome},
    {"\033[8$", E::kEnd},         {"\033[7^", E::kCtrlHome},     {"\033[8^", E::kCtrlEnd},
    {"\033[5^", E::kCtrlPageUp},  {"\033[6^", E::kCtrlPageDown}, {"\033[2$", E::kInsert},
    {"\033[3$", E::kDelete},      {"\033[3^", kNothing},         {"\033[7@", kNothing},
    {"\033[a", E::kUp},           {"\033[b", E::kDown},          {"\033[c", E::kRight},
    {"\033[d", E::kLeft},         {"\033Oa", kNothing},          {"\033Ob", kNothing},
    {"\033Oc", E::kCtrlRight},    {"\033Od", E::kCtrlLeft},      {"\033[11~", E::kF1},
    {"\033[14~", E::kF4},         {"\033[11^", E::kCtrlF1},      {"\033[21^", E::kCtrlF10},
    {"\033[23^", E::kCtrlF11},    {"\033[24^", E::kCtrlF12},     {"\033[23$", E::kShiftF11},
    {"\033[24$", E::kShiftF12},   {"\033[23@", kNothing},        {"\033[25$", E::kShiftF3},
    {"\033[25^", kNothing},       {"\033\033[A", kNothing},  // Alt-Up
    {"\033\033[B", kNothing},                                // Alt-Down
    {"\033\033[11~", E::kAltF1},                             // Alt-F1
    {"\033\033[24~", E::kAltF12},                            // Alt-F12
    {"\033\033[7~", kNothing},                               // Alt-Home
    {"\033\033Oc", kNothing},                                // Alt+Ctrl-Right
    {"\033\033OP", E::kAltF1},
};

TEST(KeyDecoder, Rxvt) { RunTable(kRxvt); }

// The Linux console: F1-F5 as ESC [ [ A-E, the rest VT220-like.
constexpr SequenceCase kLinuxConsole[] = {
    {"\033[[A", E::kF1},       {"\033[[B", E::kF2},        {"\033[[C", E::kF3},
    {"\033[[D", E::kF4},       {"\033[[E", E::kF5},        {"\033[17~", E::kF6},
    {"\033[21~", E::kF10},     {"\033[23~", E::kF11},      {"\033[24~", E::kF12},
    {"\033[25~", E::kShiftF3}, {"\033[34~", E::kShiftF10}, {"\033[1~", E::kHome},
    {"\033[4~", E::kEnd},      {"\033[2~", E::kInsert},    {"\033[3~", E::kDelete},
    {"\033[G", kNothing},  // keypad centre
    {"\033[[F", kNothing},     {"\033[[Z", kNothing},
};

TEST(KeyDecoder, LinuxConsole) { RunTable(kLinuxConsole); }

// tmux and screen pass keys on in their own terminal's forms.
constexpr SequenceCase kTmuxScreen[] = {
    {"\033[1~", E::kHome},    {"\033[4~", E::kEnd},         {"\033[H", E::kHome},
    {"\033[F", E::kEnd},      {"\033OH", E::kHome},         {"\033OF", E::kEnd},
    {"\033OA", E::kUp},       {"\033OB", E::kDown},         {"\033[A", E::kUp},
    {"\033[B", E::kDown},     {"\033[1;5C", E::kCtrlRight}, {"\033[1;5D", E::kCtrlLeft},
    {"\033[Z", E::kShiftTab}, {"\033OP", E::kF1},           {"\033[1;2P", E::kShiftF1},
    {"\033[5~", E::kPageUp},  {"\033[6~", E::kPageDown},    {"\033[15~", E::kF5},
    {"\033[1;5A", kNothing},
};

TEST(KeyDecoder, TmuxAndScreen) { RunTable(kTmuxScreen); }

// ESC in front of a character is Alt with it.
constexpr SequenceCase kAltCharacters[] = {
    {"\033q", E::kAltQ},
    {"\033w", E::kAltW},
    {"\033e", E::kAltE},
    {"\033r", E::kAltR},
    {"\033t", E::kAltT},
    {"\033y", E::kAltY},
    {"\033u", E::kAltU},
    {"\033i", E::kAltI},
    {"\033o", E::kAltO},
    {"\033p", E::kAltP},
    {"\033a", E::kAltA},
    {"\033s", E::kAltS},
    {"\033d", E::kAltD},
    {"\033f", E::kAltF},
    {"\033g", E::kAltG},
    {"\033h", E::kAltH},
    {"\033j", E::kAltJ},
    {"\033k", E::kAltK},
    {"\033l", E::kAltL},
    {"\033z", E::kAltZ},
    {"\033x", E::kAltX},
    {"\033c", E::kAltC},
    {"\033v", E::kAltV},
    {"\033b", E::kAltB},
    {"\033n", E::kAltN},
    {"\033m", E::kAltM},
    {"\033Q", E::kAltQ},
    {"\033A", E::kAltA},
    {"\033Z", E::kAltZ},
    {"\033M", E::kAltM},
    {"\0331", E::kAlt1},
    {"\0332", E::kAlt2},
    {"\0339", E::kAlt9},
    {"\0330", E::kAlt0},
    {"\033-", E::kAltMinus},
    {"\033=", E::kAltEquals},
    // Alt with Esc, Backspace, Enter, Tab, a blank, punctuation: nothing.
    {"\033\177", kNothing},
    {"\033\b", kNothing},
    {"\033\r", kNothing},
    {"\033\t", kNothing},
    {"\033 ", kNothing},
    {"\033,", kNothing},
    {"\033;", kNothing},
    {"\033/", kNothing},
    {"\033]", kNothing},
    {"\033~", kNothing},
    {"\033\001", kNothing},
    {"\033\200", kNothing},
};

TEST(KeyDecoder, AltWithACharacter) { RunTable(kAltCharacters); }

// Alt-Esc is nothing; it stays pending only in case a sequence follows.
TEST(KeyDecoder, AltEscIsNothing) {
  ExpectDecodes("\033\033x", {"x"});
  ExpectDecodes("\033\033\033[B", {Ext(E::kDown)});
}

// --- Single bytes ----------------------------------------------------------

TEST(KeyDecoder, ControlAndPrintableBytes) {
  struct Case {
    std::string_view bytes;
    Keys keys;
  };
  const Case cases[] = {
      {{"\0", 1}, {Ext(E::kCtrl2)}},  // NUL is Ctrl-2
      {"\177", {Ord(8)}},             // Backspace as DEL
      {"\b", {Ord(8)}},               // Backspace as BS
      {"\r", {Ord(13)}},              // Enter
      {"\n", {Ord(10)}},              // a line feed stays itself
      {"\t", {Ord(9)}},
      {"\003", {Ord(3)}},
      {"\001", {Ord(1)}},
      {"\032", {Ord(26)}},
      {"\034", {Ord(28)}},
      {"\037", {Ord(31)}},
      {" ~", {" ", "~"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.bytes));
    ExpectDecodes(c.bytes, c.keys);
  }
  // Every printable character is itself.
  for (int b = 32; b <= 126; ++b) {
    const std::string bytes = Ord(b);
    SCOPED_TRACE(bytes);
    EXPECT_EQ(DecodeInPieces({bytes}), Keys{bytes});
  }
}

TEST(KeyDecoder, KeypadEnterInApplicationModeIsEnter) { ExpectDecodes("\033OM", {Ord(13)}); }

// --- Malformed and unknown sequences ---------------------------------------

TEST(KeyDecoder, UnknownSequencesAreConsumedWhole) {
  // Its first 32 bytes alone would read as 3, Delete.
  const std::string overlong_delete =
      "\033[" + std::string(29, '0') + "3" + std::string(20, '0') + "~";
  const std::string overlong_params = "\033[" + std::string(100, ';') + "A";
  const std::string_view cases[] = {
      "\033[99~",       "\033[1;5X",     "\033[?1;2c",
      "\033[<0;10;20M", "\033[200~",     "\033[I",
      "\033[O",         "\033Ox",        "\033O~",
      "\033[1;2;3A",    "\033[2;5C",     "\033[1 q",
      "\033[!1q",       "\033[27;5;97~", "\033[>1;5C",
      "\033[1:5C",      "\033[$",        "\033[^",
      "\033[1;5$",      "\033[~",        "\033[99999999999999999999A",
      overlong_delete,  overlong_params,
  };
  for (std::string_view bytes : cases) {
    SCOPED_TRACE(Printable(bytes));
    ExpectDecodes(bytes, {});
  }
}

// A runaway sequence is skipped through to its final byte without holding
// all of its bytes.
TEST(KeyDecoder, RunawaySequenceKeepsLittlePending) {
  KeyDecoder decoder;
  std::deque<std::string> keys;
  DecodeBytes(decoder, "\033[", kNow, keys);
  for (int i = 0; i < 10'000; ++i) DecodeBytes(decoder, "1;", kNow, keys);
  EXPECT_LE(decoder.pending.size(), 64u);
  DecodeBytes(decoder, "~x", kNow, keys);
  EXPECT_EQ(Keys(keys.begin(), keys.end()), Keys{"x"});
}

// A control byte, ESC or a non-ASCII byte inside a sequence breaks it off;
// the byte is then decoded itself.
TEST(KeyDecoder, BrokenSequencesGiveWayToTheBreakingByte) {
  struct Case {
    std::string bytes;
    Keys keys;
  };
  const Case cases[] = {
      {"\033[1;5\r", {Ord(13)}},
      {"\033[\177", {Ord(8)}},
      {"\033[1\033[A", {Ext(E::kUp)}},
      {"\033[[\r", {Ord(13)}},
      {"\033O\001", {Ext(E::kAltO), Ord(1)}},  // ESC O on its own is Alt-O
      {"\033\033[1;5\t", {Ord(9)}},
      {"\033[1;5\303\251", {kNonAscii}},
      {"\033[" + std::string(40, '1') + "\r", {Ord(13)}},
      {{"\033[\0", 3}, {Ext(E::kCtrl2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.bytes));
    ExpectDecodes(c.bytes, c.keys);
  }
}

// --- UTF-8 -----------------------------------------------------------------

TEST(KeyDecoder, EachNonAsciiCharacterIsOneKey) {
  struct Case {
    std::string_view bytes;
    int key_count;
  };
  const Case cases[] = {
      {"\303\251", 1},          // e acute, U+00E9
      {"\302\200", 1},          // U+0080
      {"\342\202\254", 1},      // euro sign, U+20AC
      {"\360\237\230\200", 1},  // an emoji, U+1F600
      {"\364\217\277\277", 1},  // U+10FFFF
      {"\200", 1},              // stray continuation bytes
      {"\277\277", 2},
      {"\300\200", 2},  // C0 and C1 cannot start a character
      {"\301\277", 2},
      {"\365", 1},  // nor F5 to FF
      {"\377", 1},
      {"\340\200", 2},          // overlong three-byte form
      {"\355\240\200", 3},      // a surrogate
      {"\364\220\200\200", 4},  // beyond U+10FFFF
      {"\303\251\342\202\254", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.bytes));
    ExpectDecodes(c.bytes, Keys(static_cast<std::size_t>(c.key_count), kNonAscii));
  }
}

TEST(KeyDecoder, CutOffCharacterIsOneKeyAndTheNextByteStillCounts) {
  ExpectDecodes("\303A", {kNonAscii, "A"});
  ExpectDecodes("\360\237\230\r", {kNonAscii, Ord(13)});
  ExpectDecodes("\342\202\033[D", {kNonAscii, Ext(E::kLeft)});
}

TEST(KeyDecoder, AltWithANonAsciiCharacterIsNothing) {
  ExpectDecodes("\033\303\251", {});
  ExpectDecodes("\033\360\237\230\200", {});
  ExpectDecodes("\033\303A", {"A"});
}

// --- Any stream -------------------------------------------------------------

// Whether an extended code is one the decoder may give: the named ones,
// which run without gaps inside each group (114, Ctrl-PrtSc, is not among
// them).
bool IsTableCode(int code) {
  const auto in = [code](ExtendedKey first, ExtendedKey last) {
    return code >= CodeOf(first) && code <= CodeOf(last);
  };
  return code == CodeOf(E::kCtrl2) || code == CodeOf(E::kShiftTab) || in(E::kAltQ, E::kAltP) ||
         in(E::kAltA, E::kAltL) || in(E::kAltZ, E::kAltM) || in(E::kF1, E::kF10) ||
         in(E::kHome, E::kPageUp) || code == CodeOf(E::kLeft) || code == CodeOf(E::kRight) ||
         in(E::kEnd, E::kAltF10) || in(E::kCtrlLeft, E::kAltF12);
}

// Random streams rich in sequence bytes: however the reads split them, the
// keys are the same, and every key is one character or a table code.
TEST(KeyDecoder, RandomStreamsDecodeTheSameInAnyPieces) {
  static constexpr char kAlphabetBytes[] =
      "\033\033\033[[[OOO;;;0123456789~$^@ABCDHFPZabcx\r\b\177\0\303\251\360\237\230\200\377";
  constexpr std::string_view kAlphabet(kAlphabetBytes, sizeof kAlphabetBytes - 1);
  std::mt19937 random(20240229);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) bytes += kAlphabet[random() % kAlphabet.size()];
    // End with a byte that completes or breaks whatever is pending.
    bytes += "\r";
    SCOPED_TRACE(Printable(bytes));

    const Keys whole = DecodeInPieces({bytes});
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t n = std::min<std::size_t>(1 + random() % 4, bytes.size() - at);
      pieces.push_back(std::string_view(bytes).substr(at, n));
      at += n;
    }
    ASSERT_EQ(DecodeInPieces(pieces), whole);
    for (const std::string& key : whole) {
      const bool ordinary = key.size() == 1;
      const bool extended =
          key.size() == 2 && key[0] == '\0' && IsTableCode(static_cast<unsigned char>(key[1]));
      ASSERT_TRUE(ordinary || extended) << Printable(key);
    }
  }
}

// --- The lone Esc and other timeouts ---------------------------------------

// The Esc delays the timeout tests run with: the default, one ESCDELAY can
// set, the shortest and the longest.
constexpr int kEscDelays[] = {kDefaultEscDelayMs, 200, 1, kMaxEscDelayMs};

KeyDecoder DecoderWithDelay(int delay_ms) {
  KeyDecoder decoder;
  decoder.esc_delay_ms = delay_ms;
  return decoder;
}

TEST(EscTimeout, DefaultDelayIsFiftyMilliseconds) {
  KeyDecoder decoder;
  std::deque<std::string> keys;
  DecodeBytes(decoder, "\033", kNow, keys);
  EXPECT_EQ(DecodeDeadline(decoder, kNow), 50);
  DecodeTimeout(decoder, kNow + 49, keys);
  EXPECT_TRUE(keys.empty()) << "49 ms";
  DecodeBytes(decoder, "[D", kNow + 49, keys);
  EXPECT_EQ(Keys(keys.begin(), keys.end()), Keys{Ext(E::kLeft)}) << "Left 49 ms late joins";

  keys.clear();
  DecodeBytes(decoder, "\033", kNow + 100, keys);
  DecodeTimeout(decoder, kNow + 150, keys);
  EXPECT_EQ(Keys(keys.begin(), keys.end()), Keys{Ord(27)}) << "50 ms";
}

TEST(EscTimeout, LoneEscIsEscOnlyOnceTheTimeoutHasRunOut) {
  for (const int delay : kEscDelays) {
    SCOPED_TRACE("delay " + std::to_string(delay));
    KeyDecoder decoder = DecoderWithDelay(delay);
    std::deque<std::string> keys;
    DecodeBytes(decoder, "\033", kNow, keys);
    EXPECT_EQ(DecodeDeadline(decoder, kNow), delay);

    DecodeTimeout(decoder, kNow + delay - 1, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(DecodeDeadline(decoder, kNow + delay - 1), 1);

    DecodeTimeout(decoder, kNow + delay, keys);
    EXPECT_EQ(Keys(keys.begin(), keys.end()), Keys{Ord(27)});
    EXPECT_EQ(DecodeDeadline(decoder, kNow + delay), -1);
    EXPECT_TRUE(decoder.pending.empty());
  }
}

TEST(EscTimeout, WhatEachUnfinishedSequenceGivesOnTimeout) {
  struct Case {
    std::string_view bytes;
    Keys keys;
  };
  const Case cases[] = {
      {"\033", {Ord(27)}},
      {"\033O", {Ext(E::kAltO)}},  // Alt-O
      {"\033[", {}},               // Alt-[ has no code
      {"\033\033", {}},            // Alt-Esc has no code
      {"\033\033[", {}},
      {"\033[[", {}},
      {"\033[1;5", {}},
      {"\033O5", {}},
      {"\033\303", {}},
      {"\303", {kNonAscii}},
      {"\360\237\230", {kNonAscii}},
  };
  for (const int delay : kEscDelays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(Printable(c.bytes) + ", delay " + std::to_string(delay));
      KeyDecoder decoder = DecoderWithDelay(delay);
      std::deque<std::string> keys;
      DecodeBytes(decoder, c.bytes, kNow, keys);
      DecodeTimeout(decoder, kNow + delay - 1, keys);
      EXPECT_TRUE(keys.empty()) << "before the timeout";
      DecodeTimeout(decoder, kNow + delay, keys);
      EXPECT_EQ(Keys(keys.begin(), keys.end()), c.keys);
      EXPECT_EQ(DecodeDeadline(decoder, kNow + delay), -1);
    }
  }
}

// Bytes read at now_ms: what was pending is resolved first if it has timed
// out by then, whether or not DecodeTimeout was called.
TEST(EscTimeout, BytesJoinThePendingOnesOnlyWithinTheTimeout) {
  struct Case {
    std::string_view first;
    int late_ms;  // added to the delay
    std::string_view second;
    Keys keys;
  };
  const Case cases[] = {
      {"\033", -1, "x", {Ext(E::kAltX)}},  // Alt-X
      {"\033", 0, "x", {Ord(27), "x"}},
      {"\033", -1, "[A", {Ext(E::kUp)}},
      {"\033", 0, "[A", {Ord(27), "[", "A"}},
      {"\033", 500, "\033[B", {Ord(27), Ext(E::kDown)}},
      {"\033[1;", -1, "5C", {Ext(E::kCtrlRight)}},
      {"\033[1;", 0, "5C", {"5", "C"}},
      {"\303", -1, "\251", {kNonAscii}},
      {"\303", 0, "\251", {kNonAscii, kNonAscii}},
  };
  for (const int delay : kEscDelays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(Printable(c.first) + " then after " + std::to_string(delay + c.late_ms) +
                   " ms " + Printable(c.second) + ", delay " + std::to_string(delay));
      KeyDecoder decoder = DecoderWithDelay(delay);
      std::deque<std::string> keys;
      DecodeBytes(decoder, c.first, kNow, keys);
      DecodeBytes(decoder, c.second, kNow + delay + c.late_ms, keys);
      EXPECT_EQ(Keys(keys.begin(), keys.end()), c.keys);
      EXPECT_TRUE(decoder.pending.empty());
    }
  }
}

TEST(EscTimeout, DeadlineCountsFromTheFirstPendingByte) {
  for (const int delay : {kDefaultEscDelayMs, 200, kMaxEscDelayMs}) {
    SCOPED_TRACE("delay " + std::to_string(delay));
    KeyDecoder decoder = DecoderWithDelay(delay);
    std::deque<std::string> keys;
    EXPECT_EQ(DecodeDeadline(decoder, kNow), -1) << "nothing pending";

    DecodeBytes(decoder, "\033", kNow, keys);
    DecodeBytes(decoder, "[", kNow + 10, keys);
    EXPECT_EQ(DecodeDeadline(decoder, kNow + 10), delay - 10);
    EXPECT_EQ(DecodeDeadline(decoder, kNow + delay), 0);
    EXPECT_EQ(DecodeDeadline(decoder, kNow + 100'000), 0) << "overdue is 0, not negative";

    DecodeBytes(decoder, "A", kNow + 20, keys);
    EXPECT_EQ(DecodeDeadline(decoder, kNow + 20), -1) << "the sequence is complete";
    EXPECT_EQ(Keys(keys.begin(), keys.end()), Keys{Ext(E::kUp)});

    // A new pending byte starts a new count.
    DecodeBytes(decoder, "\033", kNow + 40, keys);
    EXPECT_EQ(DecodeDeadline(decoder, kNow + 45), delay - 5);
  }
}

// ESCDELAY: decimal digits alone, kept within 1 and the longest delay;
// anything else leaves the default.
TEST(EscTimeout, EscDelayFromEnvironmentTakesWholeMillisecondsWithinBounds) {
  struct Case {
    const char* value;
    int delay_ms;
  };
  const Case cases[] = {
      {nullptr, 50},
      {"", 50},
      {"0", 1},
      {"1", 1},
      {"25", 25},
      {"050", 50},
      {"200", 200},
      {"999", 999},
      {"1000", 1000},
      {"1001", 1000},
      {"99999999999999999999999", 1000},
      {"-5", 50},
      {"+5", 50},
      {" 5", 50},
      {"5 ", 50},
      {"5ms", 50},
      {"5.5", 50},
      {"0x10", 50},
      {"abc", 50},
      {"1e3", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : std::string("\"") + c.value + "\"");
    EXPECT_EQ(EscDelayFromEnvironment(c.value), c.delay_ms);
  }
}

TEST(EscTimeout, DiscardPendingForgetsTheUnfinishedSequence) {
  KeyDecoder decoder;
  std::deque<std::string> keys;
  DecodeBytes(decoder, "\033[1;", kNow, keys);
  DiscardPending(decoder);
  EXPECT_EQ(DecodeDeadline(decoder, kNow), -1);
  DecodeTimeout(decoder, kNow + 1000, keys);
  EXPECT_TRUE(keys.empty());
  DecodeBytes(decoder, "5C", kNow + 1, keys);
  EXPECT_EQ(Keys(keys.begin(), keys.end()), (Keys{"5", "C"}));

  keys.clear();
  DecodeBytes(decoder, "\033", kNow + 2, keys);
  DiscardPending(decoder);
  DecodeTimeout(decoder, kNow + 1000, keys);
  EXPECT_TRUE(keys.empty()) << "a discarded Esc never becomes the Esc key";
}

// The extended codes are the PC keyboard's numbers, which every key text
// carries; the tables above name them, this one holds them as numbers.
TEST(ExtendedKey, CodesAreThePcKeyboardNumbers) {
  struct Case {
    ExtendedKey key;
    int code;
  };
  constexpr Case kCases[] = {
      {E::kCtrl2, 3},     {E::kShiftTab, 15},      {E::kAltQ, 16},       {E::kAltP, 25},
      {E::kAltA, 30},     {E::kAltL, 38},          {E::kAltZ, 44},       {E::kAltM, 50},
      {E::kF1, 59},       {E::kF10, 68},           {E::kHome, 71},       {E::kUp, 72},
      {E::kPageUp, 73},   {E::kLeft, 75},          {E::kRight, 77},      {E::kEnd, 79},
      {E::kDown, 80},     {E::kPageDown, 81},      {E::kInsert, 82},     {E::kDelete, 83},
      {E::kShiftF1, 84},  {E::kShiftF10, 93},      {E::kCtrlF1, 94},     {E::kCtrlF10, 103},
      {E::kAltF1, 104},   {E::kAltF10, 113},       {E::kCtrlLeft, 115},  {E::kCtrlRight, 116},
      {E::kCtrlEnd, 117}, {E::kCtrlPageDown, 118}, {E::kCtrlHome, 119},  {E::kAlt1, 120},
      {E::kAlt0, 129},    {E::kAltMinus, 130},     {E::kAltEquals, 131}, {E::kCtrlPageUp, 132},
      {E::kF11, 133},     {E::kF12, 134},          {E::kShiftF11, 135},  {E::kShiftF12, 136},
      {E::kCtrlF11, 137}, {E::kCtrlF12, 138},      {E::kAltF11, 139},    {E::kAltF12, 140},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(CodeOf(c.key), c.code);
    EXPECT_EQ(KeyText(c.key), std::string({'\0', static_cast<char>(c.code)}));
    EXPECT_TRUE(IsKey(KeyText(c.key), c.key));
  }
  EXPECT_FALSE(IsKey("H", E::kUp)) << "the letter with Up's code is an ordinary key";
  EXPECT_FALSE(IsKey(std::string({'\0', 'H', 'x'}), E::kUp));
}

}  // namespace
}  // namespace velm
