#include "cli/option_value_fault.h"

#include <cstdio>

#include "cli/option_table.h"
#include "language/messages.h"
#include "language/utf8.h"

namespace velm {

std::string ControlCharacterFault(int code, std::string_view value, const char* what) {
  for (std::size_t i = 0; i < value.size();) {
    const auto byte = static_cast<unsigned char>(value[i]);
    const char32_t c = NextUtf8Character(value, i);
    char number[16] = {};
    const char* named = nullptr;
    if ((c < 0x20 && c != '\t') || c == 0x7F ||
        (c == kIllFormedUtf8 && byte >= 0x80 && byte <= 0x9F)) {
      std::snprintf(number, sizeof number, "0x%02X", byte);
      named = Translate("the control character %s");
    } else if (c >= 0x80 && c <= 0x9F) {
      std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
      named = Translate("the control character %s");
    } else if (c == 0x2028 || c == 0x2029) {
      std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
      named = c == 0x2028 ? Translate("the line separator %s")
                          : Translate("the paragraph separator %s");
    } else {
      continue;
    }
    return Translate("option %s holds %s (%s)",
                     {"'" + OptionName(code) + "'", FillMessage(named, {number}), Translate(what)});
  }
  return {};
}

}  // namespace velm
