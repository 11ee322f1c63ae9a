#!/usr/bin/env python3
"""Checks the direction of every include of a file in the source tree.

The product is layered: the ground (core/) includes only itself and the
public header; each subsystem includes the ground, itself and the subsystems
listed below it; the export layer (dll/) sits on top, and nothing outside it
includes it. No two files include each other, directly or through others.

Before reading the tree, the checker runs itself on small made-up trees that
break each rule, so that a checker which stopped seeing faults fails too."""
import argparse
import os
import re
import sys
import tempfile
from pathlib import Path

# Folder -> the folders its files may include. Folders not listed (tests,
# tools, stand-ins, benchmarks, fuzz targets) may include anything but dll/.
PRODUCT_LAYERS = {
    "include": set(),
    "core": {"core", "include"},
    "xmlrpc": {"core", "xmlrpc", "include"},
    "catalogue": {"core", "xmlrpc", "catalogue", "include"},
    "live": {"core", "live", "include"},
    "playback": {"core", "playback", "include"},
    "dll": {"core", "xmlrpc", "catalogue", "live", "playback", "dll", "include"},
}
EXPORT_LAYER = "dll"
SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cpp", ".cc"}
SKIPPED_FOLDERS = {".git", "build", "out", "corpus"}
# A quoted include, or one in angle brackets: the build puts the tree's root
# and include/ on the include path, so <live/a.h> reaches the tree as well.
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders
                               if d not in SKIPPED_FOLDERS and not d.startswith("."))
        for name in sorted(files):
            if Path(name).suffix in SOURCE_SUFFIXES:
                yield Path(folder, name).relative_to(root)


def resolve(root, including, target, quoted):
    """The tree file an include names, as the build's include paths find it
    (for a quoted one the including file's folder first, then the tree's root
    and include/); None for a header from outside the tree."""
    bases = (including.parent,) if quoted else ()
    for base in bases + (Path("."), Path("include")):
        candidate = Path(os.path.normpath(base / target))
        if not str(candidate).startswith("..") and (root / candidate).is_file():
            return candidate
    return None


def include_graph(root):
    graph = {}
    for path in source_files(root):
        targets = []
        text = (root / path).read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if match:
                quoted = match.group(1) is not None
                name = match.group(1) if quoted else match.group(2)
                resolved = resolve(root, path, name, quoted)
                if resolved is not None:
                    targets.append((number, resolved))
        graph[path] = targets
    return graph


def top_folder(path):
    return path.parts[0] if len(path.parts) > 1 else ""


def direction_faults(graph):
    faults = []
    for path, targets in graph.items():
        source = top_folder(path)
        for number, target in targets:
            folder = top_folder(target)
            if source in PRODUCT_LAYERS:
                allowed = folder in PRODUCT_LAYERS[source]
            else:
                allowed = folder != EXPORT_LAYER
            if not allowed:
                faults.append("%s:%d includes %s: %s/ may not include %s/"
                              % (path, number, target, source or "the root", folder))
    return faults


def loop_faults(graph):
    """One message for every include loop, found by depth-first search."""
    faults = []
    state = {}  # path -> "open" while on the search path, "done" after
    stack = []

    def visit(path):
        state[path] = "open"
        stack.append(path)
        for _, target in graph.get(path, []):
            if state.get(target) == "open":
                loop = stack[stack.index(target):] + [target]
                faults.append("include loop: " + " -> ".join(str(p) for p in loop))
            elif target not in state:
                visit(target)
        stack.pop()
        state[path] = "done"

    sys.setrecursionlimit(max(1000, 4 * len(graph)))
    for path in sorted(graph):
        if path not in state:
            visit(path)
    return faults


def check(root):
    graph = include_graph(root)
    return graph, direction_faults(graph) + loop_faults(graph)


# Made-up trees, each breaking one rule, with a text the report must contain.
BROKEN_TREES = [
    ("the ground includes a subsystem",
     {"core/a.h": '#include "live/b.h"\n', "live/b.h": ""}, "core/ may not include live/"),
    ("a subsystem includes the export layer",
     {"playback/a.cpp": '#include "dll/b.h"\n', "dll/b.h": ""}, "playback/ may not include dll/"),
    ("a test includes the export layer",
     {"tests/a.cpp": '#include "dll/b.h"\n', "dll/b.h": ""}, "tests/ may not include dll/"),
    ("the ground includes a subsystem in angle brackets",
     {"core/a.cpp": "#include <live/b.h>\n#include <string>\n", "live/b.h": ""},
     "core/ may not include live/"),
    ("one subsystem includes another beside it",
     {"live/a.cpp": '  #  include "playback/b.h"\n', "playback/b.h": ""},
     "live/ may not include playback/"),
    ("two files include each other through a third",
     {"core/a.h": '#include "core/b.h"\n', "core/b.h": '#include "c.h"\n',
      "core/c.h": '#include "core/a.h"\n'}, "include loop: core/a.h -> core/b.h -> core/c.h"),
]


def self_check():
    faults = []
    for label, files, expected in BROKEN_TREES:
        with tempfile.TemporaryDirectory() as work:
            root = Path(work)
            for name, text in files.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            _, found = check(root)
        if not any(expected in fault for fault in found):
            faults.append("self-check: %s is not reported as '%s' (got %s)"
                          % (label, expected, found))
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True, help="the source tree")
    args = parser.parse_args()
    root = Path(args.root).resolve()

    faults = self_check()
    graph, tree_faults = check(root)
    faults += tree_faults
    includes = sum(len(targets) for targets in graph.values())
    # A tree read wrongly (wrong root, nothing resolved) must not pass.
    if len(graph) < 50 or includes < 100:
        faults.append("read only %d files with %d includes from %s" % (len(graph), includes, root))
    for fault in faults:
        print("FAIL", fault)
    print("%d files, %d includes within the tree, %d faults" % (len(graph), includes, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
