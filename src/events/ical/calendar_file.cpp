#include "events/ical/calendar_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "events/ical/content_lines.h"
#include "events/ical/date_values.h"
#include "events/ical/zone_rules.h"

namespace velm::ical {
namespace {

// The properties of a VEVENT that velm reads; the others (descriptions,
// attendees, attachments) are dropped unread, whatever their length.
constexpr std::array<std::string_view, 11> kEventProperties{
    "DTSTART", "DTEND",         "DURATION", "RRULE",    "RDATE", "EXDATE",
    "EXRULE",  "RECURRENCE-ID", "SUMMARY",  "LOCATION", "STATUS"};

// Of a summary or a location, the bytes of the file's value read: enough for
// the characters a page shows of it (kMostTextCharacters, each of up to four
// bytes, escaped), so that a line of megabytes is not held.
constexpr std::size_t kMostTextBytes = 16 * kMostTextCharacters;

// Components nest this deep in real calendars (VCALENDAR, VEVENT, VALARM) and
// a little deeper in extensions; libical follows nesting by recursion.
constexpr std::size_t kDeepestNesting = 10;

bool IsEventProperty(std::string_view name) {
  if (name == "UID") return true;
  for (const std::string_view known : kEventProperties) {
    if (name == known) return true;
  }
  return false;
}

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool IsName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (!IsNameCharacter(c)) return false;
  }
  return true;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Gives libical the text line by line as fgets would. libical's own reader
// of a string looks for the end of the line again for each 80 bytes it
// takes, which makes a line of megabytes take minutes.
struct LineSource {
  const char* next;
  const char* end;
};

char* NextLine(char* out, std::size_t size, void* data) {
  auto& source = *static_cast<LineSource*>(data);
  if (source.next == source.end || size < 2) return nullptr;
  const auto available = std::min(size - 1, static_cast<std::size_t>(source.end - source.next));
  const void* line_end = std::memchr(source.next, '\n', available);
  const std::size_t n =
      line_end != nullptr
          ? static_cast<std::size_t>(static_cast<const char*>(line_end) - source.next) + 1
          : available;
  std::memcpy(out, source.next, n);
  out[n] = '\0';
  source.next += n;
  return out;
}

// What a component's lines are read for.
enum class Purpose {
  kCalendar,  // VCALENDAR: its own properties are not needed
  kEvent,     // VEVENT: the properties velm reads go to libical
  kZone,      // VTIMEZONE and its parts: every line goes to libical
  kSkipped,   // anything else (VTODO, VALARM, ...): only its BEGIN and END matter
};

struct OpenComponent {
  std::string name;
  long line = 0;
  Purpose purpose = Purpose::kSkipped;
};

class FileReader {
 public:
  FileReader(CalendarFile& file, const EventFilter& wanted, const DaysAsked& days, ZoneCache& zones,
             const Messages& say, const volatile std::sig_atomic_t* stop)
      : file_(file), wanted_(wanted), days_(days), zones_(zones), say_(say), stop_(stop) {}

  std::size_t Keep(std::string_view name) const {
    if (name == "BEGIN" || name == "END") return ContentLineReader::kWhole;
    if (stack_.empty()) return ContentLineReader::kNothing;
    switch (stack_.back().purpose) {
      case Purpose::kEvent:
        if (stack_.size() != 2 || !IsEventProperty(name)) return ContentLineReader::kNothing;
        return name == "SUMMARY" || name == "LOCATION" ? kMostTextBytes : ContentLineReader::kWhole;
      case Purpose::kZone:
        return ContentLineReader::kWhole;
      default:
        return ContentLineReader::kNothing;
    }
  }

  bool Take(ContentLine& line);
  bool End(long last_line);
  const std::string& fault() const { return fault_; }

 private:
  bool Fail(long line, const std::string& what) {
    fault_ = file_.name + ":" + std::to_string(line) + ": " + what;
    return false;
  }
  bool Begin(const ContentLine& line, const std::string& component);
  bool Close(const ContentLine& line, const std::string& component);
  bool Parsed(Component component);
  // Returns the line of the block libical refuses on its own and sets name
  // to its property's name, or returns 0.
  long RefusedLine(std::string& name) const;
  // Returns libical's complaint about an EXDATE or RDATE line's dates, or
  // the empty text.
  std::string RefusedDates(std::string_view text);
  // Adds to the event's block the dates of its EXDATE and RDATE lines that
  // may matter to the days asked.
  void AddDatesNearTheDays();

  std::string NotACalendar() const {
    return say_.Say("not an iCalendar file (its first line is not BEGIN:VCALENDAR)");
  }

  CalendarFile& file_;
  const EventFilter& wanted_;
  const DaysAsked& days_;
  ZoneCache& zones_;
  const Messages& say_;
  const volatile std::sig_atomic_t* stop_;
  // The EXDATE and RDATE lines of the VEVENT being read, as in block_.
  std::string dates_;
  std::vector<std::pair<long, std::size_t>> dates_lines_;
  // The parameters and shapes of the file's dates libical has read: a
  // million EXDATE lines, one date each, ask libical once.
  std::set<std::string, std::less<>> read_shapes_;
  std::vector<OpenComponent> stack_;
  std::string fault_;
  bool seen_calendar_ = false;
  // The lines of the VEVENT or VTIMEZONE being read, for libical.
  std::string block_;
  std::vector<std::pair<long, std::size_t>> block_lines_;  // line number, start in block_
  long block_line_ = 0;
};

bool FileReader::Take(ContentLine& line) {
  if (!seen_calendar_ && (line.name != "BEGIN" || Upper(line.text) != "BEGIN:VCALENDAR")) {
    return Fail(line.line, NotACalendar());
  }
  if (line.has_nul) return Fail(line.line, say_.Say("the line holds a NUL byte"));
  if (!IsName(line.name)) {
    return Fail(line.line, line.name.empty()
                               ? say_.Say("a line without a name (NAME:VALUE is wanted)")
                               : say_.Say("the line's name holds a character other than letters, "
                                          "digits and '-' (NAME:VALUE is wanted)"));
  }
  if (!line.has_value) {
    return Fail(line.line, say_.Say("a line without a ':' (NAME:VALUE is wanted)"));
  }
  if (line.name == "BEGIN" || line.name == "END") {
    const std::string_view text = line.text;
    const std::string component = Upper(text.substr(text.find(':') + 1));
    if (text.find(';') < text.find(':') || !IsName(component)) {
      return Fail(line.line, say_.Say("the line's component name is not a name"));
    }
    return line.name == "BEGIN" ? Begin(line, component) : Close(line, component);
  }
  if (stack_.empty()) {
    return Fail(line.line,
                seen_calendar_ ? say_.Say("a line after END:VCALENDAR") : NotACalendar());
  }
  if (!line.dropped) {
    if (const std::string unreal = UnrealTime(line.name, line.text); !unreal.empty()) {
      return Fail(line.line, say_.Say("%s: %s is no real date or time", {line.name, unreal}));
    }
    if (stack_.size() == 2 && stack_.back().purpose == Purpose::kEvent &&
        (line.name == "EXDATE" || line.name == "RDATE")) {
      // Only the dates near the days reach libical, so its complaints about
      // the others are asked for here: a broken date is an error whatever
      // the days asked (a check with no days included).
      if (std::string complaint = RefusedDates(line.text); !complaint.empty()) {
        return Fail(line.line, complaint);
      }
      dates_lines_.emplace_back(line.line, dates_.size());
      dates_ += line.text;
      dates_ += "\r\n";
      return true;
    }
    block_lines_.emplace_back(line.line, block_.size());
    block_ += line.text;
    block_ += "\r\n";
  }
  return true;
}

bool FileReader::Begin(const ContentLine& line, const std::string& component) {
  if (stack_.empty()) {
    if (component != "VCALENDAR") {
      return Fail(line.line,
                  seen_calendar_ ? say_.Say("a component after END:VCALENDAR") : NotACalendar());
    }
    seen_calendar_ = true;
    stack_.push_back({component, line.line, Purpose::kCalendar});
    return true;
  }
  if (stack_.size() >= kDeepestNesting) {
    return Fail(line.line,
                say_.Say("components nested more than %s deep", {std::to_string(kDeepestNesting)}));
  }
  Purpose purpose = Purpose::kSkipped;
  const Purpose outer = stack_.back().purpose;
  if (outer == Purpose::kZone) {
    purpose = Purpose::kZone;
  } else if (outer == Purpose::kCalendar && component == "VEVENT") {
    purpose = Purpose::kEvent;
  } else if (outer == Purpose::kCalendar && component == "VTIMEZONE") {
    purpose = Purpose::kZone;
  }
  if (component == "VCALENDAR") {
    return Fail(line.line, say_.Say("a VCALENDAR inside another component"));
  }
  if (outer == Purpose::kCalendar && purpose != Purpose::kSkipped) {
    block_.clear();
    block_lines_.clear();
    dates_.clear();
    dates_lines_.clear();
    block_line_ = line.line;
  }
  if (purpose != Purpose::kSkipped) {
    block_lines_.emplace_back(line.line, block_.size());
    block_ += "BEGIN:" + component + "\r\n";
  }
  stack_.push_back({component, line.line, purpose});
  return true;
}

bool FileReader::Close(const ContentLine& line, const std::string& component) {
  if (stack_.empty()) return Fail(line.line, say_.Say("END:%s without its BEGIN", {component}));
  const OpenComponent open = stack_.back();
  if (open.name != component) {
    return Fail(line.line, say_.Say("END:%s does not close the %s begun on line %s",
                                    {component, open.name, std::to_string(open.line)}));
  }
  stack_.pop_back();
  if (stop_ != nullptr && *stop_ != 0) {
    fault_ = file_.name + ": " + kStopped;
    return false;
  }
  if (open.purpose == Purpose::kSkipped || open.purpose == Purpose::kCalendar) return true;
  if (open.purpose == Purpose::kEvent) AddDatesNearTheDays();
  block_lines_.emplace_back(line.line, block_.size());
  block_ += "END:" + component + "\r\n";
  if (stack_.size() != 1) return true;  // a part of a VTIMEZONE
  if (open.purpose == Purpose::kZone) {
    if (const auto known = zones_.find(block_); known != zones_.end()) {
      const char* id = icaltimezone_get_tzid(known->second.get());
      file_.zone_by_id[id != nullptr ? id : ""] = known->second.get();
      return true;
    }
  }
  Component parsed = ParseText(block_);
  if (!parsed) return Fail(block_line_, say_.Say("libical cannot read this %s", {component}));
  return Parsed(std::move(parsed));
}

// Returns the value of the block's first line of the name, or nothing.
std::optional<std::string_view> FirstValue(std::string_view block, std::string_view name) {
  for (std::size_t start = 0; start < block.size();) {
    const std::size_t end = std::min(block.find("\r\n", start), block.size());
    const std::string_view line = block.substr(start, end - start);
    start = end + 2;
    const std::string_view line_name = line.substr(0, line.find_first_of(";:"));
    if (line_name.size() == name.size() && Upper(line_name) == name) {
      return line.substr(ValueStart(line));
    }
  }
  return std::nullopt;
}

void FileReader::AddDatesNearTheDays() {
  if (dates_lines_.empty() || days_.end <= days_.first) return;
  // The event's length as MayTouch reckons it, from the wall clocks of its
  // start and end or its duration; a start or duration that cannot be read
  // leaves the event out or stops the run, whatever its dates.
  const std::optional<std::string_view> start = FirstValue(block_, "DTSTART");
  if (!start || !RealTime(*start)) return;
  std::int64_t extent = 86400;
  if (const auto end = FirstValue(block_, "DTEND")) {
    if (!RealTime(*end)) return;
    extent = std::max<std::int64_t>(0, WallOf(*end) - WallOf(*start));
  } else if (const auto duration = FirstValue(block_, "DURATION")) {
    const std::string text(*duration);
    const icaldurationtype d = icaldurationtype_from_string(text.c_str());
    if (icaldurationtype_is_bad_duration(d) != 0) return;
    extent = std::max(0, icaldurationtype_as_int(d));
  }
  // An instance this far from the days, in whatever zones its dates and the
  // days are, touches none of them (two zones differ by at most 26 hours).
  constexpr std::int64_t kFar = 4 * 86400;
  const std::int64_t lowest = days_.first - extent - kFar;
  const std::int64_t highest = days_.end + kFar;
  for (std::size_t i = 0; i < dates_lines_.size(); ++i) {
    const std::size_t from = dates_lines_[i].second;
    const std::size_t to =
        (i + 1 < dates_lines_.size() ? dates_lines_[i + 1].second : dates_.size()) - 2;
    const std::string_view text = std::string_view(dates_).substr(from, to - from);
    const std::size_t value_start = ValueStart(text);
    std::string kept;
    std::string_view value = text.substr(value_start);
    while (!value.empty()) {
      const std::size_t comma = value.find(',');
      const std::string_view item = value.substr(0, comma);
      value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
      const std::size_t slash = item.find('/');
      const std::string_view first = item.substr(0, slash);
      if (first.empty()) continue;
      const std::int64_t wall = WallOf(first);
      bool near = wall < highest && wall >= lowest;
      if (slash != std::string_view::npos) {
        // A period of its own length: near while it lasts into the days.
        const std::string_view end = item.substr(slash + 1);
        std::int64_t last = wall;
        if (IsDurationText(end)) {
          const std::string copy(end);
          last += std::max(0, icaldurationtype_as_int(icaldurationtype_from_string(copy.c_str())));
        } else if (!end.empty()) {
          last = std::max(wall, WallOf(end));
        }
        near = wall < highest && last >= days_.first - kFar;
      }
      if (!near) continue;
      if (!kept.empty()) kept += ',';
      kept += item;
    }
    if (kept.empty()) continue;
    block_lines_.emplace_back(dates_lines_[i].first, block_.size());
    block_.append(text.substr(0, value_start));
    block_ += kept;
    block_ += "\r\n";
  }
}

long FileReader::RefusedLine(std::string& name) const {
  for (std::size_t i = 0; i < block_lines_.size(); ++i) {
    const std::size_t start = block_lines_[i].second;
    const std::size_t end =
        i + 1 < block_lines_.size() ? block_lines_[i + 1].second - 2 : block_.size() - 2;
    const std::string text = block_.substr(start, end - start);
    if (text.starts_with("BEGIN:") || text.starts_with("END:")) continue;
    const Component alone = ParseText("BEGIN:VCALENDAR\r\n" + text + "\r\nEND:VCALENDAR\r\n");
    if (alone && icalcomponent_count_errors(alone.get()) == 0 &&
        icalcomponent_get_first_property(alone.get(), ICAL_ANY_PROPERTY) != nullptr) {
      continue;
    }
    name = Upper(text.substr(0, text.find_first_of(";:")));
    return block_lines_[i].first;
  }
  return 0;
}

// The words of libical's first complaint about the component, without the
// text it quotes after them.
std::string FirstComplaint(icalcomponent* component) {
  for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
    std::string words = icalproperty_get_xlicerror(p);
    if (const std::size_t cut = words.find(": "); cut != std::string::npos) words.resize(cut);
    if (const std::size_t cut = words.find(". Removing"); cut != std::string::npos) {
      words.resize(cut);
    }
    return words;
  }
  return "libical cannot read it";
}

std::string FileReader::RefusedDates(std::string_view text) {
  const std::size_t value_start = ValueStart(text);
  const std::string_view head = text.substr(0, value_start);
  std::string_view value = text.substr(value_start);
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    const std::string_view item = value.substr(0, comma);
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    std::string shape = std::string(head) + ShapeOf(item);
    if (read_shapes_.contains(shape)) continue;
    read_shapes_.insert(std::move(shape));
    // One item of each shape, alone in an event of its own.
    std::string event = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n";
    event += head;
    event += item;
    event += "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const Component parsed = ParseText(event);
    if (!parsed) return say_.Say("libical cannot read this %s", {"VEVENT"});
    if (icalcomponent_count_errors(parsed.get()) == 0) continue;
    for (icalcomponent* part = icalcomponent_get_first_component(parsed.get(), ICAL_ANY_COMPONENT);
         part != nullptr;
         part = icalcomponent_get_next_component(parsed.get(), ICAL_ANY_COMPONENT)) {
      return FirstComplaint(part);
    }
    return FirstComplaint(parsed.get());
  }
  return {};
}

bool FileReader::Parsed(Component component) {
  icalcomponent* c = component.get();
  if (icalcomponent_count_errors(c) > 0) {
    std::string name;
    const long line = RefusedLine(name);
    std::string complaint = FirstComplaint(c);
    for (icalcomponent* part = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT);
         part != nullptr && complaint == "libical cannot read it";
         part = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT)) {
      complaint = FirstComplaint(part);
    }
    if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT && (name == "RRULE" || name == "EXRULE")) {
      // A rule libical cannot follow: this event is left out, the rest shown.
      const char* summary = icalcomponent_get_summary(c);
      file_.warnings.push_back(file_.name + ":" + std::to_string(line) + ": " +
                               say_.Say("%s; the event '%s' is left out",
                                        {complaint, summary != nullptr ? summary : ""}));
      return true;
    }
    return Fail(line != 0 ? line : block_line_, complaint);
  }
  if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT) {
    if (!FollowableZone(c)) {
      // Its events are placed in the system's zone of the same name, or
      // left out.
      icalproperty* id = icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY);
      std::string name = id != nullptr ? icalproperty_get_tzid(id) : "";
      for (char& ch : name) {
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
      }
      file_.warnings.push_back(
          file_.name + ":" + std::to_string(block_line_) + ": " +
          say_.Say("the VTIMEZONE '%s' is not used: its rules change the clocks more often than "
                   "a few times a year",
                   {name}));
      return true;
    }
    Zone zone(icaltimezone_new());
    if (!zone || icaltimezone_set_component(zone.get(), component.get()) == 0) {
      return Fail(block_line_, say_.Say("a VTIMEZONE without a TZID"));
    }
    component.release();  // the zone owns it now
    const char* id = icaltimezone_get_tzid(zone.get());
    file_.zone_by_id[id != nullptr ? id : ""] = zone.get();
    zones_.emplace(block_, std::move(zone));
    return true;
  }
  if (wanted_(c)) {
    file_.events.push_back(
        {block_, block_line_,
         icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr});
  }
  return true;
}

bool FileReader::End(long last_line) {
  if (!stack_.empty()) {
    return Fail(last_line, say_.Say("the file ends inside the %s begun on line %s",
                                    {stack_.back().name, std::to_string(stack_.back().line)}));
  }
  if (!seen_calendar_) {
    fault_ = file_.name + ": " + say_.Say("not an iCalendar file (it holds no BEGIN:VCALENDAR)");
    return false;
  }
  return true;
}

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

Component ParseText(std::string_view text) {
  // libical does not check its allocations, so a parse that runs out of
  // memory (under ulimit -v) crashes in it. The room its parsed form takes,
  // about 16 times the text, and some to spare, is asked for first and given
  // back: when there is none, the read ends as "memory exhausted".
  if (void* room = std::malloc(24 * text.size() + (std::size_t{64} << 10))) {
    // The room escapes, so that no compiler drops the request as unused.
    asm volatile("" : : "r"(room) : "memory");
    std::free(room);
  } else {
    throw std::bad_alloc();
  }
  std::unique_ptr<icalparser, decltype(&icalparser_free)> parser(icalparser_new(),
                                                                 &icalparser_free);
  if (!parser) return nullptr;
  LineSource source{text.data(), text.data() + text.size()};
  icalparser_set_gen_data(parser.get(), &source);
  return Component(icalparser_parse(parser.get(), &NextLine));
}

Component ParseEvent(const CalendarEvent& event) { return ParseText(event.text); }

std::string ReadCalendarFile(const EventsSource& source, const EventFilter& wanted,
                             const DaysAsked& days, ZoneCache& zones, const Messages& say,
                             CalendarFile& file, const volatile std::sig_atomic_t* stop) {
  file.name = source.name != nullptr ? source.name : "-";
  file.say = say;
  FileReader reader(file, wanted, days, zones, say, stop);
  long last_line = 1;
  ContentLineReader lines([&reader](std::string_view name) { return reader.Keep(name); },
                          [&reader, &last_line](ContentLine& line) {
                            last_line = line.line;
                            return reader.Take(line);
                          });
  if (source.data != nullptr) {
    if (!lines.Feed(std::string_view(source.data, source.size)) || !lines.Finish()) {
      return reader.fault();
    }
  } else {
    Descriptor in;
    in.fd = open(file.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) return file.name + ": " + say.Reason(errno);
    std::string buffer(1 << 16, '\0');
    std::size_t total = 0;
    for (;;) {
      const ssize_t n = read(in.fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return file.name + ": " + say.Reason(errno);
      if (n == 0) break;
      total += static_cast<std::size_t>(n);
      if (total > kLargestCalendar)
        return file.name + ": " + say.Say("larger than 256 MiB, more than a calendar holds");
      if (!lines.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
        return reader.fault();
      }
    }
    if (!lines.Finish()) return reader.fault();
  }
  if (!reader.End(last_line)) return reader.fault();
  return {};
}

}  // namespace velm::ical
