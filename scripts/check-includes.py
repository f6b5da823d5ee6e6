#!/usr/bin/env python3
"""Checks that every #include of a file of the tree under a source tree points down the layers
   platform < models < services/foundation < services/<area> < theme < views < app
that the service areas, and the view areas, include each other without a cycle, that the
sub-folders of one service area (services/engine/runs, services/engine/loop, ...) do
too, that a service area held to a list of areas (ALLOWED_AREAS) includes no other
service area, and that the files of platform/ include each other without a cycle.

Usage: check-includes.py [SRC_DIR]   (default: the src folder next to scripts/)
Prints one line per offending include (file:line: why) and exits 1 if any.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".cxx")

# The service areas held to a list: the other service areas each may include. The layers
# below the service areas (platform, models, services/foundation) stay open to them.
# Request understanding only reads text, projects and jobs; whatever else a rule needs is
# passed in by its caller or read through an interface registered in the ServiceRegistry.
ALLOWED_AREAS = {
    "services/understanding": ("services/jobs", "services/projects"),
}
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')


def layer_of(rel):
    """(rank, name, area or None) of a path relative to the source root, or None for a
    file outside every layer. An area is a service area ("services/chat") or a view
    area ("views/chat"); a file directly in views/ belongs to no area."""
    parts = rel.split("/")
    top = parts[0]
    if top == "platform":
        return 0, "platform", None
    if top == "models":
        return 1, "models", None
    if top == "services" and len(parts) > 2:
        if parts[1] == "foundation":
            return 2, "services/foundation", None
        return 3, "services/" + parts[1], "services/" + parts[1]
    if top == "theme":
        return 4, "theme", None
    if top == "views":
        return 5, "views", "views/" + parts[1] if len(parts) > 2 else None
    if top == "app":
        return 6, "app", None
    return None


def source_files(root):
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root).replace(os.sep, "/")


def resolve(root, including, target):
    """The included file relative to root, looked up next to the including file
    first and then from the root, as the compiler's quoted search does; None for
    a header that is not part of the tree."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), target))
    for candidate in (beside, os.path.normpath(target)):
        if candidate.startswith(".."):
            continue
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def includes_of(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def strongly_connected(graph):
    """Tarjan's algorithm, iterative; returns the components with more than one
    node (a self edge is an area including itself, which is fine)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def sub_area_of(rel):
    """The sub-folder of a service area a file is in ("services/engine/runs"); a file
    directly in the folder of an area that has sub-folders is in a sub-folder of its own,
    "services/engine/.", so that the area's composition and its parts form no cycle
    either. None for a file of an area without sub-folders."""
    parts = rel.split("/")
    if parts[0] != "services" or len(parts) < 3 or parts[1] == "foundation":
        return None
    if len(parts) > 3:
        return "/".join(parts[:3])
    return "/".join(parts[:2]) + "/."


def cycle_problems(edges, kind):
    """One line per include that lies on a cycle of `edges` (area -> included area ->
    every (file, line, target) that makes the edge)."""
    problems = []
    graph = {area: set(targets) for area, targets in edges.items()}
    # Within one strongly connected set every edge lies on some cycle, so each of
    # its includes is one that a fix may have to remove.
    for component in strongly_connected(graph):
        members = set(component)
        circle = ", ".join(component)
        for area in component:
            for other, sites in sorted(edges.get(area, {}).items()):
                if other not in members:
                    continue
                for rel, number, target in sites:
                    problems.append(f"{rel}:{number}: {area} includes "
                                    f"\"{target}\" from {other}, and these "
                                    f"{kind} include each other in a cycle: {circle}")
    return problems


def platform_cycle_problems(root):
    """One line per include on a cycle between the files of platform/, a header and its
    source taken as one (Sandbox.h and Sandbox.cpp are "platform/Sandbox"): the floor has
    no layers of its own for the other checks to see a loop through, and one through the
    sources (A.cpp includes B.h, B.cpp includes A.h) ties the two as surely as one
    through the headers."""
    # file (without its ending) -> included file -> every (file, line, target) of the edge
    edges = {}
    for rel in source_files(root):
        if not rel.startswith("platform/"):
            continue
        own = os.path.splitext(rel)[0]
        for number, target in includes_of(root, rel):
            resolved = resolve(root, rel, target)
            if resolved is None or not resolved.startswith("platform/"):
                continue
            other = os.path.splitext(resolved)[0]
            if other != own:
                edges.setdefault(own, {}).setdefault(other, []).append((rel, number, target))
    return cycle_problems(edges, "files")


def check(root):
    problems = []
    # area -> included area -> every (file, line, target) that makes the edge
    edges = {}
    # the same between the sub-folders of one service area
    sub_edges = {}
    for rel in source_files(root):
        own = layer_of(rel)
        if own is None:
            continue
        for number, target in includes_of(root, rel):
            resolved = resolve(root, rel, target)
            if resolved is None:
                continue
            other = layer_of(resolved)
            if other is None:
                continue
            own_sub, other_sub = sub_area_of(rel), sub_area_of(resolved)
            if own_sub and other_sub and own_sub != other_sub and own[2] == other[2]:
                sub_edges.setdefault(own_sub, {}).setdefault(other_sub, []).append((rel, number, target))
            if other[0] > own[0]:
                problems.append(f"{rel}:{number}: {own[1]} includes \"{target}\" "
                                f"from the higher layer {other[1]}")
            elif own[2] and other[2] and own[2] != other[2] and own[0] == other[0]:
                edges.setdefault(own[2], {}).setdefault(other[2], []).append((rel, number, target))
                allowed = ALLOWED_AREAS.get(own[2])
                if allowed is not None and other[2] not in allowed:
                    problems.append(f"{rel}:{number}: {own[2]} includes \"{target}\" from "
                                    f"{other[2]}; of the other service areas it may include only "
                                    f"{', '.join(allowed)}")
    return problems + cycle_problems(edges, "areas") + cycle_problems(sub_edges, "sub-folders")


def main(argv):
    if len(argv) > 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    root = argv[1] if len(argv) == 2 else os.path.join(here, "..", "src")
    if not os.path.isdir(root):
        print(f"check-includes: {root} is not a folder", file=sys.stderr)
        return 2
    problems = check(os.path.abspath(root))
    problems += platform_cycle_problems(os.path.abspath(root))
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-includes: {len(problems)} include(s) break the layering",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
