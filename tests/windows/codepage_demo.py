#!/usr/bin/env python3
"""btsvr.exe's demo under Wine in the ANSI code pages of a Chinese Windows:
with LANG=zh_TW.UTF-8 (code page 950) and --lang CHT a second run, whose
selection is empty, reports and records "無符合的資訊!!" and the progress
window shows the traditional captions; with zh_CN.UTF-8 (936) and --lang CHS
the simplified ones. The progress window is drawn only on a terminal: that
part runs under script(1) when the machine has it.

usage: codepage_demo.py WINDOWS_BTSVR_EXE WINE_RUNNER WINE_PREFIX
"""
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

CASES = [
    ("zh_TW.UTF-8", "CHT", "無符合的資訊!!", ["批處理進度顯示", "批處理處理進度-[DEMO]"], "批处理"),
    ("zh_CN.UTF-8", "CHS", "无符合的信息!!", ["批处理进度显示", "批处理处理进度-[DEMO]"], "批處理"),
]


def run(cmd, lang):
    env = dict(os.environ, LANG=lang, LC_ALL=lang)
    p = subprocess.run(cmd, capture_output=True, timeout=300, env=env)
    return p.returncode, p.stdout.decode("utf-8", "replace") + p.stderr.decode("utf-8", "replace")


def main():
    btsvr, runner, prefix = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="helmsor-codepage-")
    failures = []
    try:
        for lang, pack, empty, captions, other in CASES:
            inst = os.path.join(work, pack)
            demo = [runner, prefix, btsvr, "demo", "--dir", inst, "--lang", pack]
            rc, out = run(demo + ["--vouchers", "2"], lang)
            if rc != 0:
                sys.exit(f"{lang}: the first demo run failed ({rc}):\n{out}")
            rc, out = run(demo, lang)
            if rc != 0 or f"result message: {empty}; Commits: 0 Records" not in out:
                failures.append(f"{lang}: the empty run did not report {empty} ({rc}):\n{out}")
            summaries = [json.loads(line) for f in sorted(glob.glob(os.path.join(inst, "log", "*.jsonl")))
                         for line in open(f, encoding="utf-8") if '"summary"' in line]
            if not summaries or not summaries[-1]["result_message"].startswith(empty):
                failures.append(f"{lang}: the results file does not record {empty}: {summaries[-1:] }")
            if shutil.which("script"):
                command = " ".join(f"'{a}'" for a in [runner, prefix, btsvr, "demo", "--dir", inst + "-tty",
                                                        "--vouchers", "2", "--lang", pack])
                env = dict(os.environ, LANG=lang, LC_ALL=lang)
                p = subprocess.run(["script", "-qec", command, "/dev/null"], capture_output=True, timeout=300,
                                   env=env, stdin=subprocess.DEVNULL)
                screen = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", p.stdout.decode("utf-8", "replace"))
                for caption in captions:
                    if caption not in screen:
                        failures.append(f"{lang}: the progress window lacks {caption}:\n{screen}")
                if other in screen:
                    failures.append(f"{lang}: the progress window shows {other}:\n{screen}")
            else:
                print("script(1) missing: the progress window is not checked")
        for f in failures:
            print(f)
        print(f"{len(CASES)} code pages, {len(failures)} failures")
        sys.exit(1 if failures else 0)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
