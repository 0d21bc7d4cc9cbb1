#!/usr/bin/python3
"""Checks that each folder of src/ includes only what its layer may use.

The program is built in layers: the files (the durable replace, the
kernel's link rule) at the bottom, the console above them, the hosts and
the checker at the top. A folder may include its own headers and those of
the folders listed for it below, and the system headers of a host (curses,
ALSA, Emscripten) stand only in that host's folder. Exit status 1, with each
offending include listed, when a file breaks the rule.
    /usr/bin/python3 tools/check-layers.py
"""

import os
import re
import sys

TREE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(TREE, "src")

# What each folder may include besides itself (see README, Development).
MAY_INCLUDE = {
    "files": set(),
    "console": {"files"},
    "data": {"files", "console"},
    "character": {"files", "console", "data"},
    "screens": {"files", "console", "data", "character"},
    "sheet": {"files", "console", "data", "character", "screens"},
    "keeping": {"files", "console", "data", "character", "screens"},
    "app": {"files", "console", "data", "character", "screens", "sheet", "keeping"},
    "checker": {"files", "console", "data", "character"},
    "terminal": {"files", "console", "data", "character", "screens", "sheet", "keeping", "app", "checker"},
    "web": {"files", "console", "data", "character", "screens", "sheet", "keeping", "app", "checker"},
}

# System headers that belong to one host only.
HOST_HEADERS = {
    "terminal": re.compile(r"^(n?curses(w)?/|n?curses\.h|term\.h|alsa/)"),
    "web": re.compile(r"^emscripten"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def problems():
    found = []
    for folder in sorted(os.listdir(SRC)):
        path = os.path.join(SRC, folder)
        if not os.path.isdir(path):
            continue
        if folder not in MAY_INCLUDE:
            found.append(f"src/{folder}/: a folder this check does not know; add it to MAY_INCLUDE")
            continue
        allowed = MAY_INCLUDE[folder] | {folder}
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cpp")):
                continue
            with open(os.path.join(path, name), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, header = m.groups()
                    where = f"src/{folder}/{name}:{number}"
                    if kind == '"' and "/" in header:
                        layer = header.split("/")[0]
                        if layer in MAY_INCLUDE and layer not in allowed:
                            found.append(f"{where}: {folder}/ may not include {header}")
                    for host, pattern in HOST_HEADERS.items():
                        if host != folder and pattern.match(header):
                            found.append(f"{where}: <{header}> belongs to src/{host}/ alone")
    return found


def main():
    found = problems()
    for p in found:
        print(p)
    if found:
        return 1
    print("every folder includes only its own layer and those below it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
