#!/usr/bin/python3
"""Reads a folder of velm's markdown day and week notes as their readers do.

    notes_folder.py FOLDER

For every .md note under FOLDER:
  - PyYAML reads its front matter, which must be a mapping; a day note's
    date must be a date whose ISO week (Python's datetime.isocalendar) and
    English weekday the note names, a week note's start and end the Monday
    and Sunday of its week, named as the ISO calendar names it;
  - pandoc's markdown reader reads the same front matter into its metadata
    (every key PyYAML found) and gives the note's links: each relative link
    must lead, percent-decoded, to a note of the folder;
  - every wiki link [[NAME]] or [[NAME|TEXT]] must name a note of the folder
    by its file name without ".md".
A date Python's datetime cannot hold (years before 1) must be quoted text.
Prints one line per fault and exits 1 when there is one, 77 when PyYAML or
pandoc is not installed, else 0 after printing "notes N".
"""

import concurrent.futures
import datetime
import json
import os
import re
import shutil
import subprocess
import sys
import urllib.parse

WEEKDAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
WIKI = re.compile(r"\[\[([^\]|]+)(?:\|[^\]]*)?\]\]")


def missing(what):
    print(f"notes_folder.py: {what} is not installed", file=sys.stderr)
    sys.exit(77)


try:
    import yaml
except ImportError:
    missing("python3-yaml")
if shutil.which("pandoc") is None:
    missing("pandoc")


def front_matter(text):
    if not text.startswith("---\n"):
        return None
    end = text.find("\n---\n", 4)
    return None if end < 0 else text[4:end + 1]


def outside_python(value):
    """True for a date Python cannot hold, which the note writes as quoted text."""
    match = isinstance(value, str) and re.fullmatch(r"(-?\d{3,4})-\d\d-\d\d", value)
    return bool(match) and not 1 <= int(match.group(1)) <= 9999


def iso_name(day):
    year, week, _ = day.isocalendar()
    return f"{year:04d}-W{week:02d}"


def pandoc_reading(path):
    result = subprocess.run(["pandoc", "--from=markdown", "--to=json", path],
                            capture_output=True, text=True)
    if result.returncode != 0:
        return None, [], result.stderr.strip()
    document = json.loads(result.stdout)
    links = []

    def walk(node):
        if isinstance(node, dict):
            if node.get("t") == "Link":
                links.append(node["c"][2][0])
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)

    walk(document["blocks"])
    return document.get("meta", {}), links, None


def check(folder, path, names, faults):
    shown = os.path.relpath(path, folder)
    with open(path, encoding="utf-8") as note:
        text = note.read()
    block = front_matter(text)
    if block is None:
        faults.append(f"{shown}: no front matter")
        return
    try:
        data = yaml.safe_load(block)
    except yaml.YAMLError as error:
        faults.append(f"{shown}: YAML: {error}")
        return
    if not isinstance(data, dict):
        faults.append(f"{shown}: the front matter is no mapping")
        return
    if "date" in data:
        day = data["date"]
        if outside_python(day):
            pass
        elif not isinstance(day, datetime.date):
            faults.append(f"{shown}: date {day!r} is no date")
        else:
            if data.get("week") != iso_name(day):
                faults.append(f"{shown}: week {data.get('week')!r}, ISO says {iso_name(day)}")
            if data.get("weekday") != WEEKDAYS[day.weekday()]:
                faults.append(f"{shown}: weekday {data.get('weekday')!r} for {day}")
    elif "week" in data:
        start, end = data.get("start"), data.get("end")
        if outside_python(start) or outside_python(end):
            pass
        elif not isinstance(start, datetime.date) or not isinstance(end, datetime.date):
            faults.append(f"{shown}: start {start!r} or end {end!r} is no date")
        elif (start.isocalendar()[2] != 1 or end - start != datetime.timedelta(days=6) or
              data["week"] != iso_name(start)):
            faults.append(f"{shown}: week {data['week']!r} from {start} to {end}")
    else:
        faults.append(f"{shown}: neither date nor week in the front matter")
    meta, links, error = pandoc_reading(path)
    if error is not None:
        faults.append(f"{shown}: pandoc: {error}")
        return
    for key in data:
        if key not in meta:
            faults.append(f"{shown}: pandoc's metadata lacks {key}")
    base = os.path.dirname(path)
    for target in links:
        if re.match(r"^[a-z][a-z0-9+.-]*:", target):
            continue  # a URL of an event's text
        resolved = os.path.normpath(os.path.join(base, urllib.parse.unquote(target)))
        if not os.path.isfile(resolved):
            faults.append(f"{shown}: the link {target} leads nowhere")
    for match in WIKI.finditer(text):
        if match.group(1) not in names:
            faults.append(f"{shown}: the wiki link {match.group(0)} names no note")


def main():
    folder = sys.argv[1]
    paths = []
    for root, _, files in os.walk(folder):
        paths += [os.path.join(root, name) for name in files if name.endswith(".md")]
    names = {os.path.splitext(os.path.basename(path))[0] for path in paths}
    faults = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        for _ in pool.map(lambda path: check(folder, path, names, faults), sorted(paths)):
            pass
    for fault in sorted(faults):
        print(fault)
    print(f"notes {len(paths)}")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
