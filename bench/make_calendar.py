#!/usr/bin/env python3
"""Writes a test calendar for bench/events.sh to standard output.

    make_calendar.py [EVENTS] [RECURRING]       default 10000 events, 1000 of them recurring
    make_calendar.py --hostile MEGABYTES        a file of that size: rules without end,
                                                huge counts, 100,000 EXDATEs, deep folding

The events spread over 2024-2027 in four zones; the recurring ones are weekly
(with EXDATEs), daily until a date, monthly on the last Friday, yearly all-day
and counted. The output is the same for the same arguments.
"""

import random
import sys

ZONES = ["Europe/Berlin", "America/New_York", "Asia/Kolkata", "UTC"]


def stamp(rng, year_from=2024, year_to=2027):
    return (f"{rng.randint(year_from, year_to):04d}{rng.randint(1, 12):02d}"
            f"{rng.randint(1, 28):02d}T{rng.randint(6, 21):02d}{rng.choice([0, 15, 30, 45]):02d}00")


def start_line(rng, value):
    zone = rng.choice(ZONES)
    return f"DTSTART:{value}Z" if zone == "UTC" else f"DTSTART;TZID={zone}:{value}"


def event(rng, number, recurring_kind=None):
    lines = ["BEGIN:VEVENT", f"UID:bench-{number}@velm", "DTSTAMP:20260101T000000Z"]
    value = stamp(rng)
    if recurring_kind == "yearly":
        lines += [f"DTSTART;VALUE=DATE:{value[:8]}", "RRULE:FREQ=YEARLY"]
    else:
        lines.append(start_line(rng, value))
        lines.append(f"DURATION:PT{rng.choice([15, 30, 45, 60, 90, 120])}M")
    if recurring_kind == "weekly":
        lines.append("RRULE:FREQ=WEEKLY;BYDAY=" + rng.choice(["MO", "TU,TH", "WE", "FR", "MO,WE,FR"]))
        for _ in range(5):
            lines.append(f"EXDATE;TZID=Europe/Berlin:{stamp(rng, 2026, 2026)}")
    elif recurring_kind == "daily":
        lines.append(f"RRULE:FREQ=DAILY;UNTIL={rng.randint(2026, 2027)}{rng.randint(1, 12):02d}01T000000Z")
    elif recurring_kind == "monthly":
        lines.append("RRULE:FREQ=MONTHLY;BYDAY=-1FR")
    elif recurring_kind == "counted":
        lines.append(f"RRULE:FREQ=WEEKLY;COUNT={rng.randint(10, 300)}")
    lines.append(f"SUMMARY:Event {number} {rng.choice(['Dentist', 'Meeting', 'Call', 'Gym', 'Lunch'])}")
    if rng.random() < 0.5:
        lines.append(f"LOCATION:Room {rng.randint(1, 400)}\\, Main St")
    lines.append("DESCRIPTION:" + "Notes about this event, long enough to be folded" * 2)
    lines.append("END:VEVENT")
    return lines


def fold(line):
    out = []
    while len(line) > 75:
        out.append(line[:75])
        line = " " + line[75:]
    out.append(line)
    return "\r\n".join(out)


def write(lines):
    sys.stdout.write("".join(fold(line) + "\r\n" for line in lines))


def main():
    rng = random.Random(2026)
    write(["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//velm bench//EN"])
    if len(sys.argv) == 3 and sys.argv[1] == "--hostile":
        size = int(sys.argv[2]) * 1000 * 1000
        write(["BEGIN:VEVENT", "UID:s", "DTSTART:19700101T000000Z", "RRULE:FREQ=SECONDLY",
               "SUMMARY:Every second", "END:VEVENT",
               "BEGIN:VEVENT", "UID:c", "DTSTART:19700101T000000Z",
               "RRULE:FREQ=SECONDLY;COUNT=2000000000", "SUMMARY:Counted seconds", "END:VEVENT",
               "BEGIN:VEVENT", "UID:m", "DTSTART:20000101T000000Z",
               "RRULE:FREQ=MINUTELY;COUNT=2000000000", "SUMMARY:Counted minutes", "END:VEVENT"])
        write(["BEGIN:VEVENT", "UID:x", "DTSTART:19700101T080000Z", "RRULE:FREQ=DAILY",
               "SUMMARY:Excluded"] + [f"EXDATE:{1970 + i // 365:04d}0101T080000Z" for i in range(100000)]
              + ["END:VEVENT"])
        # A description folded after every character.
        sys.stdout.write("BEGIN:VEVENT\r\nUID:f\r\nDTSTART:20260105T120000Z\r\nSUMMARY:Folded\r\nDESCRIPTION:")
        sys.stdout.write("a\r\n " * 200000)
        sys.stdout.write("\r\nEND:VEVENT\r\n")
        written = 8 * 1000 * 1000
        number = 0
        while written < size:
            lines = event(rng, number)
            number += 1
            text = "".join(fold(line) + "\r\n" for line in lines)
            sys.stdout.write(text)
            written += len(text)
    else:
        total = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
        recurring = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
        kinds = ["weekly"] * 4 + ["daily", "monthly", "monthly", "yearly", "yearly", "counted"]
        for number in range(total):
            write(event(rng, number, kinds[number % len(kinds)] if number < recurring else None))
    write(["END:VCALENDAR"])


if __name__ == "__main__":
    main()
