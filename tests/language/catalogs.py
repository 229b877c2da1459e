#!/usr/bin/env python3
"""Checks velm's catalogs against its sources.

- po/velm.pot holds every message of the sources (xgettext, through
  scripts/update-po --template) and none that they no longer have;
- every po/LANG.po of po/LINGUAS passes msgfmt --check and holds the
  template's messages;
- the catalogs of the languages given with --complete translate every one
  of them, none fuzzy.

    catalogs.py --source DIR [--complete de,fr]
"""

import argparse
import os
import subprocess
import sys
import tempfile


def unquote(text):
    """The value of a PO string literal."""
    body = text.strip()[1:-1]
    out, i = [], 0
    escapes = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}
    while i < len(body):
        if body[i] == "\\" and i + 1 < len(body):
            out.append(escapes.get(body[i + 1], body[i + 1]))
            i += 2
        else:
            out.append(body[i])
            i += 1
    return "".join(out)


def entries(path):
    """The entries of a PO file, which xgettext and msgmerge separate by empty lines:
    (msgctxt, msgid) -> (msgstr, fuzzy), the header and obsolete entries left out."""
    result = {}
    with open(path, encoding="utf-8") as f:
        blocks = f.read().split("\n\n")
    for block in blocks:
        fields, field, fuzzy = {}, None, False
        for line in block.splitlines():
            if line.startswith("#,"):
                fuzzy = fuzzy or "fuzzy" in line
            elif line.startswith("#"):
                continue
            elif line.startswith('"') and field:
                fields[field] += unquote(line)
            elif line.strip():
                field, _, value = line.partition(" ")
                fields[field] = unquote(value)
        if fields.get("msgid"):
            msgstr = fields.get("msgstr", fields.get("msgstr[0]", ""))
            result[(fields.get("msgctxt"), fields["msgid"])] = (msgstr, fuzzy)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--complete", default="")
    args = parser.parse_args()
    po = os.path.join(args.source, "po")
    faults = []

    with tempfile.TemporaryDirectory() as scratch:
        fresh = os.path.join(scratch, "velm.pot")
        subprocess.run([os.path.join(args.source, "scripts", "update-po"), "--template", fresh],
                       check=True)
        wanted = set(entries(fresh))
    template = set(entries(os.path.join(po, "velm.pot")))
    for ctxt, msgid in sorted(wanted - template, key=str):
        faults.append(f"po/velm.pot lacks the sources' message {msgid!r}"
                      + (f" (context {ctxt!r})" if ctxt else "") + ": run scripts/update-po")
    for ctxt, msgid in sorted(template - wanted, key=str):
        faults.append(f"po/velm.pot holds {msgid!r}, which no source has: run scripts/update-po")

    with open(os.path.join(po, "LINGUAS"), encoding="utf-8") as f:
        languages = [w for line in f if not line.startswith("#") for w in line.split()]
    complete = [w for w in args.complete.split(",") if w]
    for language in languages:
        path = os.path.join(po, language + ".po")
        check = subprocess.run(["msgfmt", "--check", "-o", os.devnull, path],
                               capture_output=True, text=True)
        if check.returncode != 0:
            faults.append(f"po/{language}.po fails msgfmt --check:\n{check.stderr}")
        catalog = entries(path)
        for key in sorted(wanted - set(catalog), key=str):
            faults.append(f"po/{language}.po lacks {key[1]!r}: run scripts/update-po")
        if language in complete:
            for key, (msgstr, fuzzy) in sorted(catalog.items(), key=str):
                if key in wanted and (msgstr == "" or fuzzy):
                    faults.append(f"po/{language}.po: {key[1]!r} is "
                                  + ("fuzzy" if fuzzy else "untranslated"))
    for fault in faults:
        print("FAULT: " + fault)
    print(f"{len(wanted)} messages in the sources, {len(languages)} catalogs "
          f"({', '.join(languages)}), {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
