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
import tempfile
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


def copy(source, sink, kept, ended):
    """Passes what the program writes to its file on as it comes, until the
    program has ended and the file holds nothing more."""
    while True:
        finished = ended.is_set()
        chunk = source.read(65536)
        if chunk:
            kept.append(chunk)
            sink.write(chunk)
            sink.flush()
        elif finished:
            return
        else:
            ended.wait(0.02)


def main(argv):
    parser = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1].strip())
    parser.add_argument("--wine", default="wine")
    parser.add_argument("--closing", default=TEST_PROGRAM_CLOSING)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args(argv)
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no program to run")
    # The program's outputs go to files, not pipes: a wine that starts Wine's
    # server hands it its outputs, and the server, which outlives the program
    # by as long as any other program of the prefix runs, would hold a pipe
    # open, so that waiting for its end would wait for the server.
    with tempfile.TemporaryDirectory(prefix="wine_run-") as folder:
        paths = [os.path.join(folder, name) for name in ("out", "err")]
        with open(paths[0], "wb") as out, open(paths[1], "wb") as err:
            try:
                process = subprocess.Popen([args.wine] + command, stdout=out, stderr=err)
            except OSError as error:
                print("wine_run: FAIL: %s cannot be started: %s" % (args.wine, error), file=sys.stderr)
                return NOT_FINISHED
        kept = {"out": [], "err": []}
        ended = threading.Event()
        # Readers of their own, each with its own position in the file.
        with open(paths[0], "rb", buffering=0) as out_reader, \
                open(paths[1], "rb", buffering=0) as err_reader:
            copies = [threading.Thread(target=copy, args=(out_reader, sys.stdout.buffer, kept["out"], ended)),
                      threading.Thread(target=copy, args=(err_reader, sys.stderr.buffer, kept["err"], ended))]
            for thread in copies:
                thread.start()
            code = process.wait()
            ended.set()
            for thread in copies:
                thread.join()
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
