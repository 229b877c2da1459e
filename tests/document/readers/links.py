#!/usr/bin/python3
"""Reads a markdown file with one real reader and tells where its links go.

    links.py READER FILE
    links.py --html READER FILE

READER is pandoc-gfm, pandoc-markdown, pandoc-commonmark_x (pandoc with that
input format), python-markdown (Debian's python3-markdown with its tables
extension, and its toc extension giving the headings ids of their own) or
markdown-it (raw HTML enabled; npm ci in this folder installs it), cmark-gfm
(Debian's cmark-gfm with its table and tasklist extensions, raw HTML
dropped as it does by default) or hugo (Debian's hugo with its default
configuration: a site of this one page, with a layout that writes the
page's content alone).

Prints, in the order of the HTML the reader writes, one line per heading,
"H<TAB>LEVEL<TAB>TEXT", and one line per link to a fragment of the same
page, "L<TAB>TEXT<TAB>N": N is the index among the headings of the heading
that holds the element the link leads to, the first element with that id as
a browser finds it (the heading itself or an element inside it), or -1 when
no heading holds it. With --html, prints the HTML the reader writes instead.
Exits 77 when the reader is not installed, 1 when it fails.
"""

import html.parser
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
HEADINGS = {"h1", "h2", "h3", "h4", "h5", "h6"}


def missing(what):
    print(f"links.py: {what} is not installed", file=sys.stderr)
    sys.exit(77)


def render(reader, path):
    if reader.startswith("pandoc-"):
        if shutil.which("pandoc") is None:
            missing("pandoc")
        source_format = reader[len("pandoc-"):]
        return subprocess.run(
            ["pandoc", "--from=" + source_format, "--to=html", "--wrap=none", path],
            check=True, capture_output=True, text=True).stdout
    if reader == "python-markdown":
        try:
            import markdown
        except ImportError:
            missing("python3-markdown")
        with open(path, encoding="utf-8") as source:
            return markdown.markdown(source.read(), extensions=["tables", "toc"])
    if reader == "markdown-it":
        if shutil.which("node") is None:
            missing("node")
        if not os.path.isdir(os.path.join(HERE, "node_modules", "markdown-it")):
            missing("markdown-it (npm ci in " + HERE + ")")
        return subprocess.run(["node", os.path.join(HERE, "markdown_it.js"), path],
                              check=True, capture_output=True, text=True).stdout
    if reader == "cmark-gfm":
        if shutil.which("cmark-gfm") is None:
            missing("cmark-gfm")
        return subprocess.run(["cmark-gfm", "-e", "table", "-e", "tasklist", path],
                              check=True, capture_output=True, text=True).stdout
    if reader == "hugo":
        if shutil.which("hugo") is None:
            missing("hugo")
        return hugo(path)
    print(f"links.py: unknown reader {reader}", file=sys.stderr)
    sys.exit(2)


def hugo(path):
    """The page as Hugo's default configuration renders it."""
    with tempfile.TemporaryDirectory(prefix="velm-hugo-") as site:
        os.makedirs(os.path.join(site, "content"))
        os.makedirs(os.path.join(site, "layouts", "_default"))
        with open(os.path.join(site, "config.toml"), "w", encoding="utf-8") as config:
            config.write('baseURL = "http://localhost/"\n'
                         'disableKinds = ["taxonomy", "term", "RSS", "sitemap", "404"]\n')
        with open(os.path.join(site, "layouts", "_default", "single.html"), "w",
                  encoding="utf-8") as layout:
            layout.write("{{ .Content }}")
        with open(path, encoding="utf-8") as source, \
                open(os.path.join(site, "content", "page.md"), "w", encoding="utf-8") as page:
            page.write("---\ntitle: page\n---\n" + source.read())
        subprocess.run(["hugo", "--quiet", "--source", site], check=True, capture_output=True,
                       text=True)
        with open(os.path.join(site, "public", "page", "index.html"), encoding="utf-8") as out:
            return out.read()


def comments_closed(page_html):
    """The HTML with every comment opener that no "-->" closes written as text.

    Python's HTML parser reads an unclosed "<!--" as text in one release of
    the same Python and as a comment to the end of the page in the next, so a
    reader's headings after one would come and go with the Python installed.
    What is asked here is what the Markdown reader made of the file: such an
    opener is read as the text it was in the Markdown.
    """
    out = []
    at = 0
    while True:
        start = page_html.find("<!--", at)
        if start < 0:
            out.append(page_html[at:])
            return "".join(out)
        end = page_html.find("-->", start + 4)
        if end < 0:
            out.append(page_html[at:start] + "&lt;!--")
            at = start + 4
        else:
            out.append(page_html[at:end + 3])
            at = end + 3


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.headings = []  # [level, text]
        self.links = []  # [text, target id]
        self.first_with_id = {}  # id -> the heading that holds it, or -1
        self.heading = None  # the index of the open heading
        self.link = None  # the open link

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in HEADINGS:
            self.headings.append([int(tag[1]), ""])
            self.heading = len(self.headings) - 1
        element_id = attrs.get("id") or (attrs.get("name") if tag == "a" else None)
        if element_id and element_id not in self.first_with_id:
            self.first_with_id[element_id] = -1 if self.heading is None else self.heading
        href = attrs.get("href")
        if tag == "a" and href and href.startswith("#"):
            self.link = [" ", urllib.parse.unquote(href[1:])]
            self.links.append(self.link)

    def handle_endtag(self, tag):
        if tag in HEADINGS:
            self.heading = None
        if tag == "a":
            self.link = None

    def handle_data(self, data):
        if self.heading is not None:
            self.headings[self.heading][1] += data
        if self.link is not None:
            self.link[0] += data


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--html":
        try:
            sys.stdout.write(render(sys.argv[2], sys.argv[3]))
        except subprocess.CalledProcessError as failure:
            print(failure.stderr, file=sys.stderr)
            sys.exit(1)
        return
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    try:
        page_html = render(sys.argv[1], sys.argv[2])
    except subprocess.CalledProcessError as failure:
        print(failure.stderr, file=sys.stderr)
        sys.exit(1)
    page = Page()
    page.feed(comments_closed(page_html))
    page.close()
    out = []
    for level, text in page.headings:
        out.append(f"H\t{level}\t{' '.join(text.split())}")
    for text, target in page.links:
        out.append(f"L\t{' '.join(text.split())}\t{page.first_with_id.get(target, -1)}")
    sys.stdout.write("".join(line + "\n" for line in out))


if __name__ == "__main__":
    main()
