#!/usr/bin/python3
"""Times that the clocks skip or show twice, as velm's pages show them.

An instance at a wall-clock time its zone skips (the hour the clocks are set
forward over) is read with the offset before the change; one the zone shows
twice (the hour they are set back over) is the first of the two. The oracle
is Python's own: dateutil's rrule lists each event's wall-clock starts,
zoneinfo (fold=0 reads both cases so) places them, and each is shown in the
zones below as velm's markdown pages of 2028 list it ("- HH:MM–HH:MM
Summary" under its day). The fixtures keep every instance inside one day in
these zones.

    dst_oracle_test.py --velm build/default/velm --fixtures DIR

Without the Python packages the test is skipped (status 77) saying so;
under CI=true it fails instead.
"""

import argparse
import collections
import datetime
import os
import re
import subprocess
import sys

ZONES = ["UTC", "America/New_York", "Europe/Berlin", "Asia/Kolkata"]
YEAR = 2028


def missing(what):
    if os.environ.get("CI") == "true":
        print(f"FAIL: {what} is missing (scripts/install-deps test)")
        sys.exit(1)
    print(f"SKIP: {what} is missing (scripts/install-deps test installs it)")
    sys.exit(77)


try:
    import icalendar
    from dateutil import rrule
    from zoneinfo import ZoneInfo
except ImportError as e:
    missing(f"python3-icalendar or python3-dateutil ({e})")


def wall(prop):
    """The wall-clock time of a property, without its zone, and the zone's name."""
    value = prop.dt
    zone = prop.params.get("TZID") or ("UTC" if value.tzinfo is not None else None)
    return value.replace(tzinfo=None), zone


def placed(value, zone):
    """The UTC time of a wall-clock time in the zone (fold=0: the first of two,
    a skipped one by the offset before the change). Through UTC, as
    astimezone() into the same zone would return the skipped time as it is."""
    return value.replace(tzinfo=ZoneInfo(zone), fold=0).astimezone(datetime.timezone.utc)


def oracle(path, zone_name):
    shown_zone = ZoneInfo(zone_name)
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    days = collections.defaultdict(set)
    for event in calendar.walk("VEVENT"):
        start, zone = wall(event["DTSTART"])
        if "DTEND" in event:
            end, _ = wall(event["DTEND"])
            length = end - start
        else:
            length = event["DURATION"].dt
        starts = [start]
        if "RRULE" in event:
            rule = event["RRULE"].to_ical().decode()
            starts = list(rrule.rrulestr(rule, dtstart=start, ignoretz=True))
        for begin in starts:
            first = placed(begin, zone).astimezone(shown_zone)
            last = placed(begin + length, zone).astimezone(shown_zone)
            if first.year != YEAR:
                continue
            if first.date() != last.date():
                raise SystemExit(f"FAIL: {path}: an instance crosses midnight in {zone_name}")
            days[first.date().isoformat()].add(
                f"{first:%H:%M}–{last:%H:%M} {event['SUMMARY']}")
    return days


HEADING = re.compile(r'^## <a id="Day-(\d{4}-\d\d-\d\d)"></a>')


def velm(program, path, zone_name):
    out = subprocess.run([program, f"--events={path}", "--format=markdown", str(YEAR)],
                         env=dict(os.environ, TZ=zone_name), check=True, capture_output=True,
                         text=True, stdin=subprocess.DEVNULL, timeout=120).stdout
    days = collections.defaultdict(set)
    day = None
    for line in out.splitlines():
        heading = HEADING.match(line)
        if heading:
            day = heading.group(1)
        elif day and line.startswith("- "):
            days[day].add(line[2:])
    return days


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velm", required=True)
    parser.add_argument("--fixtures", required=True)
    args = parser.parse_args()
    faults = 0
    compared = 0
    for name in sorted(os.listdir(args.fixtures)):
        if not name.endswith(".ics"):
            continue
        path = os.path.join(args.fixtures, name)
        for zone in ZONES:
            want = oracle(path, zone)
            got = velm(args.velm, path, zone)
            compared += sum(len(lines) for lines in want.values())
            for day in sorted(set(want) | set(got)):
                if want.get(day, set()) != got.get(day, set()):
                    faults += 1
                    print(f"FAIL: {name} in {zone} on {day}")
                    for line in sorted(want.get(day, set()) - got.get(day, set())):
                        print(f"  only the oracle: {line}")
                    for line in sorted(got.get(day, set()) - want.get(day, set())):
                        print(f"  only velm:       {line}")
    print(f"{compared} occurrences compared, {faults} days differ")
    return 1 if faults or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
