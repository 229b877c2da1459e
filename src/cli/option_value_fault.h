// The check of a --day or --body value for characters that would break it
// over lines.
#pragma once

#include <string>
#include <string_view>

namespace velm {

// Returns the fault of option code's value when it holds a control character
// (a C0 byte other than the tab, DEL, a C1 control as a character or as a
// byte alone, such as 0x9B) or a line or paragraph separator (U+2028,
// U+2029): a day line, a heading and a body line are each one line, and a
// terminal or a reader would take these for line breaks or commands. what
// (untranslated) says why, in the message. The value itself is not repeated,
// since it is what would break the message. Returns the empty text for a
// value without one.
std::string ControlCharacterFault(int code, std::string_view value, const char* what);

}  // namespace velm
