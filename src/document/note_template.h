// A note made from the user's template: the template's text with its
// placeholders filled in, and nothing else.
//
//   {{date}}         the note's date, YYYY-MM-DD (a week note's Monday)
//   {{date:FORMAT}}  the same day in a --day FORMAT ("%A %-d %B")
//   {{title}}        the note's heading: the day's (--day, --locale), or "Week 2, 2026"
//   {{week}}         the ISO week, GGGG-Www
//   {{events}}       the day's events between velm's marks (a week note: its
//                    days' sections, each with its marked events), on a
//                    line of its own, where --update finds the marks again
//   {{prev}}         the link to the previous note, empty when there is none
//   {{next}}         the link to the next note, empty when there is none
//   {{body}}         the --body lines
//
// Blanks around a name are allowed ("{{ date }}"), and a brace before one is
// text ("{{{date}}}" is "{2026-01-05}"). A "{{" that does not
// start one of these, up to its "}}", is a fault the parser names.
//
// In a template whose lines end CR LF (its first line does), the lines
// filled in end CR LF too, so that the note's lines end alike.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/day_format.h"
#include "document/notes.h"

namespace velm {

// A template that names a placeholder velm does not know, or holds a bad
// date format; what() says which.
class BadNoteTemplate : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class NoteTemplate {
 public:
  // Returns the parsed template. Throws BadNoteTemplate.
  static NoteTemplate Parse(std::string_view text);

  // Returns the note: the template with the parts filled in.
  std::string Fill(const NoteParts& parts) const;

 private:
  enum class Kind { kText, kDate, kDateFormat, kTitle, kWeek, kEvents, kPrevious, kNext, kBody };
  struct Piece {
    Kind kind = Kind::kText;
    std::string text;
    std::optional<DayFormat> format;
  };
  std::vector<Piece> pieces_;
  bool crlf_ = false;
};

}  // namespace velm
