#!/usr/bin/env python3
"""Builds the kit from an existing Windows build and checks its layout, bytes, sums and entries."""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

# The kit's layout: kit path -> the file it must equal ("build:" or "source:" path).
FIXED = {
    "bin/zvPlugin.dll": "build:zvPlugin.dll",
    "bin/zvhost.exe": "build:zvhost.exe",
    "bin/.debug/zvPlugin.dll.debug": "build:.debug/zvPlugin.dll.debug",
    "bin/.debug/zvhost.exe.debug": "build:.debug/zvhost.exe.debug",
    "include/zvplugin.h": "source:include/zvplugin.h",
    "lib/zvPlugin.def": "source:dll/zvPlugin.def",
    "lib/libzvPlugin.dll.a": "build:lib/libzvPlugin.dll.a",
    "lib/zvPlugin.lib": "build:lib/zvPlugin.lib",
    "LICENSE": "source:LICENSE",
    "THIRD-PARTY-NOTICES.txt": "source:THIRD-PARTY-NOTICES.txt",
    "CHANGELOG.md": "source:CHANGELOG.md",
    "README.txt": "source:kit/README.txt",
    "lib/cmake/zvPlugin/zvPluginConfig.cmake": "source:kit/zvPluginConfig.cmake",
    "lib/cmake/zvPlugin/zvPluginConfigVersion.cmake": "build:kit/zvPluginConfigVersion.cmake",
}
WHOLE_FOLDERS = ("samples", "docs")  # every tracked file
# The simulator kit: the stand-ins under the vendor's names, never the plug-in.
SIMULATOR = {
    "bin/HCNetSDK.dll": "build:HCNetSDK.dll",
    "bin/PlayCtrl.dll": "build:PlayCtrl.dll",
    "include/zvsim.h": "source:standin/zvsim.h",
    "lib/libHCNetSDK.dll.a": "build:lib/libHCNetSDK.dll.a",
    "lib/libPlayCtrl.dll.a": "build:lib/libPlayCtrl.dll.a",
    "samples/simulator_counts.c": "source:kit/simulator/simulator_counts.c",
    "docs/simulator.md": "source:docs/simulator.md",
    "README.txt": "source:kit/simulator/README.txt",
    "LICENSE": "source:LICENSE",
    "THIRD-PARTY-NOTICES.txt": "source:THIRD-PARTY-NOTICES.txt",
}
VENDOR_NAMES = re.compile(r"(^|/)(hcnetsdk|playctrl)", re.I)


def tracked(source, folder):
    return [p for p in subprocess.run(["git", "ls-files", "-z", "--", folder], cwd=source, check=True,
                                      capture_output=True).stdout.decode().split("\0") if p]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--readobj", default="llvm-readobj")
    args = parser.parse_args()
    source, build = Path(args.source), Path(args.build_dir)
    facts = dict(l.strip().split("=", 1) for l in open(build / "build_facts.sh") if "=" in l)
    failures = []
    top = "zvPlugin-%s-win32" % facts["ZV_VERSION"]
    kits = {}
    with tempfile.TemporaryDirectory() as out:
        run = subprocess.run(["bash", "scripts/package.sh", "--no-build", "--build-dir", str(build),
                              "--out", out, "--allow-modified"], cwd=source, capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            return 1
        zips = sorted(p.name for p in Path(out).iterdir())
        if zips != sorted([top + ".zip", top + "-simulator.zip"]):
            print("FAIL: expected only %s.zip and %s-simulator.zip, found %s" % (top, top, zips))
            return 1
        for name in (top, top + "-simulator"):
            with zipfile.ZipFile(Path(out) / (name + ".zip")) as archive:
                entries = archive.infolist()
                kits[name] = (entries, {e.filename[len(name) + 1:]: archive.read(e) for e in entries})

    expected = dict(FIXED)
    # The clang build's PDBs, beside the images and as a symbol store keyed
    # by the GUID and age that llvm-readobj reads from each image.
    sys.path.insert(0, str(source / "tests" / "dll"))
    from check_image import debug_directory
    for image in ("zvPlugin.dll", "zvhost.exe"):
        pdb = image.rsplit(".", 1)[0] + ".pdb"
        if (build / pdb).exists():
            codeview, _ = debug_directory(args.readobj, str(build / image))
            guid, age, _ = codeview[0]
            expected["bin/" + pdb] = expected["symbols/%s/%s%X/%s" % (pdb, guid, age, pdb)] = "build:" + pdb
    for folder in WHOLE_FOLDERS:
        listed = tracked(source, folder)
        if not listed:
            failures.append("no tracked files in " + folder)
        expected.update({p: "source:" + p for p in listed})
    for name, layout in ((top, expected), (top + "-simulator", SIMULATOR)):
        entries, files = kits[name]
        failures += ["%s.zip: %s" % (name, f) for f in check_kit(name, entries, files, layout, source, build, facts)]
    bad = [n for n in kits[top][1] if VENDOR_NAMES.search(n)]
    if bad:
        failures.append("the kit carries files under the vendor's names: %s" % bad)

    for f in failures:
        print("FAIL:", f)
    if not failures:
        print("%s.zip and %s-simulator.zip: %d and %d files as laid out, sums verified"
              % (top, top, len(kits[top][1]), len(kits[top + "-simulator"][1])))
    return 1 if failures else 0


def check_kit(top, entries, files, expected, source, build, facts):
    """What is wrong with one kit: its layout, bytes, sums and entries."""
    failures = []
    if set(files) != set(expected) | {"SHA256SUMS"}:
        failures.append("the kit holds %s more and lacks %s" % (sorted(set(files) - set(expected) - {"SHA256SUMS"}),
                                                               sorted(set(expected) - set(files))))
    for name, origin in sorted(expected.items()):
        base, _, path = origin.partition(":")
        original = (build if base == "build" else source) / path
        if name in files and original.exists() and files[name] != original.read_bytes():
            failures.append("%s differs from %s" % (name, original))

    sums = {}
    for line in files.get("SHA256SUMS", b"").decode().splitlines():
        m = re.fullmatch(r"([0-9a-f]{64})  (\S+)", line)
        if not m:
            failures.append("bad sum line: " + line)
            continue
        sums[m.group(2)] = m.group(1)
    if set(sums) != set(files) - {"SHA256SUMS"}:
        failures.append("the sums list %s, the kit holds %s" % (sorted(sums), sorted(set(files) - {"SHA256SUMS"})))
    for name, digest in sums.items():
        if name in files and hashlib.sha256(files[name]).hexdigest() != digest:
            failures.append("sum of %s does not match" % name)

    # One writer, reproducible entries: byte-wise order under the top folder,
    # the commit's time, the same permissions, files only.
    names = [e.filename for e in entries]
    if names != sorted(names, key=str.encode) or not all(n.startswith(top + "/") for n in names):
        failures.append("entries are not in byte-wise order under %s/" % top)
    stamp = time.gmtime(max(int(facts["ZV_COMMIT_TIME"]), 315532800))[:6]
    stamp = stamp[:5] + (stamp[5] // 2 * 2,)  # a zip entry holds even seconds
    odd = [e.filename for e in entries
           if e.date_time != stamp or e.external_attr >> 16 != 0o100644 or e.is_dir()]
    if odd:
        failures.append("entries without the commit's time or the fixed permissions: %s" % odd[:5])
    return failures


if __name__ == "__main__":
    sys.exit(main())
