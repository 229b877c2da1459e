// Quoting a user's text inside a message, so that whatever bytes it holds
// the message stays one readable line.
#pragma once

#include <string>
#include <string_view>

namespace velm {

// Returns the text between single quotes, as coreutils quotes a name in a
// message: well-formed UTF-8 that prints stays as it is; a backslash and a
// quote get a backslash before them; \a \b \t \n \v \f \r are written so;
// every other control character (C0, DEL, C1, U+2028, U+2029) and every byte
// that is not well-formed UTF-8 is written as a backslash and three octal
// digits, one per byte.
std::string Quote(std::string_view text);

}  // namespace velm
