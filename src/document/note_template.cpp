/*
 * Cuts the template's text into a list of pieces, runs of plain text and placeholders, and later
 * writes a note by walking that list in order. Parse does the checking and throws at the first
 * fault it meets, so a bad template fails before a note is filled. Fill uses the pieces and the
 * line-end flag that Parse stored, and takes its values from a NoteParts.
 */
#include "document/note_template.h"

#include <algorithm>
#include <utility>

#include "language/messages.h"

namespace velm {
namespace {

// Line breaks are not trimmed, so "date" followed by an LF inside the braces is an unknown name.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A placeholder's text in a message, on one line.
std::string Shown(std::string_view text) {
  std::string out = "'{{";
  // The cast keeps UTF-8 bytes from 0x80 up, negative where char is signed, from counting as
  // control characters.
  for (const char c : text.substr(0, 60)) {
    out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  }
  if (text.size() > 60) out += "...";
  return out + "}}'";
}

}  // namespace

NoteTemplate NoteTemplate::Parse(std::string_view text) {
  NoteTemplate parsed;
  const std::size_t line_end = text.find('\n');
  // The first line alone decides. The line_end > 0 test keeps the look back inside the text when
  // it starts with an LF.
  parsed.crlf_ = line_end != std::string_view::npos && line_end > 0 && text[line_end - 1] == '\r';
  std::string literal;
  const auto flush = [&] {
    // An empty run adds no piece. The move leaves the string's content unspecified, hence the
    // clear.
    if (!literal.empty()) parsed.pieces_.push_back({Kind::kText, std::move(literal), {}});
    literal.clear();
  };
  static constexpr std::pair<std::string_view, Kind> kNames[] = {
      {"date", Kind::kDate},     {"title", Kind::kTitle},   {"week", Kind::kWeek},
      {"events", Kind::kEvents}, {"prev", Kind::kPrevious}, {"next", Kind::kNext},
      {"body", Kind::kBody}};
  for (std::size_t i = 0; i < text.size();) {
    // In "{{{date}}}" the first brace is text.
    if (text.compare(i, 2, "{{") != 0 || text.compare(i, 3, "{{{") == 0) {
      // In "{{{date}}}" the brace at 0 is text and the one at 1 opens the placeholder; its "}}" is
      // found at 7, and the scan goes on at 9, where the last brace is text again.
      literal += text[i++];
      continue;
    }
    const std::size_t close = text.find("}}", i + 2);
    if (close == std::string_view::npos) {
      throw BadNoteTemplate(Translate("a '{{' without its '}}'"));
    }
    const std::string_view inside = text.substr(i + 2, close - i - 2);
    const std::string_view name = Trimmed(inside);
    Piece piece;
    bool known = false;
    for (const auto& [word, kind] : kNames) {
      if (name == word) {
        piece.kind = kind;
        known = true;
      }
    }
    // The name is already trimmed: blanks at the format's end are gone, while those right after
    // the colon belong to the format.
    if (!known && name.starts_with("date:")) {
      piece.kind = Kind::kDateFormat;
      try {
        piece.format = DayFormat::Parse(name.substr(5));
      } catch (const BadDayFormat& e) {
        // The format's text in the message is on one line too.
        std::string fault = e.what();
        for (char& c : fault) c = static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        throw BadNoteTemplate(Translate("%s in the placeholder %s", {fault, Shown(inside)}));
      }
      known = true;
    }
    if (!known)
      throw BadNoteTemplate(Translate(
          "unknown placeholder %s (date, date:FORMAT, title, week, events, prev, next and body "
          "are known)",
          {Shown(inside)}));
    if (piece.kind == Kind::kEvents) {
      // The marks around the events are found again by their lines: the
      // placeholder starts its line, and only blanks follow it.
      const bool starts = i == 0 || text[i - 1] == '\n';
      // On a last line without an LF, find gives npos and min takes the text's end instead.
      const std::size_t events_line_end = std::min(text.find('\n', close), text.size());
      const std::string_view after = text.substr(close + 2, events_line_end - close - 2);
      if (!starts || after.find_first_not_of(" \t\r") != std::string_view::npos) {
        throw BadNoteTemplate(Translate(
            "the placeholder %s stands on a line of its own (--update finds velm's marks by "
            "their lines)",
            {Shown(inside)}));
      }
    }
    // The text before the placeholder goes in first, which keeps the pieces in the template's
    // order.
    flush();
    parsed.pieces_.push_back(std::move(piece));
    i = close + 2;
  }
  flush();
  return parsed;
}

std::string NoteTemplate::Fill(const NoteParts& parts) const {
  std::string out;
  const auto add = [&](std::string_view value) {
    // Values come with LF line ends. Plain text bypasses this function because it already has the
    // template's own.
    if (!crlf_) {
      out += value;
      return;
    }
    for (const char c : value) {
      if (c == '\n') out += '\r';
      out += c;
    }
  };
  for (const Piece& piece : pieces_) {
    switch (piece.kind) {
      case Kind::kText:
        out.append(piece.text);
        break;
      case Kind::kDate:
        add(parts.date);
        break;
      case Kind::kDateFormat:
        // Parse sets the format for each piece of this kind; the day and the names must not be
        // null here.
        add(piece.format->Render(*parts.dated.day, parts.dated.month, parts.dated.year,
                                 *parts.names));
        break;
      case Kind::kTitle:
        add(parts.title);
        break;
      case Kind::kWeek:
        add(parts.week);
        break;
      case Kind::kEvents:
        // The marked lines end with their own line end; the template's
        // own follows the placeholder.
        add(std::string_view(parts.events).substr(0, parts.events.size() - 1));
        break;
      case Kind::kPrevious:
        add(parts.previous);
        break;
      case Kind::kNext:
        add(parts.next);
        break;
      case Kind::kBody:
        add(parts.body);
        break;
    }
  }
  return out;
}

}  // namespace velm
