#!/usr/bin/env python3
"""A field recording of zvhost's demo against the simulated device, replayed:
`zvhost replay` runs the recorded host calls against the simulated device
playing the recording's vendor side and must find nothing that differs
(export results, vendor calls, frames per stream); a recording cut in the
middle of a record replays up to its last whole record; a call the recording
does not hold is refused with the replay's own error code and named. Natively
and, with --emulator, under Wine (every run through wine_run.py)."""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
import wine_run  # noqa: E402

CLOSING = r"zvhost: finished, exit code \d+"
NOT_RECORDED = 97  # ZVSIM_NOT_RECORDED_ERROR


def export_record_offset(recording, function):
    """The offset of the first export-call record of the function (docs/recording.md's layout)."""
    at = 16
    while at + 16 <= len(recording):
        length, kind = struct.unpack_from("<IH", recording, at)
        if kind == 3 and recording[at + 16 + 4:at + 16 + 4 + len(function)] == function:
            return at
        at += 16 + length + 4
    raise ValueError("no export call of %s in the recording" % function)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zvhost", required=True)
    ap.add_argument("--emulator", default="")
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    work = Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    command = (wine_run.prefix(args.emulator, CLOSING) if args.emulator else []) + [args.zvhost]
    base = {k: v for k, v in os.environ.items() if not k.startswith(("ZV_", "ZVSIM_"))}
    failures = []

    def zvhost(arguments, **settings):
        done = subprocess.run(command + arguments, cwd=work, env=dict(base, **settings),
                              capture_output=True, timeout=300)
        return done.returncode, (done.stdout + done.stderr).decode("utf-8", "replace").replace("\r\n", "\n")

    def expect(what, code, output, wanted_code, patterns):
        if code != wanted_code:
            failures.append("%s: exit code %d, expected %d\n%s" % (what, code, wanted_code, output))
        for pattern in patterns:
            if not re.search(pattern, output, re.M):
                failures.append("%s: no %r in\n%s" % (what, pattern, output))

    # The demo recorded, then replayed.
    code, output = zvhost(["demo", "--out", "recorded"], ZV_RECORD="demo.zvrec")
    expect("recording the demo", code, output, 0, [r"Every step succeeded\."])
    code, output = zvhost(["replay", "demo.zvrec", "--out", "replayed"])
    expect("replaying the demo", code, output, 0,
           [r"^([1-9]\d+) export calls, [1-9]\d+ vendor calls and 1 streams replayed: nothing differs\.$"])
    if (work / "replayed" / "replayed.zvrec").stat().st_size < 1000:
        failures.append("the replay recorded nothing of its own")

    # Cut in the middle of a record (the host's net_archiveOpen): the replay
    # plays what is whole, says where the recording ends, and runs every
    # recorded export before it with the same results. The vendor calls of
    # the cut-off export are the one thing the replay cannot know the host made.
    whole = (work / "demo.zvrec").read_bytes()
    cut_at = export_record_offset(whole, b"net_archiveOpen")
    (work / "cut.zvrec").write_bytes(whole[:cut_at + 21])
    code, output = zvhost(["replay", "cut.zvrec", "--out", "cut"])
    expect("replaying a cut recording", code, output, 7,
           [r"recording cut short in the record at offset %d" % cut_at,
            r"Export results +recorded +replayed\nVendor calls",
            r"^  NET_DVR_PlayBackByTime +1 calls, last \d+ +0 calls",
            r"Frames per stream +recorded +replayed\n\n"])

    # A login's recording, asked for the catalogue: the configuration read is
    # not in it and is refused with the replay's code, naming the call.
    code, output = zvhost(["login", "zv://127.0.0.1:8000"], ZV_RECORD="login.zvrec", ZV_PASSWORD="zvsim")
    expect("recording a login", code, output, 0, [r"net_hello"])
    code, output = zvhost(["catalogue", "zv://127.0.0.1:8000"], ZVSIM_REPLAY="login.zvrec",
                          ZV_PASSWORD="not the site's")
    expect("a catalogue against a login's recording", code, output, 7,
           [r"zvsim replay: NET_DVR_GetDVRConfig is not in the recording \(refused with error %d\)"
            % NOT_RECORDED, r"net_login\(.*logged in"])

    for f in failures:
        print("FAIL:", f)
    if not failures:
        print("the demo's recording replays with nothing different; a cut one up to its last whole record; "
              "a call it does not hold is refused and named")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
