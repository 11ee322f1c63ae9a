#!/usr/bin/env python3
"""The public header as an integrator gets it: a copy alone in an empty folder,
compiled with every supported compiler in every language mode, warnings as
errors. Also checks that its function-pointer types match the exports of the
module-definition file, that its layout checks are active on the 32-bit
target, and that its version macros are the project's version."""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

GCC_WARNINGS = ["-Wall", "-Wextra", "-pedantic", "-Werror"]
C_MODES = ["c89", "c99", "c11"]
CXX_MODES = ["c++98", "c++11", "c++17"]
MINGW_C = "i686-w64-mingw32-gcc-posix"
MINGW_CXX = "i686-w64-mingw32-g++-posix"
CLANG_CL = ["clang-cl-14", "clang-cl"]
# Microsoft's compiler in 32-bit mode, syntax and semantics only: nothing to
# link, so no Windows SDK is needed (clang's own stdint.h serves).
MSVC_MODE = ["--target=i686-pc-windows-msvc", "/W4", "/WX", "/Zs"]
MSVC_LANGUAGES = {"C": ["/TC"], "C++14": ["/TP"], "C++17": ["/TP", "/std:c++17"]}

# Uses every kind of declaration the way a host does: the constants against
# results and descriptor fields, a frame callback, a function-pointer type.
STANDALONE = r"""
#include "zvplugin.h"
#include "zvplugin.h" /* a second time: the guard holds */

static void ZV_STDCALL onFrame(const FrameDescriptor* frame, void* userData)
{
    int* counts = (int*)userData;
    if (frame->mediaKind == ZV_MEDIA_PICTURE) counts[0] += 1;
    else if (frame->mediaKind == ZV_MEDIA_AUDIO) counts[1] += (int)frame->planeV;
    else if (frame->mediaKind == ZV_MEDIA_OTHER) counts[2] += 1;
}

/* The comparable number and the at-least test, in #if and in code. */
#if ZVPLUGIN_VERSION_NUMBER != ZVPLUGIN_VERSION_MAJOR * 0x10000L + ZVPLUGIN_VERSION_MINOR * 0x100L + ZVPLUGIN_VERSION_PATCH
#error "ZVPLUGIN_VERSION_NUMBER is not 0xMMmmpp of the three macros"
#endif
#if !ZVPLUGIN_AT_LEAST(ZVPLUGIN_VERSION_MAJOR, ZVPLUGIN_VERSION_MINOR, ZVPLUGIN_VERSION_PATCH) || \
    !ZVPLUGIN_AT_LEAST(ZVPLUGIN_VERSION_MAJOR, ZVPLUGIN_VERSION_MINOR - 1, 255) || \
    ZVPLUGIN_AT_LEAST(ZVPLUGIN_VERSION_MAJOR, ZVPLUGIN_VERSION_MINOR, ZVPLUGIN_VERSION_PATCH + 1) || \
    ZVPLUGIN_AT_LEAST(ZVPLUGIN_VERSION_MAJOR + 1, 0, 0)
#error "ZVPLUGIN_AT_LEAST compares wrongly"
#endif
int zvCheckAtLeast(void);
int zvCheckAtLeast(void) { return ZVPLUGIN_AT_LEAST(1, 0, 0) ? 1 : 0; }

ZvFrameCallback zvCheckCallback = onFrame;
ZvNetDeviceQueryFn zvCheckQuery = 0;

int zvCheckResults(int query, int32_t status, int transport, int position);
int zvCheckResults(int query, int32_t status, int transport, int position)
{
    int meaning = 0;
    switch (query) {
    case ZV_DONE: meaning += 1; break;
    case ZV_BUFFER_TOO_SMALL: meaning += 2; break;
    case ZV_FAILED: meaning += 3; break;
    case ZV_LEVEL_OUT_OF_RANGE: meaning += 4; break;
    default: break;
    }
    if (status == ZV_OPEN_DONE || status == ZV_OPEN_NOTHING || status == ZV_OPEN_REFUSED)
        meaning += 10;
    if (transport == ZV_TRANSPORT_ACCEPTED || transport == ZV_TRANSPORT_REFUSED ||
        transport == ZV_TRANSPORT_NOT_SENT)
        meaning += 100;
    if (position == ZV_POSITION_UNKNOWN || position == ZV_TRUTH_REFUSED ||
        position == ZV_ALWAYS_ZERO)
        meaning += 1000;
    return meaning;
}
"""

CONVENTION_MISMATCH = r"""
#include "zvplugin.h"
typedef int (ZV_STDCALL *WrongConvention)(void);
WrongConvention zvCheckWrong = &net_init;
"""


def export_names(def_file):
    names, in_exports = [], False
    for line in Path(def_file).read_text(encoding="ascii").splitlines():
        line = line.split(";", 1)[0].strip()
        if line.upper() == "EXPORTS":
            in_exports = True
        elif in_exports and line:
            names.append(line.split()[0])
    return names


def pointer_type(export):
    """net_realOpenXlate -> ZvNetRealOpenXlateFn: the header's naming rule."""
    rest = export[len("net_"):]
    return "ZvNet" + rest[0].upper() + rest[1:] + "Fn"


def pointer_check(exports):
    lines = ['#include "zvplugin.h"']
    for name in exports:
        lines.append("%s zvCheck_%s = &%s;" % (pointer_type(name), name, name))
    return "\n".join(lines) + "\n"


def find_clang_cl():
    for name in CLANG_CL:
        if shutil.which(name):
            return name
    return None


class Matrix:
    def __init__(self, root, header):
        self.root = root
        self.header = header
        self.jobs = []   # (label, folder, command, expect_failure, expected_text)
        self.count = 0

    def folder(self, files, header_text=None):
        """A fresh folder holding only the header (or a variant of it) and the sources."""
        self.count += 1
        path = self.root / ("case%02d" % self.count)
        path.mkdir()
        if header_text is None:
            shutil.copy(self.header, path / "zvplugin.h")
        else:
            (path / "zvplugin.h").write_text(header_text)
        for name, text in files.items():
            (path / name).write_text(text)
        return path

    def add(self, label, folder, command, expect_failure=False, expected_text=None):
        self.jobs.append((label, folder, command, expect_failure, expected_text))

    def run(self):
        def one(job):
            label, folder, command, expect_failure, expected_text = job
            done = subprocess.run(command, cwd=folder, capture_output=True, text=True)
            output = done.stdout + done.stderr
            if expect_failure:
                if done.returncode == 0:
                    return "%s: compiled, but must fail" % label
                if expected_text and expected_text not in output:
                    return "%s: failed without '%s':\n%s" % (label, expected_text, output)
                return None
            if done.returncode != 0 or output.strip():
                return "%s: %s\n%s" % (label, " ".join(command), output)
            return None

        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            return [f for f in pool.map(one, self.jobs) if f]


def gcc_like(compiler, mode, source):
    return [compiler, "-std=" + mode] + GCC_WARNINGS + ["-c", source, "-o", os.devnull]


def msvc_like(clang_cl, language, source):
    return [clang_cl] + MSVC_MODE + MSVC_LANGUAGES[language] + [source]


def version_macros(folder):
    """The header's version macros as the preprocessor sees them; None if it fails."""
    done = subprocess.run(["gcc", "-E", "-dM", "-x", "c", "zvplugin.h"], cwd=folder,
                          capture_output=True, text=True)
    if done.returncode != 0:
        return None
    return dict(re.findall(r"^#define (ZVPLUGIN_VERSION_\w+) (.*)$", done.stdout, re.M))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--header", required=True)
    parser.add_argument("--def-file", required=True, help="the DLL's module-definition file")
    parser.add_argument("--version", required=True, help="the project's version, X.Y.Z")
    args = parser.parse_args()
    header = Path(args.header)
    failures = []

    needed = ["gcc", "g++", "clang", "clang++", MINGW_C, MINGW_CXX]
    missing = [c for c in needed if not shutil.which(c)]
    clang_cl = find_clang_cl()
    if clang_cl is None:
        missing.append("clang-cl-14 (Debian package clang-tools-14)")
    if missing:
        print("missing compilers:", ", ".join(missing))
        return 1

    exports = export_names(args.def_file)
    if len(exports) != 27:
        failures.append("the module-definition file lists %d exports" % len(exports))
    text = header.read_text()

    with tempfile.TemporaryDirectory() as work:
        matrix = Matrix(Path(work), header)

        # Alone, in every mode, with no warning.
        plain = matrix.folder({"t.c": STANDALONE, "t.cpp": STANDALONE})
        major, minor, patch = args.version.split(".")
        expected = {"ZVPLUGIN_VERSION_MAJOR": major, "ZVPLUGIN_VERSION_MINOR": minor,
                    "ZVPLUGIN_VERSION_PATCH": patch,
                    "ZVPLUGIN_VERSION_STRING": '"%s"' % args.version,
                    "ZVPLUGIN_VERSION_NUMBER": "0x%02x%02x%02xL" % (int(major), int(minor), int(patch))}
        found = version_macros(plain)
        if found != expected:
            failures.append("version macros %s, the project is %s" % (found, args.version))
        for compiler in ["gcc", "clang", MINGW_C]:
            for mode in C_MODES:
                matrix.add("%s %s" % (compiler, mode), plain, gcc_like(compiler, mode, "t.c"))
        for compiler in ["g++", "clang++", MINGW_CXX]:
            for mode in CXX_MODES:
                matrix.add("%s %s" % (compiler, mode), plain, gcc_like(compiler, mode, "t.cpp"))
        for language in MSVC_LANGUAGES:
            source = "t.c" if language == "C" else "t.cpp"
            matrix.add("%s %s" % (clang_cl, language), plain, msvc_like(clang_cl, language, source))

        # Each export has its pointer type, of exactly its declaration; in C++ a
        # mismatch is an error, in C a warning made one.
        pointers = pointer_check(exports)
        typed = matrix.folder({"p.c": pointers, "p.cpp": pointers})
        for compiler, mode, source in [(MINGW_C, "c89", "p.c"), (MINGW_CXX, "c++98", "p.cpp"),
                                       ("gcc", "c89", "p.c"), ("g++", "c++17", "p.cpp")]:
            matrix.add("pointer types, %s %s" % (compiler, mode), typed,
                       gcc_like(compiler, mode, source))
        for language in ["C", "C++17"]:
            source = "p.c" if language == "C" else "p.cpp"
            matrix.add("pointer types, %s %s" % (clang_cl, language), typed,
                       msvc_like(clang_cl, language, source))
        # ...and the check would see a wrong calling convention on the 32-bit target.
        wrong = matrix.folder({"w.cpp": CONVENTION_MISMATCH})
        matrix.add("a callee-cleans pointer to a caller-cleans export, %s" % MINGW_CXX, wrong,
                   gcc_like(MINGW_CXX, "c++11", "w.cpp"), expect_failure=True)
        matrix.add("a callee-cleans pointer to a caller-cleans export, %s" % clang_cl, wrong,
                   msvc_like(clang_cl, "C++17", "w.cpp"), expect_failure=True)

        # On the 32-bit target the layout checks of C11 and C++11 see a wrong
        # descriptor: one field made wider.
        field = "    int32_t width; "
        if text.count(field) != 1:
            failures.append("the descriptor's width field is not where this test expects it")
        else:
            broken = matrix.folder({"t.c": STANDALONE, "t.cpp": STANDALONE},
                                   text.replace(field, "    int64_t width; "))
            message = "frame descriptor layout"
            for label, command in [
                    ("%s c11" % MINGW_C, gcc_like(MINGW_C, "c11", "t.c")),
                    ("%s c++11" % MINGW_CXX, gcc_like(MINGW_CXX, "c++11", "t.cpp")),
                    ("%s C" % clang_cl, msvc_like(clang_cl, "C", "t.c")),
                    ("%s C++14" % clang_cl, msvc_like(clang_cl, "C++14", "t.cpp"))]:
                matrix.add("wrong layout, " + label, broken, command, expect_failure=True,
                           expected_text=message)

        failures += matrix.run()
        ran = len(matrix.jobs)

    for failure in failures:
        print("FAIL", failure)
    if failures:
        return 1
    print("public header: %d compilations as expected, version %s" % (ran, args.version))
    return 0


if __name__ == "__main__":
    sys.exit(main())
