#!/usr/bin/python3
"""examples/fleet/fleet.py on a local cluster of 2 workers over a dozen small
captures and a missing one: the totals are the sums of `aprotocol info
--json`'s rows run directly, the rows are info's in the order given, each
names a worker of the cluster and both workers took part; the missing
capture's row carries the tool's message and the exit status is 1; a tool
that does not run stops it before any cluster; nothing it started is left
running. Exit status 77 (skipped) without python3-distributed.
    fleet_test.py TOOL SOURCE_DIR"""
import glob
import json
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from collections import Counter

try:
    import distributed  # noqa: F401  (fleet.py's, not this test's)
except ImportError:
    print("skipped: python3-distributed is not installed (scripts/deps installs it)")
    sys.exit(77)

tool, src = os.path.abspath(sys.argv[1]), sys.argv[2]
fleet = os.path.join(src, "examples", "fleet", "fleet.py")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def finish():
    for f in failures:
        print("FAIL:", f)
    print("fleet: every check passed" if not failures else f"fleet: {len(failures)} checks failed")
    sys.exit(1 if failures else 0)


def session_members(sid):
    """Processes still in the session fleet.py led: its cluster's, if any."""
    left = []
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(stat) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[3]) == sid and fields[0] != "Z":
            left.append(int(stat.split("/")[2]))
    return left


def run_fleet(work, *args):
    """fleet.py in a session of its own, so what it leaves behind can be found."""
    env = {**os.environ, "TMPDIR": work, "DASK_TEMPORARY_DIRECTORY": work}
    p = subprocess.Popen([sys.executable, fleet, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True, cwd=work, env=env, start_new_session=True)
    try:
        out, err = p.communicate(timeout=240)
    finally:
        deadline = time.monotonic() + 15
        while session_members(p.pid) and time.monotonic() < deadline:
            time.sleep(0.2)
        left = session_members(p.pid)
        check(not left, f"fleet.py {' '.join(args[:2])}: processes left behind: {left}")
        if left or p.poll() is None:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
    return p.returncode, out, err


with tempfile.TemporaryDirectory() as work:
    # A cross build's tool runs under its emulator: a wrapper the workers can run.
    emulator = os.environ.get("APROTOCOL_TOOL_EMULATOR", "")
    if emulator:
        wrapper = os.path.join(work, "aprotocol")
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nexec {emulator} {shlex.quote(tool)} \"$@\"\n")
        os.chmod(wrapper, 0o755)
        tool = wrapper

    sources = [os.path.join(src, "examples", n) for n in ("drive.log", "drive.jsonl", "oddities.jsonl")] + sorted(
        glob.glob(os.path.join(src, "tests", "tool", "data", "*.jsonl")) +
        glob.glob(os.path.join(src, "tests", "tool", "data", "*.log")))
    captures = []
    for copy in range(2):
        for s in sources:
            captures.append(f"{len(captures):02d}-{os.path.basename(s)}")
            shutil.copy(s, os.path.join(work, captures[-1]))
    missing = "missing.log"
    captures.insert(len(captures) // 2, missing)
    check(len(captures) >= 12, f"only {len(captures)} captures")

    direct = subprocess.run([tool, "info", "--json", "-j", "1", *captures], capture_output=True, text=True, cwd=work)
    check(direct.returncode == 1, f"info with a missing capture: exit status {direct.returncode}")
    want_rows = [json.loads(line) for line in direct.stdout.splitlines()]
    check(len(want_rows) == len(captures) - 1, f"info gave {len(want_rows)} rows")

    rc, out, err = run_fleet(work, "--workers", "2", "--aprotocol", tool, *captures)
    check(rc == 1, f"fleet.py with a missing capture: exit status {rc}: {err}")
    check(f"cannot read {missing}" in err, f"fleet.py's standard error names no missing capture: {err!r}")
    try:
        got = json.loads(out)
    except ValueError as e:
        check(False, f"fleet.py's output is not JSON ({e}): {out[:300]!r} {err[-2000:]}")
        finish()

    rows = got["captures"]
    check([r["file"] for r in rows] == captures, f"rows not one per capture in order: {[r['file'] for r in rows]}")
    bad = [r for r in rows if "error" in r]
    check([r["file"] for r in bad] == [missing] and f"cannot read {missing}" in bad[0]["error"],
          f"error rows: {bad}")
    read = [{k: v for k, v in r.items() if k != "worker"} for r in rows if "error" not in r]
    check(read == want_rows, "fleet.py's rows are not info's own")

    workers = [r.get("worker", "") for r in rows]
    check(all(w.startswith("tcp://127.0.0.1:") for w in workers), f"rows not naming a local worker: {workers}")
    check(len(set(workers)) == 2, f"not both workers took part: {Counter(workers)}")

    t = got["totals"]
    for key in ("lines", "messages", "in", "out", "undirected", "delivered", "dropped", "clock_steps"):
        check(t[key] == sum(r[key] for r in want_rows), f"totals: {key} {t[key]}")
    check(t["captures"] == len(want_rows) and t["unreadable"] == 1, f"totals: captures {t['captures']}, "
          f"unreadable {t['unreadable']}")
    drops = sum((Counter(r["drops"]) for r in want_rows), Counter())
    check(t["drops"] == dict(drops) and drops, f"totals: drops {t['drops']} against {dict(drops)}")
    for d in ("in", "out"):
        ids = sum((Counter(r["ids"][d]) for r in want_rows), Counter())
        check(t["ids"][d] == dict(ids) and ids, f"totals: ids {d}")

    # The tool is checked before the cluster starts: one message, no rows.
    rc, out, err = run_fleet(work, "--workers", "2", "--aprotocol", os.path.join(work, "no-such-tool"), captures[0])
    check(rc != 0 and "no-such-tool" in err and not out, f"a tool that does not run: exit status {rc}, {err!r}")

finish()
