#!/usr/bin/env python3
"""The kit's documents as an integrator reads them.

Every C or C++ code block is compiled as it stands, with the kit's
compilers (mingw-w64 GCC, i686, as C and as C++) at -Wall -Wextra -Werror:
first as a translation unit of its own, and if it is a fragment, as the body
of a host function that has the plug-in's module and a catalogue text at
hand. Blocks that call libxml2 compile natively against its headers.

Every path they name is one the kit has, or one the text says is in the
source tree only (source folders such as standin/ and scripts/ are not in
the kit).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
import make_kit  # noqa: E402  the kit's layout

DOCUMENTS = ["docs/reference.md", "docs/zvhost.md", "docs/design.md", "kit/README.txt"]
FENCE = re.compile(r"^( *)```(\w*)\s*$")
LANGUAGES = {"c": "c", "cpp": "c++", "c++": "c++"}
WARNINGS = ["-Wall", "-Wextra", "-Werror"]
MINGW = {"c": ["i686-w64-mingw32-gcc-posix", "-std=c11"], "c++": ["i686-w64-mingw32-g++-posix", "-std=c++17"]}
NATIVE = {"c": ["gcc", "-std=c11"], "c++": ["g++", "-std=c++17"]}

WINDOWS_PRELUDE = """#include <windows.h>
#include <stdint.h>
#include <stdlib.h>
#include "zvplugin.h"
"""
LIBXML_PRELUDE = """#include <stdint.h>
#include <libxml/parser.h>
"""
# What a host has at hand where a fragment stands: the loaded plug-in and a
# catalogue text with its length. A fragment's variables are for the code
# around it, so only they may go unused.
FRAGMENT = """void zvDocumentFragment(%s);
void zvDocumentFragment(%s)
{
    (void)%s;
%s
}
"""
FRAGMENT_WARNINGS = ["-Wno-unused-variable", "-Wno-unused-but-set-variable"]


def code_blocks(text):
    """(first line, language, code) of each fenced block, indentation removed."""
    blocks, lines, i = [], text.splitlines(), 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        indent, language, start = len(m.group(1)), m.group(2).lower(), i + 1
        i += 1
        body = []
        while i < len(lines) and lines[i].strip() != "```":
            body.append(lines[i][indent:] if lines[i][:indent].strip() == "" else lines[i])
            i += 1
        i += 1
        blocks.append((start, language, "\n".join(body) + "\n"))
    return blocks


def compile_block(folder, language, code, header):
    """None when the block compiles whole or as a fragment; otherwise the compilers' words."""
    libxml = re.search(r"\bxml[A-Z]\w*\(", code) is not None
    if libxml:
        flags = subprocess.run(["xml2-config", "--cflags"], capture_output=True, text=True).stdout.split()
        compiler, prelude, context = NATIVE[language] + flags, LIBXML_PRELUDE, ["const char* text", "uint32_t length"]
    else:
        compiler, prelude, context = MINGW[language], WINDOWS_PRELUDE, ["HMODULE plugin", "const char* text",
                                                                         "uint32_t length"]
    shutil.copy(header, folder / "zvplugin.h")
    suffix = ".c" if language == "c" else ".cpp"
    attempts = [("whole", prelude + code, []),
                ("fragment", prelude + FRAGMENT % (", ".join(context), ", ".join(context),
                                                   "; (void)".join(c.split()[-1] for c in context), code),
                 FRAGMENT_WARNINGS)]
    said = []
    for form, source, extra in attempts:
        path = folder / ("block_" + form + suffix)
        path.write_text(source)
        done = subprocess.run(compiler + WARNINGS + extra + ["-I", str(folder), "-c", str(path), "-o", os.devnull],
                              capture_output=True, text=True)
        if done.returncode == 0 and not done.stderr.strip():
            return None
        said.append("as %s (%s):\n%s" % (form, " ".join(compiler[:2]), done.stderr.strip()))
    return "\n".join(said)


def kit_paths(source):
    """Every file of the kit and the folders that hold them, as kit paths."""
    files = set(make_kit.FILES) | {"SHA256SUMS"}
    # The shipped images' PDBs, beside them and in the symbol store.
    for image in make_kit.SHIPPED_IMAGES:
        pdb = image.rsplit(".", 1)[0] + ".pdb"
        files |= {"bin/" + pdb, "symbols/%s/IDENTITY/%s" % (pdb, pdb)}
    for folder in make_kit.FOLDERS:
        files |= set(make_kit.folder_files(str(source), folder))
    folders = {p.rsplit("/", 1)[0] + "/" for p in files if "/" in p}
    for f in list(folders):
        parts = f.rstrip("/").split("/")
        folders |= {"/".join(parts[:n]) + "/" for n in range(1, len(parts))}
    return files, folders


def source_only_folders(source, kit_folders):
    tracked = subprocess.run(["git", "ls-files"], cwd=source, capture_output=True, text=True, check=True).stdout
    tops = {line.split("/", 1)[0] + "/" for line in tracked.splitlines() if "/" in line}
    return sorted(tops - {f for f in kit_folders if f.count("/") == 1})


def paragraphs(text):
    """(first line, paragraph) of each blank-line separated paragraph, list items apart."""
    found, current, start = [], [], 1
    for number, line in enumerate(text.splitlines(), 1):
        new_item = re.match(r"\s*([-*]|\d+\.) ", line) is not None
        if not line.strip() or (new_item and current):
            if current:
                found.append((start, "\n".join(current)))
            current, start = ([line], number) if line.strip() else ([], number + 1)
        else:
            if not current:
                start = number
            current.append(line)
    if current:
        found.append((start, "\n".join(current)))
    return found


def path_failures(name, text, kit_files, kit_folders, source_folders):
    failures = []
    kit_tops = tuple(f for f in kit_folders if f.count("/") == 1)
    found = paragraphs(text)
    # A document about the source tree says so once, before its first section.
    intro = "\n".join(p for _, p in found[:3] if not p.startswith("#"))
    whole_document = re.search(r"every\s+(folder|file|path).* in\s+the\s+source\s+tree", intro, re.I | re.S) is not None
    for line, paragraph in found:
        said_source = whole_document or re.search(r"source tree", paragraph, re.I) is not None
        for token in re.findall(r"`([^`]+)`", paragraph) + ([paragraph] if paragraph.startswith("  ") else []):
            for word in re.split(r"[\s()\[\],;:'\"]+", token):
                word = word.replace("\\", "/").rstrip(".")
                if word.startswith(tuple(source_folders)) and not said_source:
                    failures.append("%s:%d: names %s, which the kit does not have, without saying it is in the "
                                    "source tree only" % (name, line, word))
                elif word.startswith(kit_tops) and "*" not in word and "VERSION" not in word:
                    if word not in kit_files and word.rstrip("/") + "/" not in kit_folders:
                        failures.append("%s:%d: names %s, which is not in the kit" % (name, line, word))
    return failures


def vendor_list_failures(source, text):
    """The reference's table of the vendor functions the plug-in imports is the import lists'."""
    failures = []
    for library in ("HCNetSDK", "PlayCtrl"):
        listed = re.search(r"^\| `%s\.dll` \((\d+)\) \| (.*) \|$" % library, text, re.M)
        lines = (source / "core" / "sdk" / (library + ".def")).read_text().split("EXPORTS", 1)[1].splitlines()
        imported = [l.split(";")[0].strip().split("@")[0] for l in lines if l.split(";")[0].strip()]
        if not listed:
            failures.append("docs/reference.md has no row of the functions of %s.dll" % library)
        elif listed.group(2).split(", ") != imported or int(listed.group(1)) != len(imported):
            failures.append("docs/reference.md lists %s (%s) of %s.dll; the plug-in imports %s" % (
                listed.group(2), listed.group(1), library, ", ".join(imported)))
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    source = Path(args.source).resolve()
    header = source / "include" / "zvplugin.h"
    kit_files, kit_folders = kit_paths(source)
    source_folders = source_only_folders(source, kit_folders)
    failures, compiled = [], 0
    with tempfile.TemporaryDirectory() as work:
        for index, name in enumerate(DOCUMENTS):
            text = (source / name).read_text(encoding="utf-8")
            for number, (line, language, code) in enumerate(code_blocks(text)):
                if language not in LANGUAGES:
                    continue
                folder = Path(work) / ("doc%d_block%d" % (index, number))
                folder.mkdir()
                for lang in ["c", "c++"] if LANGUAGES[language] == "c" else ["c++"]:
                    said = compile_block(folder, lang, code, header)
                    compiled += 1
                    if said:
                        failures.append("%s:%d: the %s block does not compile as %s:\n%s" % (
                            name, line, language, lang, said))
            failures += path_failures(name, text, kit_files, kit_folders, source_folders)
            if name == "docs/reference.md":
                failures += vendor_list_failures(source, text)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    if compiled == 0:
        print("FAIL: no C or C++ block found")
        return 1
    print("documents: %d compilations of their C and C++ blocks at -Wall -Wextra -Werror; every path they name "
          "is in the kit or said to be in the source tree" % compiled)
    return 0


if __name__ == "__main__":
    sys.exit(main())
