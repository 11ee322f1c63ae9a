#!/usr/bin/env python3
"""The exports are written out once, in the public header; every other list of
them is checked against it here: the DLL's module-definition file (the same
names, ordinals in byte-wise name order from 1) and zvhost's list, from which
its resolve table is made (the same names in the header's order). The compiler
checks each zvhost entry's pointer type against the header's declaration."""
import argparse
import re
import sys
from pathlib import Path

EXPORT_COUNT = 27
DECLARATION = re.compile(r"^[A-Za-z].*?\bZV_CDECL\s+(net_\w+)\s*\(", re.M)
POINTER_TYPE = re.compile(r"\(ZV_CDECL\s*\*\s*(ZvNet\w+Fn)\)")
DEF_ENTRY = re.compile(r"^\s*(\w+)\s+@(\d+)\s*$")
ZVHOST_ENTRY = re.compile(r"^\s*X\((\w+), (\w+)\)", re.M)


def header_exports(text):
    return DECLARATION.findall(text)


def def_exports(text):
    """(name, ordinal) pairs of the EXPORTS section."""
    entries, in_exports = [], False
    for line in text.splitlines():
        line = line.split(";", 1)[0].strip()
        if line.upper() == "EXPORTS":
            in_exports = True
        elif in_exports and line:
            match = DEF_ENTRY.match(line)
            entries.append((match.group(1), int(match.group(2))) if match else (line, None))
    return entries


def zvhost_exports(text):
    """(export name, pointer type) of each X(member, Type) entry."""
    return [("net_" + member, "ZvNet%sFn" % kind) for member, kind in ZVHOST_ENTRY.findall(text)]


def check(header, definition, zvhost):
    faults = []
    declared = header_exports(header)
    if len(declared) != EXPORT_COUNT or len(set(declared)) != EXPORT_COUNT:
        faults.append("the header declares %d exports (%d names), not %d"
                      % (len(declared), len(set(declared)), EXPORT_COUNT))
    pointer_types = set(POINTER_TYPE.findall(header))

    entries = def_exports(definition)
    names = [name for name, _ in entries]
    if sorted(names) != sorted(declared):
        faults.append("the .def lists %s; the header declares %s"
                      % (sorted(set(names) - set(declared)) or "no other name",
                         sorted(set(declared) - set(names)) or "no other name")
                      + " (names only in the .def; only in the header)")
    in_order = sorted(names, key=lambda name: name.encode())
    expected = [(name, i + 1) for i, name in enumerate(in_order)]
    if entries != expected:
        faults.append("the .def's ordinals do not follow byte-wise name order from 1: %s"
                      % [entry for entry in entries if entry not in expected])

    listed = zvhost_exports(zvhost)
    if [name for name, _ in listed] != declared:
        faults.append("zvhost's list %s is not the header's exports in order %s"
                      % ([name for name, _ in listed], declared))
    for name, pointer in listed:
        if pointer not in pointer_types:
            faults.append("zvhost's entry for %s names %s, which the header does not declare"
                          % (name, pointer))
    return faults, len(declared)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--header", required=True)
    parser.add_argument("--def-file", required=True)
    parser.add_argument("--zvhost-list", required=True)
    args = parser.parse_args()
    texts = [Path(p).read_text(encoding="utf-8") for p in
             (args.header, args.def_file, args.zvhost_list)]
    faults, count = check(*texts)

    # The check sees a fault in each list: an export left out, one renamed.
    header, definition, zvhost = texts
    broken = [
        ("a .def without net_hello", (header, definition.replace("net_hello @14", ""), zvhost)),
        ("a .def with swapped ordinals",
         (header, definition.replace("@1\n", "@x\n").replace("@2\n", "@1\n")
          .replace("@x\n", "@2\n"), zvhost)),
        ("zvhost's list without net_archiveStep",
         (header, definition, zvhost.replace("X(archiveStep, ArchiveStep)", ""))),
        ("a header without net_realClose",
         (header.replace("void ZV_CDECL net_realClose(", "void ZV_CDECL gone("),
          definition, zvhost)),
    ]
    for label, case in broken:
        if not check(*case)[0]:
            faults.append("self-check: %s passes" % label)

    for fault in faults:
        print("FAIL", fault)
    print("%d exports in the header, the .def and zvhost's list; %d faults" % (count, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
