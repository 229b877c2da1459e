// The rewrite of a note's marked events under arbitrary notes and events.
//
// One input: a byte of flags (bit 0: an org note, else markdown; bits 1-3:
// N, so that every Nth date, by a hash of its text, is none of the note's
// days; 0: every date is), a byte whose low two bits are the number of
// event lines, each line's text as a length byte (low five bits) and its
// bytes, then the note.
//
// The checks (each returns the first fault found, or the empty text):
//   - every byte outside the marked parts is kept: the note rewritten with
//     a line of its own (a sentinel) for each part is the note with the
//     lines between each begin mark and the end mark after it replaced by
//     that line, and nothing else changed;
//   - the rewrite with the input's events replaces the same parts: the
//     sentinel rewrite of its result is the sentinel rewrite of the note;
//   - a second rewrite with the same events changes nothing;
//   - a note left unmarked by one rewrite is left unmarked by the other.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/note_events.h"
#include "fuzz_input.h"

namespace velm::fuzz {

using Outcome = RewrittenNote::Outcome;
using EventsOfDate = std::function<std::optional<std::string>(std::string_view date)>;

// The line that stands for a part's events in the sentinel rewrite; no
// note the fuzzer makes holds it but by a one in 2^64 chance, and such an
// input is not checked.
inline constexpr std::string_view kSentinel = "- \x02velm-sentinel\x7f\x01 ";

inline std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  return line;
}

// The text a begin mark line names, or nullopt for a line that is none;
// written apart from the rewriter, from the marks as the manual gives them.
inline std::optional<std::string_view> MarkedDate(std::string_view line, NoteFormat format) {
  line = Trimmed(line);
  const std::string_view begin =
      format == NoteFormat::kOrg ? "# velm events " : "<!-- velm events ";
  const std::string_view close = format == NoteFormat::kOrg ? "" : " -->";
  if (!line.starts_with(begin) || !line.ends_with(close) ||
      line.size() < begin.size() + close.size()) {
    return std::nullopt;
  }
  return line.substr(begin.size(), line.size() - begin.size() - close.size());
}

inline std::string_view EndMarkOf(NoteFormat format) {
  return format == NoteFormat::kOrg ? "# velm events end" : "<!-- velm events end -->";
}

// Returns the fault of rewritten against note, when rewritten came from
// the sentinel rewrite: every sentinel line must stand right after a begin
// mark line of the note naming its date, in place of the whole lines up to
// the first end mark line after it; every other byte must be the note's,
// in order.
inline std::string UsersBytesFault(std::string_view note, std::string_view rewritten,
                                   NoteFormat format) {
  std::size_t n = 0;  // in note
  std::size_t r = 0;  // in rewritten
  while (r < rewritten.size()) {
    if (rewritten.substr(r).starts_with(kSentinel)) {
      const std::size_t line_end = rewritten.find('\n', r);
      if (line_end == std::string_view::npos) return "a sentinel without its line end";
      // The note's line before: a begin mark naming the date, ended at n.
      if (n == 0 || note[n - 1] != '\n') return "a part that starts inside a line";
      const std::size_t before = n >= 2 ? note.rfind('\n', n - 2) : std::string_view::npos;
      const std::size_t begin_start = before == std::string_view::npos ? 0 : before + 1;
      const std::string_view begin_line = note.substr(begin_start, n - 1 - begin_start);
      const std::optional<std::string_view> named = MarkedDate(begin_line, format);
      // The date as the mark names it, but for the CR of a CR LF line.
      std::string_view date =
          rewritten.substr(r + kSentinel.size(), line_end - r - kSentinel.size());
      if (begin_line.ends_with('\r') && date.ends_with('\r')) date.remove_suffix(1);
      if (!named || *named != date) return "a part that no begin mark of its date starts";
      // The note's lines up to the first end mark are the part's.
      std::size_t at = n;
      for (;;) {
        if (at >= note.size()) return "a part with no end mark after it";
        std::size_t end = note.find('\n', at);
        if (end == std::string_view::npos) end = note.size();
        if (Trimmed(note.substr(at, end - at)) == EndMarkOf(format)) break;
        at = end + 1;
      }
      n = at;
      r = line_end + 1;
      continue;
    }
    if (n >= note.size() || rewritten[r] != note[n]) {
      return "byte " + std::to_string(n) + " of the note is not kept";
    }
    ++n;
    ++r;
  }
  return n == note.size() ? std::string() : "the note's end is not kept";
}

inline std::string CheckNoteEvents(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const NoteFormat format = (flags & 1) != 0 ? NoteFormat::kOrg : NoteFormat::kMarkdown;
  const unsigned none_every = (flags >> 1) & 7u;
  std::vector<std::string> texts(input.Byte() & 3u);
  for (std::string& text : texts) {
    for (const char c : input.Bytes(input.Byte() & 31u)) {
      if (c != '\n' && c != '\r') text += c;
    }
  }
  const std::string note = input.Rest();
  if (note.find(kSentinel) != std::string::npos) return {};

  const auto is_day = [&](std::string_view date) {
    return none_every == 0 || std::hash<std::string_view>{}(date) % none_every != 0;
  };
  const EventsOfDate events = [&](std::string_view date) -> std::optional<std::string> {
    if (!is_day(date)) return std::nullopt;
    std::string lines;
    for (const std::string& text : texts) {
      lines += (format == NoteFormat::kOrg ? "* " : "- ") + text + "\n";
    }
    return lines;
  };
  const EventsOfDate sentinels = [&](std::string_view date) -> std::optional<std::string> {
    if (!is_day(date)) return std::nullopt;
    return std::string(kSentinel) + std::string(date) + "\n";
  };
  const auto text_of = [&](const RewrittenNote& rewritten, std::string_view before) {
    return rewritten.outcome == Outcome::kChanged ? rewritten.text : std::string(before);
  };

  const RewrittenNote marked = RewriteMarkedEvents(note, format, sentinels);
  const RewrittenNote rewritten = RewriteMarkedEvents(note, format, events);
  if ((marked.outcome == Outcome::kUnmarked) != (rewritten.outcome == Outcome::kUnmarked)) {
    return "one rewrite found the note unmarked and the other did not";
  }
  if (marked.outcome == Outcome::kUnmarked) return {};
  if (marked.outcome != Outcome::kChanged) return "the sentinel rewrite changed nothing";
  if (std::string fault = UsersBytesFault(note, marked.text, format); !fault.empty()) {
    return fault;
  }
  const std::string text = text_of(rewritten, note);
  const RewrittenNote again = RewriteMarkedEvents(text, format, events);
  if (again.outcome != Outcome::kUnchanged) {
    return "a second rewrite with the same events changed the note";
  }
  const RewrittenNote remarked = RewriteMarkedEvents(text, format, sentinels);
  if (text_of(remarked, text) != marked.text) {
    return "the rewrite with the events replaced other parts than the sentinel rewrite";
  }
  return {};
}

}  // namespace velm::fuzz
