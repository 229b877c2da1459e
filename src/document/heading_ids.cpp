#include "document/heading_ids.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <utility>

#include "document/markup.h"
#include "document/slug_table.h"
#include "document/utf8.h"

namespace velm {
namespace {

constexpr char32_t kCapitalIWithDotAbove = 0x130;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A byte of a slug that is neither a digit nor "-" nor "_": a letter, or a
// byte of a character beyond ASCII (all of which a slug keeps as letters or
// marks).
bool IsLetterByte(char c) { return !IsDigit(c) && c != '-' && c != '_'; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A number as std::to_string writes it: "0", or digits without a leading 0.
bool IsPlainNumber(std::string_view digits) {
  return !digits.empty() && digits.size() <= 18 && (digits[0] != '0' || digits.size() == 1);
}

std::int64_t NumberOf(std::string_view digits) {
  std::int64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

// --- the lines of a day's body as blocks ---

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The columns of blanks before the text (a tab counts to the next multiple
// of four) and the bytes they take.
std::pair<std::size_t, std::size_t> Indent(std::string_view text) {
  std::size_t columns = 0;
  std::size_t i = 0;
  for (; i < text.size() && IsBlank(text[i]); ++i) {
    columns = text[i] == '\t' ? columns + 4 - columns % 4 : columns + 1;
  }
  return {columns, i};
}

// "***", "- - -", "___ _": three or more of one of the three characters,
// blanks between them allowed.
bool IsThematicBreak(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty() || (text[0] != '*' && text[0] != '-' && text[0] != '_')) return false;
  std::size_t count = 0;
  for (const char c : text) {
    if (c == text[0]) {
      ++count;
    } else if (!IsBlank(c)) {
      return false;
    }
  }
  return count >= 3;
}

// Takes the quote markers and the markers of list items that hold text off
// the start of the line; returns the markers, without their blanks.
std::string StripContainers(std::string_view& line) {
  std::string markers;
  for (;;) {
    const auto [columns, bytes] = Indent(line);
    if (columns > 3) return markers;
    std::string_view rest = line.substr(bytes);
    if (!rest.empty() && rest[0] == '>') {
      markers += '>';
      rest.remove_prefix(1);
      if (!rest.empty() && IsBlank(rest[0])) rest.remove_prefix(1);
      line = rest;
      continue;
    }
    if (IsThematicBreak(rest)) return markers;
    std::size_t marker = 0;
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+' || rest[0] == '*')) {
      marker = 1;
    } else {
      while (marker < rest.size() && marker < 9 && IsDigit(rest[marker])) ++marker;
      if (marker == 0 || marker == rest.size() || (rest[marker] != '.' && rest[marker] != ')')) {
        return markers;
      }
      ++marker;
    }
    // A blank after the marker, and text after that ("-" alone may
    // underline a heading).
    if (marker == rest.size() || !IsBlank(rest[marker]) ||
        TrimBlanks(rest.substr(marker)).empty()) {
      return markers;
    }
    markers.append(rest.substr(0, marker));
    rest.remove_prefix(marker + 1);
    line = rest;
  }
}

// The character and length of the fence that opens a code block ("```",
// "~~~~"), or {0, 0}.
std::pair<char, std::size_t> FenceOf(std::string_view text) {
  if (text.empty() || (text[0] != '`' && text[0] != '~')) return {0, 0};
  std::size_t length = 0;
  while (length < text.size() && text[length] == text[0]) ++length;
  if (length < 3) return {0, 0};
  if (text[0] == '`' && text.substr(length).find('`') != std::string_view::npos) return {0, 0};
  return {text[0], length};
}

// The text of an ATX heading ("## Notes ##": "Notes"), or nullopt for
// another line.
std::optional<std::string_view> AtxHeadingText(std::string_view text) {
  std::size_t level = 0;
  while (level < text.size() && text[level] == '#') ++level;
  if (level == 0 || level > 6 || (level < text.size() && !IsBlank(text[level]))) {
    return std::nullopt;
  }
  std::string_view content = TrimBlanks(text.substr(level));
  // A closing run of "#", after a blank or standing alone.
  std::size_t end = content.size();
  while (end > 0 && content[end - 1] == '#') --end;
  if (end == 0 || IsBlank(content[end - 1])) content = TrimBlanks(content.substr(0, end));
  return content;
}

// A line of "=" or of "-" that makes the paragraph above it a heading.
bool IsSetextUnderline(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty() || (text[0] != '=' && text[0] != '-')) return false;
  return text.find_first_not_of(text[0]) == std::string_view::npos;
}

// --- the text of a heading's inline markup, as the reader shows it ---

bool IsAsciiPunctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

bool IsAsciiAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The position after the "]" that closes the "[" at open, or npos.
std::size_t ClosingBracket(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '[') {
      ++depth;
    } else if (text[i] == ']' && --depth == 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// The names of the entities of U+00A0 .. U+00FF, in that order.
constexpr std::array<std::string_view, 96> kLatin1Entities{
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// The character an entity names (&amp; &eacute; &#42; &#x2A;), or nullopt:
// the ASCII ones, those of Latin-1, a few common marks, and every number.
std::optional<char32_t> EntityValue(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, char32_t>, 17> kNamed{{
      {"amp", '&'},
      {"lt", '<'},
      {"gt", '>'},
      {"quot", '"'},
      {"apos", '\''},
      {"ast", '*'},
      {"mdash", 0x2014},
      {"ndash", 0x2013},
      {"hellip", 0x2026},
      {"ldquo", 0x201C},
      {"rdquo", 0x201D},
      {"lsquo", 0x2018},
      {"rsquo", 0x2019},
      {"bull", 0x2022},
      {"trade", 0x2122},
      {"euro", 0x20AC},
      {"rarr", 0x2192},
  }};
  for (const auto& [entity, value] : kNamed) {
    if (name == entity) return value;
  }
  for (std::size_t i = 0; i < kLatin1Entities.size(); ++i) {
    if (name == kLatin1Entities[i]) return static_cast<char32_t>(0xA0 + i);
  }
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  std::uint32_t value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
    return std::nullopt;
  }
  return value == 0 || value > 0x10FFFF ? char32_t{0xFFFD} : static_cast<char32_t>(value);
}

// The end of the run of "_" that starts at i.
std::size_t UnderscoreRunEnd(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] == '_') ++i;
  return i;
}

// A run of "_" that can open emphasis: not after a letter or digit, and
// before a character that is not a blank.
bool OpensEmphasis(std::string_view text, std::size_t start, std::size_t end) {
  return (start == 0 || !IsAsciiAlnum(text[start - 1])) && end < text.size() && !IsBlank(text[end]);
}

// A run of "_" that can close emphasis: after a character that is not a
// blank, and not before a letter or digit.
bool ClosesEmphasis(std::string_view text, std::size_t start, std::size_t end) {
  return start > 0 && !IsBlank(text[start - 1]) && (end == text.size() || !IsAsciiAlnum(text[end]));
}

// Returns the text a heading's inline markup shows: escapes, code spans,
// emphasis, links and images, entities read; runs of blanks outside code
// made one blank, none at either end.
std::string InlineText(std::string_view text) {
  std::string out;
  const auto append = [&out](char c) {
    if (!IsBlank(c)) {
      out += c;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  };
  std::size_t emphasis_close = std::string_view::npos;  // the run that closes an open "_"
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && IsAsciiPunctuation(text[i + 1])) {
      append(text[++i]);
    } else if (c == '`') {
      // A code span: its text as it stands, between runs of as many "`".
      std::size_t run = i;
      while (run < text.size() && text[run] == '`') ++run;
      const std::string_view fence = text.substr(i, run - i);
      const std::size_t close = text.find(fence, run);
      if (close == std::string_view::npos) {
        out += fence;
      } else {
        out += text.substr(run, close - run);
        run = close + fence.size();
      }
      i = run - 1;
    } else if (c == '[' || (c == '!' && i + 1 < text.size() && text[i + 1] == '[')) {
      // A link or an image: its text, or the image's description.
      const std::size_t open = c == '!' ? i + 1 : i;
      const std::size_t after = ClosingBracket(text, open);
      const std::size_t target_end =
          after != std::string_view::npos && after < text.size() && text[after] == '('
              ? text.find(')', after)
              : std::string_view::npos;
      if (target_end == std::string_view::npos) {
        append(c);
        continue;
      }
      for (const char inner : InlineText(text.substr(open + 1, after - open - 2))) append(inner);
      i = target_end;
    } else if (c == '&') {
      const std::size_t semicolon = text.find(';', i);
      const std::optional<char32_t> value =
          semicolon == std::string_view::npos ? std::nullopt
                                              : EntityValue(text.substr(i + 1, semicolon - i - 1));
      if (!value) {
        append(c);
        continue;
      }
      AppendUtf8(out, *value);
      i = semicolon;
    } else if (c == '_') {
      // Emphasis: a run of "_" that opens it and the later one of as many
      // that closes it are no text; any other run ("to_do", "e_ _f") is.
      const std::size_t end = UnderscoreRunEnd(text, i);
      if (i == emphasis_close) {
        emphasis_close = std::string_view::npos;
      } else if (emphasis_close == std::string_view::npos && OpensEmphasis(text, i, end)) {
        for (std::size_t j = end; j < text.size(); ++j) {
          if (text[j] != '_') continue;
          const std::size_t j_end = UnderscoreRunEnd(text, j);
          if (j_end - j == end - i && ClosesEmphasis(text, j, j_end)) {
            emphasis_close = j;
            break;
          }
          j = j_end - 1;
        }
        if (emphasis_close == std::string_view::npos) out.append(text.substr(i, end - i));
      } else {
        out.append(text.substr(i, end - i));
      }
      i = end - 1;
    } else {
      append(c);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// --- what the day headings' slugs look like ---

// The slug of every text a conversion of a day format can give, or nullopt
// for a number (whose digits a slug keeps as they stand).
std::optional<std::vector<std::string>> ConversionSlugs(char conversion,
                                                        const CalendarNames& names) {
  const auto slugs = [](const auto& texts) {
    std::vector<std::string> out;
    for (const std::string& text : texts) out.push_back(HeadingSlug(text));
    return out;
  };
  switch (conversion) {
    case 'A':
      return slugs(names.day);
    case 'a':
      return slugs(names.day_abbreviation);
    case 'J':
      return slugs(names.short_day);
    case 'B':
      return slugs(names.month_in_date);
    case 'b':
      return slugs(names.month_abbreviation);
    default:
      return std::nullopt;
  }
}

bool AllBlank(const DayFormat::Piece& piece) {
  return piece.conversion == 0 && TrimBlanks(piece.text).empty();
}

// Whether every slug the conversion gives is a word: not empty, a letter at
// the end (at_end) or at the start.
bool ConversionIsWord(char conversion, const CalendarNames& names, bool at_end) {
  const auto slugs = ConversionSlugs(conversion, names);
  if (!slugs) return false;
  for (const std::string& slug : *slugs) {
    if (slug.empty() || !IsLetterByte(at_end ? slug.back() : slug.front())) return false;
  }
  return true;
}

// True when the slug of every heading of the format starts with the year,
// followed by "-" or nothing: "%Y-%m-%d", "%Y %A".
bool YearLeads(const std::vector<DayFormat::Piece>& pieces) {
  std::size_t i = 0;
  if (i < pieces.size() && AllBlank(pieces[i])) ++i;
  if (i == pieces.size() || pieces[i].conversion != 'Y') return false;
  if (++i == pieces.size()) return true;
  const DayFormat::Piece& next = pieces[i];
  return next.conversion == 0 && (IsBlank(next.text[0]) || next.text[0] == '-');
}

// True when the slug of every heading of the format starts with a letter
// and ends with a letter, "-" and the year: "%A, %-d %B %Y".
bool YearEnds(const std::vector<DayFormat::Piece>& pieces, const CalendarNames& names) {
  std::size_t last = pieces.size();
  while (last > 0 && AllBlank(pieces[last - 1])) --last;
  if (last < 2 || pieces[last - 1].conversion != 'Y') return false;
  // A blank before the year, and a letter before the blank.
  const DayFormat::Piece& before = pieces[last - 2];
  if (before.conversion != 0 || !IsBlank(before.text.back())) return false;
  std::string_view text = before.text;
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (const std::string slug = HeadingSlug(text); !slug.empty()) {
    if (!IsLetterByte(slug.back())) return false;
  } else if (last < 3 || !ConversionIsWord(pieces[last - 3].conversion, names, true)) {
    return false;
  }
  // A letter first: no leading number a reader of the id would take for
  // the year.
  for (const DayFormat::Piece& piece : pieces) {
    if (piece.conversion != 0) return ConversionIsWord(piece.conversion, names, false);
    if (const std::string slug = HeadingSlug(TrimBlanks(piece.text)); !slug.empty()) {
      return IsLetterByte(slug.front());
    }
    if (!TrimBlanks(piece.text).empty() || &piece == &pieces.back()) return false;
  }
  return false;
}

// The position in the slug of every heading of the format where its year
// starts, when that is the same for all and nothing follows the year: the
// year after numbers of a fixed width ("%d.%m.%Y": "01012000"), nullopt
// for another format. The slug starts with a digit, as no title's does.
std::optional<std::size_t> YearAfterFixedNumbers(const std::vector<DayFormat::Piece>& pieces) {
  std::size_t first = 0;
  if (first < pieces.size() && AllBlank(pieces[first])) ++first;
  std::size_t last = pieces.size();
  while (last > first && AllBlank(pieces[last - 1])) --last;
  if (last - first < 2 || pieces[last - 1].conversion != 'Y' || pieces[first].conversion == 0) {
    return std::nullopt;
  }
  std::size_t at = 0;
  for (std::size_t i = first; i + 1 < last; ++i) {
    const DayFormat::Piece& piece = pieces[i];
    if (piece.conversion == 0) {
      // Blanks between two numbers read as one.
      std::string text;
      for (const char c : piece.text) {
        if (!IsBlank(c) || text.empty() || text.back() != ' ') text += IsBlank(c) ? ' ' : c;
      }
      at += HeadingSlug(text).size();
      continue;
    }
    static constexpr std::string_view kWidths = "d2m2V2j3u1";
    const std::size_t known = kWidths.find(piece.conversion);
    if (piece.unpadded || known == std::string_view::npos || known % 2 != 0) return std::nullopt;
    at += static_cast<std::size_t>(kWidths[known + 1] - '0');
  }
  return at;
}

// The year of a slug that is its fixed numbers and the year (see
// YearAfterFixedNumbers), or nullopt.
std::optional<std::int64_t> YearAt(std::string_view slug, std::size_t at) {
  if (slug.size() <= at) return std::nullopt;
  std::string_view year = slug.substr(at);
  const bool negative = year[0] == '-';
  if (negative) year.remove_prefix(1);
  if (!IsPlainNumber(year) || year.find_first_not_of("0123456789") != std::string_view::npos ||
      (negative && year == "0")) {
    return std::nullopt;
  }
  return negative ? -NumberOf(year) : NumberOf(year);
}

template <std::size_t N>
bool InRanges(const std::array<CodeRange, N>& ranges, char32_t c) {
  const auto after =
      std::upper_bound(ranges.begin(), ranges.end(), c,
                       [](char32_t value, const CodeRange& r) { return value < r.first; });
  return after != ranges.begin() && c <= std::prev(after)->last;
}

}  // namespace

std::string HeadingSlug(std::string_view text) {
  const locale_t ctype = Utf8Ctype();
  std::string slug;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextUtf8Character(text, i);
    if (c == kIllFormedUtf8) continue;
    if (c == ' ' || c == '\t' || InRanges(kSlugSpaces, c)) {
      slug += '-';
    } else if (c == '-' || c == '_') {
      slug += static_cast<char>(c);
    } else if (c < 0x80) {
      if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) slug += static_cast<char>(c);
      if (c >= 'A' && c <= 'Z') slug += static_cast<char>(c - 'A' + 'a');
    } else if (c == kCapitalIWithDotAbove) {
      slug += "i\xCC\x87";  // its full lower case: "i" and a combining dot above
    } else if (InRanges(kSlugKeeps, c)) {
      AppendUtf8(slug, ctype != nullptr
                           ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), ctype))
                           : c);
    }
  }
  return slug;
}

std::optional<std::int64_t> IdYear(std::string_view slug) {
  const std::string_view id = slug;
  // 1. A leading number, followed by "-" or the end; it may have zeros in
  //    front, as a date's four-digit year has ("0005-01-01").
  const bool negative = !id.empty() && id[0] == '-';
  std::size_t end = negative ? 1 : 0;
  while (end < id.size() && IsDigit(id[end])) ++end;
  const std::string_view lead = id.substr(negative ? 1 : 0, end - (negative ? 1 : 0));
  if (!lead.empty() && lead.size() <= 18 && (end == id.size() || id[end] == '-') &&
      !(negative && NumberOf(lead) == 0)) {
    return negative ? -NumberOf(lead) : NumberOf(lead);
  }
  // 2. From the end, past the "-N" suffixes (each after a digit), the first
  //    number after a letter and "-" or "--".
  for (end = id.size();;) {
    std::size_t start = end;
    while (start > 0 && IsDigit(id[start - 1])) --start;
    const std::string_view digits = id.substr(start, end - start);
    if (digits.empty() || start < 2 || id[start - 1] != '-') return std::nullopt;
    const char before = id[start - 2];
    if (IsLetterByte(before)) {
      if (!IsPlainNumber(digits)) return std::nullopt;
      return NumberOf(digits);
    }
    if (before == '-' && start >= 3 && IsLetterByte(id[start - 3])) {
      if (!IsPlainNumber(digits) || digits == "0") return std::nullopt;
      return -NumberOf(digits);
    }
    if (!IsDigit(before)) return std::nullopt;
    end = start - 1;
  }
}

namespace {

// What the reader finds among a day's body lines.
struct BodyBlocks {
  std::vector<std::string> headings;  // their texts
  bool left_open = false;             // a code block or comment runs past the last line
};

BodyBlocks ReadBody(const std::vector<std::string>& lines) {
  std::vector<std::string> headings;
  std::string paragraph;  // the open paragraph's text
  bool open = false;
  std::string paragraph_markers;  // of the quotes and list items it stands in
  std::pair<char, std::size_t> fence{0, 0};
  bool comment = false;  // inside an HTML comment: "<!--" until "-->"
  for (const std::string& whole : lines) {
    std::string_view line = whole;
    const std::string markers = StripContainers(line);
    const bool contained = !markers.empty();
    const auto [columns, bytes] = Indent(line);
    const std::string_view text = line.substr(bytes);
    if (comment) {
      comment = whole.find("-->") == std::string::npos;
      continue;
    }
    if (fence.first == 0 && columns <= 3 && text.starts_with("<!--")) {
      comment = text.find("-->", 4) == std::string_view::npos;
      open = false;
      continue;
    }
    if (fence.first != 0) {
      // Inside a code block until a fence of the same kind, at least as long.
      const auto closing = FenceOf(TrimBlanks(text));
      if (columns <= 3 && closing.first == fence.first && closing.second >= fence.second &&
          TrimBlanks(text).find_first_not_of(fence.first) == std::string_view::npos) {
        fence = {0, 0};
      }
      continue;
    }
    if (TrimBlanks(text).empty()) {
      open = false;
    } else if (columns >= 4 && !open) {
      // A line of an indented code block.
    } else if (columns <= 3 && FenceOf(text).first != 0) {
      fence = FenceOf(text);
      open = false;
    } else if (const auto heading =
                   columns <= 3 ? AtxHeadingText(text) : std::optional<std::string_view>()) {
      headings.push_back(InlineText(*heading));
      open = false;
    } else if (open && markers == paragraph_markers && columns <= 3 && IsSetextUnderline(text)) {
      headings.push_back(InlineText(paragraph));
      open = false;
    } else if (columns <= 3 && IsThematicBreak(text)) {
      open = false;
    } else if (open && !contained) {
      paragraph += " " + std::string(TrimBlanks(text));
    } else {
      paragraph = TrimBlanks(text);
      paragraph_markers = markers;
      open = true;
    }
  }
  return {std::move(headings), fence.first != 0 || comment};
}

}  // namespace

std::vector<std::string> BodyHeadings(const std::vector<std::string>& lines) {
  return ReadBody(lines).headings;
}

bool BodyLeavesBlockOpen(const std::vector<std::string>& lines) {
  return ReadBody(lines).left_open;
}

HeadingPlan PlanHeadings(const PageOptions& options, const CalendarNames& names) {
  HeadingPlan plan;
  for (const std::string& text : BodyHeadings(options.body)) {
    plan.body.push_back(HeadingSlug(text));
  }
  plan.lasting = plan.body;
  // The titles: a month's name, a blank and the year.
  bool titles_dated = true;
  for (const std::string& month : names.month) {
    const std::string slug = HeadingSlug(month);
    titles_dated =
        titles_dated && !slug.empty() && IsLetterByte(slug.front()) && IsLetterByte(slug.back());
  }
  // The day headings: with the year first or last, or (without numbers) a
  // few texts that come again and again.
  const std::vector<DayFormat::Piece>& pieces = DayHeadingFormat(options).pieces();
  plan.year_at = YearAfterFixedNumbers(pieces);
  // A format of blanks only gives headings of the date alone: 2000-01-01.
  const bool date_alone = std::all_of(pieces.begin(), pieces.end(), AllBlank);
  bool days_dated =
      date_alone || YearLeads(pieces) || YearEnds(pieces, names) || plan.year_at.has_value();
  if (!days_dated) {
    bool numbers = false;
    for (const DayFormat::Piece& piece : pieces) {
      numbers = numbers || (piece.conversion != 0 && !ConversionSlugs(piece.conversion, names));
    }
    days_dated = !numbers;
    MonthPage page;
    PageDay day;
    for (int m = 1; m <= 12 && days_dated; ++m) {
      page.month = m;
      for (day.weekday = 0; day.weekday < 7 && days_dated; ++day.weekday) {
        const std::string slug = HeadingSlug(DayHeadingText(page, day, options, names));
        // A heading that gives no slug gets its date: not one of a few.
        days_dated = !slug.empty();
        plan.lasting.push_back(slug);
      }
    }
  }
  plan.dated = titles_dated && days_dated;
  return plan;
}

HeadingIds::HeadingIds(HeadingPlan plan)
    : lasting_(plan.lasting.begin(), plan.lasting.end()),
      body_(std::move(plan.body)),
      dated_(plan.dated),
      year_at_(plan.year_at) {}

void HeadingIds::StartPage(std::int64_t year) {
  if (dated_ && year_ && year > *year_) {
    // No later title or day heading can have a slug of an earlier year.
    for (auto it = counts_.begin(); it != counts_.end();) {
      if (it->second.year < year && lasting_.count(it->first) == 0) {
        it = counts_.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (year_ && year < *year_) dated_ = false;  // out of the order of time
  year_ = year;
}

std::string HeadingIds::AddSlug(const std::string& slug) {
  // A heading outside the plan: keep every count from here on.
  if (dated_ && lasting_.count(slug) == 0 && IdYear(slug) != year_ &&
      !(year_at_ && YearAt(slug, *year_at_) == year_)) {
    dated_ = false;
  }
  const auto [it, first] = counts_.try_emplace(slug, Count{0, year_.value_or(0)});
  const std::uint64_t before = it->second.headings++;
  return before == 0 ? slug : slug + "-" + std::to_string(before);
}

}  // namespace velm
