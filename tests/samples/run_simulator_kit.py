#!/usr/bin/env python3
"""Both kits as a host developer uses them: the plug-in's kit and the
simulator kit made from this build, unpacked into one folder, the simulated
device's DLLs laid beside the plug-in as the simulator kit's README says, the
sample hosts and the simulator kit's counting host built from the kits'
files alone with mingw-w64, then run under Wine with zvhost's demo, without
faults and with them. Every run goes through wine_run.py and must print its
closing line."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
import wine_run  # noqa: E402

# Faults that leave every step of the demo able to succeed: the stream and
# decoder misbehave, nothing is refused outright.
STREAM_FAULTS = {"ZVSIM_FAULT_RATE": "20000", "ZVSIM_FAULT_SEED": "7",
                 "ZVSIM_FAULT_KINDS": "input,header,quiet,no-info"}
# Every kind, opens and commands too: the runs must still end as programs, not crash.
ALL_FAULTS = {"ZVSIM_FAULT_RATE": "100000", "ZVSIM_FAULT_SEED": "3", "ZVSIM_FAULT_KINDS": "all"}
ZVHOST_CLOSING = r"zvhost: finished, exit code \d+"
COUNTS_CLOSING = r"simulator_counts: done"


def run(command, cwd, env=None, timeout=180):
    return subprocess.run(command, cwd=cwd, env=env, capture_output=True, timeout=timeout)


def text(done):
    return (done.stdout + done.stderr).decode("utf-8", "replace").replace("\r\n", "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--emulator", required=True)
    ap.add_argument("--objdump", required=True)
    ap.add_argument("--cc", default="i686-w64-mingw32-gcc")
    args = ap.parse_args()
    source, build = Path(args.source).resolve(), Path(args.build_dir).resolve()
    failures = []
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        made = run(["bash", "scripts/package.sh", "--no-build", "--build-dir", build, "--out", work / "zip",
                    "--allow-modified"], source)
        if made.returncode != 0:
            print("FAIL: package.sh\n" + text(made))
            return 1
        folder = work / "unpacked"
        for archive in sorted((work / "zip").glob("*.zip")):
            zipfile.ZipFile(archive).extractall(folder)
        kits = sorted(p.name for p in folder.iterdir())
        plugin_kit = folder / next(k for k in kits if k.endswith("-win32"))
        simulator_kit = folder / next(k for k in kits if k.endswith("-simulator"))
        bin_folder = plugin_kit / "bin"
        for dll in sorted((simulator_kit / "bin").glob("*.dll")):
            shutil.copy(dll, bin_folder / dll.name)

        # The hosts, from the kits' files alone.
        flags = ["-std=c99", "-Wall", "-Wextra", "-Werror", "-I", plugin_kit / "include"]
        builds = {
            "sample_host.exe": [plugin_kit / "samples" / "sample_host.c"],
            "linked_host.exe": [plugin_kit / "samples" / "linked_host.c", plugin_kit / "lib" / "libzvPlugin.dll.a"],
            "simulator_counts.exe": ["-I", simulator_kit / "include", simulator_kit / "samples" / "simulator_counts.c",
                                     plugin_kit / "lib" / "libzvPlugin.dll.a",
                                     simulator_kit / "lib" / "libHCNetSDK.dll.a",
                                     simulator_kit / "lib" / "libPlayCtrl.dll.a"],
        }
        for program, inputs in builds.items():
            done = run([args.cc] + flags + inputs + ["-o", bin_folder / program], work)
            if done.returncode != 0:
                failures.append("%s does not build from the kits:\n%s" % (program, text(done)))
        if failures:
            print("\n".join("FAIL: " + f for f in failures))
            return 1

        # The sample hosts' own cases, beside the simulator kit's DLLs.
        done = run([sys.executable, source / "tests" / "samples" / "run_samples.py", "--folder", bin_folder,
                    "--emulator", args.emulator, "--objdump", args.objdump, "--linked", "linked_host.exe"], work,
                   timeout=600)
        if done.returncode != 0:
            failures.append("the sample hosts beside the simulator kit:\n" + text(done))

        base = {k: v for k, v in os.environ.items() if not k.startswith(("ZV_", "ZVSIM_"))}
        # program, arguments, settings, closing line, expected exit code (None: any), patterns
        table = [
            ("simulator_counts.exe", [], {"ZV_PASSWORD": "zvsim"}, COUNTS_CLOSING, 0,
             [r"net_realOpen channel 1: status 0", r"live streams open at the device: 1",
              r"frames the host saw: [1-9]\d*", r"frames the device decoded: [1-9]\d* pictures",
              r"faults injected: 0 at 0 per million", r"streams and logins left open: 0, 0"]),
            ("simulator_counts.exe", [], dict(STREAM_FAULTS, ZV_PASSWORD="zvsim"), COUNTS_CLOSING, 0,
             [r"frames the host saw: [1-9]\d*", r"faults injected: [1-9]\d* at 20000 per million, seed 7",
              r"streams and logins left open: 0, 0"]),
            ("zvhost.exe", ["demo", "--out", "demo-clean"], {}, ZVHOST_CLOSING, 0,
             [r"Every step succeeded\.", r"zvhost: finished, exit code 0"]),
            ("zvhost.exe", ["demo", "--out", "demo-faults"], STREAM_FAULTS, ZVHOST_CLOSING, 0,
             [r"zvhost: finished, exit code 0"]),
            ("zvhost.exe", ["demo", "--out", "demo-all-faults"], ALL_FAULTS, ZVHOST_CLOSING, None,
             [r"zvhost: finished, exit code \d+"]),
            ("zvhost.exe", ["check", "--plugin", "zvPlugin.dll"], {}, ZVHOST_CLOSING, 0,
             [r"WARN  HCNetSDK\.dll in \S+ \(file version [\d.]+\) is the simulated device",
              r"WARN  PlayCtrl\.dll in \S+ \(file version [\d.]+\) is the simulated",
              r"The deployment is sound\."]),
        ]
        for program, arguments, settings, closing, code, patterns in table:
            command = wine_run.prefix(args.emulator, closing) + [str(bin_folder / program)] + arguments
            done = run(command, bin_folder, dict(base, **settings))
            output = text(done)
            where = "%s %s with %s" % (program, " ".join(arguments), settings or "no settings")
            if code is not None and done.returncode != code:
                failures.append("%s: exit code %d, expected %d\n%s" % (where, done.returncode, code, output))
            for pattern in patterns:
                if not re.search(pattern, output, re.M):
                    failures.append("%s: no %r in\n%s" % (where, pattern, output))
    for f in failures:
        print("FAIL:", f)
    if not failures:
        print("both kits in one folder: the sample hosts, the counting host and zvhost's demo ran "
              "against the simulated device, without and with faults")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
