// iCalendar content lines read from a stream of bytes: folded lines joined,
// each numbered by the physical line it starts on, its name and the place
// of its value found, the text of a line the reader does not want dropped as
// it streams by.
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
  bool has_value = false;  // a ':' outside quotes follows the name and parameters
  bool has_nul = false;    // a NUL byte stands in it
};

// Splits bytes into content lines. Feed the bytes in pieces of any size,
// then Finish; each complete line goes to the handler, which returns false
// to stop (Feed and Finish then return false too). keep decides from a
// line's name whether its text is wanted.
class ContentLineReader {
 public:
  using Keep = std::function<bool(std::string_view name)>;
  using Handler = std::function<bool(ContentLine&)>;

  ContentLineReader(Keep keep, Handler handler)
      : keep_(std::move(keep)), handler_(std::move(handler)) {}

  bool Feed(std::string_view bytes);
  bool Finish();

 private:
  bool EndLine();
  void Add(char c);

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
};

}  // namespace velm::ical
