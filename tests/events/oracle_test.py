#!/usr/bin/python3
"""Holds velm-events.so's occurrences against Python's recurring-ical-events.

For every calendar of tests/events/oracle/ and every zone below, the
occurrences velm's module gives over 2028 (a leap year) must be the ones
recurring-ical-events (on python3-icalendar, Debian's) lists, each shown in
the zone: same start, same end, same summary.

    oracle_test.py --tool events_dump_tool --modules build/lib/velm --fixtures DIR

Without the Python packages the test is skipped (status 77) saying so;
under CI=true it fails instead.
"""

import argparse
import datetime
import os
import subprocess
import sys

# Etc/GMT+12 (UTC-12) and Pacific/Kiritimati (UTC+14) are the widest apart.
ZONES = ["UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata", "Australia/Adelaide",
         "Etc/GMT+12"]
FIRST = datetime.date(2028, 1, 1)
LAST = datetime.date(2028, 12, 31)


def missing(what):
    if os.environ.get("CI") == "true":
        print(f"FAIL: {what} is missing (scripts/install-deps test)")
        sys.exit(1)
    print(f"SKIP: {what} is missing (scripts/install-deps test installs it)")
    sys.exit(77)


try:
    import icalendar  # noqa: F401
    import recurring_ical_events
    from zoneinfo import ZoneInfo
except ImportError as e:
    missing(f"python3-recurring-ical-events ({e})")


def stamp(value):
    return value.strftime("%Y-%m-%dT%H:%M:%S")


def shown(value, zone):
    """An occurrence's time as the zone's clock shows it."""
    if isinstance(value, datetime.datetime):
        if value.tzinfo is not None:
            value = value.astimezone(zone).replace(tzinfo=None)
        return value, False
    return datetime.datetime(value.year, value.month, value.day), True


def oracle(path, zone_name):
    zone = ZoneInfo(zone_name)
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    # Two days more on either side: the zones' offsets move occurrences by
    # up to a day, and the clip to 2028 is made in the shown zone below.
    found = recurring_ical_events.of(calendar).between(
        FIRST - datetime.timedelta(days=2), LAST + datetime.timedelta(days=3))
    lines = set()
    first = datetime.datetime.combine(FIRST, datetime.time())
    end = datetime.datetime.combine(LAST + datetime.timedelta(days=1), datetime.time())
    for event in found:
        if str(event.get("STATUS", "")).upper() == "CANCELLED":
            continue
        start, all_day = shown(event["DTSTART"].dt, zone)
        if "DTEND" in event:
            stop, _ = shown(event["DTEND"].dt, zone)
        elif "DURATION" in event:
            stop, _ = shown(event["DTSTART"].dt + event["DURATION"].dt, zone)
        else:
            stop = start + datetime.timedelta(days=1) if all_day else start
        stop = max(stop, start)
        # A date without an end lasts one day (RFC 5545, 3.6.1); the oracle
        # gives such an occurrence its start as its end.
        if all_day and stop == start:
            stop = start + datetime.timedelta(days=1)
        if not (start < end and (stop > first or (stop == start and start >= first))):
            continue
        summary = str(event.get("SUMMARY", ""))
        location = str(event.get("LOCATION", ""))
        lines.add(f"{stamp(start)} {stamp(stop)} {'day' if all_day else 'timed'} "
                  f"{summary}|{location}")
    return lines


def velm(tool, modules, path, zone_name):
    run = subprocess.run([tool, modules, FIRST.isoformat(), LAST.isoformat(), path],
                         capture_output=True, text=True, env=dict(os.environ, TZ=zone_name),
                         check=False)
    if run.returncode != 0:
        raise RuntimeError(f"{path} in {zone_name}: {run.stderr.strip()}")
    return set(run.stdout.splitlines())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--modules", required=True)
    parser.add_argument("--fixtures", required=True)
    args = parser.parse_args()
    faults = 0
    checked = 0
    for name in sorted(os.listdir(args.fixtures)):
        if not name.endswith(".ics"):
            continue
        path = os.path.join(args.fixtures, name)
        for zone in ZONES:
            want = oracle(path, zone)
            got = velm(args.tool, args.modules, path, zone)
            checked += len(want)
            if not want:
                print(f"FAIL: {name} in {zone}: the oracle lists nothing; the row checks nothing")
                faults += 1
            if got != want:
                faults += 1
                print(f"FAIL: {name} in {zone}")
                for line in sorted(want - got):
                    print(f"  only recurring-ical-events: {line}")
                for line in sorted(got - want):
                    print(f"  only velm:                  {line}")
    print(f"{checked} occurrences compared, {faults} calendars differ")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
