#!/usr/bin/python3
"""Summarise a fleet of captures on a Dask cluster, one capture per task.

    fleet.py [--scheduler ADDRESS | --workers N] [--aprotocol PATH]
             [-o FLEET.json] CAPTURE...

Each capture is read by `aprotocol info --json -j 1 CAPTURE` on one of the
cluster's workers; FLEET.json (standard output with `-o -` or no -o) holds
the totals over the captures read and every capture's info row, in the order
given, with the address of the worker that read it:

    {"totals": {"captures": N, "unreadable": N, "lines": ..., "delivered": ...,
                "dropped": ..., "drops": {REASON: N}, "ids": {"in": {ID: N},
                "out": {ID: N}}},
     "captures": [{...info's row..., "worker": "tcp://127.0.0.1:40123"}, ...]}

A capture that cannot be read has a row of its "file", "error" (the tool's
message) and "worker"; the others still count, and the exit status is 1.

Without --scheduler the cluster is a local one of N worker processes (one
thread each; N defaults to the core count) on 127.0.0.1, no dashboard. For a
real cluster, with python3-distributed and aprotocol-tools on every machine
and the captures at the same path on each (shared or mounted storage):

    dask scheduler                        # on host, listens on :8786
    dask worker --nthreads 1 tcp://host:8786   # on each worker machine
    fleet.py --scheduler tcp://host:8786 -o fleet.json /shared/captures/*.log.gz
"""
import argparse
import contextlib
import json
import logging
import os
import shutil
import subprocess
import sys
from collections import Counter

import distributed

# Figures that add up across captures; "drops" and "ids" add up per key.
SUMMED = ("lines", "messages", "in", "out", "undirected", "delivered", "dropped", "clock_steps")


def summarise(tool, capture):
    """One capture's info row, read on a worker, naming that worker."""
    worker = distributed.get_worker().address
    p = subprocess.run([tool, "info", "--json", "-j", "1", capture], capture_output=True, text=True)
    if p.returncode != 0 or not p.stdout.strip():
        return {"file": capture, "error": p.stderr.strip() or f"exit status {p.returncode}", "worker": worker}
    return {**json.loads(p.stdout), "worker": worker}


def tool_version(tool):
    """The tool's --version line, or an error naming what failed, where it runs."""
    try:
        p = subprocess.run([tool, "--version"], capture_output=True, text=True)
    except OSError as e:
        return f"error: {tool}: {e.strerror}"
    return p.stdout.strip() if p.returncode == 0 else f"error: {tool} --version: exit status {p.returncode}"


def totals(rows):
    read = [r for r in rows if "error" not in r]
    t = {"captures": len(read), "unreadable": len(rows) - len(read)}
    t.update({k: sum(r[k] for r in read) for k in SUMMED})
    t["drops"] = dict(sum((Counter(r["drops"]) for r in read), Counter()))
    t["ids"] = {d: dict(sorted(sum((Counter(r["ids"][d]) for r in read), Counter()).items(), key=lambda i: int(i[0])))
                for d in ("in", "out")}
    return t


def run(client, tool, captures):
    """The rows of every capture, in order, once every worker can run the tool."""
    broken = {w: v for w, v in client.run(tool_version, tool).items() if v.startswith("error")}
    if broken:
        sys.exit("fleet.py: the tool does not run on every worker:\n" +
                 "\n".join(f"  {w}: {v}" for w, v in sorted(broken.items())))
    futures = client.map(summarise, [tool] * len(captures), captures, pure=False)
    if sys.stderr.isatty():
        with contextlib.redirect_stdout(sys.stderr):  # the bar writes to stdout, which may be FLEET.json
            distributed.progress(futures, multi=False)
    return client.gather(futures)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    where = ap.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS", help="a running cluster's scheduler, tcp://host:8786")
    where.add_argument("--workers", type=int, default=len(os.sched_getaffinity(0)), metavar="N",
                       help="worker processes of the local cluster (default: the core count)")
    ap.add_argument("--aprotocol", default="aprotocol", metavar="PATH", help="the tool (default: from PATH)")
    ap.add_argument("-o", dest="output", default="-", metavar="FLEET.json", help="the output (default: -, stdout)")
    ap.add_argument("captures", nargs="+", metavar="CAPTURE")
    a = ap.parse_args()

    tool = a.aprotocol
    if not a.scheduler:  # the local workers run the tool this machine finds
        tool = shutil.which(tool) or tool
        if tool_version(tool).startswith("error"):
            sys.exit(f"fleet.py: {tool_version(tool)[len('error: '):]}")
        with distributed.LocalCluster(n_workers=a.workers, threads_per_worker=1, processes=True,
                                      host="127.0.0.1", dashboard_address=None,
                                      silence_logs=logging.ERROR) as cluster, distributed.Client(cluster) as client:
            rows = run(client, tool, a.captures)
    else:
        with distributed.Client(a.scheduler) as client:
            rows = run(client, tool, a.captures)

    text = json.dumps({"totals": totals(rows), "captures": rows}, indent=2, ensure_ascii=False) + "\n"
    if a.output == "-":
        sys.stdout.write(text)
    else:
        with open(a.output, "w", encoding="utf-8") as f:
            f.write(text)
    for r in rows:
        if "error" in r:
            print(f"fleet.py: {r['error']}", file=sys.stderr)
    return 1 if any("error" in r for r in rows) else 0


if __name__ == "__main__":
    sys.exit(main())
