// The one-line field editor through which every answer of the dialogue is
// typed: a field of fixed length on screen row 12 from column 2, edited with
// the arrow keys, Home, End, Del and Backspace, in a numeric or a text
// character set, overwriting or inserting.
#pragma once

#include <cstdint>
#include <string>

#include "console/screen.h"

namespace velm {

// Edits a field of field_length cells on row 12 from column 2 and stores the
// answer in result when the edit ends.
//
// The buffer starts as default_text padded with blanks to field_length; it is
// not drawn. A nonzero numeric accepts only "-.0123456789" and always
// overwrites; otherwise a nonzero insert inserts and zero overwrites. Enter or
// Esc stores the buffer without its trailing blanks; Up or Down stores "UP" or
// "DN" and writes 0 into field_length. Every refused key sounds the bell.
// The cursor is left visible where it stands.
//
// Raises error 5 at entry when default_text is longer than field_length, and
// error 5 when a key would touch a buffer position outside the field (only a
// field length of 0 allows that). Positioning past column 80 (a field length
// above 79) is refused by SetCursor with error 5. Throws InputExhausted when
// the keys run out before the edit ends.
void EditField(Console& console, const std::string& default_text, std::int16_t& field_length,
               std::int16_t numeric, std::int16_t insert, std::string& result);

}  // namespace velm
