#include "field_editor/field_editor.h"

#include <optional>
#include <string_view>

#include "console/key_codes.h"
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

// The state of one edit. Positions run 1..length; the cursor column of
// position p is start + p - 1, and column always equals that for position.
struct Field {
  Console& console;
  std::string buffer;
  int length = 0;
  int start = 0;     // the column of position 1
  int position = 1;  // the buffer position under the cursor
  int column = 0;    // the cursor's column
};

// Returns the buffer character at position p; raises error 5 outside
// 1..length.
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

// Delete under the cursor; position and column stay.
//   1. Each position from position to length - 1 takes the character on its
//      right, which is written; the cursor starts at column and moves right
//      with each one.
//   2. The last position becomes a blank, written at column
//      start + length - 1.
//   3. The cursor goes back to column.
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

// Erase to the left (position > 1). Only the character under the cursor
// moves, one place left over the one before it; the characters further right
// stay.
//   1. position and column decrease by 1.
//   2. The new position takes the character of the one after it (the one
//      that was under the cursor),
//   3. which is written at column.
//   4. The position after it becomes a blank, written at column + 1.
//   5. The cursor goes back to column.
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

// Numeric typing: a character of the numeric set overwrites the character
// at position and the cursor moves on, except at the last position, where it
// stays without the bell. Any other key text sounds the bell.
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
//   1. Inserting: from o = length down to position + 1, position o takes the
//      character of o - 1, written at column start + o - 1 with the cursor
//      hidden; the character at the last position is lost.
//   2. The cursor goes to column, visible.
//   3. The character goes into the buffer at position and is written at the
//      cursor.
//   4. Below the last position, position and column move on; at the last
//      position the bell sounds and the cursor stays.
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

}  // namespace

FieldAnswer EditField(Console& console, const FieldSpec& field_spec) {
  // Entry:
  //   1. Row 12, column 2, visibility unchanged.
  //   2. The buffer: the default text padded with blanks to the length.
  //   3. start is the cursor column read now; column = start, position = 1.
  SetCursor(console, kFieldRow, kFieldColumn);
  Field f{console, field_spec.default_text, field_spec.length};
  if (static_cast<int>(field_spec.default_text.size()) > f.length) {
    RaiseRunTimeError(code::kIllegalFunctionCall, kSiteDefaultTooLong);
  }
  f.buffer.resize(static_cast<std::size_t>(f.length), ' ');
  f.start = CursorColumn(console);
  f.column = f.start;
  f.position = 1;

  // Main loop:
  //   1. The cursor goes to column, visible, before every poll.
  //   2. A key text is polled; with none waiting, the editor waits for one
  //      (the cursor stands visible at column meanwhile) and goes back to
  //      step 1.
  //   3. The first of the branches below whose key matches acts on it.
  for (;;) {
    MoveTo(f, f.column, 1);
    const std::string key = PollKey(console);
    if (key.empty()) {
      WaitForKey(console);
      continue;
    }
    const auto key_code = static_cast<unsigned char>(key.back());

    if (key_code == kEnter || key_code == kEsc) return {WithoutTrailingBlanks(f.buffer), false};
    if (IsKey(key, ExtendedKey::kLeft)) {
      if (f.position > 1) {
        Step(f, -1);
        MoveTo(f, f.column);
      }
    } else if (IsKey(key, ExtendedKey::kRight)) {
      if (f.position < f.length) {
        Step(f, 1);
        MoveTo(f, f.column);
      }
    } else if (IsKey(key, ExtendedKey::kUp)) {
      return {"UP", true};
    } else if (IsKey(key, ExtendedKey::kDown)) {
      return {"DN", true};
    } else if (IsKey(key, ExtendedKey::kHome)) {
      f.position = 1;
      f.column = f.start;
      MoveTo(f, f.start);
    } else if (IsKey(key, ExtendedKey::kEnd)) {
      f.position = f.length;
      f.column = f.start + f.length - 1;
      MoveTo(f, f.column);
    } else if (IsKey(key, ExtendedKey::kDelete)) {
      DeleteUnderCursor(f);
    } else if (key_code == kBackspace) {
      if (f.position > 1) EraseToTheLeft(f);
    } else if (field_spec.numeric) {
      TypeNumeric(f, key);
    } else {
      TypeText(f, key, field_spec.insert);
    }
  }
}

}  // namespace velm
