#!/usr/bin/env python3
"""The translation library on Linux (Dodaradadi.so) and on Windows
(Dodaradadi.dll under Wine) convert the same texts to the same bytes.

The texts: tests/windows/translator-corpus.txt, every text of the shipped
language packs (CHS as GB, CHT as BIG5), OpenCC's own s2tw and tw2s test
cases from Debian's opencc source package, and byte sequences the code pages
must survive (broken pairs, NUL, characters BIG5 lacks, a text longer than
any first buffer). Both sides run translate_corpus over one input file.

usage: translator_differential.py LINUX_DRIVER LINUX_LIB WINDOWS_DRIVER
       WINDOWS_LIB WINE_RUNNER WINE_PREFIX SOURCE_DIR OPENCC_TESTCASES
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile


def records(source, testcases):
    out = []
    with open(os.path.join(source, "tests/windows/translator-corpus.txt"), encoding="utf-8") as f:
        for line in f:
            if line[:2] in ("S ", "T "):
                text = line[2:].rstrip("\n")
                out.append(("G", text.encode("gbk", "replace")) if line[0] == "S" else ("B", text.encode("cp950", "replace")))
    for pack, kind, codec in (("CHS", "G", "utf-8"), ("CHT", "B", "big5")):
        for path in sorted(glob.glob(os.path.join(source, "MultiLanguage", pack, "*.Lng"))):
            with open(path, "rb") as f:
                for value in re.findall(rb'="([^"]*)"', f.read()):
                    text = value.decode(codec, "replace")
                    out.append((kind, text.encode("gbk" if kind == "G" else "cp950", "replace")))
    for name, kind, codec in (("s2tw.in", "G", "gbk"), ("tw2s.in", "B", "cp950")):
        path = os.path.join(testcases, name)
        if not os.path.exists(path):
            sys.exit(f"OpenCC's test cases missing: {path} (scripts/windows-sources.sh fetches opencc's source)")
        with open(path, encoding="utf-8") as f:
            for line in f:
                out.append((kind, line.rstrip("\n").encode(codec, "replace")))
    out += [("G", b""), ("B", b""), ("G", b"a\xd6"), ("G", b"\x81\x20z"), ("B", b"\xa4"), ("B", b"\xff\xfe"),
            ("G", "会计".encode("gbk") + b"\0" + "凭证".encode("gbk")), ("G", b"\x80" * 5000),
            ("G", "会计凭证批处理进度。".encode("gbk") * 2000)]
    return out


def main():
    linux_driver, linux_lib, win_driver, win_lib, runner, prefix, source, testcases = sys.argv[1:9]
    for f in (linux_driver, linux_lib):
        if not os.path.exists(f):
            sys.exit(f"{f} missing: build the Linux half first (scripts/build.sh)")
    work = tempfile.mkdtemp(prefix="helmsor-translator-")
    try:
        cases = records(source, testcases)
        with open(os.path.join(work, "in.txt"), "w") as f:
            for kind, data in cases:
                f.write(f"{kind} {data.hex() or '-'}\n")
        # The Windows library also from a folder with a Chinese name (in the
        # ANSI code page 950), its dictionaries beside it.
        chinese = os.path.join(work, "資料")
        os.mkdir(chinese)
        shutil.copy(win_lib, chinese)
        shutil.copytree(os.path.join(os.path.dirname(win_lib), "opencc"), os.path.join(chinese, "opencc"))
        moved = os.path.join(chinese, os.path.basename(win_lib))
        results = {}
        for side, cmd in (("linux", [linux_driver, linux_lib]),
                          ("windows", [runner, prefix, win_driver, "Z:" + win_lib.replace("/", "\\")]),
                          ("windows-chinese-folder", [runner, prefix, win_driver, "Z:" + moved.replace("/", "\\")])):
            out = os.path.join(work, side + ".txt")
            env = dict(os.environ, LANG="zh_TW.UTF-8", LC_ALL="zh_TW.UTF-8")
            p = subprocess.run(cmd + [os.path.join(work, "in.txt"), out], capture_output=True, text=True, timeout=600,
                               env=env)
            if p.returncode != 0:
                sys.exit(f"{side}: {cmd} failed ({p.returncode}): {p.stdout}{p.stderr}")
            with open(out) as f:
                results[side] = f.read().splitlines()
        lin, win = results["linux"], results["windows"]
        if results["windows-chinese-folder"] != win:
            sys.exit("the library in a folder named 資料 converts differently")
        if len(lin) != len(cases) or len(win) != len(cases):
            sys.exit(f"{len(cases)} texts, {len(lin)} Linux results, {len(win)} Windows results")
        # The Linux side itself converted (not a pair of refusals that agree).
        first = lin[0].split()[0]
        if bytes.fromhex(first).decode("cp950") != "憑證審核完成":
            sys.exit(f"Linux converted the first text to {first}, not 憑證審核完成")
        differ = [(kind, data[:40].hex(), l, w) for (kind, data), l, w in zip(cases, lin, win) if l != w]
        for d in differ[:20]:
            print("differs: %s %s\n  linux   %s\n  windows %s" % d)
        print(f"{len(cases)} texts, {len(differ)} differ")
        sys.exit(1 if differ else 0)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
