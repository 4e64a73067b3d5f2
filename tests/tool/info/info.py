#!/usr/bin/env python3
"""aprotocol info against decode: on every example capture, info --json's
messages, delivered, dropped, per-handler and per-reason figures are those
of decode's summary; a capture whose clock steps back and leaps forward has
its steps, span and silences; an unreadable file is named, the others still
summarised, exit status 1.
    info.py TOOL SOURCE_DIR"""
import json
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tooltest import ToolTest  # noqa: E402

t = ToolTest(sys.argv)
tool, src, check, failures = t.tool, t.src, t.check, t.failures
run = t.run


def decode_summary(path):
    """decode's summary lines, read back into the figures info gives."""
    err = run("decode", "-q", path).stderr
    m = re.search(r"^aprotocol: (\d+) messages? read, (\d+) delivered, (\d+) dropped$", err, re.M)
    if not m:
        return None
    handlers = {n: int(c) for c, n in re.findall(r"^  delivered +(\d+)  (\S+)$", err, re.M)}
    drops = {w: int(c) for c, w in re.findall(r"^  dropped +(\d+)  (.+)$", err, re.M)}
    return {"messages": int(m[1]), "delivered": int(m[2]), "dropped": int(m[3]),
            "handlers": handlers, "drops": drops}


data = os.path.join("tests", "tool", "data")
captures = ["examples/drive.log", "examples/drive.jsonl", "examples/oddities.jsonl", "examples/checks/short-drive.jsonl"] + sorted(
    os.path.join(data, f) for f in os.listdir(os.path.join(src, data))
    if os.path.isfile(os.path.join(src, data, f)))
p = run("info", "--json", *captures)
check(p.returncode == 0, f"info --json on the examples: exit status {p.returncode}: {p.stderr}")
rows = [json.loads(line) for line in p.stdout.splitlines()]
check([r["file"] for r in rows] == captures, f"rows not one per capture in order: {[r['file'] for r in rows]}")
for row in rows:
    want = decode_summary(row["file"])
    check(want is not None, f"{row['file']}: no summary from decode")
    got = {k: row[k] for k in ("messages", "delivered", "dropped", "handlers", "drops")}
    check(got == want, f"{row['file']}: info says {got}, decode {want}")
    check(row["in"] + row["out"] + row["undirected"] == row["messages"],
          f"{row['file']}: in+out+undirected != messages")
    per_id = sum(sum(d.values()) for d in row["ids"].values())
    check(per_id <= row["messages"], f"{row['file']}: more texts per identifier than messages")
    with open(os.path.join(src, row["file"]), "rb") as f:
        check(row["lines"] == len(f.read().splitlines()), f"{row['file']}: lines {row['lines']}")

# a clock that steps back 5 s, then leaps forward two hours; guidance falls
# silent 4 s before the step back
timed = """# a clock that steps
(100.000000) in {"Id":30900,"HeartBeat":1}
(101.000000) in {"Id":30409,"info":{}}
(105.000000) in {"Id":30409,"info":{}}
(100.500000) out {"Id":40106,"Speed":3.000000,"TimeStamp":100}
(7300.500000) in {"Id":30900,"HeartBeat":1}
(7301.000000) in not json
"""
with tempfile.TemporaryDirectory() as tmp:
    path = os.path.join(tmp, "steps.log")
    with open(path, "w") as f:
        f.write(timed)
    missing = os.path.join(tmp, "missing.log")
    p = run("info", "--json", path, missing)
    check(p.returncode == 1, f"an unreadable capture: exit status {p.returncode}, not 1")
    check(f"cannot read {missing}" in p.stderr, f"the unreadable capture not named: {p.stderr!r}")
    rows = [json.loads(line) for line in p.stdout.splitlines()]
    check(len(rows) == 1, f"{len(rows)} rows for one readable capture")
    r = rows[0] if rows else {}
    expect = {"lines": 7, "messages": 6, "in": 5, "out": 1, "first": 100, "last": 7301, "duration": 7201,
              "clock_steps": 2, "steps": [{"line": 5, "from": 105, "to": 100.5},
                                          {"line": 6, "from": 100.5, "to": 7300.5}],
              "ids": {"in": {"30409": 2, "30900": 2}, "out": {"40106": 1}}, "drops": {"not JSON": 1}}
    for k, v in expect.items():
        check(r.get(k) == v, f"steps.log: {k} is {r.get(k)!r}, not {v!r}")
    s = r.get("silences", {})
    check(s.get("guidance") == {"texts": 2, "longest": 4, "after": 101}, f"guidance silence: {s.get('guidance')}")
    check(s.get("heartbeat") == {"texts": 2, "longest": 7200.5, "after": 100}, f"heartbeat: {s.get('heartbeat')}")
    check(s.get("speed") == {"texts": 0, "longest": None, "after": None}, f"speed: {s.get('speed')}")
    # the table says the same to people
    t = run("info", path).stdout
    for words in ("clock steps     2", "line 5: ", "guidance 4.0 s after", "duration        2 h 00 min 01.0 s"):
        check(words in t, f"the table lacks {words!r}:\n{t}")
    # the library's own log lines are off unless asked for
    check(run("info", path).stderr == "", "info wrote on stderr without being asked")

for f in failures:
    print("FAIL:", f)
print(f"{len(failures) == 0 and 'info agrees with decode' or 'info: ' + str(len(failures)) + ' problems'}")
sys.exit(1 if failures else 0)
