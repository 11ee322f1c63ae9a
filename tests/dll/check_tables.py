#!/usr/bin/env python3
"""Checks zvPlugin.dll's export and import tables against the module-definition files."""
import argparse
import re
import subprocess
import sys

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "advapi32.dll"}
# The stack guard, linked in statically, asks ADVAPI32 for random bytes at
# load; that is all the DLL may take from it.
STACK_GUARD = {"advapi32.dll": {"CryptAcquireContextA", "CryptGenRandom", "CryptReleaseContext"}}
RUNTIME_DLL = re.compile(r"^(libgcc_s|libstdc\+\+|libwinpthread|libssp)", re.I)


def def_names(path):
    names = []
    in_exports = False
    for line in open(path, encoding="ascii"):
        line = line.split(";", 1)[0].strip()
        if not line:
            continue
        if line.upper() == "EXPORTS":
            in_exports = True
            continue
        if in_exports:
            names.append(line.split()[0].split("@")[0])
    return names


def parse(dump):
    rvas = {}        # ordinal -> rva
    names = []       # (index, name) in name-pointer order
    imports = {}     # dll -> [names]
    section = None
    current = None
    for line in dump.splitlines():
        if line.startswith("Export Address Table -- Ordinal Base"):
            section = "eat"
            continue
        if line.startswith("[Ordinal/Name Pointer] Table"):
            section = "names"
            continue
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            section, current = "imports", m.group(1)
            imports.setdefault(current, [])
            continue
        if section == "eat":
            m = re.match(r"\s*\[\s*\d+\] \+base\[\s*(\d+)\] ([0-9a-f]+) Export RVA", line)
            if m:
                rvas[int(m.group(1))] = int(m.group(2), 16)
            elif not line.strip():
                section = None
        elif section == "names":
            m = re.match(r"\s*\[\s*(\d+)\] (\S+)", line)
            if m:
                names.append((int(m.group(1)), m.group(2)))
            elif not line.strip():
                section = None
        elif section == "imports":
            m = re.match(r"\s*[0-9a-f]+\s+\d+\s+([A-Za-z_@?][^\s]*)\s*$", line)
            if m:
                imports[current].append(m.group(1))
            elif line.strip() == "" :
                pass
    return rvas, names, imports


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--objdump", required=True)
    ap.add_argument("--plugin", required=True)
    ap.add_argument("--plugin-def", required=True)
    ap.add_argument("--vendor-def", action="append", required=True)
    ap.add_argument("--all-imports", action="store_true",
                    help="require every vendor function to be imported")
    args = ap.parse_args()

    dump = subprocess.run([args.objdump, "-p", args.plugin], check=True,
                          capture_output=True, text=True).stdout
    rvas, names, imports = parse(dump)
    failures = []

    expected = sorted(def_names(args.plugin_def), key=lambda n: n.encode())
    if len(expected) != 27:
        failures.append(f"the export definition lists {len(expected)} names, not 27")
    exported = [name for _, name in sorted(names)]
    if exported != expected:
        failures.append(f"exports {exported} differ from {expected}")
    # The name table is in byte-wise order and ordinals follow it from 1.
    if sorted(rvas) != list(range(1, 28)):
        failures.append(f"ordinals {sorted(rvas)} are not 1..27")
    ordinal = {name: i + 1 for i, name in enumerate(expected)}
    if all(n in ordinal for n in ("net_archiveGetState", "net_archiveSetState")):
        get_rva = rvas.get(ordinal["net_archiveGetState"])
        set_rva = rvas.get(ordinal["net_archiveSetState"])
        if get_rva is None or get_rva != set_rva:
            failures.append(f"state exports differ: {get_rva} vs {set_rva}")
    distinct = {rva for o, rva in rvas.items()}
    if len(distinct) != 26:
        failures.append(f"{len(distinct)} distinct entry points, expected 26")

    vendor = {}
    for path in args.vendor_def:
        dll = None
        for line in open(path, encoding="ascii"):
            m = re.match(r"\s*LIBRARY\s+(\S+)", line)
            if m:
                dll = m.group(1)
        vendor[dll.lower()] = set(def_names(path))
    for dll, functions in imports.items():
        key = dll.lower()
        if RUNTIME_DLL.match(dll):
            failures.append(f"imports the compiler runtime {dll}")
        elif key in vendor:
            for fn in functions:
                if fn not in vendor[key]:
                    failures.append(f"{dll} import {fn} is not one of the declared functions")
            missing = vendor[key] - set(functions)
            if args.all_imports and missing:
                failures.append(f"{dll} functions never imported: {sorted(missing)}")
        elif key not in SYSTEM_DLLS:
            failures.append(f"unexpected import library {dll}")
        elif key in STACK_GUARD and set(functions) != STACK_GUARD[key]:
            failures.append(f"{dll} imports {sorted(functions)}, not the stack guard's {sorted(STACK_GUARD[key])}")
    for dll in STACK_GUARD:
        if dll not in {k.lower() for k in imports}:
            failures.append(f"no import from {dll}: the stack guard is not linked in")

    for f in failures:
        print("FAIL:", f)
    imported = sum(len(v) for k, v in imports.items() if k.lower() in vendor)
    print(f"{len(exported)} exports, {imported} vendor imports from "
          f"{sorted(k for k in imports if k.lower() in vendor)}, "
          f"{len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
