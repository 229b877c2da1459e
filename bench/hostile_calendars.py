#!/usr/bin/env python3
"""Writes the hostile calendars of bench/hostile_calendars.sh into a folder.

    hostile_calendars.py FOLDER

Each case is one file FOLDER/NAME.ics (and what it points at), and one line
of FOLDER/cases.tsv: the name, the velm arguments after --events=FILE (the
text "dialogue" for a run of the dialogue instead), and what the file is.
The output is the same each time but for the paths of the folder.
"""

import os
import struct
import sys


def calendar(*lines):
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velm bench//EN\r\n" +
            "".join(line + "\r\n" for line in lines) + "END:VCALENDAR\r\n").encode()


def event(*lines, start="DTSTART:20260115T100000Z", summary="SUMMARY:Hostile"):
    return ["BEGIN:VEVENT", "UID:hostile@velm", start, summary, *lines, "END:VEVENT"]


def crafted_zone():
    """A 220-byte zone file whose transitions name types it does not have."""
    header = b"TZif\0" + b"\0" * 15 + struct.pack(">6l", 0, 0, 0, 10, 0, 0)
    return header + b"\x7f" * (220 - len(header))


def exdate_line(megabytes):
    day, items = 0, []
    size = 0
    while size < megabytes << 20:
        item = f"{1970 + day // 336:04d}{day // 28 % 12 + 1:02d}{day % 28 + 1:02d}T100000Z"
        items.append(item)
        size += len(item) + 1
        day += 1
    return "EXDATE:" + ",".join(items)


def exdate_lines(megabytes):
    lines, size, second = [], 0, 0
    while size < megabytes << 20:
        line = (f"EXDATE:2026{second // 2419200 % 12 + 1:02d}{second // 86400 % 28 + 1:02d}"
                f"T{second // 3600 % 24:02d}{second // 60 % 60:02d}{second % 60:02d}Z")
        lines.append(line)
        size += len(line) + 2
        second += 61
    return lines


def folded(name, length, width=74):
    text = "".join(chr(ord("a") + i % 26) for i in range(length))
    return name + ":" + "\r\n ".join(text[i:i + width] for i in range(0, length, width))


def busy_zone(tzid):
    """A VTIMEZONE whose two observances take turns every day from 1601 on."""
    rule = "RRULE:FREQ=YEARLY;BYDAY=MO,TU,WE,TH,FR,SA,SU"
    return ["BEGIN:VTIMEZONE", f"TZID:{tzid}",
            "BEGIN:STANDARD", "DTSTART:16010101T000000", "TZOFFSETFROM:+0100",
            "TZOFFSETTO:+0000", rule, "END:STANDARD",
            "BEGIN:DAYLIGHT", "DTSTART:16010101T120000", "TZOFFSETFROM:+0000",
            "TZOFFSETTO:+0100", rule, "END:DAYLIGHT", "END:VTIMEZONE"]


def cases(folder):
    passwd = "../../../../etc/passwd"
    inside = "../../.." + os.path.abspath(folder)
    yield ("tzid_passwd", "1 2026", "a TZID naming /etc/passwd",
           calendar(*event(start=f"DTSTART;TZID={passwd}:20260115T100000")))
    yield ("tzid_fifo", "1 2026", "a TZID naming a FIFO",
           calendar(*event(start=f"DTSTART;TZID={inside}/fifo:20260115T100000")))
    yield ("tzid_crafted_zone", "1 2026", "a TZID naming a crafted 220-byte zone file",
           calendar(*event(start=f"DTSTART;TZID={inside}/zone:20260115T100000")))
    nested = ["BEGIN:VTIMEZONE", "TZID:Deep"] + ["BEGIN:X"] * 300_000 + ["END:X"] * 300_000 + [
        "END:VTIMEZONE"]
    yield ("nesting", "1 2026", "300,000 components nested in a VTIMEZONE", calendar(*nested))
    yield ("nesting_dialogue", "dialogue", "the same, in the dialogue", calendar(*nested))
    yield ("folded_summary", "1 2026", "a SUMMARY folded over 210,000 lines",
           calendar(*event(summary=folded("SUMMARY", 210_000 * 74))))
    yield ("folded_summary_outside", "3 2026", "the same, outside the month shown",
           calendar(*event(summary=folded("SUMMARY", 210_000 * 74))))
    yield ("exdate_line", "1 2026", "one 17 MB EXDATE line",
           calendar(*event("RRULE:FREQ=DAILY", exdate_line(17))))
    yield ("long_summary_pdf", "--format=pdf 1 2026", "a 256,000-character summary, in the PDF",
           calendar(*event(summary="SUMMARY:" + "w" * 256_000)))
    yield ("exdates_25mb", "1 2026", "25 MB of EXDATE lines",
           calendar(*event("RRULE:FREQ=HOURLY", *exdate_lines(25))))
    yield ("impossible_time", "1 2026", "DTSTART:2027062T9999999",
           calendar(*event(start="DTSTART:2027062T9999999")))
    yield ("cr_only", "1 2026", "lines ended by CR alone",
           calendar(*event()).replace(b"\r\n", b"\r"))
    yield ("bidi_org", "--format=org 1 2026", "a U+202E in a summary, in org",
           calendar(*event(summary="SUMMARY:\u202eevil")))
    never = "RRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30"
    yield ("never_minutely", "1 2026", "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30, a month",
           calendar(*event(never, start="DTSTART:20251201T000000")))
    yield ("never_minutely_year", "2026", "the same, a year",
           calendar(*event(never, start="DTSTART:20251201T000000")))
    yield ("never_secondly", "1 2026", "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30",
           calendar(*event("RRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30",
                           start="DTSTART:20251201T000000")))
    yield ("counted_seconds", "1 2026", "FREQ=SECONDLY;COUNT=100000;BYHOUR=3;... from 2000",
           calendar(*event("RRULE:FREQ=SECONDLY;COUNT=100000;BYHOUR=3;BYMINUTE=0,1,2",
                           start="DTSTART:20000101T000000")))
    yield ("zone_byday", "1 2026", "a 459-byte VTIMEZONE changing its clocks every day",
           calendar(*busy_zone("Busy"), *event(start="DTSTART;TZID=Busy:20260110T100000")))
    yield ("zones_byday_100", "1 2026", "100 of them, an event in each",
           calendar(*[line for i in range(100) for line in
                      busy_zone(f"Busy{i}") + event(start=f"DTSTART;TZID=Busy{i}:20260110T100000")]))
    dense = [line for i in range(1000) for line in
             ["BEGIN:VEVENT", f"UID:dense-{i}@velm", "DTSTART:20250101T000000Z",
              "RRULE:FREQ=MINUTELY;INTERVAL=5", f"SUMMARY:Dense {i}", "END:VEVENT"]]
    yield ("dense_1000", "1 2026", "1,000 events FREQ=MINUTELY;INTERVAL=5", calendar(*dense))
    yield ("dense_1000_pdf", "--format=pdf 1 2026", "the same, in the PDF", calendar(*dense))
    yield ("dense_1000_year", "2026", "the same, a year", calendar(*dense))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "zone"), "wb") as f:
        f.write(crafted_zone())
    fifo = os.path.join(folder, "fifo")
    if not os.path.exists(fifo):
        os.mkfifo(fifo)
    with open(os.path.join(folder, "cases.tsv"), "w", encoding="utf-8") as table:
        for name, arguments, what, data in cases(folder):
            with open(os.path.join(folder, name + ".ics"), "wb") as f:
                f.write(data)
            table.write(f"{name}\t{arguments}\t{what}\n")


if __name__ == "__main__":
    main()
