/*
 * Decodes, encodes and measures UTF-8. DisplayWidth walks a text with NextUtf8Character and asks
 * wcwidth for each character's columns under the locale Utf8Ctype keeps; PadLeft pads by that
 * width rather than by bytes. Ill-formed input does not stop the walk: each bad byte counts as one
 * column.
 */
#include "language/utf8.h"

#include <wchar.h>

namespace velm {

// i must be inside the text. It moves past a whole character, or by a single byte when the
// sequence is ill-formed, so a loop always advances and a good character after a broken lead is
// still read.
char32_t NextUtf8Character(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  // The sequence's length and the smallest character it may hold.
  std::size_t more = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead >> 5) == 0x6) {
    more = 1;
    c = lead & 0x1Fu;
    least = 0x80;
  } else if ((lead >> 4) == 0xE) {
    more = 2;
    c = lead & 0x0Fu;
    least = 0x800;
  } else if ((lead >> 3) == 0x1E) {
    more = 3;
    c = lead & 0x07u;
    least = 0x10000;
  } else {
    ++i;
    return kIllFormedUtf8;
  }
  // All the following bytes must be there: a three-byte lead with one byte after it has 2 left,
  // not more than 2, and fails.
  if (text.size() - i <= more) {
    ++i;
    return kIllFormedUtf8;
  }
  for (std::size_t k = 1; k <= more; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next >> 6) != 0x2) {
      ++i;
      return kIllFormedUtf8;
    }
    // Each following byte adds six bits: C3 A9 starts with 3 and gives (3 << 6) | 0x29, which is
    // 0xE9.
    c = (c << 6) | (next & 0x3Fu);
  }
  // Refuses overlong forms (C0 80 decodes to 0, below 0x80), surrogates and values past Unicode's
  // end.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kIllFormedUtf8;
  }
  i += more + 1;
  return c;
}

// The character's range sets the length: U+20AC is below 0x10000 and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Made on first use and kept for the whole run; null when the system has no such locale, which
// callers must check.
locale_t Utf8Ctype() {
  static const locale_t ctype = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return ctype;
}

int DisplayWidth(std::string_view text) {
  // ASCII, the common case: a column for each character but NUL (which
  // wcwidth counts as none, and every other control as one here).
  int ascii_width = 0;
  bool ascii = true;
  for (const char c : text) {
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    ascii_width += c != '\0';
  }
  if (ascii) return ascii_width;
  const locale_t ctype = Utf8Ctype();
  // wcwidth reads the calling thread's locale: C.UTF-8 for the count.
  const locale_t previous = ctype != nullptr ? uselocale(ctype) : nullptr;
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextUtf8Character(text, i);
    if (c == kIllFormedUtf8 || ctype == nullptr) {
      ++width;
      continue;
    }
    const int w = wcwidth(static_cast<wchar_t>(c));
    // wcwidth gives -1 for a character that does not print, counted here as one column; wide
    // characters take 2 and combining marks 0.
    width += w < 0 ? 1 : w;
  }
  if (previous != nullptr) uselocale(previous);
  return width;
}

// A text already as wide as width comes back whole, never cut.
std::string PadLeft(std::string_view text, int width) {
  const int have = DisplayWidth(text);
  return std::string(have < width ? static_cast<std::size_t>(width - have) : 0, ' ') +
         std::string(text);
}

}  // namespace velm
