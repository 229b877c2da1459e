#!/usr/bin/env python3
"""Checks that the folders of src/ include one another downward only.

The folders are layers, highest first:

    cli > flow > pdf > document > events > language > field_editor > calendar > output > console
    > numbers > modules > host > errors

A file may include files of its own folder and of any folder below it;
src/main.cpp, which sits above every layer, may include anything. The check
reads every #include "..." of src/, prints each folder-to-folder edge with its
number of includes, and exits with status 1 when an edge points upward, a
file lies in a folder outside the list, or an include names no file of src/.

    include_layers.py [--src DIR]     check a source tree (default: ../src)
    include_layers.py --self-check    check the checker on small made-up trees
"""

import argparse
import collections
import os
import re
import sys
import tempfile

LAYERS = ["cli", "flow", "pdf", "document", "events", "language", "field_editor", "calendar",
          "output", "console", "numbers", "modules", "host", "errors"]
RANK = {name: i for i, name in enumerate(LAYERS)}  # 0 is the highest layer
TOP = "main.cpp"  # src/main.cpp: may include anything

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def source_files(src):
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(folder, name), src)


def folder_of(relative):
    """The layer of a file of src/: its first folder, or TOP for src/main.cpp."""
    parts = relative.split(os.sep)
    if len(parts) > 1:
        return parts[0]
    return TOP if relative == TOP else "(the top of src/)"


def resolve(src, includer, target):
    """The file of src/ an include names: relative to src/, else to the includer's folder."""
    for base in (src, os.path.join(src, os.path.dirname(includer))):
        candidate = os.path.normpath(os.path.join(base, target))
        if os.path.isfile(candidate):
            return os.path.relpath(candidate, src)
    return None


def check(src, out):
    """Prints the edges and the faults of the tree at src; returns the number of faults."""
    edges = collections.Counter()
    upward = collections.defaultdict(list)
    faults = []
    for relative in source_files(src):
        here = folder_of(relative)
        if here != TOP and here not in RANK:
            faults.append(f"{relative}: folder '{here}' is not one of the layers")
            continue
        with open(os.path.join(src, relative), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(src, relative, m.group(1))
                if target is None:
                    faults.append(f"{relative}:{number}: \"{m.group(1)}\" names no file of src/")
                    continue
                there = folder_of(target)
                if there not in RANK:
                    faults.append(f"{relative}:{number}: \"{m.group(1)}\" is outside the layers")
                    continue
                if there == here:
                    continue
                edges[(here, there)] += 1
                if here != TOP and RANK[there] < RANK[here]:
                    upward[(here, there)].append(f"{relative}:{number}")

    def order(edge):
        return (-1 if edge[0] == TOP else RANK[edge[0]], RANK[edge[1]])

    print("include edges between folders (includer -> included: includes):", file=out)
    for edge in sorted(edges, key=order):
        mark = "  UPWARD" if edge in upward else ""
        print(f"  {edge[0]} -> {edge[1]}: {edges[edge]}{mark}", file=out)
    for edge in sorted(upward, key=order):
        faults.append(f"upward edge {edge[0]} -> {edge[1]} ({edge[1]} is above {edge[0]}): "
                      + ", ".join(upward[edge]))
    for fault in faults:
        print("FAULT: " + fault, file=out)
    print(f"{len(edges)} edges, {len(upward)} upward, {len(faults)} faults; "
          f"layers {' > '.join(LAYERS)}", file=out)
    return len(faults)


def self_check():
    """Runs the check on made-up trees whose verdicts are known; returns 0 when all agree."""
    cases = [
        ("downward edges, same-folder includes and main.cpp above all", {
            "errors/errors.h": "",
            "numbers/numbers.h": '#include "errors/errors.h"\n',
            "console/screen.h": '#include "numbers/numbers.h"\n',
            "console/screen.cpp": '#include "screen.h"\n#include "console/screen.h"\n',
            "flow/run.cpp": '#include "console/screen.h"\n#include "errors/errors.h"\n',
            "cli/options.cpp": '#include "flow/run.cpp"\n',
            "main.cpp": '#include "cli/options.cpp"\n#include "errors/errors.h"\n',
        }, 0, []),
        ("one layer up", {
            "numbers/numbers.h": "",
            "errors/errors.h": '  #  include "numbers/numbers.h"\n',
        }, 1, ["errors -> numbers", "errors/errors.h:1"]),
        ("far up, beside a downward edge", {
            "cli/options.h": "",
            "errors/errors.h": "",
            "console/keys.cpp": '#include "errors/errors.h"\n\n#include "cli/options.h"\n',
        }, 1, ["console -> cli", "console/keys.cpp:3"]),
        ("a folder outside the layers", {
            "errors/errors.h": "",
            "gadgets/thing.cpp": '#include "errors/errors.h"\n',
        }, 1, ["'gadgets'"]),
        ("an include of no file", {
            "flow/run.cpp": '#include "flow/missing.h"\n',
        }, 1, ["flow/missing.h"]),
    ]
    failed = 0
    for title, files, want_faults, want_texts in cases:
        with tempfile.TemporaryDirectory() as root:
            for name, text in files.items():
                path = os.path.join(root, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            report = _Collect()
            faults = check(root, report)
        missing = [t for t in want_texts if t not in report.text]
        if faults != want_faults or missing:
            failed += 1
            print(f"self-check '{title}': {faults} faults (want {want_faults}), "
                  f"missing {missing}\n{report.text}")
    print(f"self-check: {len(cases) - failed} of {len(cases)} trees judged as expected")
    return 1 if failed else 0


class _Collect:
    def __init__(self):
        self.text = ""

    def write(self, s):
        self.text += s


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", default=os.path.join(here, os.pardir, "src"))
    parser.add_argument("--self-check", action="store_true")
    args = parser.parse_args()
    if args.self_check:
        return self_check()
    return 1 if check(os.path.normpath(args.src), sys.stdout) else 0


if __name__ == "__main__":
    sys.exit(main())
