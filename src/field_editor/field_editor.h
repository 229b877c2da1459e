// The one-line field editor through which every answer of the dialogue is
// typed: a field of fixed length on screen row 12 from column 2, edited with
// the arrow keys, Home, End, Del and Backspace, in a numeric or a text
// character set, overwriting or inserting.
#pragma once

#include <cstdint>
#include <string>

#include "console/screen.h"

namespace velm {

// What one field is: its length in cells, its character set and typing mode,
// and the text the buffer starts with.
struct FieldSpec {
  std::string default_text{};
  std::int16_t length = 54;
  bool numeric = false;  // only "-.0123456789", always overwriting
  bool insert = false;   // a text field inserts, or else overwrites
};

// How an edit ended.
struct FieldAnswer {
  std::string text{};          // the buffer without its trailing blanks; "UP" or "DN" for an arrow
  bool left_by_arrow = false;  // Up or Down ended the edit
};

// Edits a field of field_spec.length cells on row 12 from column 2.
//
// The buffer starts as the default text padded with blanks to the field's
// length; it is not drawn. Enter or Esc ends the edit with the buffer
// without its trailing blanks; Up or Down ends it with the text "UP" or "DN"
// and left_by_arrow set. Every refused key sounds the bell. The cursor is
// left visible where it stands.
//
// Raises error 5 at entry when the default text is longer than the field,
// and error 5 when a key would touch a buffer position outside the field
// (only a field length of 0 allows that). Positioning past column 80 (a
// field length above 79) is refused by SetCursor with error 5. Throws
// InputExhausted when the keys run out before the edit ends.
FieldAnswer EditField(Console& console, const FieldSpec& field_spec);

}  // namespace velm
