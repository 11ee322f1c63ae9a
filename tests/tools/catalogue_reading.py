#!/usr/bin/env python3
"""The reference's ways of reading the catalogue text, tried on what the plug-in gives.

zvhost prints the raw text of the simulated device's catalogue. As it is, a
UTF-8 XML parser refuses it; the Python example of the reference (taken from
the document itself) and libxml2 told the encoding read the names.
"""
import argparse
import ctypes
import ctypes.util
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from zvhost_cases import CLOSING  # noqa: E402
import wine_run  # noqa: E402

SECTION = "### Reading the text with an XML parser"
EXPECTED = ["\u901a\u9053%d" % n for n in range(1, 4)]  # "channel" in Chinese, then the number


def documented_python(reference):
    section = reference.split(SECTION, 1)[1]
    return re.search(r"```python\n(.*?)```", section, re.S).group(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zvhost", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--reference", required=True)
    args = parser.parse_args()
    env = {k: v for k, v in os.environ.items() if not k.startswith(("ZVSIM_", "ZV_LOG"))}
    env.update(ZV_PASSWORD="zvsim", ZVSIM_CHANNELS="3")
    command = (wine_run.prefix(args.emulator, CLOSING) if args.emulator else []) + [args.zvhost]
    run = subprocess.run(command + ["catalogue", "zv://127.0.0.1:8000", "--xml"], env=env,
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         timeout=120)
    if run.returncode != 0:
        print("zvhost failed:\n" + run.stderr.decode("utf-8", "replace"))
        return 1
    text = run.stdout.rstrip(b"\r\n")
    failures = []
    if b"<?xml" in text or b"\xcd\xa8\xb5\xc0" not in text:
        failures.append("the text has a declaration, or no GBK name")

    try:
        ET.fromstring(text)
        failures.append("a UTF-8 parser accepted the text as it is")
    except ET.ParseError:
        pass

    scope = {"text": text}
    exec(documented_python(Path(args.reference).read_text(encoding="utf-8")), scope)
    if scope.get("names") != EXPECTED:
        failures.append("the Python example read %r" % (scope.get("names"),))

    libxml2 = ctypes.CDLL(ctypes.util.find_library("xml2"))
    libxml2.xmlReadMemory.restype = ctypes.c_void_p
    libxml2.xmlReadMemory.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                                      ctypes.c_char_p, ctypes.c_int]
    libxml2.xmlFreeDoc.argtypes = [ctypes.c_void_p]
    options = 1 << 11 | 1 << 5 | 1 << 6  # XML_PARSE_NONET, and no error or warning text
    for encoding, readable in ((b"GBK", True), (None, False)):
        document = libxml2.xmlReadMemory(text, len(text), None, encoding, options)
        if bool(document) != readable:
            failures.append("libxml2 with encoding %r: %s" %
                            (encoding, "read it" if document else "refused it"))
        if document:
            libxml2.xmlFreeDoc(document)

    for failure in failures:
        print("FAIL:", failure)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
