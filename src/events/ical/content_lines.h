// iCalendar content lines read from a stream of bytes: folded lines joined,
// each numbered by the physical line it starts on, its name and the place
// of its value found, the text of a line the reader does not want dropped as
// it streams by, and the value of one it wants only the start of cut.
//
// Lines end in CR LF or LF; a file whose first line ends in a CR alone (as
// old Macintosh files do) has every CR, LF or CR LF end a line. Elsewhere a
// lone CR is a byte of the line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velm::ical {

// One content line, unfolded, without its line end.
struct ContentLine {
  long line = 0;           // the physical line it starts on, from 1
  std::string name;        // upper case; empty when the line has none
  std::string text;        // the whole line; empty when dropped
  bool dropped = false;    // the reader kept only its name
  bool cut = false;        // the reader kept only the start of its value
  bool has_value = false;  // a ':' outside quotes follows the name and parameters
  bool has_nul = false;    // a NUL byte stands in it
};

// Splits bytes into content lines. Feed the bytes in pieces of any size,
// then Finish; each complete line goes to the handler, which returns false
// to stop (Feed and Finish then return false too). keep decides from a
// line's name how much of its text is wanted: kWhole, kNothing (only its
// name), or its name and parameters and that many bytes of its value.
class ContentLineReader {
 public:
  static constexpr std::size_t kWhole = static_cast<std::size_t>(-1);
  static constexpr std::size_t kNothing = 0;
  using Keep = std::function<std::size_t(std::string_view name)>;
  using Handler = std::function<bool(ContentLine&)>;

  ContentLineReader(Keep keep, Handler handler)
      : keep_(std::move(keep)), handler_(std::move(handler)) {}

  bool Feed(std::string_view bytes);
  bool Finish();

 private:
  bool EndLine();
  void Add(char c);
  void LineEnd();

  Keep keep_;
  Handler handler_;
  ContentLine current_;
  long physical_ = 1;         // the number of the physical line being read
  bool pending_end_ = false;  // a line end read; the next byte tells whether it folds
  bool bom_checked_ = false;
  bool empty_ = true;  // the current content line has no byte yet
  bool name_done_ = false;
  bool in_quotes_ = false;
  bool pending_cr_ = false;
  bool seen_lf_ = false;             // a LF has ended a line: a lone CR is a byte of its line
  bool cr_ends_ = false;             // the first line ended in a CR alone: every CR ends a line
  std::size_t most_value_ = kWhole;  // of the current line's value, the bytes kept
  std::size_t value_size_ = 0;       // the current line's value bytes read
};

}  // namespace velm::ical
