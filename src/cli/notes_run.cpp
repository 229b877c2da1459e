#include "cli/notes_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "calendar/civil_days.h"
#include "cli/command_line.h"
#include "cli/month_arguments.h"
#include "cli/note_patterns.h"
#include "cli/quote.h"
#include "cli/safe_file.h"
#include "document/note_events.h"
#include "document/note_template.h"
#include "document/notes.h"
#include "document/page_writer.h"
#include "events/event_days.h"
#include "host/descriptor.h"
#include "language/messages.h"

namespace velm {
namespace {

// The largest note --update reads, and the largest template.
constexpr std::size_t kLargestNote = 64u << 20;
constexpr std::size_t kLargestTemplate = 1u << 20;

// Returns the weekday of a day number, 0 = Sunday (1970-01-01 was a
// Thursday).
int WeekdayOf(std::int64_t day) { return static_cast<int>(((day % 7) + 7 + 4) % 7); }

// Returns the Thursday of the ISO week that holds the day, which the week
// belongs to.
std::int64_t ThursdayOf(std::int64_t day) {
  const int from_monday = (WeekdayOf(day) + 6) % 7;  // [0, 6]
  return day - from_monday + 3;
}

// The pages of the months the notes take their days from, four at a time:
// a day note reads its day and the days either side, a week note at most
// two months.
class NoteDays {
 public:
  explicit NoteDays(const PageOptions& options) : options_(options) {}

  // Returns the day (a day number) as a note shows it; valid while no more
  // than three other months are asked for.
  NoteDay Day(std::int64_t number) {
    const CivilDate date = CivilFromDays(number);
    const int year = static_cast<int>(date.year);
    for (const Month& m : months_) {
      if (m.year == year && m.month == date.month) return Of(m, date.day);
    }
    if (months_.size() == 4) months_.pop_front();
    months_.push_back(
        {year, date.month,
         BuildPage(static_cast<float>(date.month), static_cast<float>(year), options_)});
    return Of(months_.back(), date.day);
  }

  // Returns the names the pages are written with, the same on every page.
  const CalendarNames& names() {
    if (months_.empty()) Day(0);
    return *months_.back().page.names;
  }

 private:
  struct Month {
    std::int32_t year;
    int month;
    MonthPage page;
  };
  static NoteDay Of(const Month& m, int day) {
    return {m.year, m.month, &m.page.days[static_cast<std::size_t>(day - 1)], {}};
  }

  const PageOptions& options_;
  std::deque<Month> months_;
};

// Returns the path of to as seen from the folder of from, both as the
// patterns name them: lexically, without following links.
std::string RelativePath(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  fs::path source = fs::path(from).lexically_normal();
  fs::path target = fs::path(to).lexically_normal();
  if (source.is_absolute() != target.is_absolute()) {
    std::error_code ignored;
    const fs::path here = fs::current_path(ignored);
    if (!source.is_absolute()) source = (here / source).lexically_normal();
    if (!target.is_absolute()) target = (here / target).lexically_normal();
  }
  fs::path base = source.parent_path();
  if (base.empty()) base = ".";
  const fs::path relative = target.lexically_relative(base);
  return relative.empty() ? target.string() : relative.string();
}

NoteLink LinkTo(const std::string& from, const std::string& to, std::string text) {
  return {RelativePath(from, to), std::filesystem::path(to).stem().string(), std::move(text)};
}

bool Exists(const std::string& name) {
  struct stat status {};
  return stat(name.c_str(), &status) == 0;
}

// Reads a regular file whole, up to limit bytes, and what it was when read
// (when state is given); returns the errno value of a failure (EFBIG past
// the limit, EISDIR for a folder, EINVAL for anything else but a regular
// file, EAGAIN for one that changed while it was read), or 0.
int ReadRegularFile(const std::string& name, std::size_t limit, std::string& content,
                    ReadState* state = nullptr) {
  const OwnedFd fd(RetryInterrupted(
      [&] { return open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }));
  if (fd.get() < 0) return errno;
  struct stat before {};
  if (fstat(fd.get(), &before) != 0) return errno;
  if (S_ISDIR(before.st_mode)) return EISDIR;
  if (!S_ISREG(before.st_mode)) return EINVAL;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = RetryInterrupted([&] { return read(fd.get(), buffer, sizeof buffer); });
    if (n < 0) return errno;
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
    if (content.size() > limit) return EFBIG;
  }
  if (state != nullptr) {
    struct stat after {};
    if (fstat(fd.get(), &after) != 0) return errno;
    // A write while velm read: what it read may be half of each text.
    if (after.st_size != before.st_size || after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
        after.st_mtim.tv_nsec != before.st_mtim.tv_nsec ||
        static_cast<std::size_t>(after.st_size) != content.size()) {
      return EAGAIN;
    }
    *state = StateOfRead(after, content);
  }
  return 0;
}

// Makes the folders of a path that are not there yet; returns the errno
// value of a failure, or 0.
int MakeFolders(const std::filesystem::path& folder) {
  std::filesystem::path made;
  for (const std::filesystem::path& part : folder) {
    made /= part;
    if (mkdir(made.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

// One run's notes: the files waiting to be put in place and what was left.
class NotesWriter {
 public:
  NotesWriter(const Options& options, std::optional<NoteTemplate> note_template)
      : options_(options), template_(std::move(note_template)) {}

  using EventsOfDate = std::function<std::optional<std::string>(std::string_view date)>;

  // Writes the note name as make gives it, when it is missing; with
  // --update rewrites the marked parts of one that is there with the lines
  // events gives. Returns the report of a failure, or the empty text.
  std::string Write(const std::string& name, const std::function<NoteParts()>& make,
                    const EventsOfDate& events);

  // Puts the notes written so far in place; returns the report of a
  // failure, or the empty text.
  std::string Commit();
  long left() const { return left_; }

 private:
  std::string Update(const std::string& name, const EventsOfDate& events);
  // Writes text as the note name: a new note (old is null), or the new
  // text of the note read as old.
  std::string Put(const std::string& name, std::string_view text, const ReadState* old);

  const Options& options_;
  std::optional<NoteTemplate> template_;
  PendingFiles pending_;
  std::filesystem::path folder_;  // the folder of the last note, made
  bool folder_made_ = false;
  long left_ = 0;
};

std::string NotesWriter::Write(const std::string& name, const std::function<NoteParts()>& make,
                               const EventsOfDate& events) {
  const std::filesystem::path folder = std::filesystem::path(name).parent_path();
  if (!folder.empty() && (!folder_made_ || folder != folder_)) {
    if (const int error = MakeFolders(folder); error != 0) return name + ": " + ErrorReason(error);
    folder_ = folder;
    folder_made_ = true;
  }
  struct stat status {};
  if (lstat(name.c_str(), &status) == 0) {
    if (options_.update) return Update(name, events);
    ++left_;
    return {};
  }
  const NoteParts parts = make();
  const NoteStyle& style = options_.notes;
  return Put(name, template_ ? template_->Fill(parts) : LaidOutNote(parts, style), nullptr);
}

std::string NotesWriter::Commit() {
  const PendingFiles::Failure failure = pending_.Commit();
  for (const PendingFiles::LeftOut& note : pending_.TakeLeftOut()) {
    // Another run or the user wrote the note meanwhile: theirs stays.
    if (note.changed)
      ReportError(note.name + ": " + Translate("changed while velm ran: left as it is"));
    ++left_;
  }
  return failure.error != 0 ? failure.name + ": " + ErrorReason(failure.error) : std::string();
}

std::string NotesWriter::Update(const std::string& name, const EventsOfDate& events) {
  std::string note;
  ReadState read;
  if (const int error = ReadRegularFile(name, kLargestNote, note, &read); error != 0) {
    struct stat status {};
    std::string why;
    if (error == EISDIR || error == EINVAL) {
      why = Translate("not a regular file: left as it is");
    } else if (error == EAGAIN) {
      why = Translate("changed while velm ran: left as it is");
    } else if ((error == ENOENT || error == ELOOP) && lstat(name.c_str(), &status) == 0 &&
               S_ISLNK(status.st_mode)) {
      // A link that leads nowhere is not followed to make a file there.
      why = Translate("a symbolic link to no file: left as it is");
    } else {
      return name + ": " + ErrorReason(error);
    }
    ReportError(name + ": " + why);
    ++left_;
    return {};
  }
  RewrittenNote rewritten = RewriteMarkedEvents(note, options_.notes.format, events);
  switch (rewritten.outcome) {
    case RewrittenNote::Outcome::kUnchanged:
      ++left_;
      return {};
    case RewrittenNote::Outcome::kUnmarked:
      ReportError(name + ": " +
                  Translate("the marks around velm's events are gone or changed: left as it is"));
      ++left_;
      return {};
    case RewrittenNote::Outcome::kChanged:
      break;
  }
  return Put(name, rewritten.text, &read);
}

std::string NotesWriter::Put(const std::string& name, std::string_view text, const ReadState* old) {
  if (pending_.Full()) {
    if (std::string failure = Commit(); !failure.empty()) return failure;
  }
  const bool replace = old != nullptr;
  OutputFile file;
  // A new note never replaces a file that appears meanwhile, nor new text
  // a note that changed since it was read.
  if (const OpenFault fault = file.Open(name, !replace); fault.error != 0) {
    if (fault.error == EEXIST && !replace) {
      ++left_;
      return {};
    }
    std::string line = name + ": " + ErrorReason(fault.error);
    if (!fault.folder.empty()) {
      line += " " + Translate("(the temporary file needs write permission on the folder %s)",
                              {Quote(fault.folder)});
    }
    return line;
  }
  const bool written = WriteAll(file.fd(), text);
  int error = written ? 0 : errno;
  if (close(file.fd()) != 0 && errno != EINTR && error == 0) error = errno;
  if (error != 0) {
    file.Abandon();
    return name + ": " + ErrorReason(error);
  }
  Yield yield;
  yield.to_new = !replace;
  if (replace) yield.unless_changed = *old;
  file.Finish(pending_, name, std::move(yield));
  return {};
}

// The notes of one run: its days, and the weeks whose Thursdays are among
// them.
struct RunDays {
  std::int64_t first = 0;  // day numbers, inclusive
  std::int64_t last = 0;
  bool HasWeekOf(std::int64_t day) const {
    const std::int64_t thursday = ThursdayOf(day);
    return thursday >= first && thursday <= last;
  }
};

class NotesRun {
 public:
  NotesRun(const Options& options, std::optional<NoteTemplate> note_template)
      : options_(options), days_(options.page), writer_(options, std::move(note_template)) {
    const CalendarMonth last = MonthAtIndex(options.first + options.months - 1);
    run_.first = DaysFromCivil(options.first_year, options.first_month, 1);
    run_.last = DaysFromCivil(last.year, last.month, DaysInCivilMonth(last.year, last.month));
  }

  // Writes the notes; returns the exit status.
  int Run();

 private:
  std::string DayName(std::int64_t day) {
    const NoteDay d = days_.Day(day);
    return DayNoteName(options_.day_notes, *d.day, d.month, d.year);
  }
  std::string WeekName(std::int64_t day) {
    const NoteDay d = days_.Day(ThursdayOf(day));
    return WeekNoteName(options_.week_notes, d.day->iso_year, d.day->iso_week);
  }
  std::string WriteDay(std::int64_t day);
  std::string WriteWeek(std::int64_t monday);
  NotesWriter::EventsOfDate EventsOf(std::vector<NoteDay> days, int org_level);

  const Options& options_;
  NoteDays days_;
  NotesWriter writer_;
  RunDays run_;
};

NotesWriter::EventsOfDate NotesRun::EventsOf(std::vector<NoteDay> days, int org_level) {
  return [this, days, org_level](std::string_view date) -> std::optional<std::string> {
    for (const NoteDay& d : days) {
      if (NoteDate(d.year, d.month, d.day->day) == date) {
        return EventLines(d, options_.notes.format, org_level, days_.names());
      }
    }
    return std::nullopt;
  };
}

std::string NotesRun::WriteDay(std::int64_t day) {
  const std::string name = DayName(day);
  const auto make = [&] {
    DayNote note;
    // The neighbours first: their pages may push out others, never the
    // day's own month, asked for last.
    if (day > run_.first || Exists(DayName(day - 1))) {
      const NoteDay before = days_.Day(day - 1);
      note.previous =
          LinkTo(name, DayName(day - 1), NoteDate(before.year, before.month, before.day->day));
    }
    if (day < run_.last || Exists(DayName(day + 1))) {
      const NoteDay after = days_.Day(day + 1);
      note.next = LinkTo(name, DayName(day + 1), NoteDate(after.year, after.month, after.day->day));
    }
    if (!options_.week_notes.empty()) {
      const std::string week = WeekName(day);
      if (run_.HasWeekOf(day) || Exists(week)) {
        const NoteDay d = days_.Day(day);
        note.week = LinkTo(name, week, IsoWeekName(d.day->iso_year, d.day->iso_week));
      }
    }
    note.day = days_.Day(day);
    note.names = &days_.names();
    return DayNoteParts(note, options_.notes);
  };
  return writer_.Write(name, make, EventsOf({days_.Day(day)}, 1));
}

std::string NotesRun::WriteWeek(std::int64_t monday) {
  const std::string name = WeekName(monday);
  const auto week_days = [&] {
    std::vector<NoteDay> days;
    for (int i = 0; i < 7; ++i) days.push_back(days_.Day(monday + i));
    return days;
  };
  const auto make = [&] {
    WeekNote note;
    const auto neighbour = [&](std::int64_t other) -> std::optional<NoteLink> {
      const std::string other_name = WeekName(other);
      if (!run_.HasWeekOf(other) && !Exists(other_name)) return std::nullopt;
      const NoteDay thursday = days_.Day(ThursdayOf(other));
      return LinkTo(name, other_name, IsoWeekName(thursday.day->iso_year, thursday.day->iso_week));
    };
    note.previous = neighbour(monday - 7);
    note.next = neighbour(monday + 7);
    const std::vector<NoteDay> days = week_days();
    for (std::size_t i = 0; i < 7; ++i) {
      note.days[i] = days[i];
      const std::int64_t day = monday + static_cast<std::int64_t>(i);
      if (!options_.day_notes.empty() &&
          ((day >= run_.first && day <= run_.last) || Exists(DayName(day)))) {
        // The day's own page again, after DayName's.
        const std::string day_name = DayName(day);
        note.days[i] = days_.Day(day);
        note.days[i].note = LinkTo(
            name, day_name, NoteDate(note.days[i].year, note.days[i].month, note.days[i].day->day));
      }
    }
    const NoteDay thursday = note.days[3];
    note.iso_year = thursday.day->iso_year;
    note.week = thursday.day->iso_week;
    note.names = &days_.names();
    note.words = options_.page.words;
    note.body = options_.page.body;
    return WeekNoteParts(note, options_.notes);
  };
  return writer_.Write(name, make, EventsOf(week_days(), 2));
}

int NotesRun::Run() {
  std::string failure;
  if (!options_.day_notes.empty()) {
    for (std::int64_t day = run_.first; failure.empty() && day <= run_.last; ++day) {
      failure = WriteDay(day);
    }
  }
  if (!options_.week_notes.empty()) {
    // The Monday before the first Thursday of the run.
    const std::int64_t thursday = run_.first + ((4 - WeekdayOf(run_.first)) % 7 + 7) % 7;
    for (std::int64_t monday = thursday - 3; failure.empty() && monday + 3 <= run_.last;
         monday += 7) {
      failure = WriteWeek(monday);
    }
  }
  // The notes complete before a failure are put in place, then it is
  // reported.
  if (const std::string commit = writer_.Commit(); !commit.empty()) {
    ReportError(commit);
    return 1;
  }
  if (!failure.empty()) {
    ReportError(failure);
    return 1;
  }
  if (writer_.left() > 0) {
    ReportError(
        Translate("notes already there, left as they were: %s", {std::to_string(writer_.left())}));
  }
  return 0;
}

}  // namespace

int RunNotes(const Options& options) {
  InstallOutputSignals();
  std::optional<NoteTemplate> note_template;
  if (!options.note_template.empty()) {
    std::string text;
    if (const int error = ReadRegularFile(options.note_template, kLargestTemplate, text);
        error != 0) {
      // A FIFO or a device could hold velm up, or never end: a template
      // is a file.
      ReportError(options.note_template + ": " +
                  (error == EINVAL ? Translate("not a regular file") : ErrorReason(error)));
      return 1;
    }
    try {
      note_template = NoteTemplate::Parse(text);
    } catch (const BadNoteTemplate& e) {
      ReportError(Translate("the template %s: %s", {Quote(options.note_template), e.what()}) +
                  "\n" + UsageLine());
      return 2;
    }
  }
  NotesRun run(options, std::move(note_template));
  return run.Run();
}

}  // namespace velm
