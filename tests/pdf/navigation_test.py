#!/usr/bin/python3
"""The planner's navigation as a reader follows it, for a table of runs.

Each run's PDF is read by pypdf (Debian's python3-pypdf) for its named
destinations, links, outline, page labels and document information, and by
poppler's pdftotext for the text of each page. What each destination must
hold comes from apart from the PDF: the days of the run from Python's
datetime, each day's heading and each month's title from velm's Markdown
page of the same options (whose anchors the destinations are named after).
For every run:

- the destinations are exactly Day-YYYY-MM-DD for each day and Month-YYYY-MM
  for each month (the Markdown's ids), and the overview pages';
- each day's destination is on a page whose text holds that day's heading,
  and each month's on a page titled with the month, labelled so;
- every link goes to a destination the document has;
- each grid page links every day's cell, a box a finger hits, to that day,
  and its title to the overview when the run has one;
- every journal page links back to its month's grid page;
- the overview (a run of more than one month) links each month's name to its
  grid and each day to its day;
- the outline lists the months in order, each going to its grid page, with
  its days under it going to their days;
- every page has a label: the overview the run's title, a grid page its
  month's title, a journal page the ISO date of the first day on it;
- the Title and Creator are set, and with SOURCE_DATE_EPOCH the CreationDate
  is that moment and two runs write the same bytes;
- a run with a busy calendar has as many pages as the same run without it,
  and every day's destination on the same page;
- qpdf --check, pdftoppm and mutool draw find nothing wrong.

    navigation_test.py --velm build/default/velm

Without pypdf or one of the readers the test is skipped (status 77) saying
so; under CI=true it fails instead. A run whose locale is not installed is
skipped the same way.
"""

import argparse
import datetime
import html
import locale
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
EPOCH = 1767225600  # 2026-01-01T00:00:00Z


def ics_stamp(day, hour, minute):
    return f"{day:%Y%m%d}T{hour:02d}{minute:02d}00Z"


def busy_calendar(first, last):
    """A calendar with an event most days and days of far more events than a
    day's block holds."""
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//velm tests//EN"]
    day, number = first, 0
    while day <= last:
        count = 40 if day.day in (3, 17) else day.day % 4
        for i in range(count):
            number += 1
            hour, minute = 6 + i % 14, (i * 7) % 60
            lines += ["BEGIN:VEVENT", f"UID:{number}@velm-tests", "DTSTAMP:20260101T000000Z",
                      f"DTSTART:{ics_stamp(day, hour, minute)}",
                      f"DTEND:{ics_stamp(day, hour, (minute + 30) % 60 if minute < 30 else 59)}",
                      f"SUMMARY:Meeting number {number} about the quarterly plans",
                      "END:VEVENT"]
        day += datetime.timedelta(days=1)
    lines.append("END:VCALENDAR")
    return "\r\n".join(lines) + "\r\n"


# The runs: what velm is given, the first month and the number of months.
# A row may add "events": True (a busy calendar over its months) and
# "locale".
RUNS = [
    {"name": "a month", "args": ["--paper=a4", "1", "2026"], "first": (2026, 1), "months": 1},
    {"name": "a year", "args": ["--paper=a4", "2026"], "first": (2026, 1), "months": 12},
    {"name": "three months across a year end", "args": ["--paper=a4", "-n", "3", "11", "2026"],
     "first": (2026, 11), "months": 3},
    {"name": "letter", "args": ["--paper=letter", "-n", "2", "2", "2028"], "first": (2028, 2),
     "months": 2},
    {"name": "a5", "args": ["--paper=a5", "-n", "2", "12", "2027"], "first": (2027, 12),
     "months": 2},
    {"name": "Monday weeks with numbers", "args": ["--paper=a4", "-m", "-w", "-n", "2", "1", "2021"],
     "first": (2021, 1), "months": 2},
    {"name": "German", "args": ["--paper=a4", "--locale=de_DE.UTF-8", "-n", "2", "2", "2024"],
     "first": (2024, 2), "months": 2, "locale": "de_DE.UTF-8"},
    {"name": "a day a page", "args": ["--paper=a5", "--days-per-page=1", "-n", "2", "1", "2026"],
     "first": (2026, 1), "months": 2},
    {"name": "a busy calendar", "args": ["--paper=a4", "-n", "2", "3", "2026"], "first": (2026, 3),
     "months": 2, "events": True},
    {"name": "two years", "args": ["--paper=a5", "-n", "24", "1", "2030"], "first": (2030, 1),
     "months": 24},
    {"name": "a year before year 1", "args": ["--paper=a4", "-n", "2", "12", "-1"],
     "first": (-1, 12), "months": 2},
    {"name": "a sheet in millimetres", "args": ["--paper=150x200mm", "-n", "2", "6", "2026"],
     "first": (2026, 6), "months": 2, "events": True},
    {"name": "reMarkable, left hand, busy",
     "args": ["--paper=remarkable", "--hand=left", "-m", "-w", "-n", "2", "3", "2026"],
     "first": (2026, 3), "months": 2, "events": True},
    {"name": "reMarkable Paper Pro", "args": ["--paper=remarkable-paper-pro", "-n", "2", "1", "2026"],
     "first": (2026, 1), "months": 2},
    {"name": "Kindle Scribe, busy", "args": ["--paper=kindle-scribe", "-n", "2", "12", "2026"],
     "first": (2026, 12), "months": 2, "events": True},
    {"name": "Supernote A6X, busy, a day a page",
     "args": ["--paper=supernote-a6x", "--days-per-page=1", "-n", "2", "3", "2026"],
     "first": (2026, 3), "months": 2, "events": True},
    {"name": "Boox Note Air", "args": ["--paper=boox-note-air", "-n", "2", "7", "2026"],
     "first": (2026, 7), "months": 2},
]


class Failures:
    def __init__(self):
        self.count = 0
        self.where = ""

    def check(self, condition, what):
        if not condition:
            self.count += 1
            print(f"FAIL [{self.where}] {what}", file=sys.stderr)
        return condition


def months_of(run):
    year, month = run["first"]
    for _ in range(run["months"]):
        yield year, month
        month += 1
        if month > 12:
            year, month = year + 1, 1


def iso_year(year):
    """The year as the ids write it: at least four characters, a minus
    before a negative year's digits ("-001")."""
    return f"{year:04d}"


def days_of(year, month):
    """The ISO dates of the month's days, by datetime (the Gregorian calendar
    repeats every 400 years, which carries a year before 1 into its range)."""
    shifted = year + 2000 if year < 1 else year
    first = datetime.date(shifted, month, 1)
    length = ((first.replace(day=28) + datetime.timedelta(days=4)).replace(day=1) - first).days
    return [f"{iso_year(year)}-{month:02d}-{d:02d}" for d in range(1, length + 1)]


def markdown_texts(markdown):
    """The month titles and the headings by their anchors, from velm's
    Markdown page: ({"Month-..": title}, {"Day-..": heading})."""
    def plain(text):
        return html.unescape(re.sub(r"\\(.)", r"\1", text)).strip()
    titles, headings, month = {}, {}, None
    for line in markdown.splitlines():
        if line.startswith("# "):
            month = plain(line[2:])
        m = re.match(r'## <a id="(Day-(-?\d+)-(\d\d)-\d\d)"></a>(.*)$', line)
        if m:
            headings[m.group(1)] = plain(m.group(4))
            titles[f"Month-{m.group(2)}-{m.group(3)}"] = month
    return titles, headings


def run_velm(velm, run, work, output, env):
    args = [velm, *run["args"]]
    if run.get("events"):
        args.append("--events=" + os.path.join(work, "busy.ics"))
    result = subprocess.run(args + ["--format=pdf", "-o", output], env=env, capture_output=True,
                            text=True)
    return result


def destination_pages(reader):
    return {str(name): reader.get_destination_page_number(dest)
            for name, dest in reader.named_destinations.items()}


def links_of(page):
    """The links of the page: (destination name, (x0, y0, x1, y1))."""
    links = []
    for annotation in page.get("/Annots") or []:
        a = annotation.get_object()
        if a.get("/Subtype") == "/Link" and "/Dest" in a:
            links.append((str(a["/Dest"]), tuple(float(v) for v in a["/Rect"])))
    return links


def page_labels(reader):
    """The pages' labels, by page index, as pypdf reads them; empty when the
    document's labels do not start at the first page (the pages before
    their first range have none)."""
    root = reader.trailer["/Root"]
    if "/PageLabels" not in root:
        return {}
    numbers = root["/PageLabels"].get_object()["/Nums"]
    if not numbers or int(numbers[0]) != 0:
        return {}
    return dict(enumerate(reader.page_labels))


def check_run(velm, run, work, failures):
    from pypdf import PdfReader

    months = list(months_of(run))
    (y0, m0), (y1, m1) = months[0], months[-1]
    if run.get("events"):
        shift = lambda y: y + 2000 if y < 1 else y  # noqa: E731
        last = datetime.date(shift(y1), m1, 1) + datetime.timedelta(days=31)
        with open(os.path.join(work, "busy.ics"), "w", encoding="utf-8") as f:
            f.write(busy_calendar(datetime.date(shift(y0), m0, 1), last.replace(day=1)
                                  - datetime.timedelta(days=1)))
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(EPOCH), TZ="UTC")
    pdf = os.path.join(work, "planner.pdf")
    result = run_velm(velm, run, work, pdf, env)
    if not failures.check(result.returncode == 0, f"velm failed: {result.stderr}"):
        return
    again = run_velm(velm, run, work, pdf + ".again", env)
    failures.check(again.returncode == 0 and open(pdf, "rb").read() == open(pdf + ".again", "rb")
                   .read(), "two runs with SOURCE_DATE_EPOCH differ")
    # The Markdown page of the same options, but those of the pdf format.
    args = [velm, *(a for a in run["args"]
                    if not a.startswith(("--paper", "--days-per-page", "--hand"))),
            "--format=markdown"]
    if run.get("events"):
        args.append("--events=" + os.path.join(work, "busy.ics"))
    markdown = subprocess.run(args, env=env, capture_output=True, text=True, check=True).stdout
    titles, headings = markdown_texts(markdown)

    reader = PdfReader(pdf)
    page_count = len(reader.pages)
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True,
                          check=True).stdout.split("\f")
    page_lines = [[line.strip() for line in page.splitlines() if line.strip()] for page in text]

    # The destinations: the Markdown's ids, every day and month, nothing else
    # but the overview's.
    dests = destination_pages(reader)
    tops_of_days = {str(n): float(d.top) for n, d in reader.named_destinations.items()}
    days = [d for y, m in months for d in days_of(y, m)]
    day_names = ["Day-" + d for d in days]
    month_names = [f"Month-{iso_year(y)}-{m:02d}" for y, m in months]
    failures.check(sorted(headings) == sorted(day_names), "the Markdown's ids are not the days")
    overview_names = sorted(n for n in dests if n.startswith("Overview-"))
    failures.check(sorted(dests) == sorted(day_names + month_names + overview_names),
                   f"destinations: {sorted(set(dests) ^ set(day_names + month_names))[:6]}")
    failures.check(len(overview_names) == (0 if len(months) == 1 else 1 + (len(months) - 1) // 12),
                   f"overview pages: {overview_names}")

    # Pages that do not move: the same run without the calendar has as many
    # pages and every day's destination on the same page.
    if run.get("events"):
        plain_pdf = os.path.join(work, "plain.pdf")
        plain = subprocess.run([velm, *run["args"], "--format=pdf", "-o", plain_pdf], env=env,
                               capture_output=True, text=True)
        if failures.check(plain.returncode == 0, f"velm failed: {plain.stderr}"):
            plain_reader = PdfReader(plain_pdf)
            failures.check(len(plain_reader.pages) == page_count,
                           f"{len(plain_reader.pages)} pages without the calendar, "
                           f"{page_count} with it")
            plain_dests = destination_pages(plain_reader)
            moved = [n for n in day_names if plain_dests.get(n) != dests.get(n)]
            failures.check(not moved, f"days on another page with the calendar: {moved[:4]}")
        failures.check("+N more" in result.stderr,
                       f"the days of 40 events are not reported: {result.stderr!r}")

    # Every link of every page goes to a destination the document has.
    unresolved = sorted({d for page in reader.pages for d, _ in links_of(page) if d not in dests})
    failures.check(not unresolved, f"links to no destination: {unresolved[:6]}")

    labels = page_labels(reader)
    failures.check(sorted(labels) == list(range(page_count)),
                   f"pages without a label: {sorted(set(range(page_count)) - set(labels))[:6]}")

    for name in day_names:
        page = dests.get(name)
        if page is None:
            continue
        failures.check(headings[name] in " ".join(page_lines[page]) or
                       headings[name] in page_lines[page],
                       f"{name} goes to page {page + 1}, which does not hold '{headings[name]}'")
    grid_pages = {}
    for name in month_names:
        page = dests.get(name)
        if page is None:
            continue
        grid_pages[name] = page
        failures.check(page_lines[page][:1] == [titles[name]],
                       f"{name} goes to page {page + 1}, not titled '{titles[name]}'")
        failures.check(labels.get(page) == titles[name],
                       f"{name}'s page is labelled {labels.get(page)!r}")

    # The grid pages: every cell a link to its day, large enough to hit.
    width = float(reader.pages[0].mediabox.width)
    height = float(reader.pages[0].mediabox.height)
    # The overview page that shows each month (links its name).
    shown_on = {d: dests.get(name) for name in overview_names
                for d, _ in links_of(reader.pages[dests[name]]) if d.startswith("Month-")}
    for (y, m), name in zip(months, month_names):
        if name not in grid_pages:
            continue
        links = links_of(reader.pages[grid_pages[name]])
        to_days = [(d, r) for d, r in links if d.startswith("Day-")]
        failures.check(sorted(d for d, _ in to_days) == ["Day-" + d for d in days_of(y, m)],
                       f"{name}'s grid does not link each day once")
        small = [d for d, r in to_days if r[2] - r[0] < width / 10 or r[3] - r[1] < height / 12]
        failures.check(not small, f"{name}'s cells of {small[:3]} are not whole cells")
        to_overview = [dests.get(d) for d, _ in links if d.startswith("Overview-")]
        if not overview_names:
            failures.check(not to_overview, f"{name}'s title links to an overview")
        else:
            failures.check(to_overview == [shown_on.get(name)] and to_overview[0] is not None,
                           f"{name}'s title does not link to the overview page that shows it")

    # The journal pages: each links back to its grid, and is labelled with
    # the first day on it (whose heading it holds).
    grid_of_page = {}
    for index, name in enumerate(month_names):
        if name not in grid_pages:
            continue
        end = grid_pages[month_names[index + 1]] if index + 1 < len(month_names) else page_count
        for page in range(grid_pages[name] + 1, end):
            grid_of_page[page] = name
    for page, name in sorted(grid_of_page.items()):
        links = links_of(reader.pages[page])
        failures.check(name in [d for d, _ in links],
                       f"journal page {page + 1} has no link back to {name}")
        # The running header's link reaches above the first heading on the
        # page, and each heading's row is a link too (y counts from the
        # bottom).
        on_page = [n for n in day_names if dests.get(n) == page]
        if on_page:
            top = max(tops_of_days[n] for n in on_page)
            failures.check(any(d == name and r[3] >= top + 10 for d, r in links),
                           f"journal page {page + 1}'s header does not link back to {name}")
        for n in on_page:
            y = tops_of_days[n] - 3
            failures.check(any(d == name and r[1] <= y <= r[3] for d, r in links),
                           f"the heading of {n} does not link back to {name}")
        label = labels.get(page, "")
        failures.check(label in days, f"journal page {page + 1} is labelled {label!r}")
        if label in days:
            failures.check(headings["Day-" + label] in " ".join(page_lines[page]),
                           f"page {page + 1} is labelled {label} without its heading")
    starts = {}
    for name in day_names:
        starts.setdefault(dests.get(name), name[4:])
    for page, date in starts.items():
        if page is not None and labels.get(page) in days:
            failures.check(labels[page] <= date or labels[page] == date,
                           f"page {page + 1} labelled {labels[page]} starts later than {date}")

    # The overview: months' names to their grids, days to their days.
    if overview_names:
        overview_links = []
        for name in overview_names:
            page = dests[name]
            failures.check(page < min(grid_pages.values(), default=page_count),
                           f"{name} is not before the months")
            overview_links += [d for d, _ in links_of(reader.pages[page])]
        failures.check(sorted(d for d in overview_links if d.startswith("Month-")) ==
                       sorted(month_names), "the overview does not link each month once")
        failures.check(sorted(d for d in overview_links if d.startswith("Day-")) ==
                       sorted(day_names), "the overview does not link each day once")
        if len(overview_names) == 1:
            label = labels.get(dests[overview_names[0]])
            failures.check(label == str(reader.metadata.get("/Title")),
                           f"the overview is labelled {label!r}, not with the run's title")
        for name in overview_names:
            page = dests[name]
            failures.check(page_lines[page][:1] == [labels.get(page)],
                           f"{name} is labelled {labels.get(page)!r}, not with its title")

    # The outline: the months in order to their grids, their days under
    # them.
    outline = reader.outline
    tops = [item for item in outline if not isinstance(item, list)]
    failures.check([t.title for t in tops] == [titles[n] for n in month_names],
                   f"the outline's months: {[t.title for t in tops][:4]}")
    failures.check([reader.get_destination_page_number(t) for t in tops] ==
                   [grid_pages.get(n) for n in month_names], "outline months go elsewhere")
    children = [item for item in outline if isinstance(item, list)]
    failures.check(len(children) == len(months), "not every month has its days in the outline")
    for kids, (y, m) in zip(children, months):
        failures.check([reader.get_destination_page_number(k) for k in kids] ==
                       [dests.get("Day-" + d) for d in days_of(y, m)],
                       f"the outline's days of {y}-{m:02d} go elsewhere")

    # The document's information.
    info = reader.metadata
    failures.check(info.get("/Creator") == "velm", f"Creator {info.get('/Creator')!r}")
    if len(months) == 1:
        expected_title = titles[month_names[0]]
    elif m0 == 1 and m1 == 12:
        expected_title = str(y0) if y0 == y1 else f"{y0} \u2013 {y1}"
    else:
        expected_title = f"{titles[month_names[0]]} \u2013 {titles[month_names[-1]]}"
    failures.check(info.get("/Title") == expected_title,
                   f"Title {info.get('/Title')!r}, not {expected_title!r}")
    created = datetime.datetime.fromtimestamp(EPOCH, datetime.timezone.utc)
    failures.check(str(info.get("/CreationDate", "")).lstrip("D:").startswith(
        created.strftime("%Y%m%d%H%M%S")),
                   f"CreationDate {info.get('/CreationDate')!r}")

    # The readers find nothing wrong.
    check = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True)
    failures.check(check.returncode == 0 and "No syntax or stream encoding errors" in check.stdout
                   and not check.stderr, f"qpdf --check: {check.stdout[-300:]} {check.stderr}")
    poppler = subprocess.run(["pdftoppm", "-r", "10", "-png", pdf, os.path.join(work, "p")],
                             capture_output=True, text=True)
    failures.check(poppler.returncode == 0 and not poppler.stderr, f"pdftoppm: {poppler.stderr}")
    mupdf = subprocess.run(["mutool", "draw", "-q", "-r", "10", "-o",
                            os.path.join(work, "m-%d.png"), pdf], capture_output=True, text=True)
    # A build without colour management says so, and that is all.
    complaints = [line for line in mupdf.stderr.splitlines()
                  if line != "warning: ICC support is not available"]
    failures.check(mupdf.returncode == 0 and not complaints, f"mutool: {complaints}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velm", required=True)
    options = parser.parse_args()
    ci = os.environ.get("CI") == "true"

    def skip(why):
        if ci:
            print(f"FAIL: {why}, and CI=true needs every test to run", file=sys.stderr)
            return 1
        print(f"SKIP: {why}")
        return SKIP

    try:
        import pypdf  # noqa: F401
    except ImportError:
        return skip("pypdf is not installed (Debian package python3-pypdf)")
    for program, package in [("pdftotext", "poppler-utils"), ("qpdf", "qpdf"),
                             ("mutool", "mupdf-tools")]:
        if shutil.which(program) is None:
            return skip(f"{program} is not installed (Debian package {package})")

    failures = Failures()
    skipped = []
    for run in RUNS:
        failures.where = run["name"]
        if "locale" in run:
            try:
                locale.setlocale(locale.LC_TIME, run["locale"])
                locale.setlocale(locale.LC_TIME, "C")
            except locale.Error:
                skipped.append(f"{run['name']} (the locale {run['locale']} is not installed)")
                continue
        with tempfile.TemporaryDirectory() as work:
            check_run(options.velm, run, work, failures)
    if failures.count:
        print(f"{failures.count} failures", file=sys.stderr)
        return 1
    if skipped:
        return skip("runs skipped: " + ", ".join(skipped))
    print(f"{len(RUNS)} runs checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
