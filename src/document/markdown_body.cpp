#include "document/markdown_body.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "language/messages.h"

namespace velm {
namespace {

// The block rules of CommonMark that decide which lines a block takes:
// containers (block quotes, list items) that each line must continue, and
// the open leaf block. Paragraphs, headings and the like end at an empty
// line and matter only as what an indented line or a tag may not
// interrupt.

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A place in a line, counted in columns: a tab runs to the next multiple of
// four, and a container may take only part of one.
class Cursor {
 public:
  explicit Cursor(std::string_view line) : line_(line), end_(line.find_last_not_of(" \t") + 1) {}

  // The columns of blanks and tabs from here on, counted up to limit: a
  // caller asks only as far as it looks, so that a line costs its length
  // however many containers it continues.
  int Indent(int limit) const {
    int column = column_;
    std::size_t i = pos_;
    int indent = partial_;
    if (partial_ > 0) {
      ++i;
      column += partial_;
    }
    for (; indent < limit && i < line_.size() && IsBlank(line_[i]); ++i) {
      const int width = line_[i] == '\t' ? 4 - column % 4 : 1;
      indent += width;
      column += width;
    }
    return std::min(indent, limit);
  }

  // Moves past that many columns of blanks and tabs (at most Indent(columns)).
  void SkipColumns(int columns) {
    while (columns > 0) {
      if (partial_ == 0) {
        if (pos_ >= line_.size() || !IsBlank(line_[pos_])) return;
        partial_ = line_[pos_] == '\t' ? 4 - column_ % 4 : 1;
      }
      const int step = std::min(columns, partial_);
      partial_ -= step;
      column_ += step;
      columns -= step;
      if (partial_ == 0) ++pos_;
    }
  }

  // Moves past the blanks and tabs, up to the next character.
  void SkipBlanks() {
    partial_ = 0;
    while (pos_ < line_.size() && IsBlank(line_[pos_])) {
      column_ += line_[pos_] == '\t' ? 4 - column_ % 4 : 1;
      ++pos_;
    }
  }

  // The text from here on (after SkipBlanks, or where no tab is part taken).
  std::string_view Rest() const { return line_.substr(std::min(pos_, line_.size())); }
  // True when only blanks and tabs are left.
  bool Blank() const { return pos_ >= end_; }

  // Moves past n characters that are not blanks.
  void SkipCharacters(std::size_t n) {
    pos_ += n;
    column_ += static_cast<int>(n);
  }

 private:
  std::string_view line_;
  std::size_t end_;  // after the last character that is not a blank
  std::size_t pos_ = 0;
  int column_ = 0;
  int partial_ = 0;  // the columns left of the tab at pos_, when a container took part of it
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (Lower(text[i]) == part[0] && StartsWithNoCase(text.substr(i), part)) return true;
  }
  return false;
}

// The HTML blocks by the text that starts them and the text that ends them;
// kinds 6 and 7 end at an empty line.
struct HtmlKind {
  int kind = 0;              // 0: no HTML block starts here
  std::string_view closing;  // kinds 1..5
  std::string_view opening;  // the text the closing is looked for after
};

constexpr std::array<std::string_view, 4> kRawTags = {"pre", "script", "style", "textarea"};
constexpr std::array<std::string_view, 4> kRawClosings = {"</pre>", "</script>", "</style>",
                                                          "</textarea>"};
// The block-level tag names of kind 6 that CommonMark 0.30 and 0.31 share.
constexpr std::array<std::string_view, 61> kBlockTags = {
    "address",  "article",  "aside",    "base",       "basefont", "blockquote", "body",   "caption",
    "center",   "col",      "colgroup", "dd",         "details",  "dialog",     "dir",    "div",
    "dl",       "dt",       "fieldset", "figcaption", "figure",   "footer",     "form",   "frame",
    "frameset", "h1",       "h2",       "h3",         "h4",       "h5",         "h6",     "head",
    "header",   "hr",       "html",     "iframe",     "legend",   "li",         "link",   "main",
    "menu",     "menuitem", "nav",      "noframes",   "ol",       "optgroup",   "option", "p",
    "param",    "section",  "summary",  "table",      "tbody",    "td",         "tfoot",  "th",
    "thead",    "title",    "tr",       "track",      "ul"};

// The length of the tag name at the start of text (a letter, then letters,
// digits and "-"), or 0.
std::size_t TagNameLength(std::string_view text) {
  if (text.empty() || !IsLetter(text[0])) return 0;
  std::size_t n = 1;
  while (n < text.size() && (IsLetter(text[n]) || IsDigit(text[n]) || text[n] == '-')) ++n;
  return n;
}

bool SameName(std::string_view name, std::string_view known) {
  return name.size() == known.size() && StartsWithNoCase(name, known);
}

// Returns the length of the complete open or closing tag at the start of
// text, or 0: "<" name, attributes (name, and "=" with a value unquoted, in
// '' or in ""), blanks, an optional "/" and ">"; or "</" name, blanks, ">".
std::size_t CompleteTagLength(std::string_view text) {
  std::size_t i = 1;
  const bool closing = text.size() > 1 && text[1] == '/';
  if (closing) ++i;
  const std::size_t name = TagNameLength(text.substr(i));
  if (name == 0) return 0;
  i += name;
  const auto blanks = [&] {
    const std::size_t from = i;
    while (i < text.size() && IsBlank(text[i])) ++i;
    return i > from;
  };
  if (closing) {
    blanks();
    return i < text.size() && text[i] == '>' ? i + 1 : 0;
  }
  for (;;) {
    const bool spaced = blanks();
    if (i < text.size() && text[i] == '>') return i + 1;
    if (i + 1 < text.size() && text[i] == '/' && text[i + 1] == '>') return i + 2;
    // An attribute needs a blank before it.
    if (!spaced || i >= text.size()) return 0;
    const char first = text[i];
    if (!IsLetter(first) && first != '_' && first != ':') return 0;
    ++i;
    while (i < text.size() && (IsLetter(text[i]) || IsDigit(text[i]) ||
                               std::string_view("_.:-").find(text[i]) != std::string_view::npos)) {
      ++i;
    }
    const std::size_t before_value = i;
    blanks();
    if (i < text.size() && text[i] == '=') {
      ++i;
      blanks();
      if (i >= text.size()) return 0;
      if (text[i] == '"' || text[i] == '\'') {
        const std::size_t end = text.find(text[i], i + 1);
        if (end == std::string_view::npos) return 0;
        i = end + 1;
      } else {
        const std::size_t from = i;
        while (i < text.size() && !IsBlank(text[i]) &&
               std::string_view("\"'=<>`").find(text[i]) == std::string_view::npos) {
          ++i;
        }
        if (i == from) return 0;
      }
    } else {
      i = before_value;  // the blanks belong before the next attribute
    }
  }
}

// The HTML block that text (the line from its first non-blank character)
// starts; kind 7 only where it may (not inside a paragraph).
HtmlKind HtmlStart(std::string_view text, bool may_be_kind_7) {
  if (text.empty() || text[0] != '<') return {};
  const std::string_view after = text.substr(1);
  for (std::size_t k = 0; k < kRawTags.size(); ++k) {
    const std::string_view tag = kRawTags[k];
    if (StartsWithNoCase(after, tag) &&
        (after.size() == tag.size() || IsBlank(after[tag.size()]) || after[tag.size()] == '>')) {
      return {1, kRawClosings[k], text.substr(0, 1 + tag.size())};
    }
  }
  if (text.starts_with("<!--")) return {2, "-->", "<!--"};
  if (text.starts_with("<?")) return {3, "?>", "<?"};
  if (text.starts_with("<![CDATA[")) return {5, "]]>", "<![CDATA["};
  if (text.size() > 2 && text[1] == '!' && IsLetter(text[2])) return {4, ">", "<!"};

  const std::size_t from = text.size() > 1 && text[1] == '/' ? 2 : 1;
  const std::size_t name = TagNameLength(text.substr(from));
  if (name > 0) {
    const std::string_view tag = text.substr(from, name);
    const std::string_view end = text.substr(from + name);
    const bool ends_name = end.empty() || IsBlank(end[0]) || end[0] == '>' || end.starts_with("/>");
    if (ends_name && std::any_of(kBlockTags.begin(), kBlockTags.end(),
                                 [&](std::string_view known) { return SameName(tag, known); })) {
      return {6, {}, {}};
    }
  }
  if (may_be_kind_7) {
    const std::size_t length = CompleteTagLength(text);
    if (length > 0 && text.substr(length).find_first_not_of(" \t") == std::string_view::npos &&
        std::none_of(kRawTags.begin(), kRawTags.end(), [&](std::string_view raw) {
          return SameName(text.substr(from, name), raw);
        })) {
      return {7, {}, {}};
    }
  }
  return {};
}

bool IsThematicBreak(std::string_view text) {
  if (text.empty() || (text[0] != '*' && text[0] != '-' && text[0] != '_')) return false;
  int marks = 0;
  for (const char c : text) {
    if (c == text[0]) {
      ++marks;
    } else if (!IsBlank(c)) {
      return false;
    }
  }
  return marks >= 3;
}

bool IsAtxHeading(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] == '#') ++n;
  return n >= 1 && n <= 6 && (n == text.size() || IsBlank(text[n]));
}

// A list item's marker at the start of text: its length, whether it is
// ordered and its number starts at 1; 0 when there is none.
struct ListMarker {
  std::size_t length = 0;
  bool ordered = false;
  bool one = false;
};

ListMarker ListMarkerAt(std::string_view text) {
  ListMarker marker;
  if (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == '*')) {
    marker.length = 1;
  } else {
    std::size_t n = 0;
    while (n < text.size() && n < 10 && IsDigit(text[n])) ++n;
    if (n == 0 || n > 9 || n >= text.size() || (text[n] != '.' && text[n] != ')')) return {};
    marker = {n + 1, true, text.substr(0, n).find_first_not_of('0') == n - 1 && text[n - 1] == '1'};
  }
  // The marker must be followed by a blank or end the line.
  if (marker.length < text.size() && !IsBlank(text[marker.length])) return {};
  return marker;
}

enum class Leaf { kNone, kParagraph, kIndentedCode, kFence, kHtml };

struct Container {
  bool quote = false;  // a block quote, else a list item
  int indent = 0;      // a list item's content indent, in columns from where its line continues
  bool empty = false;  // a list item that has had only its marker so far
};

struct BlockState {
  std::vector<Container> containers;
  std::size_t quotes = 0;       // how many of them are block quotes
  std::size_t first_quote = 0;  // the index of the first, when there is one
  Leaf leaf = Leaf::kNone;
  char fence = 0;
  std::size_t fence_length = 0;
  HtmlKind html;

  void CloseFrom(std::size_t matched) {
    while (containers.size() > matched) {
      quotes -= containers.back().quote ? 1 : 0;
      containers.pop_back();
    }
  }
};

// Returns how many containers the line continues, moving the cursor past
// their markers. An empty line continues every list item that has content,
// up to the first block quote.
std::size_t MatchContainers(BlockState& state, Cursor& cursor) {
  if (cursor.Blank()) {
    std::size_t matched = state.containers.size();
    if (state.quotes > 0) matched = state.first_quote;
    if (matched > 0 && matched == state.containers.size() && state.containers.back().empty) {
      --matched;  // an item may start with one empty line at most
    }
    return matched;
  }
  std::size_t matched = 0;
  for (Container& container : state.containers) {
    const int indent = cursor.Indent(container.quote ? 4 : container.indent);
    if (container.quote) {
      if (indent > 3) break;
      cursor.SkipColumns(indent);
      if (!cursor.Rest().starts_with('>')) break;
      cursor.SkipCharacters(1);
      cursor.SkipColumns(cursor.Indent(1));
    } else {
      if (indent < container.indent) break;
      cursor.SkipColumns(container.indent);
      container.empty = false;
    }
    ++matched;
  }
  return matched;
}

void ReadLine(BlockState& state, std::string_view line) {
  Cursor cursor(line);
  const std::size_t matched = MatchContainers(state, cursor);
  const bool all = matched == state.containers.size();

  // 1. An open fence or HTML block takes the line when every container
  //    continues; otherwise it closes with them.
  if (state.leaf == Leaf::kFence || state.leaf == Leaf::kHtml) {
    if (all) {
      if (state.leaf == Leaf::kFence) {
        const int indent = cursor.Indent(4);
        cursor.SkipBlanks();
        const std::string_view rest = cursor.Rest();
        std::size_t n = 0;
        while (n < rest.size() && rest[n] == state.fence) ++n;
        if (indent <= 3 && n >= state.fence_length &&
            rest.substr(n).find_first_not_of(" \t") == std::string_view::npos) {
          state.leaf = Leaf::kNone;
        }
      } else if (state.html.kind >= 6 ? cursor.Blank()
                                      : ContainsNoCase(cursor.Rest(), state.html.closing)) {
        state.leaf = Leaf::kNone;
      }
      return;
    }
    state.leaf = Leaf::kNone;
  }
  if (state.leaf == Leaf::kIndentedCode && all && (cursor.Blank() || cursor.Indent(4) >= 4)) return;

  // 2. New blocks: containers, then the leaf. A line that starts no block
  //    continues an open paragraph (lazily, when containers did not
  //    continue) or starts one.
  bool lazy = state.leaf == Leaf::kParagraph && !all;
  std::size_t open = matched;
  const auto start = [&](Leaf leaf) {
    state.CloseFrom(open);
    state.leaf = leaf;
    lazy = false;
  };
  for (;;) {
    if (cursor.Blank()) {
      state.CloseFrom(open);
      state.leaf = Leaf::kNone;
      return;
    }
    const int indent = cursor.Indent(4);
    if (indent >= 4) {
      if (state.leaf == Leaf::kParagraph) return;  // a continuation line
      start(Leaf::kIndentedCode);
      return;
    }
    cursor.SkipColumns(indent);
    const std::string_view rest = cursor.Rest();
    if (rest.starts_with('>')) {
      start(Leaf::kNone);
      if (state.quotes++ == 0) state.first_quote = state.containers.size();
      state.containers.push_back({true, 0, false});
      open = state.containers.size();
      cursor.SkipCharacters(1);
      cursor.SkipColumns(cursor.Indent(1));
      continue;
    }
    if (IsThematicBreak(rest)) {
      start(Leaf::kNone);
      return;
    }
    if (const ListMarker marker = ListMarkerAt(rest); marker.length > 0) {
      cursor.SkipCharacters(marker.length);
      const bool empty = cursor.Blank();
      // In a paragraph only an item with content, and an ordered one only
      // from 1, starts a list.
      const bool interrupts =
          state.leaf != Leaf::kParagraph || (!empty && (!marker.ordered || marker.one));
      if (interrupts) {
        const int spaces = empty ? 1 : cursor.Indent(5);
        const int gap = spaces >= 5 ? 1 : spaces;
        start(Leaf::kNone);
        state.containers.push_back({false, indent + static_cast<int>(marker.length) + gap, empty});
        open = state.containers.size();
        cursor.SkipColumns(gap);
        continue;
      }
      state.leaf = Leaf::kParagraph;  // the marker was text
      if (!lazy) state.CloseFrom(open);
      return;
    }
    if (char fence = 0; const std::size_t n = MarkdownFenceLength(rest, fence)) {
      start(Leaf::kFence);
      state.fence = fence;
      state.fence_length = n;
      return;
    }
    if (const HtmlKind html = HtmlStart(rest, state.leaf != Leaf::kParagraph); html.kind != 0) {
      start(Leaf::kHtml);
      state.html = html;
      if (html.kind <= 5 && ContainsNoCase(rest.substr(html.opening.size()), html.closing)) {
        state.leaf = Leaf::kNone;
      }
      return;
    }
    if (IsAtxHeading(rest)) {
      start(Leaf::kNone);
      return;
    }
    if (!lazy) {
      state.CloseFrom(open);
      state.leaf = Leaf::kParagraph;
    }
    return;
  }
}

}  // namespace

std::string MarkdownBodyFault(const std::vector<std::string>& lines) {
  BlockState state;
  for (const std::string& line : lines) ReadLine(state, line);
  // The page writes an empty line after the body, then a heading that no
  // container continues: only a block at the top that the empty line does
  // not end takes it.
  ReadLine(state, "");
  if (!state.containers.empty()) return {};
  if (state.leaf == Leaf::kFence) {
    return Translate(
        "its lines open a code block (%s) that they do not close, which would swallow the "
        "headings after them",
        {std::string(state.fence_length, state.fence)});
  }
  if (state.leaf == Leaf::kHtml && state.html.kind <= 5) {
    return Translate(
        "its lines open an HTML block (%s) that they do not close with %s, which would swallow "
        "the headings after them",
        {state.html.opening, state.html.closing});
  }
  return {};
}

std::size_t MarkdownFenceLength(std::string_view text, char& fence) {
  if (text.empty() || (text[0] != '`' && text[0] != '~')) return 0;
  std::size_t n = 0;
  while (n < text.size() && text[n] == text[0]) ++n;
  if (n < 3) return 0;
  if (text[0] == '`' && text.substr(n).find('`') != std::string_view::npos) return 0;
  fence = text[0];
  return n;
}

}  // namespace velm
