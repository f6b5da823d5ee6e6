#!/usr/bin/env python3
"""Per-file code documentation of this source tree, the one DUZIVE regenerates when its
own source is opened or saved ("python3 build_code_docs.py" in the tree's root).

For every C++ source under src/ and installer/ it writes one Markdown page: the file's
path, its opening comment (what the file is for) and each type, namespace and function
it declares with the comment written above it. The pages mirror the tree under
<base>/docs/code/duzive/markdown, where <base> is the folder that holds the tree (the
place DUZIVE's pointer page, Docs/CODE_DOCS.md, names), with index.json listing them.

--root names another tree, --out another base. Exit status 0 when every page was written.
"""

import argparse
import json
import re
import sys
from pathlib import Path

SOURCE_FOLDERS = ("src", "installer")
SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
# A declaration worth a line: a type, a namespace, or a function with its parameters.
DECLARATION = re.compile(
    r"^\s*(?:(class|struct|enum class|enum|namespace)\s+([A-Za-z_]\w*)"
    r"|(?:[\w:<>,*&\s]+?\s)?([A-Za-z_][\w:~]*)\s*\([^;{]*\)\s*(?:const)?\s*(?:override)?\s*[;{])")
NOT_FUNCTIONS = {"if", "for", "while", "switch", "return", "catch", "sizeof", "Q_OBJECT", "Q_PROPERTY",
                 "Q_SIGNALS", "Q_EMIT", "co_return", "co_await", "static_assert", "defined"}


def comment_text(lines):
    """The text of a run of // comment lines."""
    return " ".join(line.strip()[2:].strip() for line in lines).strip()


def document(path):
    """The opening comment and the commented declarations of one source file."""
    opening, entries, pending = [], [], []
    seen_code = False
    for raw in path.read_text(encoding="utf-8", errors="replace").splitlines():
        line = raw.strip()
        if line.startswith("//"):
            pending.append(line)
            continue
        if not seen_code and line and not line.startswith("#"):
            seen_code = True
        if not line or line.startswith("#"):
            if pending and not seen_code and not opening:
                opening = pending
            pending = []
            continue
        match = DECLARATION.match(raw)
        if match and pending:
            kind, type_name, function = match.groups()
            name = type_name or function
            if name and name not in NOT_FUNCTIONS:
                entries.append((f"{kind} {name}" if kind else f"{name}()", comment_text(pending)))
        if not opening and pending and not seen_code:
            opening = pending
        pending = []
    return comment_text(opening), entries


def page(relative, opening, entries):
    lines = [f"# {relative}", ""]
    lines.append(opening if opening else "_No opening comment._")
    if entries:
        lines += ["", "## Declarations", ""]
        lines += [f"- `{name}`: {text}" for name, text in entries]
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parent)
    parser.add_argument("--out", type=Path, help="the base folder (default: the folder that holds the tree)")
    options = parser.parse_args()
    root = options.root.resolve()
    base = (options.out or root.parent).resolve()
    markdown = base / "docs" / "code" / "duzive" / "markdown"

    sources = sorted(p for folder in SOURCE_FOLDERS for p in (root / folder).rglob("*")
                     if p.suffix in SUFFIXES and p.is_file())
    if not sources:
        print(f"No C++ sources under {', '.join(SOURCE_FOLDERS)} of {root}", file=sys.stderr)
        return 1
    index = []
    for source in sources:
        relative = source.relative_to(root).as_posix()
        opening, entries = document(source)
        target = markdown / (relative + ".md")
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(page(relative, opening, entries), encoding="utf-8")
        index.append({"source": relative, "markdown": target.relative_to(markdown).as_posix(),
                      "declarations": len(entries)})
    (markdown / "index.json").write_text(json.dumps(index, indent=1) + "\n", encoding="utf-8")
    print(f"Wrote {len(index)} Markdown pages and index.json to {markdown}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
