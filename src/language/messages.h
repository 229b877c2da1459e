// velm's messages (--help, usage errors, the command line's error reports)
// in the language of the user's environment, through the C library's
// gettext: LANGUAGE, then LC_ALL, LC_MESSAGES and LANG, as every GNU
// program reads them ("C" and "POSIX" give English whatever LANGUAGE says).
// The dialogue's texts never go through here: its screen and file stay
// what they are in every environment.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "language/fill_message.h"

namespace velm {

// Returns the translation of the message in the environment's language, or
// the message itself. The first call sets the C library's LC_MESSAGES and
// LC_CTYPE categories from the environment (gettext writes a translation
// in LC_CTYPE's character set) and binds velm's catalogs (the first of
// LocaleFolders that exists); nothing velm writes to a page depends on
// either category. The message must live as long as the program (a
// literal).
const char* Translate(const char* message);

// Returns its argument: marks a message for xgettext (--keyword=Untranslated)
// that is translated later, where it is shown, so that a run that shows it
// never binds the catalogs.
constexpr const char* Untranslated(const char* message) { return message; }

// Returns the translation of the message with its "%s" filled with the
// values (FillMessage).
std::string Translate(const char* message, std::initializer_list<std::string_view> values);

// Returns the C library's reason for an errno value (strerror) in the
// language of velm's messages.
std::string ErrorReason(int error);

}  // namespace velm
