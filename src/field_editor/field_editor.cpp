#include "field_editor/field_editor.h"

#include <optional>
#include <string_view>

#include "errors/errors.h"

namespace velm {
namespace {

constexpr Site kSiteDefaultTooLong = 0x0601;
constexpr Site kSitePositionOutsideField = 0x0602;

constexpr std::int16_t kFieldRow = 12;
constexpr std::int16_t kFieldColumn = 2;
constexpr std::string_view kNumericCharacters = "-.0123456789";

// Key codes of the ordinary keys the editor acts on.
constexpr unsigned char kEnter = 13;
constexpr unsigned char kEsc = 27;
constexpr unsigned char kBackspace = 8;

// Extended codes of the extended keys the editor acts on.
constexpr unsigned char kHome = 71;
constexpr unsigned char kUp = 72;
constexpr unsigned char kLeft = 75;
constexpr unsigned char kRight = 77;
constexpr unsigned char kEnd = 79;
constexpr unsigned char kDown = 80;
constexpr unsigned char kDel = 83;

// The state of one edit. Positions run 1..length; the cursor column of
// position p is start + p - 1, and column always equals that for position.
struct Field {
  Console& console;
  std::string buffer;
  int length = 0;
  int start = 0;     // S: the column of position 1
  int position = 1;  // P
  int column = 0;    // C
};

// Returns the buffer character at position p; raises error 5 outside 1..L.
char& Cell(Field& f, int p) {
  if (p < 1 || p > f.length)
    RaiseRunTimeError(code::kIllegalFunctionCall, kSitePositionOutsideField);
  return f.buffer[static_cast<std::size_t>(p - 1)];
}

// SetCursor with the column alone (the row stays 12), visibility as given.
void MoveTo(Field& f, int column, std::optional<std::int16_t> visible = {}) {
  SetCursor(f.console, std::nullopt, static_cast<std::int16_t>(column), visible);
}

void Write(Field& f, char ch) { ScreenWrite(f.console, std::string_view(&ch, 1)); }

void Step(Field& f, int delta) {
  f.position += delta;
  f.column += delta;
}

// Delete under the cursor; P and C stay.
//   1. Each position from P to L - 1 takes the character on its right, which
//      is written; the cursor starts at C and moves right with each one.
//   2. Position L becomes a blank, written at column S + L - 1.
//   3. The cursor goes back to C.
void DeleteUnderCursor(Field& f) {
  for (int q = f.position; q <= f.length - 1; ++q) {
    Cell(f, q) = Cell(f, q + 1);
    Write(f, Cell(f, q));
  }
  Cell(f, f.length) = ' ';
  MoveTo(f, f.start + f.length - 1);
  Write(f, ' ');
  MoveTo(f, f.column);
}

// Erase to the left (P > 1). Only the character under the cursor moves, one
// place left over the one before it; the characters further right stay.
//   1. P and C decrease by 1.
//   2. Position P takes the character of P + 1 (the one under the cursor),
//   3. which is written at C.
//   4. Position P + 1 becomes a blank, written at C + 1.
//   5. The cursor goes back to C.
void EraseToTheLeft(Field& f) {
  Step(f, -1);
  Cell(f, f.position) = Cell(f, f.position + 1);
  MoveTo(f, f.column);
  Write(f, Cell(f, f.position));
  Cell(f, f.position + 1) = ' ';
  MoveTo(f, f.column + 1);
  Write(f, ' ');
  MoveTo(f, f.column);
}

// Numeric typing: a character of the numeric set overwrites position P and
// the cursor moves on, except at L, where it stays without the bell. Any
// other key text sounds the bell.
void TypeNumeric(Field& f, const std::string& key) {
  if (key.size() != 1 || kNumericCharacters.find(key[0]) == std::string_view::npos) {
    SoundBell(f.console);
    return;
  }
  Cell(f, f.position) = key[0];
  Write(f, key[0]);
  if (f.position < f.length) Step(f, 1);
}

// Text typing: a key text whose first character is printable (32..126; an
// extended key has 0 there) is typed; anything else sounds the bell.
//   1. Inserting: from o = L down to P + 1, position o takes the character of
//      o - 1, written at column S + o - 1 with the cursor hidden; the
//      character at L is lost.
//   2. The cursor goes to C, visible.
//   3. Position P takes the character, which is written at the cursor.
//   4. Below L, P and C move on; at L the bell sounds and the cursor stays.
void TypeText(Field& f, const std::string& key, bool inserting) {
  const auto first = static_cast<unsigned char>(key[0]);
  if (first < 32 || first > 126) {
    SoundBell(f.console);
    return;
  }
  if (inserting) {
    for (int o = f.length; o >= f.position + 1; --o) {
      Cell(f, o) = Cell(f, o - 1);
      MoveTo(f, f.start + o - 1, 0);
      Write(f, Cell(f, o));
    }
  }
  MoveTo(f, f.column, 1);
  Cell(f, f.position) = key[0];
  Write(f, key[0]);
  if (f.position < f.length) {
    Step(f, 1);
  } else {
    SoundBell(f.console);
  }
}

std::string WithoutTrailingBlanks(const std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

bool IsExtended(const std::string& key, unsigned char extended_code) {
  return key.size() == 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == extended_code;
}

}  // namespace

void EditField(Console& console, const std::string& default_text, std::int16_t& field_length,
               std::int16_t numeric, std::int16_t insert, std::string& result) {
  // Entry:
  //   1. Row 12, column 2, visibility unchanged.
  //   2. The buffer: the default text padded with blanks to L characters.
  //   3. S is the cursor column read now; C = S, P = 1.
  SetCursor(console, kFieldRow, kFieldColumn);
  Field f{console, default_text, field_length};
  if (static_cast<int>(default_text.size()) > f.length) {
    RaiseRunTimeError(code::kIllegalFunctionCall, kSiteDefaultTooLong);
  }
  f.buffer.resize(static_cast<std::size_t>(f.length), ' ');
  f.start = CursorColumn(console);
  f.column = f.start;
  f.position = 1;

  // Main loop:
  //   1. The cursor goes to C, visible, before every poll.
  //   2. A key text is polled; with none waiting, the editor waits for one
  //      (the cursor stands visible at C meanwhile) and goes back to step 1.
  //   3. The first row of the key table whose condition holds is carried out.
  for (;;) {
    MoveTo(f, f.column, 1);
    const std::string key = PollKey(console);
    if (key.empty()) {
      WaitForKey(console);
      continue;
    }
    const auto key_code = static_cast<unsigned char>(key.back());

    if (key_code == kEnter || key_code == kEsc) {
      result = WithoutTrailingBlanks(f.buffer);
      return;
    }
    if (IsExtended(key, kLeft)) {
      if (f.position > 1) {
        Step(f, -1);
        MoveTo(f, f.column);
      }
    } else if (IsExtended(key, kRight)) {
      if (f.position < f.length) {
        Step(f, 1);
        MoveTo(f, f.column);
      }
    } else if (IsExtended(key, kUp) || IsExtended(key, kDown)) {
      field_length = 0;
      result = IsExtended(key, kUp) ? "UP" : "DN";
      return;
    } else if (IsExtended(key, kHome)) {
      f.position = 1;
      f.column = f.start;
      MoveTo(f, f.start);
    } else if (IsExtended(key, kEnd)) {
      f.position = f.length;
      f.column = f.start + f.length - 1;
      MoveTo(f, f.column);
    } else if (IsExtended(key, kDel)) {
      DeleteUnderCursor(f);
    } else if (key_code == kBackspace) {
      if (f.position > 1) EraseToTheLeft(f);
    } else if (numeric != 0) {
      TypeNumeric(f, key);
    } else {
      TypeText(f, key, insert != 0);
    }
  }
}

}  // namespace velm
