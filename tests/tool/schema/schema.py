#!/usr/bin/env python3
"""aprotocol schema, checked by a real validator (Draft 2020-12): the
document is a valid schema; every text of the example captures passes;
every builder's text, at its defaults and with every argument and field
set, passes; a text with one thing wrong fails on that thing, named where
it is; 30409's schema is written in the protocol's keys; the schema of some
identifiers is theirs alone, in catalogue order, the same in a file.
    schema.py TOOL SOURCE_DIR"""
import json
import os
import re
import sys
import tempfile

try:
    import jsonschema
    from jsonschema import Draft202012Validator
except ImportError:
    sys.exit("python3-jsonschema is not installed (scripts/deps installs it)")

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tooltest import ToolTest  # noqa: E402

t = ToolTest(sys.argv)
tool, src, check, failures = t.tool, t.src, t.check, t.failures
run = t.run


def tool_json(*args):
    p = run(*args)
    if p.returncode != 0:
        sys.exit(f"aprotocol {' '.join(args)}: exit status {p.returncode}: {p.stderr}")
    return json.loads(p.stdout)


whole = run("schema")
check(whole.returncode == 0 and whole.stderr == "", f"schema: exit status {whole.returncode}: {whole.stderr}")
schema = json.loads(whole.stdout)
Draft202012Validator.check_schema(schema)
validator = Draft202012Validator(schema)


def fault(text):
    """The validator's verdict on one text: None, or its best error."""
    return jsonschema.exceptions.best_match(validator.iter_errors(json.loads(text)))


def words(e):
    return e.message[:160] if e else ""


# Every text of the example drive, both directions (its captures hold no
# text the library drops; the oddities and the checks' short drive do): the
# lines of a capture as tool/io/Capture.h describes them.
record = re.compile(r"^\((\d+(?:\.\d+)?)\) (in|out) (.*)$")
texts = 0
for capture in ["examples/drive.jsonl", "examples/drive.log"]:
    with open(os.path.join(src, capture), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            m = record.match(line)
            text = m[3] if m else line
            texts += 1
            e = fault(text)
            check(e is None, f"{capture}:{number}: {words(e)}: {text[:120]}")
check(texts > 2000, f"only {texts} texts in the example captures")

# Every builder, driven from the command line as its --help describes its
# arguments: at their defaults (0, an empty text, a record's defaults, an
# optional text left out) and fully set (every argument and record field).
DEFAULT = {"number": "0", "text": "", "record": "{}"}
FULL_FIELD = {"bool": True, "double": 2.5, "float": 1.5, "text": "set"}
outbound = [r for r in tool_json("list", "--json") if r["direction"] == "outbound"]
built = set()
for builder in dict.fromkeys(r["builder"] for r in outbound):
    help_text = run("build", builder, "--help").stdout
    args = help_text.partition("Arguments, in the builder's order:\n")[2]  # none for a bare query
    default, full = [], []
    for arg in re.finditer(r"^  [A-Z_]+ +(.*)\n((?:    .*\n)*)", args, re.M):
        kind, fields = arg[1], arg[2]
        if kind.startswith("JSON object"):
            record_fields = re.findall(r"^      (\w+) +(\w+)", fields, re.M)
            default.append(DEFAULT["record"])
            full.append(json.dumps({n: FULL_FIELD.get(t, 7) for n, t in record_fields}))
        elif kind.startswith("text"):
            if "leave it out" not in kind:
                default.append(DEFAULT["text"])
            full.append("set")
        else:
            default.append(DEFAULT["number"])
            full.append("1.5" if kind == "float" else "7")
    for values in (default, full):
        p = run("build", builder, *values)
        text = p.stdout.strip()
        check(p.returncode == 0, f"build {builder} {values}: exit status {p.returncode}: {p.stderr}")
        if p.returncode == 0:
            built.add(json.loads(text)["Id"])
            e = fault(text)
            check(e is None, f"build {builder} {values}: {words(e)}: {text}")
missing = {r["id"] for r in outbound} - built
check(not missing, f"outbound identifiers no builder text had: {sorted(missing)}")

# One thing wrong at a time: the keyword that refuses it and where (None:
# the text passes). A char array's bytes are an annotation, not a check.
satellite = {"Type": 0, "Number": 2, "CNo": 39}
CASES = [
    # inbound, each kind's range and type
    ('{"Id":30100,"GpsValid":true,"Year":-32768,"Month":255}', None),
    ('{"Id":30100,"Year":32768}', ("maximum", ["Year"])),
    ('{"Id":30100,"Month":300}', ("maximum", ["Month"])),
    ('{"Id":30100,"Month":-1}', ("minimum", ["Month"])),
    ('{"Id":30100,"GpsValid":2}', ("maximum", ["GpsValid"])),
    ('{"Id":30100,"GpsValid":"1"}', ("type", ["GpsValid"])),
    ('{"Id":30409,"NextDis":2147483647,"bArriveStatus":false}', None),
    ('{"Id":30409,"NextDis":2147483648}', ("maximum", ["NextDis"])),
    ('{"Id":30409,"NextDis":-1}', ("minimum", ["NextDis"])),
    ('{"Id":30409,"NextDis":"12"}', ("type", ["NextDis"])),
    ('{"Id":30409,"CurRoadName":5}', ("type", ["CurRoadName"])),
    ('{"Id":30304,"Ret":0}', ("enum", ["Id"])),
    ('{"Id":30900,"HeartBeat":-2147483648}', None),
    ('{"Id":30900,"HeartBeat":2147483648}', ("maximum", ["HeartBeat"])),
    ('{"Id":30900,"HeartBeat":1.5}', ("type", ["HeartBeat"])),
    ('{"Id":30606,"Speed":3.4e38}', None),
    ('{"Id":30606,"Speed":3.5e38}', ("maximum", ["Speed"])),
    ('{"Id":30604,"GroyRoll":1e300}', None),
    ('{"Id":30604,"GroyRoll":"1"}', ("type", ["GroyRoll"])),
    ('{"Id":31002,"Channel":"' + "x" * 200 + '"}', None),
    # members: unknown, missing, unread
    ('{"Id":30900,"HeartBeat":1,"Beat":1}', ("additionalProperties", [])),
    ('{"Id":30406,"PoiName":"P2","MidWay":0}', ("additionalProperties", [])),
    ('{"Id":30201}', ("required", [])),
    ('{"Id":30201,"SoundText":"Turn left"}', None),
    # lists
    (json.dumps({"Id": 30603, "Ret": 0, "Data": [satellite] * 24}), None),
    (json.dumps({"Id": 30603, "Ret": 0, "Data": [satellite] * 25}), ("maxItems", ["Data"])),
    ('{"Id":30603,"Data":[{"Type":0,"Snr":1}]}', ("additionalProperties", ["Data", 0])),
    ('{"Id":30603,"Data":[{"Type":"GPS"}]}', ("type", ["Data", 0, "Type"])),
    ('{"Id":30603,"Data":[5]}', ("type", ["Data", 0])),
    ('{"Id":30500,"Data":{"Lon":1}}', ("type", ["Data"])),
    # what the library drops
    ('[{"Id":30900,"HeartBeat":2}]', ("type", [])),
    ('{"id":30900,"HeartBeat":3}', ("required", [])),
    ('{"Id":"30900","HeartBeat":1}', ("enum", ["Id"])),
    # outbound, as the builders write them
    ('{"Id":40800,"WifiConnectStatus":1,"WifiStrength":-2}', None),
    ('{"Id":40402}', ("required", [])),
    ('{"Id":40402,"IsGuide":1.5}', ("type", ["IsGuide"])),
    ('{"Id":40402,"IsGuide":2147483648}', ("maximum", ["IsGuide"])),
    ('{"Id":40402,"IsGuide":1,"Guide":1}', ("additionalProperties", [])),
    ('{"Id":40106,"Speed":"fast","TimeStamp":0}', ("type", ["Speed"])),
    ('{"Id":40000,"UUID":7}', ("type", ["UUID"])),
]
for text, want in CASES:
    e = fault(text)
    got = e and (e.validator, list(e.absolute_path))
    check(got == want, f"{text[:80]}: wanted {want}, got {got}: {words(e)}")

# lint and the schema say the same of an inbound text: what lint finds of
# its members beyond a cut or a member read only with a result of 0 (which
# the schema keeps as annotations), the schema refuses; and a text the
# schema refuses has a lint finding.
inbound = []
for text, _ in CASES:
    try:
        obj = json.loads(text)
    except ValueError:
        obj = None
    if not (isinstance(obj, dict) and isinstance(obj.get("Id"), int) and obj["Id"] >= 40000):
        inbound.append(text)
with tempfile.TemporaryDirectory() as d:
    capture = os.path.join(d, "cases.jsonl")
    with open(capture, "w", encoding="utf-8") as f:
        f.write("\n".join(inbound) + "\n")
    found = {}
    for line in run("lint", "--json", capture).stdout.splitlines():
        finding = json.loads(line)
        found.setdefault(finding["line"], set()).add(finding["rule"])
for n, text in enumerate(inbound, 1):
    rules = found.get(n, set())
    refused = fault(text) is not None
    check(refused or not rules - {"cut", "ignored"}, f"{text[:80]}: lint finds {sorted(rules)}, the schema passes it")
    check(not refused or rules, f"{text[:80]}: the schema refuses it, lint finds nothing")

# 30409 in the protocol's keys, its fields named beside them; a char
# array's bytes and a first-line cut as annotations.
guide = tool_json("schema", "30409")
check(list(guide["$defs"]) == ["in30409"], f"schema 30409 holds {list(guide['$defs'])}")
members = guide["$defs"]["in30409"]["properties"]
for key, field in [("NextDis", "u32SegmentRemainDis"), ("RoundaboutId", "u32Roung_About_Num"),
                   ("srSapaName", "szSapaName")]:
    check(members.get(key, {}).get("x-aprotocol-field") == field, f"30409 {key}: {members.get(key)}")
    check(field not in members, f"30409 has the field's name {field} as a key")
version = schema["$defs"]["in31002"]["properties"]
check(version["Channel"].get("x-aprotocol-maxBytes") == 63, f"31002 Channel: {version['Channel']}")
check(version["DataVer"].get("x-aprotocol-cut") == "first line", f"31002 DataVer: {version['DataVer']}")
check(schema["$defs"]["in30201"]["required"] == ["Id", "SoundText"], "30201 does not require SoundText")

# Some identifiers: theirs alone, in catalogue order whatever the order
# given; the same bytes to standard output and to -o FILE.
some = run("schema", "30409", "40402,30600-30603")
check(list(json.loads(some.stdout)["$defs"]) == ["out40402", "in30409", "in30600", "in30603"],
      f"schema 30409 40402,30600-30603: {list(json.loads(some.stdout)['$defs'])}")
check(run("schema", "30600-30603,40402", "30409").stdout == some.stdout, "the order given changes the schema")
with tempfile.TemporaryDirectory() as d:
    out = os.path.join(d, "messages.schema.json")
    p = run("schema", "-o", out)
    with open(out, encoding="utf-8") as f:
        check(p.returncode == 0 and p.stdout == "" and f.read() == whole.stdout, "schema -o FILE differs")

for f in failures:
    print(f)
print(f"{len(failures)} failures; {texts} capture texts, {len(built)} outbound identifiers built, "
      f"{len(CASES)} cases")
sys.exit(1 if failures else 0)
