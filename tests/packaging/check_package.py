#!/usr/bin/env python3
"""Builds the package from an existing Windows build and checks its contents and sums."""
import argparse
import hashlib
import re
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build-dir", required=True)
    args = parser.parse_args()
    failures = []
    with tempfile.TemporaryDirectory() as out:
        run = subprocess.run(["bash", "scripts/package.sh", "--no-build", "--build-dir",
                              args.build_dir, "--out", out],
                             cwd=args.source, capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            return 1
        zips = list(Path(out).glob("zvPlugin-*-win32.zip"))
        if len(zips) != 1:
            print("expected one zip, found", zips)
            return 1
        with zipfile.ZipFile(zips[0]) as archive:
            names = archive.namelist()
            top = zips[0].stem + "/"
            files = {n[len(top):]: archive.read(n) for n in names if not n.endswith("/")}
        for needed in ["zvPlugin.dll", "zvhost.exe", "SHA256SUMS", "docs/reference.md", "docs/zvhost.md"]:
            if needed not in files:
                failures.append("missing " + needed)
        built = Path(args.build_dir)
        for binary in ["zvPlugin.dll", "zvhost.exe"]:
            if files.get(binary) != (built / binary).read_bytes():
                failures.append(binary + " differs from the build")
        sums = {}
        for line in files.get("SHA256SUMS", b"").decode().splitlines():
            m = re.fullmatch(r"([0-9a-f]{64})  (\S+)", line)
            if not m:
                failures.append("bad sum line: " + line)
                continue
            sums[m.group(2)] = m.group(1)
        listed = set(files) - {"SHA256SUMS"}
        if set(sums) != listed:
            failures.append("sums list %s, package holds %s" % (sorted(sums), sorted(listed)))
        for name, digest in sums.items():
            if name in files and hashlib.sha256(files[name]).hexdigest() != digest:
                failures.append("sum of %s does not match" % name)
        if any(n.lower().startswith(("hcnetsdk", "playctrl")) for n in files):
            failures.append("the package must not carry the stand-in vendor libraries")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
