#!/usr/bin/env python3
"""The same demo installation through the Linux btsvr and through btsvr.exe
under Wine: both sides install the demo, the Windows side gets the Linux
side's database files (so both start from the same bytes), both cancel the
vouchers, and the final databases, the printed result strings and tallies
and the results-file lines must agree once paths and times are blanked.

usage: differential.py LINUX_BTSVR WINDOWS_BTSVR_EXE WINE_RUNNER WINE_PREFIX
"""
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

DATABASES = ("main.db", "DEMO.db")
# Times as the ERP writes them (2027-01-02 17:32:56, 20270102173256 with or
# without milliseconds, 17:32:56), the log and results names made from them,
# and the run's identifier (a fresh GUID each run).
TIMES = re.compile(r"\d{4}-\d\d-\d\d[ T]\d\d:\d\d:\d\d(\.\d+)?|\b\d{14}(\d{3})?\b|\b\d{8}\b|"
                   r"\b\d\d:\d\d:\d\d(\.\d+)?\b|\b[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\b", re.I)


def blank(text, folder):
    for f in {folder, folder.rstrip("/")}:
        text = text.replace(f, "<dir>")
    text = re.sub(r"Z:\\[^\s\"]*?(?=[\\/]?(log|lib|DEMO|main|$|\s))", "<dir>", text)
    text = re.sub(r"<dir>[^\s\"]*", "<path>", text)
    return TIMES.sub("<time>", text)


def run(cmd, env=None):
    p = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=600)
    return p.returncode, p.stdout, p.stderr


def dump(db):
    """Every table's rows in order, values as text; time columns blanked."""
    con = sqlite3.connect(db)
    out = {}
    for (name,) in con.execute("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"):
        rows = con.execute(f'SELECT * FROM "{name}"').fetchall()
        out[name] = sorted(TIMES.sub("<time>", repr(r)) for r in rows)
    con.close()
    return out


def results_lines(folder):
    logs = os.path.join(folder, "log")
    lines = []
    for f in sorted(os.listdir(logs)) if os.path.isdir(logs) else []:
        if f.endswith(".jsonl"):
            with open(os.path.join(logs, f), encoding="utf-8") as h:
                for line in h:
                    item = json.loads(line)
                    for key in list(item):
                        if any(w in key for w in ("time", "elapsed", "started", "ended", "seconds", "ms")):
                            item[key] = "<time>"
                    lines.append(blank(json.dumps(item, sort_keys=True, ensure_ascii=False), folder))
    return lines


def main():
    linux, windows, runner, prefix = sys.argv[1:5]
    if not os.access(linux, os.X_OK):
        sys.exit(f"no Linux btsvr at {linux}: build the Linux half first (scripts/build.sh)")
    work = tempfile.mkdtemp(prefix="helmsor-differential-")
    try:
        lin, win = os.path.join(work, "linux"), os.path.join(work, "windows")
        wine = [runner, prefix, windows]
        for cmd in ([linux, "demo", "--dir", lin, "--install-only"], wine + ["demo", "--dir", win, "--install-only"]):
            rc, out, err = run(cmd)
            if rc != 0:
                sys.exit(f"{cmd} failed ({rc}): {out}{err}")
        for db in DATABASES:
            shutil.copyfile(os.path.join(lin, db), os.path.join(win, db))
        got = {}
        for side, cmd, folder in (("linux", [linux, "demo", "--dir", lin], lin),
                                  ("windows", wine + ["demo", "--dir", win], win)):
            rc, out, err = run(cmd)
            printed = [blank(l, folder) for l in out.splitlines() if not l.startswith(("Using the demo", "Cancelling"))]
            got[side] = {
                "exit status": rc,
                "printed": printed,
                "databases": {db: dump(os.path.join(folder, db)) for db in DATABASES},
                "results file": results_lines(folder),
            }
        failures = 0
        for what in ("exit status", "printed", "results file", "databases"):
            a, b = got["linux"][what], got["windows"][what]
            if a != b:
                failures += 1
                print(f"DIFFERS: {what}\n  linux:   {json.dumps(a, ensure_ascii=False)[:3000]}\n"
                      f"  windows: {json.dumps(b, ensure_ascii=False)[:3000]}")
            else:
                print(f"same: {what}")
        committed = [l for l in got["linux"]["printed"] if l.startswith("selected ")]
        print("tallies:", committed[0] if committed else "(none printed)")
        if not committed or " committed 0," in committed[0]:
            failures += 1
            print("DIFFERS: the demo committed nothing, so the comparison proves nothing")
        print(f"{4 - min(failures, 4)} passed, {failures} failed")
        sys.exit(1 if failures else 0)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
