#!/usr/bin/env python3
"""aprotocol lint as a user runs it: a table of one-line captures, each
with the findings it must give (rule, member and, for most, the message),
read as one capture with --json and as FILE:LINE lines; a text of thousands
of unknown members gives a few findings and "and N more"; the application's
bytes never reach the terminal raw; the summary adds up; a clean capture
exits 0, findings 1, a usage error 2; standard input and a compressed
capture give the same findings.
    lint.py TOOL SOURCE_DIR"""
import atexit
import gzip
import json
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tooltest import ToolTest  # noqa: E402

t = ToolTest(sys.argv)
tool, src, check, failures = t.tool, t.src, t.check, t.failures


def run(*args, stdin=None):
    return t.run(*args, stdin=stdin, text=False)


def j(obj):
    return json.dumps(obj, ensure_ascii=False, separators=(",", ":"))


W, E = "warning", "error"
# (line of the capture, [(rule, member, message or None)]); a message is
# checked whole where given.
CASES = [
    # unknown-member: the field's name for its key, a near key, a near field
    (j({"Id": 30409, "u32SegmentRemainDis": 520}),
     [("unknown-member", "u32SegmentRemainDis", '30409 has no member "u32SegmentRemainDis"; its key is "NextDis"')]),
    (j({"Id": 30606, "Sped": 80}),
     [("unknown-member", "Sped", '30606 has no member "Sped" (did you mean "Speed"?)')]),
    (j({"Id": 30409, "u32SegmentRemainDist": 520}),
     [("unknown-member", "u32SegmentRemainDist",
       '30409 has no member "u32SegmentRemainDist" (did you mean "NextDis", the key of u32SegmentRemainDis?)')]),
    (j({"Id": 30703, "Ret": 1, "Left": 0}),
     [("unknown-member", "Left", '30703 has no member "Left" (did you mean "left"?)')]),
    (j({"Id": 30203, "Extra": 1}), [("unknown-member", "Extra", '30203 has no member "Extra"')]),
    # ignored: read only when "Ret" reads as 0 (a text "0" does), so not
    # looked at otherwise
    (j({"Id": 30603, "Data": [{"Type": "x"}]}),
     [("ignored", "Data", '"Data" is not read: "Ret" is absent (it is read only when "Ret" is 0)')]),
    (j({"Id": 30600, "Ret": 2, "NmeaData": "$GPRMC"}),
     [("ignored", "NmeaData", '"NmeaData" is not read: "Ret" 2 is not 0 (it is read only when "Ret" is 0)')]),
    (j({"Id": 30604, "Ret": 0.5, "GroyRoll": 1.5}), [("range", "Ret", None)]),
    (j({"Id": 30606, "": 1}), [("unknown-member", "", '30606 has no member ""')]),
    # type: what json-c made of another JSON type
    (j({"Id": 30606, "Speed": "80"}), [("type", "Speed", '"Speed" is a text; read as the number 80')]),
    (j({"Id": 30202, "MuteState": True}), [("type", "MuteState", '"MuteState" is a boolean; read as the number 1')]),
    (j({"Id": 30201, "SoundText": 80}), [("type", "SoundText", '"SoundText" is an integer; read as the text "80"')]),
    (j({"Id": 30414, "Ret": [1], "Err": {}}),
     [("type", "Ret", '"Ret" is an array; read as the number 0'), ("type", "Err", None)]),
    (j({"Id": "30606", "Speed": 1}), [("type", "Id", '"Id" is a text; read as the number 30606')]),
    # a flag takes 0, 1 and booleans as they are; null is absent
    (j({"Id": 30100, "GpsValid": True, "Year": 2024, "Month": 1.0, "Day": None}), []),
    (j({"Id": 30606, "Speed": None, "Bogus": None}), []),
    # range: narrowed, wrapped, saturated, truncated
    (j({"Id": 30100, "GpsValid": 7}), [("range", "GpsValid", '"GpsValid" 7 arrives as 1')]),
    (j({"Id": 30100, "Year": 70000}), [("range", "Year", '"Year" 70000 arrives as 4464')]),
    (j({"Id": 30100, "Month": 300}), [("range", "Month", '"Month" 300 arrives as 44')]),
    (j({"Id": 30409, "NextDis": -1}), [("range", "NextDis", '"NextDis" -1 arrives as 4294967295')]),
    (j({"Id": 30409, "Type": 3000000000}), [("range", "Type", '"Type" 3000000000 arrives as 2147483647')]),
    ('{"Id":30300,"Ret":0,"Lon":116.39,"Lat":39.99}',
     [("range", "Lon", '"Lon" 116.39 arrives as 116'), ("range", "Lat", '"Lat" 39.99 arrives as 39')]),
    ('{"Id":30606,"Speed":1e39}', [("range", "Speed", '"Speed" 1e39 arrives as Infinity')]),
    # cut: a char array's size, a first line, a NUL
    (j({"Id": 30300, "Ret": 0, "Addr": "x" * 200}),
     [("cut", "Addr", '"Addr" is 200 bytes; cut at 189 bytes (char[190])')]),
    (j({"Id": 30300, "Ret": 0, "PoiName": "a" + "国" * 70}),
     [("cut", "PoiName", '"PoiName" is 211 bytes; cut at 189 bytes (char[190]), inside a character')]),
    (j({"Id": 31002, "DataVer": "24.04\n全国"}),
     [("cut", "DataVer", '"DataVer" is 12 bytes; cut at its first newline, at 5 bytes')]),
    (j({"Id": 31002, "SoftVer": "24.04\n全国"}), []),
    ('{"Id":30201,"SoundText":"ab\\u0000cd"}',
     [("cut", "SoundText", '"SoundText" is 5 bytes; cut at its NUL byte, at 2 bytes')]),
    # list: not an array, elements that are no objects, past the limit, inside elements
    (j({"Id": 30500, "Ret": 0, "Data": {}}), [("list", "Data", '"Data" is an object, not a list: read as no entries')]),
    (j({"Id": 30500, "Ret": 0, "Data": [1, {"Lon": 116.3}]}),
     [("list", "Data[0]", '"Data"[0] is an integer, not an object: skipped')]),
    (j({"Id": 30603, "Ret": 0, "Data": [1]}),
     [("list", "Data[0]", '"Data"[0] is an integer, not an object: kept as a zero entry')]),
    (j({"Id": 30603, "Ret": 0, "Data": [{"Type": 0, "Number": n, "CNo": 40} for n in range(25)]}),
     [("list", "Data", '"Data" has 25 entries; the first 24 are kept')]),
    (j({"Id": 30500, "Ret": 0, "Data": [{"Lon": 116.3}, {"PoiNmae": "x", "Distance": "12"}]}),
     [("unknown-member", "Data[1].PoiNmae", '"Data"[1] of 30500 has no member "PoiNmae" (did you mean "PoiName"?)'),
      ("type", "Data[1].Distance", '"Data"[1]."Distance" is a text; read as the number 12')]),
    # drop: decode's words; a member the message needs, and what else it has
    (j({"Id": 30900, "HeatBeat": 1}),
     [("drop", "HeartBeat", 'message 30900 needs the member "HeartBeat", which is missing'),
      ("unknown-member", "HeatBeat", '30900 has no member "HeatBeat" (did you mean "HeartBeat"?)')]),
    ("not json", [("drop", None, "not JSON (json-c: null expected)")]),
    (j({"Id": 30800}), [("drop", None, "no handler for the identifier 30800")]),
    # out: decode's outbound check
    ('(1716013788.200001) out {"Id":40402,"IsGuide":"1"}',
     [("out", None, 'not what AProtocolGoHomeReq writes: "IsGuide" is a text, not an integer')]),
    ('(1716013788.300001) out {"Id":40402,"IsGuide":1}', []),
    ('(1716013788.400001) in {"Id":30606,"Speed":"9"}', [("type", "Speed", '"Speed" is a text; read as the number 9')]),
]
SEVERITY = {"drop": E, "out": E}

work = tempfile.mkdtemp()
atexit.register(shutil.rmtree, work)
table = os.path.join(work, "table.jsonl")
with open(table, "w") as f:
    f.write("# one case a line\n")
    for text, _ in CASES:
        f.write(text + "\n")


def by_line(stdout):
    found = {}
    for row in stdout.decode().splitlines():
        r = json.loads(row)
        check(set(r) == {"file", "line", "id", "member", "rule", "severity", "message", "count"}, f"keys of {r}")
        found.setdefault(r["line"], []).append(r)
    return found


p = run("lint", "--json", table)
check(p.returncode == 1, f"lint --json on the table: exit status {p.returncode}: {p.stderr}")
found = by_line(p.stdout)
check(set(found) <= set(range(2, len(CASES) + 2)), f"findings on lines no case is on: {sorted(found)}")
for n, (text, want) in enumerate(CASES, start=2):
    got = found.get(n, [])
    check([(r["rule"], r["member"]) for r in got] == [(w[0], w[1]) for w in want],
          f"line {n} {text[:80]}: {[(r['rule'], r['member']) for r in got]}, not {[(w[0], w[1]) for w in want]}")
    for r, (rule, member, message) in zip(got, want):
        check(r["file"] == table and r["count"] == 1, f"line {n}: {r}")
        check(r["severity"] == SEVERITY.get(rule, W), f"line {n}: severity {r['severity']}")
        check(message is None or r["message"] == message, f"line {n}: message {r['message']!r}, not {message!r}")
        rid = json.loads(text[text.index("{"):]).get("Id") if text.startswith(("{", "(")) else None
        want_id = int(rid) if isinstance(rid, (int, str)) else None
        check(r["id"] == want_id, f"line {n}: id {r['id']}, not {want_id}")

# the same findings for people, FILE:LINE: SEVERITY: MESSAGE [RULE]
human = run("lint", table)
lines = human.stdout.decode().splitlines()
rows = [r for n in sorted(found) for r in found[n]]
check(lines == [f"{table}:{r['line']}: {r['severity']}: {r['message']} [{r['rule']}]" for r in rows],
      f"the human lines are not the JSON rows: {lines[:3]}")


def line_of(text):
    return 2 + [c[0] for c in CASES].index(text)


for text, want in ((j({"Id": 30409, "u32SegmentRemainDis": 520}),
                    'warning: 30409 has no member "u32SegmentRemainDis"; its key is "NextDis" [unknown-member]'),
                   (j({"Id": 30606, "Speed": "80"}), 'warning: "Speed" is a text; read as the number 80 [type]'),
                   (j({"Id": 30100, "Month": 300}), 'warning: "Month" 300 arrives as 44 [range]'),
                   ('{"Id":30300,"Ret":0,"Lon":116.39,"Lat":39.99}', 'warning: "Lon" 116.39 arrives as 116 [range]'),
                   (j({"Id": 30900, "HeatBeat": 1}),
                    'error: message 30900 needs the member "HeartBeat", which is missing [drop]')):
    check(f"{table}:{line_of(text)}: {want}" in lines, f"missing line: {table}:{line_of(text)}: {want}")

# the summary: each rule's findings, as the rows count them
summary = human.stderr.decode()
per_rule = {}
for r in rows:
    per_rule[r["rule"]] = per_rule.get(r["rule"], 0) + r["count"]
flagged = sum(1 for n in found if found[n])
check(f"aprotocol: {len(CASES)} texts read, {flagged} with findings: {len(rows)} findings\n" in summary,
      f"summary: {summary}")
check(dict((w, int(c)) for w, c in re.findall(r"^  (\S+) +(\d+)$", summary, re.M)) == per_rule,
      f"summary per rule: {summary} against {per_rule}")

# standard input and a compressed capture: the same findings
stdin = run("lint", "--json", "-", stdin=open(table, "rb").read())
check(stdin.returncode == 1 and [dict(r, file=table) for r in json.loads("[" + ",".join(stdin.stdout.decode().splitlines()) + "]")]
      == rows and all(r["file"] == "<stdin>" for r in by_line(stdin.stdout).get(2, [])), "standard input differs")
gz = table + ".gz"
with open(table, "rb") as f, gzip.open(gz, "wb") as g:
    g.write(f.read())
packed = run("lint", "--json", gz)
check([dict(r, file=table) for n, rs in sorted(by_line(packed.stdout).items()) for r in rs] == rows,
      "the compressed capture differs")

# a hostile text: thousands of unknown members, names that would drive a terminal
hostile = os.path.join(work, "hostile.jsonl")
members = {"Id": 30409}
members.update({"k%d" % i: i for i in range(8000)})
with open(hostile, "w") as f:
    f.write(j(members) + "\n")
    f.write(j({"Id": 30606, "\x1b[31mred\u202e": 1, "Speed": "\x1b]0;title\x07"}) + "\n")
p = run("lint", "--max-line", "1048576", hostile)
out = p.stdout.decode()
check(out.splitlines()[:4] == [f'{hostile}:1: warning: 30409 has no member "k{i}" [unknown-member]' for i in range(3)]
      + [f"{hostile}:1: warning: and 7997 more in this text [unknown-member]"], f"hostile: {out[:400]}")
check(f'{hostile}:2: warning: 30606 has no member "\\x1b[31mred\\u202e" [unknown-member]' in out.splitlines(),
      f"hostile names: {out!r}")
check("\x1b" not in out and "\u202e" not in out and "\x07" not in out, "a control byte reached the terminal")
check("aprotocol: 2 texts read, 2 with findings: 8002 findings\n  unknown-member     8001\n  type                  1\n"
      == p.stderr.decode(), f"hostile summary: {p.stderr}")
p = run("lint", "--json", "--max-line", "1048576", hostile)
rows = [json.loads(r) for r in p.stdout.decode().splitlines()]
check([(r["member"], r["count"]) for r in rows[:4]] == [("k0", 1), ("k1", 1), ("k2", 1), (None, 7997)],
      f"hostile --json: {rows[:4]}")
check(rows[4]["member"] == "\x1b[31mred\u202e", f"--json keeps the member's name: {rows[4]}")
# over the line limit: a drop in decode's words
p = run("lint", "--json", hostile)
check(json.loads(p.stdout.decode().splitlines()[0])["message"] == "longer than 65536 bytes (--max-line)",
      f"an over-long line: {p.stdout[:200]}")

# exit statuses: nothing found 0, something 1, a usage error 2
clean = os.path.join(work, "clean.jsonl")
with open(clean, "w") as f:
    f.write('{"Id":30606,"Speed":80.5}\n{"Id":30100,"GpsValid":true,"Year":2024,"Month":5}\n')
for args, status, what in (
        (["lint", clean, "tests/tool/data/report-stepped.log"], 0, "a clean capture"),
        (["lint", "--json", clean], 0, "a clean capture, --json"),
        (["lint", table], 1, "findings"),
        (["lint", clean, os.path.join(work, "missing.jsonl")], 1, "a capture that cannot be read"),
        (["lint"], 2, "no capture"),
        (["lint", "--bogus", clean], 2, "an unknown option"),
        (["lint", "--max-line", "3", clean], 2, "a --max-line below its bound"),
        (["lint", "-j", "-1", clean], 2, "a negative -j")):
    p = run(*args)
    check(p.returncode == status, f"{what}: exit status {p.returncode}, not {status}: {p.stderr}")
    if status == 0:
        check(p.stdout == b"" and p.stderr.decode().endswith("no findings\n"), f"{what}: {p.stdout[:200]} {p.stderr}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"lint: {len(CASES)} cases, their findings as --json and as lines; the bounds, escapes and exit statuses")
