#!/usr/bin/env python3
"""Checks that every file and folder of the project that HACKING.md names exists.

A name counts as a path of the project when it starts with one of the project's
folders (src/, tests/, scripts/, bench/, installer/, resources/) or is one of its root
files (README.md, HACKING.md, CMakeLists.txt); it is looked for anywhere in the text:
prose, backticks, table cells and command lines. A name ending in "/" must be a folder;
one with "*" must match something. A placeholder ("src/services/<area>/") is checked up
to the "<". Paths a build makes (build/..., build-sanitize/...) start with none of these
and are left alone.

Usage: check-hacking-paths.py [HACKING_MD [ROOT]]   (default: the HACKING.md beside
scripts/, and the folder it lies in as the root)
Prints one line per missing path (HACKING.md:line: path) and exits 1 if any.
"""

import glob
import os
import re
import sys

ROOT_FOLDERS = ("src/", "tests/", "scripts/", "bench/", "installer/", "resources/")
ROOT_FILES = ("README.md", "HACKING.md", "CMakeLists.txt")
# What ends a path in running text: spaces, markdown and shell punctuation, and the "<"
# of a placeholder.
SEPARATORS = re.compile(r"[\s`|()\[\]{},;\"'=<>]+")
# A "file:line" or "file:" suffix, and punctuation that ends a sentence.
LINE_SUFFIX = re.compile(r":\d*$")
TRAILING = ".:;!?"


def named_paths(line):
    """The paths of the project that one line of text names, in order."""
    for token in SEPARATORS.split(line):
        while token.startswith("./"):
            token = token[2:]
        token = LINE_SUFFIX.sub("", token.rstrip(TRAILING))
        if token.startswith(ROOT_FOLDERS) or token in ROOT_FILES:
            yield token


def exists(root, path):
    full = os.path.join(root, path)
    if "*" in path:
        return bool(glob.glob(full))
    if path.endswith("/"):
        return os.path.isdir(full)
    return os.path.exists(full)


def check(document, root):
    problems = []
    name = os.path.basename(document)
    with open(document, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            for path in named_paths(line):
                if not exists(root, path):
                    problems.append(f"{name}:{number}: {path}")
    return problems


def main(argv):
    if len(argv) > 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    document = argv[1] if len(argv) > 1 else os.path.join(here, "..", "HACKING.md")
    root = argv[2] if len(argv) > 2 else os.path.dirname(os.path.abspath(document))
    if not os.path.isfile(document):
        print(f"check-hacking-paths: {document} is not a file", file=sys.stderr)
        return 2
    problems = check(document, root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-hacking-paths: {len(problems)} path(s) named in {os.path.basename(document)} "
              "do not exist", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
