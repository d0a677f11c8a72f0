#!/usr/bin/env python3
"""The language-pack reader on Linux (libxml2) and on Windows (MSXML under
Wine, ANSI code pages 936 and 950) reads every shipped pack and a set of
hostile and unusual packs alike: the same root, the same attributes of every
element the controller looks up, the same Msg texts, and the same refusals
(the project's own check, with its texts; a parser's own rejection only as
"parse error", since MSXML's and libxml2's texts differ).

usage: pack_differential.py LINUX_READ_PACK WINDOWS_READ_PACK WINE_RUNNER WINE_PREFIX SOURCE_DIR
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

BOMB = '<?xml version="1.0"?><!DOCTYPE P [<!ENTITY a "aaaaaaaaaa">' + "".join(
    f'<!ENTITY {chr(97 + i)} "{("&" + chr(96 + i) + ";") * 10}">' for i in range(1, 12)) + ']><P><m Msg="&l;"/></P>'


def hostile(secret):
    """(name, bytes) of packs no parser may take at their word."""
    u = lambda s: s.encode("utf-8")
    body = '<TfrmStatus><CaptionB Msg="批处理进度显示"/><LblB Msg="批处理处理进度" Hint="x"/></TfrmStatus>'
    return [
        ("bomb", u(BOMB)),
        ("external-entity", u(f'<!DOCTYPE P [<!ENTITY x SYSTEM "file://{secret}">]><P><m Msg="&x;"/></P>')),
        ("parameter-entity", u(f'<!DOCTYPE P [<!ENTITY % p SYSTEM "file://{secret}"> %p;]><P><m Msg="x"/></P>')),
        ("external-dtd", u(f'<!DOCTYPE P SYSTEM "file://{secret}"><P><m Msg="x"/></P>')),
        ("public-dtd", u(f'<!DOCTYPE P PUBLIC "-//X//Y" "file://{secret}"><P><m Msg="x"/></P>')),
        ("entity-on-line-3", u(f'<?xml version="1.0"?>\n<!DOCTYPE P [\n  <!ENTITY e "x">\n]><P><m Msg="&e;"/></P>')),
        ("undeclared-entity", u('<P><m Msg="&x;"/></P>')),
        ("not-well-formed", u('<P><m Msg="x"></P>')),
        ("predefined-entities", u('<P><m Msg="a &lt;&amp;&gt; &#x4E2D; &quot;q&quot;"/></P>')),
        ("comment-mentions-entity", u('<!-- <!ENTITY x "y"> --><?pi <!DOCTYPE ?><P><m Msg="ok"/></P>')),
        ("utf8-bom", b"\xef\xbb\xbf" + u('<?xml version="1.0" encoding="UTF-8"?>' + body)),
        ("utf16-bom", ('<?xml version="1.0" encoding="UTF-16"?>' + body).encode("utf-16")),
        ("gb2312-declared", ('<?xml version="1.0" encoding="GB2312"?>' + body).encode("gbk")),
        ("big5-declared", ('<?xml version="1.0" encoding="big5"?>'
                           '<TfrmStatus><CaptionB Msg="批處理進度顯示"/><LblB Msg="無符合的資訊!!"/></TfrmStatus>').encode("big5")),
    ]


def names(data):
    text = data.decode("latin-1")
    found = []
    for n in re.findall(r"<([A-Za-z_][\w.-]*)", text):
        if n not in found:
            found.append(n)
    return found + ["no-such", "x'y", "a/b"]


def main():
    linux, windows, runner, prefix, source = sys.argv[1:6]
    if not os.path.exists(linux):
        sys.exit(f"{linux} missing: build the Linux half first (scripts/build.sh)")
    work = tempfile.mkdtemp(prefix="helmsor-packs-")
    try:
        secret = os.path.join(work, "secret.txt")
        with open(secret, "w") as f:
            f.write("SECRET-CONTENT")
        packs = []
        for path in sorted(glob.glob(os.path.join(source, "MultiLanguage", "*", "*.Lng"))):
            with open(path, "rb") as f:
                packs.append((os.path.relpath(path, source), f.read()))
        packs += hostile(secret)
        failures = 0
        for name, data in packs:
            file = os.path.join(work, name.replace("/", "_"))
            with open(file, "wb") as f:
                f.write(data)
            ids = names(data)
            lin = subprocess.run([linux, file] + ids, capture_output=True, timeout=120,
                                 env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))
            if lin.returncode != 0:
                sys.exit(f"{linux} {file}: {lin.returncode} {lin.stderr.decode(errors='replace')}")
            if b"SECRET" in lin.stdout:
                sys.exit(f"{name}: the Linux reader read the secret file")
            for lang, cp in (("zh_CN.UTF-8", "gbk"), ("zh_TW.UTF-8", "cp950")):
                win = subprocess.run([runner, prefix, windows, "Z:" + file.replace("/", "\\")] + ids, capture_output=True,
                                     timeout=120, env=dict(os.environ, LANG=lang, LC_ALL=lang))
                if win.returncode != 0:
                    sys.exit(f"{windows} {file} ({lang}): {win.returncode} {win.stderr.decode(errors='replace')}")
                # The Linux side reads in UTF-8; the Windows side in its
                # ANSI code page: compare what that code page holds.
                expected = lin.stdout.decode("utf-8").encode(cp, "replace").decode(cp).replace("\r\n", "\n")
                got = win.stdout.decode("utf-8").replace("\r\n", "\n")
                if got != expected:
                    failures += 1
                    print(f"{name} ({lang}) differs:\n  linux:\n    " + expected.replace("\n", "\n    ") +
                          "\n  windows:\n    " + got.replace("\n", "\n    "))
        print(f"{len(packs)} packs, two code pages, {failures} differ")
        sys.exit(1 if failures else 0)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
