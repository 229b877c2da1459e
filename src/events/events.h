// The events of a run of days, as velm asks for them and the calendar module
// (velm-events.so, src/events/ical/) gives them.
//
// The boundary is plain C data: velm hands the module the files and the
// days, the module hands back each event through the callbacks of a sink,
// so that neither side frees what the other allocated and no exception or
// library type crosses it. Times are civil date-times in the shown zone
// (the request's, else the process's TZ as date(1) reads it).
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

#include "modules/module_entry.h"

namespace velm {

// The interface version velm is built with; a module of another version
// refuses to open.
inline constexpr std::uint32_t kEventsInterfaceVersion = 5;

// The most bytes a calendar input may hold: a larger one (or /dev/zero, or a
// pipe that never ends) is refused rather than read until memory runs out
// ("cal.ics: larger than 256 MiB, more than a calendar holds").
inline constexpr std::size_t kLargestCalendar = std::size_t{256} << 20;

// A civil date and time: year -999..9999 (the shown range), month 1..12,
// day 1..31, hour 0..23, minute 0..59, second 0..59.
struct CivilTime {
  std::int32_t year = 0;
  std::int32_t month = 1;
  std::int32_t day = 1;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
};

// One occurrence of an event. The end is exclusive (an all-day event of
// one day ends at 00:00 of the next day); a timed event without an end
// ends at its start.
struct EventOccurrence {
  CivilTime start;
  CivilTime end;
  std::int32_t all_day = 0;  // 1: a date without a time of day
  std::uint32_t text = 0;    // the index of its summary and location (EventsSink::add_text)
};

// Where an input is read from: the named file, or when data is not null the
// size bytes at data (named as name in messages).
struct EventsSource {
  const char* name = nullptr;
  const char* data = nullptr;
  std::size_t size = 0;
};

// The callbacks the module reports through, each given the context.
struct EventsSink {
  void* context = nullptr;
  // Takes an event's summary and location (UTF-8 as the file has it, not
  // checked) and returns the index its occurrences carry.
  std::uint32_t (*add_text)(void* context, const char* summary, std::size_t summary_size,
                            const char* location, std::size_t location_size) = nullptr;
  void (*add_occurrence)(void* context, const EventOccurrence* occurrence) = nullptr;
  // Takes one line ("cal.ics:17: ...", no "velm: ", no line end) about an
  // event that is left out; the rest is still read.
  void (*warn)(void* context, const char* text, std::size_t size) = nullptr;
  // Returns the translation of one of the module's messages (its English
  // text, as the catalogs hold it) in the language of velm's messages, or
  // null for the English; the text returned lives as long as the program.
  // Null: the messages stay English.
  const char* (*translate)(void* context, const char* message) = nullptr;
  // Returns the C library's reason for an errno value in the same language,
  // valid until the next call; null: strerror's.
  const char* (*reason)(void* context, int error) = nullptr;
};

// What is asked: the occurrences that touch the days first_day..last_day
// (day numbers, calendar/civil_days.h: days since 1970-01-01; both
// inclusive, in the shown zone) of every source. With last_day before
// first_day the sources are only read and checked.
struct EventsRequest {
  const EventsSource* sources = nullptr;
  std::size_t source_count = 0;
  std::int64_t first_day = 0;
  std::int64_t last_day = -1;
  // When not null: a record that turns nonzero when the run is asked to end
  // (a signal's handler sets it). The module looks at it as it reads and
  // places events, and on seeing it set returns 1 at once ("stopped").
  const volatile std::sig_atomic_t* stop = nullptr;
  // The shown zone: a name of the system's zone data (Europe/Berlin, UTC)
  // that the module shows the events in, as the C library reads it; null for
  // the process's own (TZ's, as date(1) reads it). The module makes it TZ
  // for the read only and puts the caller's TZ back before it returns.
  const char* time_zone = nullptr;
};

// The module's table (velm_module_events(kEventsInterfaceVersion)).
struct EventsModule {
  ModuleTableHead head;
  // Reads the sources and gives the occurrences to the sink in no set
  // order. Returns 0, or on a fault that stops the run (a file that cannot
  // be read, one that is not iCalendar, a broken line, no memory) 1 after
  // writing one line ("cal.ics:17: ...", "cal.ics: No such file or
  // directory") into error, cut to error_size - 1 bytes and ended by a NUL.
  int (*read_events)(const EventsRequest* request, const EventsSink* sink, char* error,
                     std::size_t error_size) = nullptr;
};

}  // namespace velm
