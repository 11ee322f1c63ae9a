#!/usr/bin/env python3
"""Runs a Windows program under Wine and judges whether it ran to its end.

    wine_run.py [--wine WINE] [--closing REGEX] -- PROGRAM [ARGUMENTS...]

Under Wine a crashed program can end with exit code 0 (the debugger that
Wine starts for it ends that way), so the exit code alone proves nothing. The
run counts as finished only when no line shows a crash (a line with
"wine: Unhandled", "Unhandled exception" or "starting debugger") and a whole
line of the output matches the program's closing line (REGEX; by default the
one the test programs' listener prints once every test has run). A finished
run exits with the program's own exit code; any other ends with NOT_FINISHED
and a line on the error output that begins "wine_run: FAIL". The program's
input and both of its outputs pass through as they come.
"""
import argparse
import os
import re
import subprocess
import sys
import threading

# What the GoogleTest listener of tests/support/test_main.cpp prints last.
TEST_PROGRAM_CLOSING = r"\[ FINISHED \] the test program ran to its end"
CRASH_MARKERS = ("wine: Unhandled", "Unhandled exception", "starting debugger")
# No program of the project exits with it, so no expected exit code matches.
NOT_FINISHED = 125


def prefix(wine, closing):
    """The command line that runs a program after it through this check."""
    return [sys.executable, os.path.abspath(__file__), "--wine", wine, "--closing", closing, "--"]


def verdict(output, closing):
    """Why the output does not prove a finished run, or None when it does."""
    lines = output.replace("\r\n", "\n").split("\n")
    for line in lines:
        if any(marker in line for marker in CRASH_MARKERS):
            return "it crashed: " + line.strip()
    pattern = re.compile(closing)
    if not any(pattern.fullmatch(line.rstrip("\r")) for line in lines):
        return "no closing line matching %r" % closing
    return None


def copy(source, sink, kept):
    for chunk in iter(lambda: source.read1(65536), b""):
        kept.append(chunk)
        sink.write(chunk)
        sink.flush()


def main(argv):
    parser = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1].strip())
    parser.add_argument("--wine", default="wine")
    parser.add_argument("--closing", default=TEST_PROGRAM_CLOSING)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args(argv)
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no program to run")
    try:
        process = subprocess.Popen([args.wine] + command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    except OSError as error:
        print("wine_run: FAIL: %s cannot be started: %s" % (args.wine, error), file=sys.stderr)
        return NOT_FINISHED
    kept = {"out": [], "err": []}
    copies = [threading.Thread(target=copy, args=(process.stdout, sys.stdout.buffer, kept["out"])),
              threading.Thread(target=copy, args=(process.stderr, sys.stderr.buffer, kept["err"]))]
    for thread in copies:
        thread.start()
    for thread in copies:
        thread.join()
    code = process.wait()
    if code < 0:  # Wine itself ended by a signal
        code = 128 - code
    output = b"".join(kept["out"] + [b"\n"] + kept["err"]).decode("utf-8", "replace")
    reason = verdict(output, args.closing)
    if reason is None:
        return code
    print("wine_run: FAIL: %s did not run to its end (exit code %d): %s" % (command[0], code, reason),
          file=sys.stderr)
    return NOT_FINISHED


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
