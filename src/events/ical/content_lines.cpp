#include "events/ical/content_lines.h"

namespace velm::ical {
namespace {

// A line without ';' or ':' this far in has no name worth keeping; the rest
// of it is not stored.
constexpr std::size_t kLongestName = 256;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void ContentLineReader::Add(char c) {
  empty_ = false;
  if (c == '\0') {
    current_.has_nul = true;
    return;
  }
  if (current_.has_value && ++value_size_ > most_value_) {
    current_.cut = true;
    return;
  }
  if (!name_done_) {
    if (c == ';' || c == ':') {
      name_done_ = true;
      current_.has_value = c == ':';
      most_value_ = current_.dropped ? kNothing : keep_(current_.name);
      current_.dropped = most_value_ == kNothing;
      if (current_.dropped) current_.text.clear();
    } else if (current_.name.size() < kLongestName) {
      current_.name += Upper(c);
    } else {
      current_.dropped = true;
      current_.text.clear();
    }
  } else if (!current_.has_value) {
    if (c == '"') in_quotes_ = !in_quotes_;
    if (c == ':' && !in_quotes_) current_.has_value = true;
  }
  if (!current_.dropped) current_.text += c;
}

bool ContentLineReader::EndLine() {
  if (!name_done_ && !current_.dropped) {
    // A line with no ';' or ':' is all name; the caller refuses it.
    current_.dropped = keep_(current_.name) == kNothing;
    if (current_.dropped) current_.text.clear();
  }
  const bool go_on = empty_ || handler_(current_);
  current_ = ContentLine{};
  current_.line = physical_;
  empty_ = true;
  name_done_ = false;
  in_quotes_ = false;
  most_value_ = kWhole;
  value_size_ = 0;
  return go_on;
}

void ContentLineReader::LineEnd() {
  pending_end_ = true;
  ++physical_;
}

bool ContentLineReader::Feed(std::string_view bytes) {
  if (!bom_checked_) {
    bom_checked_ = true;
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  }
  if (current_.line == 0) current_.line = physical_;
  for (const char c : bytes) {
    if (pending_cr_) {
      pending_cr_ = false;
      if (c == '\n') {
        seen_lf_ = true;
        LineEnd();
        continue;
      }
      if (cr_ends_ || !seen_lf_) {
        cr_ends_ = true;
        LineEnd();
      } else {
        Add('\r');
      }
    }
    if (pending_end_) {
      pending_end_ = false;
      if (c == ' ' || c == '\t') continue;  // a folded line goes on
      if (!EndLine()) return false;
    }
    if (c == '\n') {
      seen_lf_ = true;
      LineEnd();
    } else if (c == '\r') {
      pending_cr_ = true;
    } else {
      Add(c);
      // A NUL byte makes the line one the handler refuses: it need not wait
      // for a line end that may never come.
      if (current_.has_nul && !EndLine()) return false;
    }
  }
  return true;
}

bool ContentLineReader::Finish() {
  if (current_.line == 0) current_.line = physical_;
  if (pending_cr_) {
    pending_cr_ = false;
    // A CR at the very end ends the last line, unless lone CRs are bytes.
    if (seen_lf_ && !cr_ends_) Add('\r');
  }
  pending_end_ = false;
  return EndLine();
}

}  // namespace velm::ical
