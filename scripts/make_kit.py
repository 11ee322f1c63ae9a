#!/usr/bin/env python3
"""Writes the integrator's kit zvPlugin-VERSION-win32.zip and the simulator kit
zvPlugin-VERSION-win32-simulator.zip from a Windows build and its sources.

The simulator kit holds the simulated device (the stand-ins built under the
vendor's file names, for tests only), its control header and import
libraries, its guide and the licence; never the plug-in.

A build whose images carry a PDB (clang and lld, what ships) adds each PDB
beside its image and again as a symbol store, symbols/NAME.pdb/IDENTITY/NAME.pdb,
where IDENTITY is the GUID and age that the image's debug directory names:
the folder a debugger's symbol path can name.

Python's zipfile is the kit's one writer, and the zip's bytes depend on
nothing but the files: entries in byte-wise order under one top folder,
every time stamp the commit's time (UTC), fixed permissions, fixed
compression (zlib at level 9).
"""
import argparse
import hashlib
import os
import struct
import subprocess
import sys
import time
import zipfile

# Kit path -> (where it comes from: "build" or "source", path there).
FILES = {
    "bin/zvPlugin.dll": ("build", "zvPlugin.dll"),
    "bin/zvhost.exe": ("build", "zvhost.exe"),
    "bin/.debug/zvPlugin.dll.debug": ("build", ".debug/zvPlugin.dll.debug"),
    "bin/.debug/zvhost.exe.debug": ("build", ".debug/zvhost.exe.debug"),
    "include/zvplugin.h": ("source", "include/zvplugin.h"),
    "lib/zvPlugin.def": ("source", "dll/zvPlugin.def"),
    "lib/libzvPlugin.dll.a": ("build", "lib/libzvPlugin.dll.a"),
    "lib/zvPlugin.lib": ("build", "lib/zvPlugin.lib"),
    "LICENSE": ("source", "LICENSE"),
    "THIRD-PARTY-NOTICES.txt": ("source", "THIRD-PARTY-NOTICES.txt"),
    "CHANGELOG.md": ("source", "CHANGELOG.md"),
    "README.txt": ("source", "kit/README.txt"),
    "lib/cmake/zvPlugin/zvPluginConfig.cmake": ("source", "kit/zvPluginConfig.cmake"),
    "lib/cmake/zvPlugin/zvPluginConfigVersion.cmake": ("build", "kit/zvPluginConfigVersion.cmake"),
}
# Folders shipped whole: every tracked file in them.
FOLDERS = ["docs", "samples"]
SIMULATOR_FILES = {
    "bin/HCNetSDK.dll": ("build", "HCNetSDK.dll"),
    "bin/PlayCtrl.dll": ("build", "PlayCtrl.dll"),
    "include/zvsim.h": ("source", "standin/zvsim.h"),
    "lib/libHCNetSDK.dll.a": ("build", "lib/libHCNetSDK.dll.a"),
    "lib/libPlayCtrl.dll.a": ("build", "lib/libPlayCtrl.dll.a"),
    "samples/simulator_counts.c": ("source", "kit/simulator/simulator_counts.c"),
    "docs/simulator.md": ("source", "docs/simulator.md"),
    "README.txt": ("source", "kit/simulator/README.txt"),
    "LICENSE": ("source", "LICENSE"),
    "THIRD-PARTY-NOTICES.txt": ("source", "THIRD-PARTY-NOTICES.txt"),
}
# Zip name suffix -> (files, folders shipped whole).
KITS = {"": (FILES, FOLDERS), "-simulator": (SIMULATOR_FILES, [])}
DOS_EPOCH = 315532800  # 1980-01-01 00:00:00 UTC, the earliest time a zip entry can hold


def build_facts(build_dir, name="build_facts.sh"):
    facts = {}
    path = os.path.join(build_dir, name)
    if not os.path.exists(path):
        return facts
    with open(path, encoding="ascii") as f:
        for line in f:
            key, _, value = line.strip().partition("=")
            if key:
                facts[key] = value.strip("'")
    return facts


def tree_changes(source):
    """The tracked files that differ from the commit; None outside a checkout of this folder."""
    try:
        top = subprocess.run(["git", "rev-parse", "--show-toplevel"], cwd=source, check=True,
                             capture_output=True, text=True).stdout.strip()
        if os.path.realpath(top) != os.path.realpath(source):
            return None
        return subprocess.run(["git", "--no-optional-locks", "status", "--porcelain", "--untracked-files=no"],
                              cwd=source, check=True, capture_output=True, text=True).stdout.splitlines()
    except (OSError, subprocess.CalledProcessError):
        return None


def modified_reason(source, build_dir):
    """Why this would not be a release kit, or None: a build or a tree with changes to tracked files."""
    state = build_facts(build_dir, "build_state.sh")
    if state.get("ZV_MODIFIED") != "0":
        return "the build in %s says %s" % (build_dir, state.get("ZV_PRODUCT_VERSION_TEXT", "nothing (not built)"))
    changes = tree_changes(source)
    if changes:
        return "the tree has changes to tracked files (%s)" % ", ".join(c[3:] for c in changes[:3])
    return None


def folder_files(source, folder):
    """The tracked files of a folder; in a copy of the tracked files, all its files."""
    try:
        top = subprocess.run(["git", "rev-parse", "--show-toplevel"], cwd=source, check=True,
                             capture_output=True, text=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        top = None
    if top and os.path.realpath(top) == os.path.realpath(source):
        listed = subprocess.run(["git", "ls-files", "-z", "--", folder], cwd=source, check=True,
                                capture_output=True).stdout.decode().split("\0")
        return sorted(p for p in listed if p)
    found = []
    for root, _, names in os.walk(os.path.join(source, folder)):
        found += [os.path.relpath(os.path.join(root, n), source).replace(os.sep, "/") for n in names]
    return sorted(found)


DEBUG_DIRECTORY, CODEVIEW = 6, 2
SHIPPED_IMAGES = ["zvPlugin.dll", "zvhost.exe"]


def pdb_identity(image):
    """(PDB file name, symbol-store identity) from an image's CodeView debug entry, or None."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    optional = pe + 24
    rva, size = struct.unpack_from("<II", image, optional + 96 + 8 * DEBUG_DIRECTORY)
    sections = struct.unpack_from("<H", image, pe + 6)[0]
    table = optional + struct.unpack_from("<H", image, pe + 20)[0]
    for i in range(sections):
        virtual_size, start, _, raw = struct.unpack_from("<IIII", image, table + 40 * i + 8)
        if size and start <= rva < start + virtual_size:
            for entry in range(rva - start + raw, rva - start + raw + size, 28):
                kind, length, _, at = struct.unpack_from("<IIII", image, entry + 12)
                if kind == CODEVIEW and image[at:at + 4] == b"RSDS":
                    data1, data2, data3 = struct.unpack_from("<IHH", image, at + 4)
                    rest = image[at + 12:at + 20]
                    age = struct.unpack_from("<I", image, at + 20)[0]
                    name = image[at + 24:at + length].split(b"\0")[0].decode("ascii")
                    return name, "%08X%04X%04X%s%X" % (data1, data2, data3, rest.hex().upper(), age)
    return None


def kit_contents(source, build_dir, files, folders):
    """Kit path -> bytes, SHA256SUMS included."""
    contents = {}
    for kit_path, (base, path) in files.items():
        with open(os.path.join(source if base == "source" else build_dir, path), "rb") as f:
            contents[kit_path] = f.read()
    for image in SHIPPED_IMAGES:
        if "bin/" + image not in contents:
            continue  # the simulator kit ships neither
        found = pdb_identity(contents["bin/" + image])
        if found:
            name, identity = found
            with open(os.path.join(build_dir, name), "rb") as f:
                contents["bin/" + name] = contents["symbols/%s/%s/%s" % (name, identity, name)] = f.read()
    for folder in folders:
        for path in folder_files(source, folder):
            with open(os.path.join(source, path), "rb") as f:
                contents[path] = f.read()
    sums = "".join("%s  %s\n" % (hashlib.sha256(data).hexdigest(), path)
                   for path, data in sorted(contents.items(), key=lambda item: item[0].encode()))
    contents["SHA256SUMS"] = sums.encode("ascii")
    return contents


def write_zip(path, top, contents, epoch):
    stamp = time.gmtime(max(epoch, DOS_EPOCH))[:6]
    with zipfile.ZipFile(path, "w") as archive:
        for name in sorted(contents, key=lambda n: n.encode()):
            entry = zipfile.ZipInfo(top + "/" + name, date_time=stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 3  # Unix, so that the permissions below count
            entry.external_attr = 0o100644 << 16
            archive.writestr(entry, contents[name], compresslevel=9)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--allow-modified", action="store_true",
                    help="make a kit from a build or tree with changes to tracked files (not a release)")
    args = ap.parse_args()
    facts = build_facts(args.build_dir)
    reason = modified_reason(args.source, args.build_dir)
    if reason and not args.allow_modified:
        print("make_kit: not a release: %s. Commit the changes and build again, or give --allow-modified "
              "for a kit that is not a release." % reason, file=sys.stderr)
        return 1
    written = []
    for suffix, (files, folders) in KITS.items():
        top = "zvPlugin-%s-win32%s" % (facts["ZV_VERSION"], suffix)
        try:
            contents = kit_contents(args.source, args.build_dir, files, folders)
        except OSError as error:
            print("make_kit: %s: %s" % (error.filename, error.strerror), file=sys.stderr)
            return 1
        written.append((top, contents))
    os.makedirs(args.out, exist_ok=True)
    for top, contents in written:
        path = os.path.join(args.out, top + ".zip")
        write_zip(path, top, contents, int(facts["ZV_COMMIT_TIME"]))
        print("Kit: " + os.path.abspath(path))
    return 0


if __name__ == "__main__":
    sys.exit(main())
