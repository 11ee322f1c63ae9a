#!/usr/bin/env python3
"""Checks the shipped images (zvPlugin.dll, zvhost.exe) as a host and a debugger see them.

- hardening flags: DYNAMIC_BASE, NX_COMPAT, a relocation table, no section
  both writable and executable;
- stripped: no symbols (the string table holds only long section names), no
  debug sections, a debug link naming .debug/<file>.debug with its CRC, as gdb
  checks it; the time stamp is the commit's;
- no load configuration (so no SafeSEH or Control Flow Guard tables, which
  this toolchain cannot produce; the reference says so);
- a crash address in an export maps to that export's source line through the
  debug file with addr2line, and gdb, given only the stripped DLL, finds the
  debug file by itself through the debug link, as the reference describes;
- with --pdb (the clang build, what ships): one CodeView debug directory entry
  naming <name>.pdb with no folder, whose GUID and age are those of the PDB
  beside the image (llvm-readobj, llvm-pdbutil), and a crash address in an
  export maps to its line of dll/exports.cpp through the PDB (llvm-symbolizer).
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import zlib

DYNAMIC_BASE, NX_COMPAT = 0x0040, 0x0100
RELOCS_STRIPPED = 0x0001
SCN_EXECUTE, SCN_WRITE = 0x20000000, 0x80000000
EXPORT_DIR, BASE_RELOC_DIR, LOAD_CONFIG_DIR = 0, 5, 10


class Image:
    def __init__(self, path):
        self.data = open(path, "rb").read()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise ValueError(path + " is not a PE image")
        (self.machine, count, self.time_stamp, self.symbol_table, self.symbol_count,
         optional_size, self.characteristics) = struct.unpack_from("<HHIIIHH", self.data, pe + 4)
        optional = pe + 24
        self.image_base = struct.unpack_from("<I", self.data, optional + 28)[0]
        self.dll_characteristics = struct.unpack_from("<H", self.data, optional + 70)[0]
        directories = struct.unpack_from("<I", self.data, optional + 92)[0]
        self.directories = [struct.unpack_from("<II", self.data, optional + 96 + 8 * i)
                            for i in range(directories)]
        self.sections = []
        for i in range(count):
            at = optional + optional_size + 40 * i
            raw_name = self.data[at:at + 8].rstrip(b"\0").decode("ascii")
            virtual_size, rva, raw_size, raw_at = struct.unpack_from("<IIII", self.data, at + 8)
            flags = struct.unpack_from("<I", self.data, at + 36)[0]
            self.sections.append({"name": self.long_name(raw_name), "rva": rva, "size": virtual_size,
                                  "raw_at": raw_at, "raw_size": raw_size, "flags": flags})

    def string_table(self):
        at = self.symbol_table + 18 * self.symbol_count
        if not self.symbol_table or at + 4 > len(self.data):
            return b""
        size = struct.unpack_from("<I", self.data, at)[0]
        return self.data[at + 4:at + size]

    def long_name(self, name):
        if name.startswith("/"):  # an offset into the string table
            offset = int(name[1:]) - 4
            table = self.string_table()
            return table[offset:table.index(b"\0", offset)].decode("ascii")
        return name

    def section(self, name):
        return next((s for s in self.sections if s["name"] == name), None)

    def read_rva(self, rva, size):
        for s in self.sections:
            if s["rva"] <= rva < s["rva"] + max(s["size"], s["raw_size"]):
                at = s["raw_at"] + rva - s["rva"]
                return self.data[at:at + size]
        raise ValueError("RVA %#x is in no section" % rva)

    def exports(self):
        rva, size = self.directories[EXPORT_DIR]
        if not size:
            return {}
        (stamp,) = struct.unpack_from("<I", self.read_rva(rva + 4, 4))
        functions, names, ordinals = struct.unpack_from("<III", self.read_rva(rva + 28, 12))
        count_functions, count_names = struct.unpack_from("<II", self.read_rva(rva + 20, 8))
        found = {}
        for i in range(count_names):
            (name_rva,) = struct.unpack_from("<I", self.read_rva(names + 4 * i, 4))
            (index,) = struct.unpack_from("<H", self.read_rva(ordinals + 2 * i, 2))
            (function,) = struct.unpack_from("<I", self.read_rva(functions + 4 * index, 4))
            name = self.read_rva(name_rva, 256).split(b"\0")[0].decode("ascii")
            found[name] = function
        self.export_time_stamp = stamp
        return found


def check_image(path, commit_time):
    failures = []
    name = os.path.basename(path)
    image = Image(path)
    if image.machine != 0x14C:
        failures.append("%s: machine %#x, not i386" % (name, image.machine))
    for flag, text in ((DYNAMIC_BASE, "DYNAMIC_BASE"), (NX_COMPAT, "NX_COMPAT")):
        if not image.dll_characteristics & flag:
            failures.append("%s: %s is not set" % (name, text))
    if image.characteristics & RELOCS_STRIPPED or not image.directories[BASE_RELOC_DIR][1] \
            or image.section(".reloc") is None:
        failures.append("%s: no relocation table" % name)
    for s in image.sections:
        if s["flags"] & SCN_WRITE and s["flags"] & SCN_EXECUTE:
            failures.append("%s: section %s is both writable and executable" % (name, s["name"]))
        if s["name"].startswith((".debug", ".zdebug")):
            failures.append("%s: carries debug section %s" % (name, s["name"]))
    if image.symbol_count:
        failures.append("%s: carries a symbol table of %d symbols" % (name, image.symbol_count))
    strings = {t.decode("ascii") for t in image.string_table().split(b"\0") if t}
    if strings - {s["name"] for s in image.sections}:
        failures.append("%s: its string table holds more than section names: %s"
                        % (name, sorted(strings - {s["name"] for s in image.sections})[:5]))
    if len(image.directories) > LOAD_CONFIG_DIR and image.directories[LOAD_CONFIG_DIR][1]:
        failures.append("%s: has a load configuration; the reference says this toolchain makes none" % name)
    if image.time_stamp != commit_time:
        failures.append("%s: time stamp %d, not the commit's %d" % (name, image.time_stamp, commit_time))

    link = image.section(".gnu_debuglink")
    debug_file = os.path.join(os.path.dirname(path), ".debug", name + ".debug")
    if link is None:
        failures.append("%s: no debug link" % name)
    else:
        raw = image.data[link["raw_at"]:link["raw_at"] + link["size"]]
        linked_name = raw.split(b"\0")[0].decode("ascii")
        crc_at = (len(linked_name) + 1 + 3) // 4 * 4
        (crc,) = struct.unpack_from("<I", raw, crc_at)
        if linked_name != name + ".debug":
            failures.append("%s: debug link names %s" % (name, linked_name))
        elif crc != zlib.crc32(open(debug_file, "rb").read()):
            failures.append("%s: the debug link's CRC does not match %s" % (name, debug_file))
    if image.exports() and image.export_time_stamp != 0:
        failures.append("%s: export directory time stamp %d, not 0" % (name, image.export_time_stamp))
    return failures, image


def source_range(source_file, export):
    """First and last line of an export's definition."""
    lines = open(source_file, encoding="utf-8").read().splitlines()
    pattern = re.compile(r"\b%s\s*\(" % re.escape(export))
    for i, line in enumerate(lines):
        if pattern.search(line) and not line.rstrip().endswith(";"):
            for j in range(i, len(lines)):
                if lines[j].rstrip().endswith("}") and (j == i or lines[j].startswith("}")):
                    return i + 1, j + 1
    raise ValueError("%s is not defined in %s" % (export, source_file))


def check_crash_addresses(image, dll, debug_file, tools, source_root, exports):
    """A crash at module base + offset inside an export: offset + image base, through addr2line and gdb."""
    failures = []
    table = image.exports()
    for export, into in exports:
        if export not in table:
            failures.append("%s is not exported" % export)
            continue
        address = "%#x" % (image.image_base + table[export] + into)
        out = subprocess.run([tools.addr2line, "-f", "-i", "-C", "-e", debug_file, address],
                             check=True, capture_output=True, text=True).stdout.split("\n")
        function, place = out[-3], out[-2]  # the outermost frame of an inlined chain comes last
        m = re.fullmatch(r"(?:\./)?(.+):(\d+)(?: \(discriminator \d+\))?", place)
        if function != export or not m:
            failures.append("%s+%d: addr2line gives %s at %s" % (export, into, function, place))
            continue
        first, last = source_range(os.path.join(source_root, m.group(1)), export)
        if not first <= int(m.group(2)) <= last:
            failures.append("%s+%d: line %s is outside its definition, lines %d to %d of %s"
                            % (export, into, m.group(2), first, last, m.group(1)))
        if into == 0:
            # gdb is given the stripped DLL alone and must find .debug/ by itself.
            said = subprocess.run([tools.gdb, "-batch", "-nx", "-iex", "set debuginfod enabled off",
                                   "-ex", "info line *" + address, dll],
                                  capture_output=True, text=True).stdout
            if not re.search(r'Line \d+ of "(\./)?%s"' % re.escape(m.group(1)), said):
                failures.append("%s: gdb does not find the source line: %s" % (export, said.strip()))
    return failures


def debug_directory(readobj, image_path):
    """(GUID as 32 hex digits in the PDB's own order, age, PDB file name) of each CodeView entry."""
    text = subprocess.run([readobj, "--coff-debug-directory", image_path], check=True,
                          capture_output=True, text=True).stdout
    entries = []
    for m in re.finditer(r"PDBGUID: \(([0-9A-F ]+)\)\s*PDBAge: (\d+)\s*PDBFileName: (\S*)", text):
        raw = bytes.fromhex(m.group(1).replace(" ", ""))
        # The first three fields are stored little-endian.
        guid = raw[3::-1] + raw[5:3:-1] + raw[7:5:-1] + raw[8:]
        entries.append((guid.hex().upper(), int(m.group(2)), m.group(3)))
    return entries, text.count("DebugEntry {")


def pdb_identity(pdbutil, pdb_path):
    text = subprocess.run([pdbutil, "dump", "-summary", pdb_path], check=True, capture_output=True,
                          text=True).stdout
    guid = re.search(r"GUID: \{([0-9A-F-]+)\}", text).group(1).replace("-", "")
    age = int(re.search(r"^\s*Age: (\d+)", text, re.M).group(1))
    return guid, age


def check_pdb(path, tools):
    """The debug directory names the PDB beside the image by its file name, with its GUID and age."""
    name = os.path.basename(path)
    pdb_name = os.path.splitext(name)[0] + ".pdb"
    pdb_path = os.path.join(os.path.dirname(path), pdb_name)
    entries, count = debug_directory(tools.readobj, path)
    if count != 1 or len(entries) != 1:
        return ["%s: %d debug directory entries, %d of them CodeView; one CodeView entry expected"
                % (name, count, len(entries))]
    guid, age, named = entries[0]
    failures = []
    if named != pdb_name:
        failures.append("%s: the debug directory names %r, not %r alone" % (name, named, pdb_name))
    if not os.path.exists(pdb_path):
        return failures + ["%s: no %s beside it" % (name, pdb_name)]
    pdb_guid, pdb_age = pdb_identity(tools.pdbutil, pdb_path)
    if (guid, age) != (pdb_guid, pdb_age):
        failures.append("%s: the debug directory gives GUID %s age %d, %s has GUID %s age %d"
                        % (name, guid, age, pdb_name, pdb_guid, pdb_age))
    return failures


def check_pdb_addresses(image, dll, tools, source_root, exports):
    """A crash address inside an export, through the PDB alone: its line of dll/exports.cpp."""
    failures = []
    table = image.exports()
    for export, into in exports:
        address = "%#x" % (image.image_base + table[export] + into)
        out = subprocess.run([tools.symbolizer, "--obj=" + dll, address], check=True,
                             capture_output=True, text=True).stdout.strip().split("\n")
        function, place = out[-2], out[-1]  # the outermost frame of an inlined chain comes last
        m = re.fullmatch(r"(.*)[\\/]dll[\\/]exports\.cpp:(\d+):\d+", place)
        if function != export or not m:
            failures.append("%s+%d: the PDB gives %s at %s" % (export, into, function, place))
            continue
        first, last = source_range(os.path.join(source_root, "dll", "exports.cpp"), export)
        if not first <= int(m.group(2)) <= last:
            failures.append("%s+%d: the PDB gives line %s, outside its definition, lines %d to %d"
                            % (export, into, m.group(2), first, last))
    return failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--addr2line", default="i686-w64-mingw32-addr2line")
    ap.add_argument("--gdb", default="i686-w64-mingw32-gdb")
    ap.add_argument("--pdb", action="store_true", help="the images carry a PDB (the clang build)")
    ap.add_argument("--readobj", default="llvm-readobj")
    ap.add_argument("--pdbutil", default="llvm-pdbutil")
    ap.add_argument("--symbolizer", default="llvm-symbolizer")
    args = ap.parse_args()
    facts = dict(line.strip().split("=", 1) for line in open(os.path.join(args.build_dir, "build_facts.sh"))
                 if "=" in line)
    failures = []
    images = {}
    for name in ("zvPlugin.dll", "zvhost.exe"):
        found, images[name] = check_image(os.path.join(args.build_dir, name), int(facts["ZV_COMMIT_TIME"]))
        failures += found
    # Entry points and a few bytes into them, as a crash report would give them.
    crashes = [("net_vendorGet", 0), ("net_login", 4), ("net_realOpen", 12), ("net_archiveSeek", 12)]
    dll = os.path.join(args.build_dir, "zvPlugin.dll")
    failures += check_crash_addresses(images["zvPlugin.dll"], dll,
                                      os.path.join(args.build_dir, ".debug", "zvPlugin.dll.debug"),
                                      args, args.source, crashes)
    if args.pdb:
        for name in ("zvPlugin.dll", "zvhost.exe"):
            failures += check_pdb(os.path.join(args.build_dir, name), args)
        failures += check_pdb_addresses(images["zvPlugin.dll"], dll, args, args.source, crashes)
    for f in failures:
        print("FAIL:", f)
    if not failures:
        print("zvPlugin.dll and zvhost.exe: hardened, stripped, debug-linked%s; crash addresses map to source lines"
              % (", PDBs matched" if args.pdb else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
