#!/usr/bin/python3
"""velm's pages list the events khal lists, day by day.

Each calendar of tests/events/oracle/ is imported by khal (Debian's) into a
vdir of its own and listed day by day over 2028 (khal list); velm writes the
markdown pages of 2028 for the same file. Then all of them are imported into
one vdir, a folder of one event a file, which velm reads as --events=DIR, and
as a folder of half of its files with the other half given as files. For every day the two must name the
same events, and the ones that start that day at the same time, in UTC and in
America/New_York. khal shows a cancelled event marked as such, velm leaves
it out: those are not compared.

    khal_test.py --velm build/default/velm --fixtures DIR

Without khal the test is skipped (status 77) saying so; under CI=true it
fails instead.
"""

import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

ZONES = ["UTC", "America/New_York"]


def khal_days(fixtures, zone, work):
    """({date: [(start time or "", title)]} as khal lists them, the vdir)."""
    home = tempfile.mkdtemp(dir=work)
    vdir = os.path.join(home, "vdir")
    os.makedirs(vdir)
    os.makedirs(os.path.join(home, "config", "khal"))
    with open(os.path.join(home, "config", "khal", "config"), "w", encoding="utf-8") as f:
        f.write(f"[calendars]\n[[test]]\npath = {vdir}\n"
                "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                "longdatetimeformat = %Y-%m-%d %H:%M\n"
                f"local_timezone = {zone}\ndefault_timezone = {zone}\n")
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "data"),
               TZ=zone)
    for fixture in fixtures:
        subprocess.run(["khal", "import", "--batch", "-a", "test", fixture], env=env, check=True,
                       capture_output=True)
    listed = subprocess.run(
        ["khal", "list", "--day-format", "DAY {date}",
         "--format", "{start-date}|{start-time}|{status}|{title}", "2028-01-01", "2028-12-31"],
        env=env, check=True, capture_output=True, text=True).stdout
    days = collections.defaultdict(list)
    day = None
    for line in listed.splitlines():
        if line.startswith("DAY "):
            day = line[4:]
            continue
        start_date, start_time, status, title = line.split("|", 3)
        # khal shows a cancelled event marked; velm leaves it out.
        if "CANCELLED" in status:
            continue
        days[day].append((start_time if start_date == day else "", title))
    return days, vdir


BULLET = re.compile(r"^- (?:(\d\d:\d\d|…)(?:–(?:\d\d:\d\d|…))? )?(.*?)(?: \((.*)\))?$")


def velm_days(velm, calendars, zone):
    """{date: [(start time or "", title)]} as velm's markdown pages show them."""
    out = subprocess.run([velm, *[f"--events={c}" for c in calendars], "--format=markdown", "2028"],
                         env=dict(os.environ, TZ=zone), check=True, capture_output=True,
                         text=True).stdout
    days = collections.defaultdict(list)
    day = None
    for line in out.splitlines():
        heading = re.match(r'^## <a id="Day-(\d{4}-\d\d-\d\d)"></a>', line)
        if heading:
            day = heading.group(1)
        elif day and line.startswith("- "):
            start, title, _ = BULLET.match(line).groups()
            days[day].append((start if start and start != "…" else "", title.replace("\\", "")))
    return days


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velm", required=True)
    parser.add_argument("--fixtures", required=True)
    args = parser.parse_args()
    if shutil.which("khal") is None:
        if os.environ.get("CI") == "true":
            print("FAIL: khal is missing (scripts/install-deps test)")
            return 1
        print("SKIP: khal is missing (scripts/install-deps test installs it)")
        return 77
    faults = 0
    compared = 0

    def compare(what, zone, want, got):
        nonlocal faults, compared
        for day in sorted(set(want) | set(got)):
            compared += len(want.get(day, []))
            if sorted(want.get(day, [])) != sorted(got.get(day, [])):
                faults += 1
                print(f"FAIL: {what} in {zone} on {day}: khal {sorted(want.get(day, []))}"
                      f", velm {sorted(got.get(day, []))}")

    fixtures = [os.path.join(args.fixtures, name) for name in sorted(os.listdir(args.fixtures))
                if name.endswith(".ics")]
    with tempfile.TemporaryDirectory() as work:
        for fixture in fixtures:
            for zone in ZONES:
                want, _ = khal_days([fixture], zone, work)
                compare(os.path.basename(fixture), zone, want, velm_days(args.velm, [fixture], zone))
        for zone in ZONES:
            want, vdir = khal_days(fixtures, zone, work)
            files = sorted(os.path.join(vdir, name) for name in os.listdir(vdir))
            if len(files) <= len(fixtures):
                print(f"FAIL: khal wrote {len(files)} files for {len(fixtures)} calendars")
                faults += 1
            compare("the vdir", zone, want, velm_days(args.velm, [vdir], zone))
            half = os.path.join(work, f"half-{zone.replace('/', '-')}")
            os.makedirs(half)
            for path in files[::2]:
                shutil.copy(path, half)
            compare("half the vdir and the other half's files", zone, want,
                    velm_days(args.velm, [half, *files[1::2]], zone))
    print(f"{compared} day entries compared, {faults} days differ")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
