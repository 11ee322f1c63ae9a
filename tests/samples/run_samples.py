#!/usr/bin/env python3
"""Runs the kit's sample hosts under Wine against the simulated device and checks what they print.

The password is made up for each run and reaches the simulated device and
the samples through the environment only; no output may show it.
"""
import argparse
import concurrent.futures
import os
import re
import secrets
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
import wine_run  # noqa: E402

LINKED = ["linked_host_mingw.exe", "linked_host_msvc.exe"]
# The samples' last lines: a run that ends otherwise did not run to its end.
STOPPED = r"net_uninit: stopped"
REFUSED = r"net_login \S+ as \S+: refused"
NO_PASSWORD = r"Set the password in the environment variable ZV_PASSWORD\."


def cases(password, linked):
    good = {"ZVSIM_PASSWORD": password, "ZV_PASSWORD": password}
    wrong = {"ZVSIM_PASSWORD": password, "ZV_PASSWORD": password + "x"}
    none = {"ZVSIM_PASSWORD": password}
    # program, arguments, environment, exit code, patterns the output must hold, closing line
    table = [
        ("sample_host.exe", ["zv://127.0.0.1:8000", "admin", "1", "2"], good, 0,
         [r"net_init: 0\n", r"net_vendorGet: zv\n", r"net_login zv://127\.0\.0\.1:8000 as admin: done",
          r"net_hello: the device answers",
          r"net_deviceQuery: a buffer of 512 bytes is too small",
          r"net_deviceQuery: \d+ bytes in a buffer of \d+\n", r"channels in the catalogue: 4",
          r"net_realOpen channel 1: status 0",
          r"net_realClose: [1-9]\d* pictures of 352 x 288, [1-9]\d* audio blocks",
          r"net_logout\nnet_uninit: stopped\n$"], STOPPED),
        ("sample_host.exe", ["zv://127.0.0.1:8000", "admin", "1", "1"], dict(good, ZVSIM_CHANNELS="1"), 0,
         [r"net_deviceQuery: \d+ bytes in a buffer of 2048\n", r"channels in the catalogue: 1"], STOPPED),
        ("sample_host.exe", ["zv://127.0.0.1:8000", "admin", "9", "1"], good, 1,
         [r"channels in the catalogue: 4", r"net_realOpen channel 9: refused, status 2", r"net_uninit: stopped"],
         STOPPED),
        ("sample_host.exe", [], wrong, 1, [r"net_login zv://127\.0\.0\.1:8000 as admin: refused"], REFUSED),
        ("sample_host.exe", [], none, 2, [r"Set the password in the environment variable ZV_PASSWORD"],
         NO_PASSWORD),
    ]
    for program in linked:
        table += [
            (program, [], good, 0,
             [r"^net_init: 0\nnet_vendorGet: zv\nnet_login zv://127\.0\.0\.1:8000 as admin: done\n"
              r"net_hello: the device answers\nnet_logout\nnet_uninit: stopped\n$"], STOPPED),
            (program, [], dict(good, ZV_ADDRESS="zv://127.0.0.1:9000", ZVSIM_ADDRESS="127.0.0.1:9000",
                               ZV_USER="viewer", ZVSIM_USER="viewer"), 0,
             [r"net_login zv://127\.0\.0\.1:9000 as viewer: done"], STOPPED),
            (program, [], wrong, 1, [r"as admin: refused\n$"], REFUSED),
            (program, [], none, 2, [r"Set the password in the environment variable ZV_PASSWORD"], NO_PASSWORD),
        ]
    return table


def imports(objdump, path):
    dump = subprocess.run([objdump, "-p", path], check=True, capture_output=True, text=True).stdout
    found, current = {}, None
    for line in dump.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            current = m.group(1).lower()
            found[current] = set()
        elif current:
            m = re.match(r"\s*[0-9a-f]+\s+\d+\s+(\S+)\s*$", line)
            if m:
                found[current].add(m.group(1))
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--folder", required=True)
    ap.add_argument("--emulator", default="")
    ap.add_argument("--objdump", required=True)
    ap.add_argument("--linked", nargs="+", default=LINKED, help="the linked hosts in the folder")
    args = ap.parse_args()
    password = "Pw-" + secrets.token_hex(6)
    failures = []

    # Run-time loading imports nothing of the plug-in; the linked hosts take
    # their exports from the import libraries, the MSVC one with KERNEL32 alone.
    table = {p: imports(args.objdump, os.path.join(args.folder, p)) for p in ["sample_host.exe"] + args.linked}
    if "zvplugin.dll" in table["sample_host.exe"]:
        failures.append("sample_host.exe imports zvPlugin.dll instead of loading it")
    for program in args.linked:
        used = table[program].get("zvplugin.dll", set())
        if not {"net_init", "net_vendorGet", "net_login", "net_hello", "net_logout", "net_uninit"} <= used:
            failures.append("%s imports %s from zvPlugin.dll" % (program, sorted(used)))
    if "linked_host_msvc.exe" in table and set(table["linked_host_msvc.exe"]) != {"zvplugin.dll", "kernel32.dll"}:
        failures.append("linked_host_msvc.exe imports from %s" % sorted(table["linked_host_msvc.exe"]))

    def launch(case):
        program, arguments, environment, closing = case[0], case[1], case[2], case[5]
        # Each run must also show that the sample ran to its end.
        command = wine_run.prefix(args.emulator, closing) + [os.path.join(args.folder, program)] + arguments
        env = {k: v for k, v in os.environ.items() if not k.startswith(("ZV_", "ZVSIM_"))}
        env.update(environment)
        return subprocess.run(command, cwd=args.folder, env=env, capture_output=True, timeout=120)

    table = cases(password, args.linked)
    # Each run has a simulated device of its own, inside its process: they may overlap.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        runs = list(pool.map(launch, table))
    for index, ((program, arguments, environment, code, patterns, _), run) in enumerate(zip(table, runs)):
        output = (run.stdout + run.stderr).decode("utf-8", "replace").replace("\r\n", "\n")
        where = "case %d (%s %s)" % (index, program, " ".join(arguments))
        if run.returncode != code:
            failures.append("%s: exit code %d, expected %d\n%s" % (where, run.returncode, code, output))
        for pattern in patterns:
            if not re.search(pattern, output):
                failures.append("%s: no %r in\n%s" % (where, pattern, output))
        if password in output:
            failures.append("%s: the output shows the password" % where)
    for f in failures:
        print("FAIL:", f)
    if not failures:
        print("the samples load, link and run as documented")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
