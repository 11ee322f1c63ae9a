#!/usr/bin/env python3
"""Runs the finish probe through the Wine check in each of its ways to end and
checks the verdict: only a run to the end passes on its own exit code."""
import argparse
import os
import subprocess
import sys

FAIL = "wine_run: FAIL: "
NO_DEBUGGER = "mscoree,mshtml,winedbg.exe=d"
WITH_DEBUGGER = "mscoree,mshtml="

# mode, Wine's overrides, exit code, text the output holds, text it must not hold
CASES = [
    ("", NO_DEBUGGER, 0, ["probe: second half", "[ FINISHED ]"], [FAIL]),
    ("fail", NO_DEBUGGER, 1, ["probe: a failing test", "[ FINISHED ]"], [FAIL]),
    ("notice", NO_DEBUGGER, 0, ["wine: configuration", "probe: second half"], [FAIL]),
    ("thread-crash", NO_DEBUGGER, 125,
     ["probe: first half", "wine: Unhandled page fault", FAIL, "did not run to its end"],
     ["probe: second half", "[ FINISHED ]"]),
    # Wine's debugger ends the process with exit code 0: the check still fails it.
    ("thread-crash", WITH_DEBUGGER, 125, ["probe: first half", FAIL, "it crashed"], ["probe: second half"]),
    ("early-exit", NO_DEBUGGER, 125, ["probe: first half", FAIL, "no closing line"], ["probe: second half"]),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("wine_run", nargs=argparse.REMAINDER, help="-- the check's command line")
    args = parser.parse_args()
    command = [a for a in args.wine_run if a != "--"] + ["--", args.probe]
    failures = 0
    for index, (mode, overrides, code, present, absent) in enumerate(CASES):
        env = dict(os.environ, ZV_FINISH_PROBE=mode, WINEDLLOVERRIDES=overrides)
        run = subprocess.run(command, env=env, capture_output=True, timeout=180)
        output = (run.stdout + run.stderr).decode("utf-8", "replace")
        wrong = ["exit code %d, expected %d" % (run.returncode, code)] if run.returncode != code else []
        wrong += ["no %r" % text for text in present if text not in output]
        wrong += ["%r present" % text for text in absent if text in output]
        if wrong:
            failures += 1
            print("case %d (%r, overrides %s): %s\n--- output ---\n%s" %
                  (index, mode, overrides, "; ".join(wrong), output))
    print("%d of %d ways of ending judged right" % (len(CASES) - failures, len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
