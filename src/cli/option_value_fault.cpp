/*
 * Walks a value character by character and builds the usage message for the first one that is not
 * allowed; a tab or an ill-formed byte outside 0x80 to 0x9F passes.
 */
#include "cli/option_value_fault.h"

#include <cstdio>

#include "cli/option_table.h"
#include "language/messages.h"
#include "language/utf8.h"

namespace velm {

std::string ControlCharacterFault(int code, std::string_view value, const char* what) {
  for (std::size_t i = 0; i < value.size();) {
    // Read before NextUtf8Character moves i on, since for an ill-formed byte c does not hold its
    // value.
    const auto byte = static_cast<unsigned char>(value[i]);
    const char32_t c = NextUtf8Character(value, i);
    char number[16] = {};
    const char* named = nullptr;
    // A C1 control's byte alone is not UTF-8, but a terminal obeys it.
    const bool c1_byte = c == kIllFormedUtf8 && byte >= 0x80 && byte <= 0x9F;
    if (!c1_byte && (c == '\t' || c == kIllFormedUtf8 || !IsControlCharacter(c))) continue;
    // A lone byte 0x9B is shown as 0x9B, the same control encoded in UTF-8 as U+009B.
    if (c1_byte || c < 0x80) {
      std::snprintf(number, sizeof number, "0x%02X", byte);
      named = Translate("the control character %s");
    } else {
      std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
      named = c == 0x2028   ? Translate("the line separator %s")
              : c == 0x2029 ? Translate("the paragraph separator %s")
                            : Translate("the control character %s");
    }
    return Translate("option %s holds %s (%s)",
                     {"'" + OptionName(code) + "'", FillMessage(named, {number}), Translate(what)});
  }
  return {};
}

}  // namespace velm
