#!/usr/bin/env python3
"""Checks that only core/sdk/ reaches the vendor libraries.

The functions are the ones the vendor headers (core/sdk/hcnetsdk.h,
core/sdk/playctrl.h) declare. No file of the product, the host tool or the
samples outside core/sdk/ may name one in its code (comments may): the rest
of the tree calls the wrappers, so that each call and its log line are
written once. The stand-ins, their tests, the benchmarks and the fuzz
targets drive the stand-ins directly and are not read.

Before reading the tree, the checker runs itself on small made-up trees that
break the rule, so that a checker which stopped seeing faults fails too."""
import argparse
import re
import sys
import tempfile
from pathlib import Path

VENDOR_HEADERS = ["core/sdk/hcnetsdk.h", "core/sdk/playctrl.h"]
WRAPPER_FOLDER = Path("core/sdk")
CHECKED_FOLDERS = ["include", "core", "xmlrpc", "catalogue", "live", "playback", "dll", "tools",
                   "samples"]
SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cpp", ".cc"}
DECLARATION = re.compile(r"ZV_VENDOR_CALL\s+(\w+)\s*\(")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def declared_functions(root):
    names = set()
    for header in VENDOR_HEADERS:
        path = root / header
        if path.is_file():
            names.update(DECLARATION.findall(path.read_text(encoding="utf-8")))
    return names


def faults_in(root, names):
    if not names:
        return ["no vendor function declared in %s" % ", ".join(VENDOR_HEADERS)]
    use = re.compile(r"\b(%s)\b" % "|".join(sorted(names)))
    faults = []
    for folder in CHECKED_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            relative = path.relative_to(root)
            if path.suffix not in SOURCE_SUFFIXES or WRAPPER_FOLDER in relative.parents:
                continue
            code = COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"),
                               path.read_text(encoding="utf-8", errors="replace"))
            for number, line in enumerate(code.splitlines(), 1):
                for name in use.findall(line):
                    faults.append("%s:%d names %s: call its wrapper in core/sdk/"
                                  % (relative, number, name))
    return faults


DECLARATIONS = ('extern "C" {\nZV_VENDOR_API Bool ZV_VENDOR_CALL NET_DVR_Init();\n'
                'ZV_VENDOR_API Bool ZV_VENDOR_CALL NET_DVR_StopRealPlay(int);\n}\n')
# Made-up trees: (label, files, a text the report must contain or None for a clean tree).
TREES = [
    ("a subsystem calls a vendor function",
     {"live/a.cpp": "void f() { NET_DVR_StopRealPlay(1); }\n"},
     "live/a.cpp:1 names NET_DVR_StopRealPlay"),
    ("the export layer takes a vendor function's address",
     {"dll/a.cpp": "auto* f = &NET_DVR_Init;\n"}, "dll/a.cpp:1 names NET_DVR_Init"),
    ("a wrapper and a comment name vendor functions",
     {"core/sdk/calls.cpp": "int g() { return NET_DVR_Init(); }\n",
      "core/a.cpp": "// NET_DVR_Init starts the library\n/* NET_DVR_StopRealPlay(1) */\n"}, None),
]


def self_check():
    faults = []
    for label, files, expected in TREES:
        with tempfile.TemporaryDirectory() as work:
            root = Path(work)
            for name, text in {**files, "core/sdk/hcnetsdk.h": DECLARATIONS}.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            found = faults_in(root, declared_functions(root))
        if expected is None and found:
            faults.append("self-check: %s is reported: %s" % (label, found))
        if expected is not None and not any(expected in fault for fault in found):
            faults.append("self-check: %s is not reported as '%s' (got %s)"
                          % (label, expected, found))
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True, help="the source tree")
    args = parser.parse_args()
    root = Path(args.root).resolve()

    names = declared_functions(root)
    faults = self_check() + faults_in(root, names)
    for fault in faults:
        print("FAIL", fault)
    print("%d vendor functions, %d faults" % (len(names), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
