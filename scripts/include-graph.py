#!/usr/bin/env python3
"""Prints the include edges between source folders and fails on a circle.

A folder is a directory of src/ (src/platform's rooms counted on their own:
platform/os, platform/values, ...), include/helmsor, services/<name> and
tools/<name>. An edge A -> B (n) says n files of A include a header of B.
Exit status 1 when the edges form a circle (the circle is printed), or when a
lower layer includes a higher one (LAYERS below); the public
helmsor/Variant.h is a value type whatever folder it sits in.

  scripts/include-graph.py [--files]   # --files: the including files per edge
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# The platform stand-ins, lowest first: a room may include only rooms before it.
LAYERS = ["platform/values", "platform/os", "platform/components", "platform/xml"]
# Public headers counted with the room that implements them.
HOME = {"helmsor/Variant.h": "platform/values", "helmsor/Exceptions.h": "platform/values",
        "helmsor/AutoObject.h": "platform/values"}


def folder_of(path):
    """The folder of a path relative to the root (or to src/), or None."""
    parts = path.split("/")
    if parts[0] == "src":
        parts = parts[1:]
    if len(parts) < 2:
        return None
    if parts[0] == "platform" and len(parts) >= 3:
        return "platform/" + parts[1]
    if parts[0] in ("services", "tools"):
        return parts[0] + "/" + parts[1] if len(parts) >= 3 else parts[0]
    if parts[0] == "include":
        return None
    return parts[0]


def header_folder(name):
    if name in HOME:
        return HOME[name]
    if name.startswith("helmsor/"):
        return "include/helmsor"
    for candidate in ("src/" + name, "tools/" + name, name):
        if os.path.exists(os.path.join(ROOT, candidate)):
            return folder_of(candidate)
    return None  # a folder's own private header or one of a library's


def edges():
    found = {}
    for top in ("src", "include", "services", "tools"):
        for dirpath, _, names in os.walk(os.path.join(ROOT, top)):
            for n in names:
                if not n.endswith((".h", ".cpp")):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, n), ROOT)
                src = HOME.get(rel[len("include/"):]) if rel.startswith("include/") else folder_of(rel)
                if rel.startswith("include/") and src is None:
                    src = "include/helmsor"
                if src is None:
                    continue
                with open(os.path.join(dirpath, n), encoding="utf-8", errors="replace") as f:
                    for inc in INCLUDE.findall(f.read()):
                        dst = header_folder(inc)
                        if dst and dst != src:
                            found.setdefault((src, dst), set()).add(rel + " -> " + inc)
    return found


def circle(graph):
    state, stack = {}, []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    show_files = "--files" in sys.argv
    found = edges()
    graph = {}
    for (a, b), files in sorted(found.items()):
        graph.setdefault(a, set()).add(b)
        print(f"{a} -> {b} ({len(files)})")
        if show_files:
            for line in sorted(files):
                print("    " + line)
    failed = False
    loop = circle(graph)
    if loop:
        print("circle: " + " -> ".join(loop), file=sys.stderr)
        failed = True
    for (a, b), files in found.items():
        if a in LAYERS and b in LAYERS and LAYERS.index(b) > LAYERS.index(a):
            print(f"{a} includes the higher {b}: " + "; ".join(sorted(files)), file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
