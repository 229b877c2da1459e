#include "cli/run_events.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/command_line.h"
#include "console/signals.h"
#include "errors/errors.h"
#include "language/messages.h"
#include "modules/module.h"

namespace velm {
namespace {

// Opens the calendar module; returns its error line, or the empty text.
std::string OpenEventsModule(const EventsModule*& module) {
  const OpenedTable<EventsModule> result =
      OpenModuleTable<EventsModule>("events", kEventsInterfaceVersion, kEventsPackage);
  if (result.table == nullptr) return result.error;
  module = result.table;
  return {};
}

// Reads the whole file, or up to its first NUL byte, which the reader then
// refuses; returns "FILE: reason" on failure (a file larger than any
// calendar too), or the empty text.
std::string ReadWhole(const std::string& name, std::string& content) {
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return name + ": " + ErrorReason(errno);
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      return name + ": " + ErrorReason(error);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
    if (std::memchr(buffer, '\0', static_cast<std::size_t>(n)) != nullptr) break;
    if (content.size() > kLargestCalendar) {
      close(fd);
      return name + ": " + Translate("larger than 256 MiB, more than a calendar holds");
    }
  }
  close(fd);
  return {};
}

// Moves the events out of read before sorting, so the days are worked out from the list that pages
// keeps.
void LayOut(EventsRead& read, std::int64_t first, std::int64_t last, EventPages& pages) {
  pages.events = std::move(read.events);
  pages.days = EventsByDay(pages.events, first, last);
}

}  // namespace

std::string RunEvents::ReadForDocuments(const std::vector<std::string>& files, std::int64_t first,
                                        std::int64_t last) {
  if (std::string fault = OpenEventsModule(module_); !fault.empty()) return fault;
  EventsRead read = ReadEventsWith(*module_, files, first, last, TimeZone());
  if (!read.error.empty()) return read.error;
  for (const std::string& warning : read.warnings) ReportError(warning);
  LayOut(read, first, last, pages_);
  return {};
}

std::string RunEvents::ReadForDialogue(const std::vector<std::string>& files) {
  if (std::string fault = OpenEventsModule(module_); !fault.empty()) return fault;
  from_memory_ = true;
  names_ = files;
  contents_.assign(files.size(), std::string());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (std::string fault = ReadWhole(files[i], contents_[i]); !fault.empty()) return fault;
  }
  // Last before first: the files are only read and checked.
  return ReadEventSources(*module_, Sources(), 0, -1, nullptr, TimeZone()).error;
}

// The entries borrow pointers into names_ and contents_, so neither may change while they are in
// use.
std::vector<EventsSource> RunEvents::Sources() const {
  std::vector<EventsSource> sources;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    sources.push_back({names_[i].c_str(), contents_[i].data(), contents_[i].size()});
  }
  return sources;
}

EventsLookup RunEvents::Lookup() {
  return [this](std::int64_t first, std::int64_t last) -> const EventPages& {
    if (!from_memory_) return pages_;
    // The dialogue's handlers only record an ending signal; the read looks
    // at the record as it goes, and the run ends as soon as it returns.
    EventsRead read =
        ReadEventSources(*module_, Sources(), first, last, PendingSignalRecord(), TimeZone());
    if (const int signal_number = PendingSignal(); signal_number != 0) {
      throw SignalEnding(signal_number);
    }
    left_out_.insert(left_out_.end(), read.warnings.begin(), read.warnings.end());
    if (!read.error.empty()) left_out_.push_back(read.error);
    LayOut(read, first, last, pages_);
    return pages_;
  };
}

// Prints nothing for documents, whose warnings are reported during the read.
void RunEvents::ReportLeftOut() const {
  for (const std::string& line : left_out_) ReportError(line);
}

}  // namespace velm
