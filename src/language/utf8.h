// UTF-8 text as the pages need it: characters read and written, and the
// terminal columns a text takes, whatever the program's own locale.
#pragma once

#include <locale.h>

#include <string>
#include <string_view>

namespace velm {

// What NextUtf8Character gives for a byte that does not start a well-formed
// character.
inline constexpr char32_t kIllFormedUtf8 = 0x110000;

// Returns the character that starts at text[i] and moves i past it; for a
// byte that does not start a well-formed character (a stray continuation
// byte, a cut sequence, an over-long form, a surrogate) kIllFormedUtf8, and
// i moves by one. i must be below text.size().
char32_t NextUtf8Character(std::string_view text, std::size_t& i);

// Returns whether a terminal or a reader takes the character for a control
// or a line break: a C0 control (the tab too), DEL, a C1 control, U+2028 or
// U+2029. The one rule for every text velm checks or cleans: option values,
// quoted names, event texts and calendar messages.
constexpr bool IsControlCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Appends the UTF-8 form of the character (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);

// Returns the C.UTF-8 character classes (for wcwidth, towlower_l), or null
// when this system has no such locale.
locale_t Utf8Ctype();

// Returns the number of terminal columns the UTF-8 text takes: wide
// characters count two, combining marks none, a byte that is not UTF-8 one
// (and so does every character when the system has no UTF-8 classes).
int DisplayWidth(std::string_view text);

// Returns the text right-aligned: with blanks before it up to width display
// columns; a wider text is kept whole.
std::string PadLeft(std::string_view text, int width);

}  // namespace velm
