// Following one recurrence rule over a window of days: libical's iterator,
// or velm's own for yearly rules with BYWEEKNO, bounded before it starts by
// the tries it would take and while it runs by the instances it gives.
#pragma once

#include <libical/ical.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "events/ical/messages.h"

namespace velm::ical {

struct ReadBudget;

// An instance more often than every five minutes, all day: a rule no page
// can show, whose occurrences would only fill memory. The same bound holds
// for what one event shows: its instances on the days shown, each counted
// on every day it covers, at most this many a day on average (several
// rules, or long instances that overlap, could fill a month's pages with
// millions of lines from a file of a few lines).
inline constexpr int kMostPerDay = 288;

// Returns the reason an event is left out for kMostPerDay.
std::string ShownTooOften(const Messages& say);

// The tries the event being placed and the whole read have left.
struct Steps {
  std::int64_t event = 0;
  std::int64_t& read;
  const ReadBudget& budget;
  bool stopped() const;
};

enum class Followed {
  kYes,
  kLeftOut,        // the rule is refused, or too costly for one event: see the fault
  kOverRead,       // the read has no tries left for it
  kOverReadLines,  // the read has no lines left for it
  kRunEnding,      // the run is asked to end
};

// The instances of a rule whose wall-clock start lies in [low, high), in
// the zone of start, added to out. Every rule is ended at high, and one that
// can seek starts at low; the tries that takes are charged to steps before
// libical takes them. Returns kLeftOut with the reason for a rule that
// cannot be placed, would make out hold more than most, or would take more
// tries than the event has left; kOverRead for one that would take more
// tries than the read has left, kOverReadLines for one that would make out
// hold more than read_most.
Followed FollowRule(icalrecurrencetype rule, const icaltimetype& start, std::int64_t low,
                    std::int64_t high, std::size_t most, std::size_t read_most, Steps& steps,
                    std::vector<icaltimetype>& out, const Messages& say, std::string& fault);

}  // namespace velm::ical
