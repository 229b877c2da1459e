#include "cli/quote.h"

#include <cstdio>

#include "language/utf8.h"

namespace velm {
namespace {

// The C escape of a control character that has one, or null.
const char* NamedEscape(char32_t c) {
  switch (c) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default:
      return nullptr;
  }
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string quoted = "'";
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = NextUtf8Character(text, i);
    if (c == '\\' || c == '\'') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (const char* named = NamedEscape(c); named != nullptr) {
      quoted += named;
    } else if (c != kIllFormedUtf8 && !IsControlCharacter(c)) {
      quoted.append(text.substr(start, i - start));
    } else {
      for (std::size_t j = start; j < i; ++j) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(text[j]));
        quoted += octal;
      }
    }
  }
  return quoted + "'";
}

}  // namespace velm
