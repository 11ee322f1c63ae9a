#!/usr/bin/env python3
"""Writes THIRD-PARTY-NOTICES.txt from what the shipped binaries really contain.

For each binary it reads the link map (the archive members and start-up
objects that the linker pulled in) and the debug information (the runtime's
compilation units and the headers that the project's own code includes),
finds the Debian package that installed each file (dpkg -S) and takes the
texts from that package's copyright file: in a machine-readable one, the
paragraphs that cover those files. A file that no known package explains
stops the script, so the notices cannot silently fall behind the link.

  third_party_notices.py --build-dir build/win32 --out THIRD-PARTY-NOTICES.txt
  third_party_notices.py --build-dir build/win32 --check THIRD-PARTY-NOTICES.txt
"""
import argparse
import fnmatch
import hashlib
import os
import posixpath
import re
import subprocess
import sys

# The plug-in's kit ships the first two, the simulator kit the other two.
BINARIES = ["zvPlugin.dll", "zvhost.exe", "HCNetSDK.dll", "PlayCtrl.dll"]
MAPS = {name: name.rsplit(".", 1)[0] + ".map" for name in BINARIES}

# The GCC packages' copyright file is free text: the parts that concern the
# runtime libraries, from a first line to a last line.
GCC_PARTS = [
    ("GCC is Copyright (C)", "for more details."),
    ("On Debian GNU/Linux systems, the complete text", "/usr/share/common-licenses/GPL-3'."),
    ("The following runtime libraries are licensed under", "- libvtv"),
    ("GCC RUNTIME LIBRARY EXCEPTION", "requirements of the license of GCC."),
]


class Failure(Exception):
    pass


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


# Where lld found what it names by file name alone in its map: the build's
# copy of the GCC runtime (lld-runtime/, made from the GCC's own files, which
# are the ones reported), the GCC's library folder, then mingw-w64's.
GCC_LIBRARIES = "/usr/lib/gcc/i686-w64-mingw32/12-posix"
MINGW_LIBRARIES = "/usr/i686-w64-mingw32/lib"


def lld_link_inputs(lines):
    """The same from lld's Microsoft-style map, whose public symbols name 'library:member' or an object's file name."""
    pulled = {}
    for line in lines:
        m = re.match(r"\s*[0-9a-f]{4}:[0-9a-f]{8}\s+\S+\s+[0-9a-f]{8,16}\s+(?:[fi]\s+)*(\S+)$", line)
        if not m:
            continue
        library, _, member = m.group(1).rpartition(":")
        if library:
            name = library + ".a"
            folders = (GCC_LIBRARIES, MINGW_LIBRARIES)
        elif member.endswith(".o"):
            name, member = member, None
            folders = (GCC_LIBRARIES, MINGW_LIBRARIES)
        else:
            continue  # the project's own objects and archives
        found = next((os.path.join(f, name) for f in folders if os.path.exists(os.path.join(f, name))), None)
        if found is None:
            continue  # the project's own archives, named relative to the build folder
        members = pulled.setdefault(found, set())
        if member:
            members.add(member)
    return pulled


def link_inputs(map_path):
    """Absolute paths of the archives with pulled members (with those members) and of the whole objects."""
    pulled = {}
    in_members = False
    lines = open(map_path, encoding="utf-8", errors="replace").read().splitlines(True)
    if any(line.startswith(" Preferred load address is") for line in lines[:8]):
        pulled, lines = lld_link_inputs(lines), []
    for line in lines:
        if line.startswith("Archive member included"):
            in_members = True
            continue
        if in_members and re.match(r"(Discarded input sections|Memory Configuration|Allocating common)", line):
            in_members = False
        if in_members:
            m = re.match(r"(\S+?)\(([^()\s]+)\)(\s|$)", line)
            if m:
                pulled.setdefault(m.group(1), set()).add(m.group(2))
        m = re.match(r"LOAD (\S+\.o)$", line.rstrip("\n"))
        if m:
            pulled.setdefault(m.group(1), set())
    # The project's own archives and objects are named relative to the build folder.
    return {os.path.realpath(path): members for path, members in pulled.items() if os.path.isabs(path)}


def debug_units(objdump, debug_file):
    """(own header paths, runtime unit source paths) named in a debug file."""
    runtime = set()
    name = comp_dir = None
    units = []
    for line in run(objdump, "--dwarf=info", "--dwarf-depth=1", debug_file).splitlines():
        if "(DW_TAG_compile_unit)" in line:
            units.append([None, None])
        m = re.search(r"DW_AT_(name|comp_dir)\s*:.*?([^\s:][^:]*)$", line)
        if m and units and "DW_TAG" not in line:
            units[-1][0 if m.group(1) == "name" else 1] = m.group(2).strip()
    for name, comp_dir in units:
        # The project's own units carry the folder "." (the build's file-name mapping).
        if name and comp_dir != ".":
            runtime.add(posixpath.normpath(name))
    headers = set()
    dirs, in_dirs, in_files = [], False, False
    for line in run(objdump, "--dwarf=rawline", debug_file).splitlines():
        if "The Directory Table" in line:
            dirs, in_dirs, in_files = [], True, False
            continue
        if "The File Name Table" in line:
            in_dirs, in_files = False, True
            continue
        if not line.strip():
            in_dirs = in_files = False
            continue
        m = re.match(r"\s*(\d+)\s+(?:(\d+)\s+)?\(.*\):\s*(\S+)$", line)
        if not m:
            # DWARF 4 (clang): no folder 0 in the table, and the file lines
            # carry a time and a size. The project's own units name folders
            # relative to the source tree.
            m4 = re.match(r"\s*(\d+)\s+(\d+)\s+\d+\s+\d+\s+(\S+)$", line) if in_files else \
                re.match(r"\s*(\d+)\s+(\S+)$", line) if in_dirs else None
            if m4 and in_dirs:
                if not dirs:
                    dirs.append(None)  # folder 0: the unit's own
                dirs.append(m4.group(2))
            elif m4 and in_files and dirs and any(d and not d.startswith(("/", "./")) for d in dirs):
                folder = dirs[int(m4.group(2))]
                if folder and folder.startswith("/"):
                    headers.add(posixpath.join(folder, m4.group(3)))
            continue
        if in_dirs:
            dirs.append(m.group(3))
        elif in_files and dirs and dirs[0] == "." and m.group(2) is not None:
            folder = dirs[int(m.group(2))]
            if folder.startswith("/"):
                headers.add(posixpath.join(folder, m.group(3)))
    return headers, runtime


def owning_packages(paths):
    """Debian package of each path; dpkg -S answers 'package[:arch]: path'."""
    owners = {}
    paths = sorted(paths)
    for start in range(0, len(paths), 200):
        batch = paths[start:start + 200]
        result = subprocess.run(["dpkg", "-S", *batch], capture_output=True, text=True)
        for line in result.stdout.splitlines():
            package, _, path = line.partition(": ")
            if path in batch and "diversion" not in package:
                owners[path] = package.split(",")[0].split(":")[0].strip()
    missing = [p for p in paths if p not in owners]
    if missing:
        raise Failure("no Debian package installed " + ", ".join(missing))
    return owners


def package_root(path):
    """The include folder a header was found under, for its path inside the package's tree."""
    m = re.match(r"(.*?/include)/(.+)$", path)
    return m.group(2) if m else posixpath.basename(path)


class Dep5:
    """A machine-readable copyright file: its file paragraphs and stand-alone licences."""

    def __init__(self, text):
        self.upstream = None
        self.stanzas = []
        self.licences = {}
        for block in re.split(r"\n\s*\n", text.strip()):
            fields, current = {}, None
            for line in block.splitlines():
                if line[:1] in (" ", "\t") and current:
                    fields[current].append(line)
                elif ":" in line:
                    current, _, value = line.partition(":")
                    fields[current] = [value.strip()]
            if "Upstream-Name" in fields:
                self.upstream = fields["Upstream-Name"][0]
            if "Files" in fields:
                patterns = " ".join(p.strip() for p in fields["Files"]).split()
                self.stanzas.append({"patterns": patterns, "fields": fields})
            elif "License" in fields:
                self.licences[fields["License"][0]] = fields["License"][1:]

    # Each finder gives (paragraph, the pattern of it that matched).
    def stanza_of(self, path):
        found = None
        for stanza in self.stanzas:  # the last paragraph that matches wins
            for p in stanza["patterns"]:
                if fnmatch.fnmatchcase(path, p):
                    found = (stanza, p)
        return found

    def stanzas_of_header(self, sub):
        """A header's paragraph: one naming the file itself, else one for a header folder, else the general one."""
        for test in (lambda p: p == sub or p.endswith("/" + sub),
                     lambda p: re.fullmatch(r"[\w.-]*headers/(include|crt)/\*", p)):
            found = [(s, p) for s in self.stanzas for p in s["patterns"] if test(p)]
            if found:
                return found[-1:]
        return self.general()

    def general(self):
        return [(s, "*") for s in self.stanzas if "*" in s["patterns"]][-1:]


def stanza_text(dep5, stanza, patterns):
    """The paragraph, its file patterns cut to those that these binaries match."""
    fields = stanza["fields"]
    lines = wrap("Files: " + " ".join(p for p in stanza["patterns"] if p in patterns), "")
    lines += ["Copyright: " + fields["Copyright"][0]] + ["           " + l.strip() for l in fields["Copyright"][1:]]
    name = fields["License"][0]
    lines.append("License: " + name)
    body = fields["License"][1:]
    if body:
        lines += [licence_line(l) for l in body]
    else:
        for part in re.split(r"\s+or\s+|\s+and\s+", name):
            if part not in dep5.licences:
                raise Failure("no text for licence " + part)
            lines += ["", "  " + part + ":"] + [licence_line(l) for l in dep5.licences[part]]
    return lines


def licence_line(line):
    line = line[1:] if line.startswith(" ") else line.lstrip("\t")
    return "" if line.strip() == "." else "  " + line.rstrip()


def gcc_text(text):
    lines = text.splitlines()
    out = []
    for first, last in GCC_PARTS:
        start = next((i for i, l in enumerate(lines) if l.strip().startswith(first)), None)
        end = next((i for i in range(start or 0, len(lines)) if lines[i].strip().endswith(last)), None)
        if start is None or end is None:
            raise Failure("the GCC copyright file no longer holds '%s'" % first)
        out += ["  " + l.rstrip() if l.strip() else "" for l in lines[start:end + 1]] + [""]
    return out[:-1]


def common_licences(lines):
    return sorted(set(re.findall(r"/usr/share/common-licenses/([\w.+-]+)", "\n".join(lines))))


def derive(build_dir, objdump):
    """One piece per copyright text, with what each binary holds of it."""
    pieces = {}
    for binary in BINARIES:
        inputs = link_inputs(os.path.join(build_dir, MAPS[binary]))
        headers, runtime = debug_units(objdump, os.path.join(build_dir, ".debug", binary + ".debug"))
        owners = owning_packages(set(inputs) | headers)
        held = {}
        for path, package in sorted(owners.items()):
            text = open(os.path.realpath("/usr/share/doc/%s/copyright" % package), encoding="utf-8").read()
            key = hashlib.sha256(text.encode()).hexdigest()
            piece = pieces.setdefault(key, {"text": text, "packages": set(), "linked": {}, "headers": {},
                                            "sources": {}, "stanzas": {}})
            if text.startswith("Format:"):
                piece.setdefault("dep5", Dep5(text))
            piece["packages"].add(package)
            kind = "linked" if path in inputs else "headers"
            name = posixpath.basename(path) if path in inputs else package_root(path)
            piece[kind].setdefault(binary, set()).add(name)
            held[key] = piece
        unexplained = set(runtime)
        for piece in held.values():
            dep5 = piece.get("dep5")
            if dep5 is None:
                continue
            chosen = dep5.general() if piece["linked"].get(binary) else []
            for sub in sorted(piece["headers"].get(binary, ())):
                chosen += dep5.stanzas_of_header(sub)
            for unit in sorted(runtime):
                if dep5.upstream and unit.split("/")[0].startswith(dep5.upstream):
                    stanza = dep5.stanza_of(unit)
                    if stanza is None:
                        raise Failure("no paragraph of %s's copyright covers %s" % (dep5.upstream, unit))
                    chosen.append(stanza)
                    piece["sources"].setdefault(binary, set()).add(posixpath.dirname(unit))
                    unexplained.discard(unit)
            for stanza, pattern in chosen:
                entry = piece["stanzas"].setdefault(id(stanza), (stanza, set(), set()))
                entry[1].add(binary)
                entry[2].add(pattern)
        if unexplained:
            raise Failure("%s: compilation units of no linked package: %s" % (binary, sorted(unexplained)))
    return pieces


def render(pieces):
    out = [
        "THIRD-PARTY NOTICES",
        "",
        "zvPlugin's own code is under the MIT licence (LICENSE). zvPlugin.dll,",
        "zvhost.exe and the simulator kit's HCNetSDK.dll and PlayCtrl.dll are",
        "linked statically, so they also contain the third-party pieces listed",
        "here, each with its copyright and licence text.",
        "",
        "How the list is made: scripts/third_party_notices.py reads each binary's",
        "link map (the archive members and start-up objects that the linker pulled",
        "in) and its debug information (the runtime's compilation units and the",
        "headers that the project's code includes), finds the Debian package that",
        "installed each of those files (dpkg -S), and takes the texts from that",
        "package's copyright file (/usr/share/doc/PACKAGE/copyright): in a",
        "machine-readable one, the paragraphs that cover those files. A test of the",
        "Windows build runs it again and compares the result with this file.",
        "",
    ]
    ordered = sorted(pieces.values(), key=lambda p: piece_name(p).lower())
    out += ["Contents", "========", ""]
    for binary in BINARIES:
        out.append(binary)
        for piece in ordered:
            linked = piece["linked"].get(binary)
            if linked or piece["headers"].get(binary):
                out.append("  %s (Debian: %s)" % (piece_name(piece), ", ".join(sorted(piece["packages"]))))
                if linked:
                    out += wrap("linked: " + ", ".join(sorted(linked)), "    ")
                else:
                    out += wrap("headers: " + ", ".join(sorted(piece["headers"][binary])), "    ")
                if piece["sources"].get(binary):
                    out += wrap("sources: " + ", ".join(sorted(piece["sources"][binary])), "    ")
        out.append("")
    appendix = set()
    for piece in ordered:
        title = piece_name(piece)
        out += [title, "=" * len(title), ""]
        if "dep5" in piece:
            stanzas = sorted(piece["stanzas"].values(),
                             key=lambda s: piece["dep5"].stanzas.index(s[0]))
            for stanza, binaries, patterns in stanzas:
                lines = stanza_text(piece["dep5"], stanza, patterns)
                files = [i for i, l in enumerate(lines) if l.startswith("Copyright:")][0]
                held = "In: " + ", ".join(b for b in BINARIES if b in binaries)
                out += lines[:files] + [held] + lines[files:] + [""]
                appendix.update(common_licences(lines))
        else:
            lines = gcc_text(piece["text"])
            out += lines + [""]
            appendix.update(common_licences(lines))
    for name in sorted(appendix):
        if name == "GPL":  # the same text as GPL-3 on this system
            continue
        title = "Appendix: /usr/share/common-licenses/" + name
        out += [title, "=" * len(title), ""]
        out += [l.rstrip() for l in open("/usr/share/common-licenses/" + name, encoding="utf-8").read().splitlines()]
        out.append("")
    while out and not out[-1]:
        out.pop()
    return "\n".join(out) + "\n"


def piece_name(piece):
    if "dep5" in piece and piece["dep5"].upstream:
        return piece["dep5"].upstream
    if piece["text"].lstrip().startswith("This work was packaged for Debian") and "GCC is Copyright" in piece["text"]:
        return "GCC runtime libraries"
    raise Failure("no way to read the copyright file of " + ", ".join(sorted(piece["packages"])))


def wrap(text, indent, width=78):
    lines, line = [], indent
    for word in text.split(" "):
        if len(line) + len(word) + 1 > width and line.strip():
            lines.append(line.rstrip())
            line = indent + "  "
        line += word + " "
    lines.append(line.rstrip())
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--objdump", default="i686-w64-mingw32-objdump")
    group = ap.add_mutually_exclusive_group(required=True)
    group.add_argument("--out")
    group.add_argument("--check")
    args = ap.parse_args()
    try:
        text = render(derive(args.build_dir, args.objdump))
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    if args.out:
        with open(args.out, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        return 0
    current = open(args.check, encoding="utf-8").read()
    if current != text:
        import difflib
        sys.stdout.writelines(difflib.unified_diff(current.splitlines(True), text.splitlines(True),
                                                   args.check, "derived from the build"))
        print("FAIL: %s is not what the build contains; write it again with\n"
              "  python3 scripts/third_party_notices.py --build-dir BUILD --out %s" % (args.check, args.check))
        return 1
    print("%s matches the link maps and debug information" % args.check)
    return 0


if __name__ == "__main__":
    sys.exit(main())
