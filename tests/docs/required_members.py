#!/usr/bin/python3
"""The README's promise for bad input names the messages that are not
delivered without a member: its table must be the catalogue's rows that
need one, as the tool lists them (aprotocol list --json, "needs").

    required_members.py TOOL README
"""
import json
import os
import re
import subprocess
import sys

SECTION = "## What the library promises for bad input"
HEADER = "| identifier | handler | the member it needs |"


def catalogue(tool):
    # A cross build runs the tool under its emulator, which may come with options.
    command = os.environ.get("APROTOCOL_TOOL_EMULATOR", "").split() + [tool, "list", "--json"]
    rows = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)
    inbound = [r for r in rows if r.get("direction") == "inbound"]
    if not inbound:
        sys.exit("aprotocol list --json lists no inbound message")
    return {(str(r["id"]), r["handler"], r["needs"]) for r in inbound if r.get("needs")}


def readme_table(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    start = text.find("\n" + SECTION + "\n")
    if start < 0:
        sys.exit(f"{path}: no section '{SECTION}'")
    section = text[start + 1:]
    end = section.find("\n## ")
    section = section[:end] if end >= 0 else section
    lines = [line.strip() for line in section.splitlines()]
    if HEADER not in lines:
        sys.exit(f"{path}: the section has no table '{HEADER}'")
    rows = set()
    for line in lines[lines.index(HEADER) + 2:]:
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip("|").split("|")]
        m = len(cells) == 3 and re.fullmatch(r'`"([^"`]+)"`', cells[2])
        handler = re.fullmatch(r"`([^`]+)`", cells[1]) if len(cells) == 3 else None
        if not (m and handler and cells[0].isdigit()):
            sys.exit(f"{path}: a row of the table is not | ID | `HANDLER` | `\"MEMBER\"` |: {line}")
        rows.add((cells[0], handler.group(1), m.group(1)))
    return rows


def main():
    tool, readme = sys.argv[1:3]
    want, have = catalogue(tool), readme_table(readme)
    problems = [f"README lacks: {i} {h} needs \"{m}\"" for i, h, m in sorted(want - have)]
    problems += [f"README has, the catalogue not: {i} {h} needs \"{m}\"" for i, h, m in sorted(have - want)]
    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"the README names the {len(want)} messages that need a member, as the catalogue does")
    return 0


if __name__ == "__main__":
    sys.exit(main())
