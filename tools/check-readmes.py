#!/usr/bin/python3
"""Checks that every file of src/ is named in its folder's README.md.

Each folder of src/ says in its README what it holds, file by file, so that
a reader finds where a thing lives without opening every file. A file is
named when its name, or its name without the ending (a header and its
source together), stands in the README of its folder or of the folder above
it. Exit status 1, with each file no README names, otherwise 0.
    /usr/bin/python3 tools/check-readmes.py
"""

import os
import sys

TREE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(TREE, "src")


def readme(folder):
    path = os.path.join(folder, "README.md")
    if not os.path.isfile(path):
        return ""
    with open(path, encoding="utf-8") as f:
        return f.read()


def unnamed():
    found = []
    for folder, dirs, files in os.walk(SRC):
        dirs.sort()
        text = readme(folder) + readme(os.path.dirname(folder))
        for name in sorted(files):
            if name == "README.md":
                continue
            stem = name.split(".")[0]
            if name not in text and f"{stem}." not in text and f"`{stem}`" not in text:
                found.append(os.path.relpath(os.path.join(folder, name), TREE))
    return found


def main():
    found = unnamed()
    for path in found:
        print(f"{path}: named in no README of its folder")
    if found:
        return 1
    print("every file of src/ is named in its folder's README")
    return 0


if __name__ == "__main__":
    sys.exit(main())
