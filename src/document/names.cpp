/*
 * Builds the name tables that pages are written with and measures text in display columns. The
 * text layout's and the English tables are built on first use and handed out by reference; a
 * locale's table is made afresh on each call. Reading a locale and measuring both switch the
 * calling thread's locale for a while and then put the old one back. The padding functions rest on
 * DisplayWidth, so columns line up for text outside ASCII too.
 */
#include "document/names.h"

#include <locale.h>
#include <wchar.h>

#include <cstdlib>
#include <ctime>

#include "calendar/calendar.h"

namespace velm {
namespace {

constexpr std::array<std::string_view, 12> kEnglishMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kEnglishDays = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 7> kTextHeader = {"Su", "M", "Tu", "W", "Th", "F", "Sa"};

CalendarNames English() {
  CalendarNames names;
  for (std::size_t i = 0; i < 12; ++i) {
    names.month[i] = kEnglishMonths[i];
    names.month_in_date[i] = kEnglishMonths[i];
    names.month_abbreviation[i] = kEnglishMonths[i].substr(0, 3);
  }
  for (std::size_t i = 0; i < 7; ++i) {
    names.day[i] = kEnglishDays[i];
    names.day_abbreviation[i] = kEnglishDays[i].substr(0, 3);
    names.short_day[i] = DayAbbreviations(static_cast<std::int16_t>(i + 1));
    names.header[i] = names.short_day[i];
  }
  return names;
}

// Writes one to four bytes by the size of the code point; U+00E4 becomes C3 A4.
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

// One past the last Unicode code point, so no real character equals it.
constexpr char32_t kIllFormed = 0x110000;

// Decodes the UTF-8 character at text[i] and moves i past it; a byte that
// does not start a well-formed character gives kIllFormed and moves i by one.
char32_t NextCharacter(std::string_view text, std::size_t& i) {
  const auto b = static_cast<unsigned char>(text[i]);
  std::size_t more = 0;
  char32_t c = 0;
  if (b < 0x80) {
    ++i;
    return b;
  } else if ((b >> 5) == 0x6) {
    more = 1;
    c = b & 0x1Fu;
  } else if ((b >> 4) == 0xE) {
    more = 2;
    c = b & 0x0Fu;
  } else if ((b >> 3) == 0x1E) {
    more = 3;
    c = b & 0x07u;
  } else {
    ++i;
    return kIllFormed;
  }
  // True when fewer than more + 1 bytes remain: a three-byte lead with two bytes left gives 2 <=
  // 2. This keeps the loop below inside the text.
  if (text.size() - i <= more) {
    ++i;
    return kIllFormed;
  }
  for (std::size_t k = 1; k <= more; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next >> 6) != 0x2) {
      ++i;
      return kIllFormed;
    }
    c = (c << 6) | (next & 0x3Fu);
  }
  i += more + 1;
  return c;
}

// A UTF-8 character class for wcwidth, whatever the program's own locale.
locale_t Utf8Ctype() {
  // Made once and kept for the program's life. It is null where the system has no C.UTF-8 locale,
  // which DisplayWidth checks for.
  static const locale_t ctype = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return ctype;
}

}  // namespace

const CalendarNames& TextNames() {
  static const CalendarNames names = [] {
    CalendarNames n = English();
    for (std::size_t i = 0; i < 12; ++i) {
      n.month[i] = MonthNames(static_cast<std::int16_t>(i + 1));
      n.month_in_date[i] = n.month[i];
      n.month_abbreviation[i] = n.month[i].substr(0, 3);
    }
    for (std::size_t i = 0; i < 7; ++i) n.header[i] = kTextHeader[i];
    return n;
  }();
  return names;
}

const CalendarNames& EnglishNames() {
  static const CalendarNames names = English();
  return names;
}

CalendarNames LocaleNames(const std::string& name) {
  std::string chosen = name;
  if (chosen.empty()) {
    // This is the POSIX order of precedence; a variable set to the empty text counts as unset.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value != nullptr && *value != '\0') {
        chosen = value;
        break;
      }
    }
    if (chosen.empty()) chosen = "C";
  }
  const locale_t locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, chosen.c_str(), nullptr);
  if (locale == nullptr) throw LocaleUnavailable(chosen);

  // The wide forms hold the names in UCS-4 whatever the locale's character
  // set, so every name comes out as UTF-8.
  const locale_t previous = uselocale(locale);
  // A failed conversion is noted rather than thrown, so that the thread's locale is restored and
  // the new one freed first.
  bool ok = true;
  const auto format = [&](const wchar_t* conversion, const std::tm& date) {
    wchar_t wide[128];
    const std::size_t n = wcsftime(wide, sizeof wide / sizeof wide[0], conversion, &date);
    // wcsftime returns 0 both for a result that does not fit and for an empty one, so a locale
    // with an empty name is refused.
    if (n == 0) ok = false;
    std::string utf8;
    for (std::size_t i = 0; i < n; ++i) AppendUtf8(utf8, static_cast<char32_t>(wide[i]));
    return utf8;
  };
  CalendarNames names;
  for (int i = 0; i < 12; ++i) {
    std::tm date{};
    date.tm_year = 100;
    date.tm_mon = i;
    date.tm_mday = 1;
    const auto k = static_cast<std::size_t>(i);
    // The month standing alone; %B is the form used inside a date. Polish has "styczeń" for the
    // first and "stycznia" for the second.
    names.month[k] = format(L"%OB", date);
    names.month_in_date[k] = format(L"%B", date);
    names.month_abbreviation[k] = format(L"%b", date);
  }
  for (int i = 0; i < 7; ++i) {
    std::tm date{};
    // %A and %a read the weekday alone, so the rest of the date can stay zero.
    date.tm_wday = i;
    const auto k = static_cast<std::size_t>(i);
    names.day[k] = format(L"%A", date);
    names.day_abbreviation[k] = format(L"%a", date);
    names.short_day[k] = names.day_abbreviation[k];
    names.header[k] = names.day_abbreviation[k];
  }
  // The switch back comes first, since a locale still in use by the thread must not be freed.
  uselocale(previous);
  freelocale(locale);
  if (!ok) throw LocaleUnavailable(chosen);
  return names;
}

int DisplayWidth(std::string_view text) {
  const locale_t ctype = Utf8Ctype();
  const locale_t previous = ctype != nullptr ? uselocale(ctype) : nullptr;
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextCharacter(text, i);
    // An ill-formed byte takes one column, and so does each character when there is no character
    // class to ask.
    if (c == kIllFormed || ctype == nullptr) {
      ++width;
      continue;
    }
    const int w = wcwidth(static_cast<wchar_t>(c));
    // Wide East Asian characters give 2 and combining marks 0; an unprintable one gives -1 and
    // counts as 1.
    width += w < 0 ? 1 : w;
  }
  if (previous != nullptr) uselocale(previous);
  return width;
}

std::string PadLeft(std::string_view text, int width) {
  const int have = DisplayWidth(text);
  // Text wider than the column stays whole. The comparison also keeps a negative difference from
  // becoming a huge unsigned count.
  return std::string(have < width ? static_cast<std::size_t>(width - have) : 0, ' ') +
         std::string(text);
}

std::string PadRight(std::string_view text, int width) {
  const int have = DisplayWidth(text);
  return std::string(text) +
         std::string(have < width ? static_cast<std::size_t>(width - have) : 0, ' ');
}

}  // namespace velm
