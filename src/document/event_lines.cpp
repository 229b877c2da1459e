#include "document/event_lines.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <vector>

#include "document/markdown_page.h"
#include "language/utf8.h"

namespace velm {
namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr std::string_view kEnDash = "\u2013";
constexpr std::string_view kZeroWidthSpace = "\u200B";

bool IsSpaceLike(char32_t c) { return c == ' ' || IsControlCharacter(c); }

std::string Clock(const CivilTime& t) {
  return fmt::format(FMT_COMPILE("{:02}:{:02}"), t.hour, t.minute);
}

// A piece of a text: a URL to keep whole, or words.
struct Piece {
  std::string_view text;
  bool url = false;
};

bool StartsUrl(std::string_view rest) {
  return rest.starts_with("http://") || rest.starts_with("https://") || rest.starts_with("mailto:");
}

// Splits a one-line text into URLs (from a scheme at a word's start to the
// next blank, without a sentence's closing punctuation) and the rest.
std::vector<Piece> Pieces(std::string_view text) {
  std::vector<Piece> pieces;
  std::size_t done = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((i > 0 && text[i - 1] != ' ') || !StartsUrl(text.substr(i))) continue;
    std::size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view url = text.substr(i, end - i);
    while (!url.empty() && std::string_view(".,;:!?)").find(url.back()) != std::string_view::npos &&
           (url.back() != ')' || url.find('(') == std::string_view::npos)) {
      url.remove_suffix(1);
    }
    const std::size_t scheme = url.starts_with("mailto:") ? 7 : url.find("//") + 2;
    if (url.size() <= scheme || url.find_first_of("<>[]\"") != std::string_view::npos) continue;
    if (i > done) pieces.push_back({text.substr(done, i - done), false});
    pieces.push_back({url, true});
    done = i + url.size();
    i = done - 1;
  }
  if (done < text.size()) pieces.push_back({text.substr(done), false});
  return pieces;
}

// Markdown: escaped words, URLs as autolinks. At the start of a list item a
// number with "." or ")" after it or a leading "+", "-" or "=" would start
// a block of its own, and is escaped too.
std::string MarkdownText(std::string_view text, bool starts_item) {
  const std::string line = ControlsAsBlanks(text);
  std::string out;
  for (const Piece& piece : Pieces(line)) {
    if (piece.url) {
      // A "{" stays out of the page's text, where a site generator's
      // templates would read "{%" or "{{" first: %7B is the same URL.
      out += '<';
      for (const char c : piece.text) {
        if (c == '{') {
          out += "%7B";
        } else {
          out += c;
        }
      }
      out += '>';
      continue;
    }
    std::string words(piece.text);
    if (starts_item && out.empty()) {
      std::size_t digits = 0;
      while (digits < words.size() && words[digits] >= '0' && words[digits] <= '9') ++digits;
      if (digits > 0 && digits < words.size() && (words[digits] == '.' || words[digits] == ')')) {
        words.insert(digits, "\\");
      } else if (!words.empty() && (words[0] == '+' || words[0] == '-' || words[0] == '=')) {
        words.insert(0, "\\");
      }
    }
    out += EscapeMarkdownText(words);
  }
  return out;
}

// The characters that open org markup, a link, a timestamp, a footnote, a
// cookie, a macro, an entity, a LaTeX fragment or an export snippet.
constexpr std::string_view kOrgOpeners = "*/_=~+[]<>{}\\$^@:";

bool LooksLikeKeyword(std::string_view text) {
  const std::string_view word = text.substr(0, text.find(' '));
  if (word == "COMMENT") return true;
  if (word.empty()) return false;
  for (const char c : word) {
    if (!(c >= 'A' && c <= 'Z')) return false;
  }
  return true;
}

std::string OrgText(std::string_view text) {
  const std::string line = ControlsAsBlanks(text);
  std::string out;
  if (LooksLikeKeyword(line) || line.starts_with("[#")) out += kZeroWidthSpace;
  for (const Piece& piece : Pieces(line)) {
    if (piece.url) {
      out += "[[" + std::string(piece.text) + "]]";
      continue;
    }
    for (const char c : piece.text) {
      out += c;
      if (kOrgOpeners.find(c) != std::string_view::npos) out += kZeroWidthSpace;
    }
  }
  return out;
}

}  // namespace

std::string ControlsAsBlanks(std::string_view text) {
  std::string out;
  bool blank = false;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextUtf8Character(text, i);
    if (c != kIllFormedUtf8 && IsSpaceLike(c)) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    AppendUtf8(out, c == kIllFormedUtf8 ? char32_t{0xFFFD} : c);
  }
  return out;
}

std::string EventTimes(const DayEvent& event) {
  if (event.all_day) return {};
  const std::string from = event.from_before ? std::string(kEllipsis) : Clock(event.start);
  const std::string to = event.into_after ? std::string(kEllipsis) : Clock(event.end);
  const bool no_length = !event.from_before && !event.into_after &&
                         event.start.hour == event.end.hour &&
                         event.start.minute == event.end.minute && event.start.day == event.end.day;
  if (no_length) return from;
  return from + std::string(kEnDash) + to;
}

std::string MarkdownEventItem(const DayEvent& event) {
  const std::string times = EventTimes(event);
  std::string item = "- ";
  if (!times.empty()) item += times + " ";
  item += MarkdownText(event.summary, times.empty());
  if (const std::string location = ControlsAsBlanks(event.location); !location.empty()) {
    item += " (" + MarkdownText(location, false) + ")";
  }
  return item;
}

std::string PlainEventLine(const DayEvent& event) {
  std::string line = EventTimes(event);
  if (const std::string summary = ControlsAsBlanks(event.summary); !summary.empty()) {
    if (!line.empty()) line += ' ';
    line += summary;
  }
  if (const std::string location = ControlsAsBlanks(event.location); !location.empty()) {
    line += " (" + location + ")";
  }
  return line;
}

std::string OrgEventHeading(const DayEvent& event, std::string_view day_stamp) {
  std::string heading = OrgText(event.summary);
  if (day_stamp.empty() || !day_stamp.ends_with('>')) return heading;
  // The day's own part of the event: from its start on its first day, up
  // to its end on its last, the whole of it on a day that holds all of it.
  std::string stamp(day_stamp.substr(0, day_stamp.size() - 1));
  if (!event.all_day) {
    if (!event.from_before) {
      stamp += " " + Clock(event.start);
      if (!event.into_after && EventTimes(event).size() > 5) stamp += "-" + Clock(event.end);
    } else if (!event.into_after) {
      stamp += " 00:00-" + Clock(event.end);
    }
  }
  stamp += ">";
  if (!heading.empty()) heading += ' ';
  return heading + stamp;
}

std::string OrgLocation(std::string_view location) {
  // The agenda reads the timestamps of the whole entry, its property drawer
  // too, and evaluates a diary sexp's "<%%(...)>" there: no "<" opens one.
  std::string out;
  for (const char c : ControlsAsBlanks(location)) {
    out += c;
    if (c == '<') out += kZeroWidthSpace;
  }
  return out;
}

}  // namespace velm
