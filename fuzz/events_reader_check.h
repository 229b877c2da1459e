// The calendar reader (velm-events.so's read_events) under arbitrary files.
//
// The input: its first five bytes choose what is asked, the rest is the
// file. Byte 0 chooses the shown zone (TZ), byte 1 the year (1900 + b),
// byte 2 the month, byte 3 the day of the first day, byte 4 the number of
// days after it (0..255).
//
// The checks (each returns the first fault found, or the empty text):
//   - read_events returns (the libFuzzer run's -timeout and -rss_limit_mb
//     catch a reader that follows a rule rather than the days);
//   - it returns 0 or 1; on 1 the error is one NUL-ended line
//     "fuzz.ics:N: ..." (or "fuzz.ics: ..."), N a line of the file; every
//     warning is such a line too;
//   - every occurrence is a real civil time, starts no later than it ends,
//     touches the days asked for, is all-day only at midnight, and carries
//     the index of a text it was given;
//   - a read that only checks (no days) gives the same status and error;
//   - the days' second half, asked for on its own, gives the occurrences
//     that touch it in the whole read (when neither read left an event out).
#pragma once

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "events/events.h"
#include "fuzz_input.h"

namespace velm::fuzz {

inline constexpr const char* kEventZones[] = {"UTC", "Europe/Berlin", "America/New_York",
                                              "Asia/Kolkata"};

// Days since 1970-01-01 of a proleptic Gregorian date, by std::chrono
// rather than the reader's own arithmetic (a day past the month's end
// counts on into the next).
inline std::int64_t DayNumber(int year, int month, int day) {
  using namespace std::chrono;
  const sys_days first{::std::chrono::year{year} / static_cast<unsigned>(month) / 1};
  return first.time_since_epoch().count() + day - 1;
}

inline bool RealCivil(const CivilTime& t) {
  if (t.year < -999 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1) return false;
  const std::int64_t next =
      t.month == 12 ? DayNumber(t.year + 1, 1, 1) : DayNumber(t.year, t.month + 1, 1);
  return t.day <= next - DayNumber(t.year, t.month, 1) && t.hour >= 0 && t.hour <= 23 &&
         t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 60;
}

inline std::int64_t Seconds(const CivilTime& t) {
  return DayNumber(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

inline std::string Show(const CivilTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// What one read gave.
struct EventsRead {
  int status = 0;
  std::string error;
  std::vector<std::pair<std::string, std::string>> texts;  // summary, location
  std::vector<EventOccurrence> occurrences;
  std::vector<std::string> warnings;
};

inline EventsRead ReadEventsOf(const EventsModule& module, const std::string& file,
                               const CivilTime& first, const CivilTime& last) {
  EventsRead read;
  EventsSink sink;
  sink.context = &read;
  sink.add_text = [](void* context, const char* summary, std::size_t summary_size,
                     const char* location, std::size_t location_size) {
    auto& r = *static_cast<EventsRead*>(context);
    r.texts.emplace_back(std::string(summary, summary_size), std::string(location, location_size));
    return static_cast<std::uint32_t>(r.texts.size() - 1);
  };
  sink.add_occurrence = [](void* context, const EventOccurrence* occurrence) {
    static_cast<EventsRead*>(context)->occurrences.push_back(*occurrence);
  };
  sink.warn = [](void* context, const char* text, std::size_t size) {
    static_cast<EventsRead*>(context)->warnings.emplace_back(text, size);
  };
  EventsSource source;
  source.name = "fuzz.ics";
  source.data = file.data();
  source.size = file.size();
  EventsRequest request;
  request.sources = &source;
  request.source_count = 1;
  request.first_day = DayNumber(first.year, first.month, first.day);
  request.last_day = DayNumber(last.year, last.month, last.day);
  char error[512];
  std::memset(error, 'x', sizeof error);
  read.status = module.read_events(&request, &sink, error, sizeof error);
  if (read.status == 1) {
    const void* nul = std::memchr(error, '\0', sizeof error);
    read.error = nul != nullptr ? std::string(error) : std::string("(no NUL)");
  }
  return read;
}

// Returns the fault of a message that should be "fuzz.ics:N: ..." with N a
// line of a file of `lines` lines (or, when bare is allowed, "fuzz.ics: ...").
inline std::string MessageFault(const std::string& text, long lines, bool bare) {
  const std::string name = "fuzz.ics:";
  if (text.compare(0, name.size(), name) != 0) return "'" + text + "' does not name the file";
  if (text.find('\n') != std::string::npos || text.find('\r') != std::string::npos) {
    return "'" + text + "' is not one line";
  }
  std::size_t at = name.size();
  if (bare && text.compare(at, 1, " ") == 0) return {};
  long n = 0;
  std::size_t digits = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 12) {
    n = n * 10 + (text[at++] - '0');
    ++digits;
  }
  if (digits == 0 || text.compare(at, 2, ": ") != 0) return "'" + text + "' names no line";
  if (n < 1 || n > lines) {
    return "'" + text + "' names a line outside the file's " + std::to_string(lines);
  }
  return {};
}

inline std::string OccurrenceFault(const EventsRead& read, std::int64_t first, std::int64_t end) {
  for (const EventOccurrence& o : read.occurrences) {
    auto shown = [&o] { return Show(o.start) + " - " + Show(o.end); };
    if (!RealCivil(o.start) || !RealCivil(o.end)) return "an occurrence no real time: " + shown();
    const std::int64_t from = Seconds(o.start);
    const std::int64_t to = Seconds(o.end);
    if (to < from) return "an occurrence ends before it starts: " + shown();
    if (!(from < end && (to > first || (to == from && from >= first)))) {
      return "an occurrence outside the days asked for: " + shown();
    }
    if (o.all_day != 0 && o.all_day != 1) return "all_day is neither 0 nor 1: " + shown();
    if (o.all_day == 1 && (o.start.hour != 0 || o.start.minute != 0 || o.start.second != 0)) {
      return "an all-day occurrence not at midnight: " + shown();
    }
    if (o.text >= read.texts.size()) {
      return "an occurrence's text " + std::to_string(o.text) + " of " +
             std::to_string(read.texts.size()) + " given: " + shown();
    }
  }
  return {};
}

using OccurrenceKey = std::tuple<std::int64_t, std::int64_t, int, std::string, std::string>;

inline std::map<OccurrenceKey, int> Keyed(const EventsRead& read, std::int64_t first,
                                          std::int64_t end) {
  std::map<OccurrenceKey, int> keys;
  for (const EventOccurrence& o : read.occurrences) {
    const std::int64_t from = Seconds(o.start);
    const std::int64_t to = Seconds(o.end);
    if (!(from < end && (to > first || (to == from && from >= first)))) continue;
    const auto& [summary, location] = read.texts.at(o.text);
    ++keys[{from, to, o.all_day, summary, location}];
  }
  return keys;
}

inline std::size_t CountOf(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    ++n;
  }
  return n;
}

// The lines of a file as the reader counts them: each ends with CR LF, LF,
// or a CR alone until the first LF (after one, a lone CR is a byte of its
// line unless lone CRs ended lines before it).
inline long LineCount(const std::string& text) {
  long lines = 1;
  bool seen_lf = false;
  bool cr_ends = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      seen_lf = true;
      ++lines;
    } else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n') &&
               (cr_ends || !seen_lf)) {
      cr_ends = true;
      ++lines;
    }
  }
  return lines;
}

inline std::string CheckEventsReader(const EventsModule& module, const std::uint8_t* data,
                                     std::size_t size) {
  FuzzInput input(data, size);
  const char* zone = kEventZones[input.Byte() % 4];
  CivilTime first;
  first.year = 1900 + input.Byte();
  first.month = 1 + input.Byte() % 12;
  first.day = 1 + input.Byte() % 28;
  const int span = input.Byte();
  const std::string file = input.Rest();
  setenv("TZ", zone, 1);
  tzset();

  const std::int64_t first_day = DayNumber(first.year, first.month, first.day);
  auto civil_day = [&first](std::int64_t days) {
    // The day `days` after the first, found by walking: plain, not fast.
    CivilTime t = first;
    for (std::int64_t i = 0; i < days; ++i) {
      ++t.day;
      if (!RealCivil(t)) {
        t.day = 1;
        if (++t.month > 12) {
          t.month = 1;
          ++t.year;
        }
      }
    }
    return t;
  };
  const CivilTime last = civil_day(span);
  const std::int64_t begin_s = first_day * 86400;
  const std::int64_t end_s = (first_day + span + 1) * 86400;

  std::string text = file;
  for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  const bool bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
  const long lines = LineCount(bom ? text.substr(3) : text);

  const EventsRead whole = ReadEventsOf(module, file, first, last);
  if (whole.status != 0 && whole.status != 1) {
    return "read_events returned " + std::to_string(whole.status);
  }
  if (whole.status == 1) {
    if (const std::string f = MessageFault(whole.error, lines, true); !f.empty()) {
      return "the error " + f;
    }
    if (!whole.occurrences.empty()) return "a failed read gave occurrences";
  }
  for (const std::string& w : whole.warnings) {
    if (const std::string f = MessageFault(w, lines, false); !f.empty()) return "a warning " + f;
  }
  if (const std::string f = OccurrenceFault(whole, begin_s, end_s); !f.empty()) return f;
  CivilTime none = first;
  none.year = first.year - 1;
  const EventsRead checked = ReadEventsOf(module, file, first, none);
  if (checked.status != whole.status || checked.error != whole.error) {
    return "only checking gives '" + checked.error + "' (" + std::to_string(checked.status) +
           "), reading gives '" + whole.error + "' (" + std::to_string(whole.status) + ")";
  }
  if (!checked.occurrences.empty()) return "only checking gave occurrences";

  if (whole.status == 0 && span > 0) {
    const CivilTime half = civil_day(span / 2 + 1);
    const std::int64_t half_s = (first_day + span / 2 + 1) * 86400;
    const EventsRead part = ReadEventsOf(module, file, half, last);
    if (part.status != 0) return "the second half fails: " + part.error;
    if (const std::string f = OccurrenceFault(part, half_s, end_s); !f.empty()) {
      return "in the second half, " + f;
    }
    if (whole.warnings.empty() && part.warnings.empty() &&
        Keyed(whole, half_s, end_s) != Keyed(part, half_s, end_s)) {
      return "the second half on its own gives other occurrences (" +
             std::to_string(part.occurrences.size()) + ") than the whole read does there";
    }
  }
  return {};
}

}  // namespace velm::fuzz
