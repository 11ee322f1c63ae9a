#!/usr/bin/env python3
"""Runs one compile with the source tree and the build folder named relatively.

clang records each compile's command line in the CodeView it writes, and lld
takes the PDB's GUID (so also bytes of the image) from a hash of the PDB: an
absolute path of the source tree or the build folder in any argument would
make what ships depend on where it was built. The build folder holds a link
src -> the source tree; the compile runs in the build folder, and every path
under either is given relative to it (src/... and ./...).

  relative_compile.py SOURCE_DIR BUILD_DIR COMPILER ARGS...
"""
import os
import re
import sys


def relative(argument, source, build):
    # The build folder may lie inside the source tree: it goes first.
    for folder, name in ((build, "."), (source, "src")):
        argument = re.sub(re.escape(folder) + r"(?=/|=|$)", name, argument)
    return argument


def main():
    source, build, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.chdir(build)
    arguments = [command[0]] + [relative(a, source, build) for a in command[1:]]
    os.execvp(arguments[0], arguments)


if __name__ == "__main__":
    main()
