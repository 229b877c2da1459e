#!/usr/bin/env python3
"""Runs the real velm binary many times on random redirected input.

Each run gets a random byte stream on standard input (plausible answers mixed
with random bytes: CR, LF, Esc, Backspace, NUL, high bytes ...), standard
output and standard error captured, a time bound, and a fresh scratch folder
as its working directory. With standard input redirected every byte is one
key; with standard output redirected the screen text arrives there as bytes.

An independent model of the dialogue (the field editor on one-byte keys, the
number rules, the print statements with their fit rule, the calendar
document and the endings) predicts each run from its input alone, and the run
must match it:
  - a complete dialogue: exit status 0, standard output exactly as modelled,
    standard error empty, and exactly one new file, named as typed, holding
    the modelled calendar document;
  - a run-time error: exit status 1, standard output as modelled up to the
    report "\\r\\n<message> in module VELM2    at address XXXX:XXXX\\r\\n", no
    file (every error the input can cause comes before the file is opened);
  - input that ends before the dialogue is complete: exit status 1, standard
    output as modelled, standard error "velm: input ended before the
    dialogue was complete", no file.
Never a signal, a time-out, a file other than the one the name asked for, or
anything changed outside the run's folder.

The weekday of the first day comes from Python's datetime for whole months
and whole years -999..9999 (years before 1 shifted by 1200 years, a whole
number of 400-year cycles). For a fractional month or year the model does not
know it, and the run must match the model for one of the seven weekdays.

Names are generated so that no run can reach outside its folder: no input
byte is "/", "\\" or ":" (so no typed answer holds one), and a stream whose
modelled file name is ".." is not used.

  program_fuzz.py --velm build/default/velm --time 60      random runs
  program_fuzz.py --velm ... --replay fuzz/corpus/program  the saved inputs

A failing input is written to --save-failures (default: the folder
fuzz/corpus/program/ beside this script, kept as a regression input).
"""

import argparse
import concurrent.futures
import datetime
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
from decimal import Decimal, ROUND_HALF_UP, localcontext

FIELD_LENGTH = 54
NUMERIC = "-.0123456789"
ENTER, ESC, BACKSPACE = 13, 27, 8
SINGLE_BOUND = 2**128 - 2**103
MONTH_NAMES = ["January", "Febuary", "March", "April", "May", "June", "July",
               "August", "September", "October", "November", "December"]
DAY_ABBREVIATIONS = ["Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"]
HEADER = "Su    M   Tu    W   Th    F   Sa"
INPUT_ENDED = b"velm: input ended before the dialogue was complete"
REPORT = re.compile(rb"\r\n([A-Za-z/ -]+) in module VELM2    at address "
                    rb"[0-9A-F]{4}:[0-9A-F]{4}\r\n\Z")
BANNER_TEXTS = [
    ">>>>>>>>>>>>>>>>>>>>>MOBRILTON<<<<<<<<<<<<<<<<<<<<<<<<< ",
    "VELM -- Produces an ASCII CALENDAR and JOURNAL TEMPLATE ",
    "That can be loaded into a word processor to serve as  a ",
    "Personal Information Manager, Diary, To-do List,  ETC.  ",
]
FORBIDDEN_INPUT = b"/\\:"
# Where a grid row breaks when standard output is redirected: "rows" breaks
# after every Saturday cell, decided on the file's print position, as on the
# console; "one-line" decides on the screen cursor's column, which a
# redirected screen never moves, so the whole grid is one line.
REDIRECTED_GRID = "rows"


class InputEnded(Exception):
    """The input ran out during a prompt."""


class RunTimeError(Exception):
    def __init__(self, message):
        super().__init__(message)
        self.message = message


# --------------------------------------------------------------------------
# Numbers.

def parse_number(text):
    """The value of a typed number text (a double), or RunTimeError."""
    start = 0
    while start < len(text) and text[start] in " \t\n":
        start += 1
    chars = [c for c in text[start:start + 255] if c not in " \t\n\r"]
    at = lambda k: chars[k] if k < len(chars) else ""
    i = 0
    negative = False
    if at(i) == "-":
        negative, i = True, i + 1
    elif at(i) == "+":
        i += 1
    digits, scale, point = "", 0, False
    while True:
        c = at(i)
        if c == "." and not point:
            point, i = True, i + 1
            continue
        if not (c and c in "0123456789"):
            break
        if not digits and c == "0":
            scale -= 1 if point else 0
        elif len(digits) < 18:
            digits += c
            scale -= 1 if point else 0
        elif not point:
            scale += 1
        i += 1
    exponent = 0
    if at(i) and at(i) in "EeDd":
        i += 1
        sign = 1
        if at(i) == "-":
            sign, i = -1, i + 1
        elif at(i) == "+":
            i += 1
        while at(i) and at(i) in "0123456789":
            exponent = min(exponent * 10 + int(at(i)), 32767)
            i += 1
        exponent *= sign
    if not digits:
        return 0.0
    value = float(("-" if negative else "") + digits + "e" + str(scale + exponent))
    if value in (float("inf"), float("-inf")):
        raise RunTimeError("Overflow")
    return value


def to_single(x):
    if abs(x) >= SINGLE_BOUND:
        raise RunTimeError("Overflow")
    return struct.unpack("<f", struct.pack("<f", x))[0]


def number_text(v):
    """The sign position and at most 7 significant digits of the single v."""
    sign = "-" if v < 0 else " "
    if v == 0:
        return " 0"
    with localcontext() as context:
        context.prec = 400  # every digit of a single's exact value
        exact = Decimal(abs(v))  # exact: v is a single held in a double
        # 16 significant digits, half up, then the 8th digit decides alone.
        e16 = exact.adjusted() - 15
        d16 = exact.scaleb(-e16).quantize(Decimal(1), rounding=ROUND_HALF_UP)
    digits = str(d16)
    exp = e16
    if len(digits) == 17:  # a carry out of the first digit
        digits, exp = digits[:16], exp + 1
    stripped = digits.rstrip("0")
    exp += len(digits) - len(stripped)
    digits = stripped
    if len(digits) > 7:
        exp += len(digits) - 7
        head = int(digits[:7]) + (1 if digits[7] >= "5" else 0)
        digits = str(head)
        if len(digits) == 8:
            digits, exp = digits[:7], exp + 1
        stripped = digits.rstrip("0")
        exp += len(digits) - len(stripped)
        digits = stripped
    n = len(digits)
    if exp >= -7 and n + exp <= 7:
        if n + exp <= 0:
            body = "." + "0" * -(n + exp) + digits
        elif n + exp < n:
            body = digits[:n + exp] + "." + digits[n + exp:]
        else:
            body = digits + "0" * exp
    else:
        x = exp + n - 1
        body = digits[0] + ("." + digits[1:] if n > 1 else "") + "E" + \
            ("-" if x < 0 else "+") + ("%02d" % abs(x))
    return sign + body


def round_half_even(x):
    return round(x)  # Python rounds floats to nearest, ties to even


# --------------------------------------------------------------------------
# Calendar.

def days_in_month(month, year):
    if month in (1, 3, 5, 7, 8, 10, 12):
        return 31
    if month in (4, 6, 9, 11):
        return 30
    if month == 2:
        n = round_half_even(year)
        return 29 if (n % 4 == 0 and n % 100 != 0) or n % 400 == 0 else 28
    return 0


def first_weekdays(month, year):
    """The possible weekday numbers (1 = Sunday) of the month's first day."""
    if month == int(month) and year == int(year) and -999 <= year <= 9999:
        y = int(year) + (1200 if year < 1 else 0)
        weekday = datetime.date(y, int(month), 1).isoweekday() % 7  # Sunday 0
        return [weekday + 1]
    return list(range(1, 8))


# --------------------------------------------------------------------------
# Print statements: the redirected screen and file channel 1.

class Screen:
    """Redirected standard output: characters as bytes, line end CR LF."""

    def __init__(self):
        self.out = bytearray()
        self.position = 0

    def write(self, text):
        for ch in text:
            if ch == "\r":
                self.out += b"\r\n"
                self.position = 0
            else:
                self.out.append(ord(ch))
                self.position += 1

    def bell(self):
        self.out += b"\a"

    def text(self, text, end):
        if self.position != 0 and (len(text) > 255 or self.position > 80 or
                                   len(text) > 80 - self.position):
            self.write("\r")
        self.write(text)
        if end:
            self.write("\r")

    def tab(self, column):
        target = max(column - 1, 0) % 80
        if target < self.position:
            self.write("\r")
        self.write(" " * (target - self.position))

    def formatted(self, value, end):
        self.write("%2d   " % value)
        if end:
            self.write("\r")


class File:
    """File channel 1: bytes unchanged, line end CR LF, no line width."""

    def __init__(self):
        self.data = bytearray()
        self.position = 0

    def write(self, text):
        for ch in text:
            self.data.append(ord(ch))
            if ch == "\r":
                self.position = 0
            elif ord(ch) >= 32:
                self.position = (self.position + 1) % 256

    def text(self, text, end):
        self.write(text)
        if end:
            self.write("\r\n")

    def tab(self, column):
        target = max(column - 1, 0) % 255
        if target < self.position:
            self.write("\r\n")
        self.write(" " * (target - self.position))

    def formatted(self, value, end):
        self.text("%2d   " % value, end)


def write_document(screen, file, month_name, first_weekday, month_length, year):
    year_text = number_text(year)
    title = month_name.rstrip(" ") + "," + year_text
    title_column = int((35 - len(title)) / 2)
    grid_column = round_half_even(5 * (first_weekday - 1) + 1)
    file.tab(title_column)
    file.text(title, True)
    screen.tab(title_column)
    screen.text(title, True)
    screen.text("", True)
    file.text("", True)
    file.text(HEADER, True)
    file.text("", True)
    screen.text(HEADER, True)
    screen.text("", True)
    screen.tab(grid_column)
    file.tab(grid_column)
    for day in range(1, month_length + 1):
        screen.formatted(day, False)
        file.formatted(day, False)
        if REDIRECTED_GRID == "rows" and file.position > 31:  # after a Saturday cell
            file.text("\r", True)
            screen.text("", True)
    screen.text("", True)
    screen.text("", True)
    file.text("", True)
    file.text("", True)
    for channel in (file, screen):
        channel.text("Day by day for ", False)
        channel.text(month_name, False)
        channel.text(year_text, True)
    day = 1
    for weekday in range(first_weekday, 8):
        abbreviation = DAY_ABBREVIATIONS[weekday - 1]
        file.text(abbreviation, False)
        file.text(number_text(day) + " ", False)
        file.text("-- \r", True)
        day += 1
        screen.text(abbreviation, False)
        screen.text(number_text(day - 1) + " ", False)
        screen.text("-- ", True)
    w = 0
    for _ in range(day, month_length + 1):
        w += 1
        abbreviation = DAY_ABBREVIATIONS[w - 1]
        if w == 7:
            w = 0
        file.text(abbreviation, False)
        file.text(number_text(day) + " ", False)
        file.text("-- \r", True)
        day += 1
    file.text("\r", True)


# --------------------------------------------------------------------------
# The field editor on one-byte keys (redirected input has no extended keys).

def edit_field(keys, screen, numeric, insert):
    length = FIELD_LENGTH
    buffer = [" "] * length
    p = 1
    while True:
        key = next(keys, None)
        if key is None:
            raise InputEnded()
        if key in (ENTER, ESC):
            return "".join(buffer).rstrip(" ")
        ch = chr(key)
        if key == BACKSPACE:
            if p > 1:
                p -= 1
                buffer[p - 1] = buffer[p]
                screen.write(buffer[p - 1])
                buffer[p] = " "
                screen.write(" ")
        elif numeric:
            if ch in NUMERIC:
                buffer[p - 1] = ch
                screen.write(ch)
                if p < length:
                    p += 1
            else:
                screen.bell()
        elif 32 <= key <= 126:
            if insert:
                for o in range(length, p, -1):
                    buffer[o - 1] = buffer[o - 2]
                    screen.write(buffer[o - 1])
            buffer[p - 1] = ch
            screen.write(ch)
            if p < length:
                p += 1
            else:
                screen.bell()
        else:
            screen.bell()


def open_refusal(name):
    """The error message of opening the name in the run's folder, or None."""
    if name == "":
        return "Bad file name or number"
    if any(c in '"+,:;<=>[]|*?' or ord(c) < 32 for c in name):
        return "Bad file name"
    if name in (".", ".."):
        return "Path/File access error"  # a directory cannot be written
    if name.startswith(".") or name.count(".") > 1:
        return "Bad file name"
    return None


class Outcome:
    def __init__(self):
        self.stdout = b""
        self.file_name = None  # the file the run leaves, if any
        self.file = None
        self.error = None  # the message of the run-time error
        self.input_ended = False
        self.first_weekday = None
        self.typed_name = None  # the answer of the file-name prompt


def model(stream, first_weekday_choice=None):
    """Predicts the run for the input bytes. With a fractional month or year
    the weekday is first_weekday_choice (1..7). Returns the Outcome and the
    possible weekdays."""
    screen = Screen()
    keys = iter(stream)
    outcome = Outcome()
    weekdays = [None]
    try:
        for line in ["*" * 80, "*" + " " * 78 + "*"] + \
                ["*" + " " * 10 + BANNER_TEXTS[0] + " " * 12 + "*", "*" + " " * 78 + "*"] + \
                ["*" + " " * 10 + t + " " * 12 + "*" for t in BANNER_TEXTS[1:]] + \
                ["*" + " " * 78 + "*", "*" * 80]:
            screen.text(line, True)
        while True:
            screen.text(" " * 11, True)
            screen.text("Month Number", True)
            month = to_single(parse_number(edit_field(keys, screen, True, True)))
            if 1 <= month <= 12:
                break
            screen.bell()
        month_name = MONTH_NAMES[round_half_even(month) - 1]
        while True:
            screen.text(" " * 16, True)
            screen.text(month_name, False)
            screen.text(" of what year?", True)
            answer = edit_field(keys, screen, True, True)
            year = to_single(parse_number(answer))
            if len(answer) == 4:
                break
            screen.bell()
        weekdays = first_weekdays(month, year)
        first_weekday = weekdays[0] if len(weekdays) == 1 else first_weekday_choice
        outcome.first_weekday = first_weekday
        month_length = days_in_month(month, year)
        screen.text(" " * 17, True)
        screen.text("Give the name\\path for VELM file for ", False)
        screen.text(month_name, False)
        screen.text(" of", False)
        screen.text(number_text(year) + " ", True)
        name = edit_field(keys, screen, False, True)
        outcome.typed_name = name
        refusal = open_refusal(name)
        if refusal:
            raise RunTimeError(refusal)
        file = File()
        write_document(screen, file, month_name, first_weekday, month_length, year)
        screen.text(" .... A VELM PIM FORM LIKE THIS", True)
        screen.text("      WAS WRITTEN TO A FILE  ", True)
        screen.text("      CALLED ", False)
        screen.text(name, False)
        screen.text("", True)
        screen.text("", True)
        outcome.file_name = name
        outcome.file = bytes(file.data)
    except InputEnded:
        outcome.input_ended = True
    except RunTimeError as e:
        outcome.error = e.message
    outcome.stdout = bytes(screen.out)
    return outcome, weekdays


def typed_name(stream):
    return model(stream, 1)[0].typed_name


# --------------------------------------------------------------------------
# Random input.

NAME_CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-~$#@!%&()'{}^` "
NAME_TROUBLE = '.+,;<=>[]|"*?'


def noise(rng, n):
    out = bytearray()
    for _ in range(n):
        b = rng.choice([rng.randrange(256), 0, 8, 10, 13, 27, 127, 9, 3,
                        rng.randrange(128, 256), rng.randrange(32, 127)])
        out.append(b)
    return bytes(out)


def ending(rng):
    return rng.choice([b"\r", b"\r", b"\r", b"\x1b", b"\r\n", b"\n\r"])


def month_answer(rng):
    kind = rng.random()
    if kind < 0.5:
        text = str(rng.randint(1, 12))
        if rng.random() < 0.2:
            text = "0" * rng.randint(1, 3) + text
        if rng.random() < 0.1:
            text += "." + "0" * rng.randint(0, 3)
    elif kind < 0.65:
        text = rng.choice(["13", "0", "", "-1", "12.5", "0.99999999", "1.5", "2.5", "11.5",
                           "1.", ".", "-", "..5", "1-2", "12.0000001", "2.0000002"])
    elif kind < 0.7:
        text = "9" * rng.randint(38, 60)  # overflows from 39 digits on
    elif kind < 0.85:
        text = "".join(rng.choice(NUMERIC) for _ in range(rng.randint(0, 8)))
    else:
        return noise(rng, rng.randint(0, 8)) + ending(rng)
    data = text.encode()
    if rng.random() < 0.15:
        at = rng.randint(0, len(data))
        data = data[:at] + noise(rng, rng.randint(1, 3)) + data[at:]
    return data + ending(rng)


def year_answer(rng):
    kind = rng.random()
    if kind < 0.55:
        text = "%04d" % rng.randint(1, 9999) if rng.random() < 0.5 else str(rng.randint(1000, 2100))
    elif kind < 0.75:
        text = rng.choice(["1999", "0000", "-999", "12.5", "5.60", "05.6", "-005", "-.05", ".001",
                           "99.5", "3.50", "2.50", "-0.5", "1E23"[:4], "-100", "0400", "1900",
                           "2100", "199", "19999", "", "-", "...."])
    elif kind < 0.9:
        text = "".join(rng.choice(NUMERIC) for _ in range(rng.choice([3, 4, 4, 4, 5])))
    elif kind < 0.93:
        text = "9" * rng.randint(39, 54)  # converted before the length test
    else:
        return noise(rng, rng.randint(0, 6)) + ending(rng)
    data = text.encode()
    if rng.random() < 0.15:
        at = rng.randint(0, len(data))
        data = data[:at] + noise(rng, rng.randint(1, 3)) + data[at:]
    return data + ending(rng)


def name_answer(rng):
    kind = rng.random()
    n = rng.choice([rng.randint(1, 12), rng.randint(1, 12), rng.randint(1, 60)])
    if kind < 0.6:
        base = "".join(rng.choice(NAME_CHARACTERS.strip()) for _ in range(n))
        if rng.random() < 0.5:
            base = base[:8] + "." + "".join(rng.choice("TXTCALabc") for _ in range(3))
        text = base
    elif kind < 0.85:
        text = "".join(rng.choice(NAME_CHARACTERS + NAME_TROUBLE) for _ in range(n))
    elif kind < 0.9:
        text = rng.choice(["", ".", "a.b.c", ".hidden", "CAL.TXT", "UP", " lead", "trail  "])
    else:
        return noise(rng, rng.randint(0, 10)) + ending(rng)
    data = text.encode()
    if rng.random() < 0.2:
        at = rng.randint(0, len(data))
        data = data[:at] + rng.choice([b"\x08", b"\x08\x08", b"\x00", b"\n", b"\t", b"\xff"]) + \
            data[at:]
    return data + ending(rng)


def random_stream(rng):
    parts = []
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        parts.append(month_answer(rng))
    if rng.random() < 0.3:
        parts.append(b"%d\r" % rng.randint(1, 12))
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        parts.append(year_answer(rng))
    if rng.random() < 0.3:
        parts.append(b"%04d\r" % rng.randint(1, 9999))
    parts.append(name_answer(rng))
    if rng.random() < 0.1:
        parts.append(noise(rng, rng.randint(1, 20)))
    stream = b"".join(parts)
    if rng.random() < 0.05:
        stream = noise(rng, rng.randint(1, 200))
    if rng.random() < 0.1:
        stream = stream[:rng.randint(0, len(stream))]
    return bytes(b for b in stream if b not in FORBIDDEN_INPUT)


# --------------------------------------------------------------------------
# One run.

def snapshot(folder):
    entries = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            st = os.lstat(path)
            entries[os.path.relpath(path, folder)] = (st.st_mode, st.st_size, st.st_mtime_ns)
    return entries


def check_run(velm, stream, workspace, timeout):
    """Runs velm on the stream in a fresh folder; returns None or a fault.
    The folder lies alone in a container of its own, so that a write beside
    it would show even while other runs go on in parallel."""
    container = tempfile.mkdtemp(dir=workspace)
    run_dir = os.path.join(container, "run")
    os.mkdir(run_dir)
    before = snapshot(container)
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = "abort_on_error=1:detect_leaks=1"
    env["UBSAN_OPTIONS"] = "halt_on_error=1:abort_on_error=1:print_stacktrace=1"
    try:
        try:
            proc = subprocess.run([velm], input=stream, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, cwd=run_dir, timeout=timeout, env=env)
        except subprocess.TimeoutExpired:
            return "no end within %g s" % timeout
        after = snapshot(container)
        left = sorted(os.listdir(run_dir))
        outside = {k: v for k, v in after.items() if k != "run" and not k.startswith("run/")}
        outside_before = {k: v for k, v in before.items()
                          if k != "run" and not k.startswith("run/")}
        if outside != outside_before:
            return "something changed outside the run's folder: %r" % (
                set(outside.items()) ^ set(outside_before.items()))
        if proc.returncode < 0:
            return "ended by signal %d; stderr %r" % (-proc.returncode, proc.stderr[-2000:])
        files = {}
        for name in left:
            path = os.path.join(run_dir, name)
            if not os.path.isfile(path) or os.path.islink(path):
                return "left %r, which is not a plain file" % name
            with open(path, "rb") as f:
                files[name] = f.read()
        return compare(stream, proc, files)
    finally:
        shutil.rmtree(container, ignore_errors=True)


def compare(stream, proc, files):
    expected, weekdays = model(stream, 1)
    if len(weekdays) > 1:
        # A fractional month or year: the weekday the binary chose shows in
        # its output; the run must match the model for one of them.
        candidates = [model(stream, w)[0] for w in weekdays]
        matching = [c for c in candidates if c.stdout == proc.stdout or
                    (c.error and proc.stdout.startswith(c.stdout))]
        expected = matching[0] if matching else candidates[0]
    if expected.error is not None:
        if proc.returncode != 1:
            return "error %r expected, exit status %d" % (expected.error, proc.returncode)
        if not proc.stdout.startswith(expected.stdout):
            return "standard output differs before the report: " + first_difference(
                expected.stdout, proc.stdout)
        report = REPORT.match(proc.stdout, len(expected.stdout))
        if not report or report.group(1).decode() != expected.error:
            return "report %r expected, standard output ends %r" % (
                expected.error, proc.stdout[len(expected.stdout):][:200])
        if proc.stderr:
            return "standard error %r after a report" % proc.stderr[:300]
        if files:
            return "files %r after error %r" % (sorted(files), expected.error)
        return None
    if expected.input_ended:
        if proc.returncode != 1:
            return "early end of input expected, exit status %d; stdout ends %r" % (
                proc.returncode, proc.stdout[-200:])
        if proc.stdout != expected.stdout:
            return "standard output differs: " + first_difference(expected.stdout, proc.stdout)
        if proc.stderr.strip(b"\n") != INPUT_ENDED or proc.stderr.count(b"\n") != 1:
            return "standard error %r after the early end of input" % proc.stderr[:300]
        if files:
            return "files %r after the early end of input" % sorted(files)
        return None
    if proc.returncode != 0:
        return "a complete dialogue expected, exit status %d; stdout ends %r; stderr %r" % (
            proc.returncode, proc.stdout[-200:], proc.stderr[:300])
    if proc.stdout != expected.stdout:
        return "standard output differs: " + first_difference(expected.stdout, proc.stdout)
    if proc.stderr:
        return "standard error %r" % proc.stderr[:300]
    if sorted(files) != [expected.file_name]:
        return "files %r, expected only %r" % (sorted(files), expected.file_name)
    if files[expected.file_name] != expected.file:
        return "file %r differs: %s" % (expected.file_name, first_difference(
            expected.file, files[expected.file_name]))
    return None


def first_difference(a, b):
    n = 0
    while n < len(a) and n < len(b) and a[n] == b[n]:
        n += 1
    return "at byte %d of %d/%d: expected %r, got %r" % (n, len(a), len(b), a[n:n + 60],
                                                          b[n:n + 60])


# --------------------------------------------------------------------------

def save_failure(folder, stream, fault):
    os.makedirs(folder, exist_ok=True)
    import hashlib
    name = "failure-" + hashlib.sha1(stream).hexdigest()[:16]
    with open(os.path.join(folder, name), "wb") as f:
        f.write(stream)
    return os.path.join(folder, name)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--velm", required=True, help="the velm binary")
    parser.add_argument("--time", type=float, default=60, help="time budget in seconds")
    parser.add_argument("--runs", type=int, default=0, help="stop after this many runs")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 2))
    parser.add_argument("--timeout", type=float, default=5, help="bound on one run")
    parser.add_argument("--replay", help="run the saved inputs of this folder instead")
    parser.add_argument("--save-failures", default=os.path.join(here, "corpus", "program"))
    parser.add_argument("--redirected-grid", choices=["rows", "one-line"], default="rows")
    args = parser.parse_args()
    global REDIRECTED_GRID
    REDIRECTED_GRID = args.redirected_grid
    velm = os.path.abspath(args.velm)
    if not os.access(velm, os.X_OK):
        sys.exit("program_fuzz: no velm binary at %s" % velm)

    seed = args.seed if args.seed is not None else random.randrange(2**32)
    workspace = tempfile.mkdtemp(prefix="velm-program-fuzz-")
    outcomes = {"file": 0, "error": 0, "input ended": 0}
    failures = []
    runs = 0
    start = time.monotonic()

    def tally(stream):
        o = model(stream, 1)[0]
        outcomes["error" if o.error else "input ended" if o.input_ended else "file"] += 1

    try:
        if args.replay:
            streams = []
            for name in sorted(os.listdir(args.replay)):
                with open(os.path.join(args.replay, name), "rb") as f:
                    streams.append((name, f.read()))
        else:
            rng = random.Random(seed)

            def generate():
                while True:
                    s = random_stream(rng)
                    if ".." not in (typed_name(s) or ""):
                        return s
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            if args.replay:
                futures = {pool.submit(check_run, velm, s, workspace, args.timeout): (n, s)
                           for n, s in streams}
                for future in concurrent.futures.as_completed(futures):
                    name, stream = futures[future]
                    runs += 1
                    tally(stream)
                    fault = future.result()
                    if fault:
                        failures.append((name, fault))
            else:
                pending = set()
                while True:
                    out_of_time = time.monotonic() - start >= args.time
                    out_of_runs = args.runs and runs + len(pending) >= args.runs
                    while not out_of_time and not out_of_runs and len(pending) < 2 * args.jobs:
                        s = generate()
                        f = pool.submit(check_run, velm, s, workspace, args.timeout)
                        f.stream = s
                        pending.add(f)
                        out_of_runs = args.runs and runs + len(pending) >= args.runs
                    if not pending:
                        break
                    done, pending = concurrent.futures.wait(
                        pending, return_when=concurrent.futures.FIRST_COMPLETED)
                    for f in done:
                        runs += 1
                        tally(f.stream)
                        fault = f.result()
                        if fault:
                            path = save_failure(args.save_failures, f.stream, fault)
                            failures.append((path, fault))
    finally:
        leftovers = os.listdir(workspace)
        shutil.rmtree(workspace, ignore_errors=True)

    elapsed = time.monotonic() - start
    print("program_fuzz: %d runs in %.1f s (seed %s): %d wrote their file, %d ended with a "
          "report, %d ended with the input" % (runs, elapsed, "replay" if args.replay else seed,
                                               outcomes["file"], outcomes["error"],
                                               outcomes["input ended"]))
    if leftovers:
        failures.append(("workspace", "left behind: %r" % leftovers))
    for name, fault in failures[:20]:
        print("FAIL %s: %s" % (name, fault))
    print("%d passed, %d failed" % (runs - len(failures), len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
