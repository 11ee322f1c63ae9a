#!/usr/bin/env python3
"""Copies a GCC-built COFF archive so that lld keeps each function's unwind table.

GCC puts the unwind table (FDE) of each COMDAT function of libstdc++ in a
section of its own, .eh_frame$NAME, beside the function's .text$NAME, both
"pick any" COMDATs. GNU ld pairs them by name; lld keys a COMDAT by its
leading symbol, which .eh_frame$NAME has none of, and drops it: an exception
thrown inside such a function (std::string's, for one) then finds no unwind
table and ends the program. Here each .eh_frame$NAME loses its COMDAT flag,
so lld keeps it whenever it keeps the object. Where the object's copy of the
function was dropped for another's, lld leaves the table's one relocation
unapplied: that table then describes a range inside the unwind tables
themselves, where no code runs. Only section flags change, so every offset
of the archive (and its symbol index) stays as it was.

The runtime's crtend.o, whose zero word ends the tables that crtbegin.o
registers, must then come after every .eh_frame$NAME: lld orders the parts of
a section by the name after the '$', so its table is renamed .eh_frame$~
(see CMakeLists.txt).

  keep_eh_frames.py IN.a OUT.a
"""
import struct
import sys

COMDAT = 0x1000
SELECT_ASSOCIATIVE = 5


def section_names(data, at, count, strings_at):
    names = []
    for i in range(count):
        raw = data[at + 40 * i:at + 40 * i + 8].rstrip(b"\0")
        if raw.startswith(b"/"):
            start = strings_at + int(raw[1:])
            raw = data[start:data.index(b"\0", start)]
        flags = struct.unpack_from("<I", data, at + 40 * i + 36)[0]
        names.append((raw.decode("latin-1"), flags))
    return names


def keep_tables(data, base):
    """Patches one object that starts at `base`; returns how many tables it changed."""
    machine, sections, _, symbols_at, symbols, optional, _ = struct.unpack_from("<HHIIIHH", data, base)
    if machine != 0x14C or not symbols_at:
        return 0
    headers = base + 20 + optional
    strings_at = base + symbols_at + 18 * symbols
    changed = 0
    for i, (name, flags) in enumerate(section_names(data, headers, sections, strings_at)):
        if name.startswith(".eh_frame$") and flags & COMDAT:
            struct.pack_into("<I", data, headers + 40 * i + 36, flags & ~COMDAT)
            changed += 1
    return changed


def main():
    source, target = sys.argv[1:3]
    data = bytearray(open(source, "rb").read())
    if data[:8] != b"!<arch>\n":
        sys.exit("keep_eh_frames: %s is not an archive" % source)
    at, paired = 8, 0
    while at + 60 <= len(data):
        size = int(data[at + 48:at + 58].decode("ascii").strip())
        name = data[at:at + 16].decode("latin-1").strip()
        if name not in ("/", "//", "/SYM64/"):
            paired += keep_tables(data, at + 60)
        at += 60 + size + (size & 1)
    open(target, "wb").write(data)
    print("keep_eh_frames: %d unwind tables of %s kept with their objects" % (paired, source))


if __name__ == "__main__":
    main()
