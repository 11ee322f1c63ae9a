#!/usr/bin/env python3
"""Runs zvhost with arguments, as a user would, and checks exit codes, messages and files.

Each case names its group; ctest runs one group per entry. The simulated
device of the stand-ins answers; its settings come from the environment.
The deployment cases run zvhost with the plug-in and the vendor libraries
laid out in folders of their own, some of them missing.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

import pe_image  # noqa: E402  beside this file

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
import wine_run  # noqa: E402

# What zvhost prints last on every way out (on its error output).
CLOSING = r"zvhost: finished, exit code \d+"
DEVICE = "zv://127.0.0.1:8000"
PASSWORD = "S3cret-Pw"  # distinctive, so that any echo of it is found
SIM = {"ZVSIM_PASSWORD": PASSWORD, "ZVSIM_CLOCK_SCALE": "100"}
WITH_PASSWORD = dict(SIM, ZV_PASSWORD=PASSWORD)

# group, arguments, environment, exit code, patterns that the output must hold
# (those that begin "log:" the plug-in's log file of the case instead), files
# that must exist afterwards (with their kind: "log" is the plug-in's log,
# whose every line must be a well-formed line of plain ASCII)
CASES = [
    ("usage", ["--help"], {}, 0, [r"Usage: zvhost", r"ZV_PASSWORD", r"Exit codes"], []),
    ("usage", [], {}, 1, [r"no command given", r"zvhost --help"], []),
    ("usage", ["fly", DEVICE], {}, 1, [r"unknown command \"fly\""], []),
    ("usage", ["login"], {}, 1, [r"needs a device address"], []),
    ("usage", ["login", DEVICE, "--password", PASSWORD], WITH_PASSWORD, 1,
     [r"never taken from the command line"], []),
    ("usage", ["login", DEVICE, "--channel", "x1"], WITH_PASSWORD, 1, [r"not a whole number"], []),
    ("usage", ["--plugin", "no-such-plugin.dll", "login", DEVICE], WITH_PASSWORD, 2,
     [r"cannot use the plug-in no-such-plugin\.dll"], []),
    ("usage", ["login", DEVICE, "--log", "loud"], WITH_PASSWORD, 1,
     [r"log level \"loud\" is not error, info or trace"], []),
    ("usage", ["login", DEVICE, "--log"], WITH_PASSWORD, 1, [r"option --log needs a value"], []),

    ("login", ["login", DEVICE], WITH_PASSWORD, 0,
     [r"ok    net_init\(\) -> 0", r"ok    net_vendorGet\(\) -> \"zv\"",
      r"ok    net_login\(\"zv://127\.0\.0\.1:8000\", \"admin\", password\) -> record",
      r"ok    net_hello\(login\) -> 0: the device answers", r"ok    net_logout",
      r"ok    net_uninit\(\) -> 1", r"Every step succeeded"], []),
    ("login", ["login", DEVICE], dict(SIM, ZV_PASSWORD="wrong"), 5,
     [r"FAIL  net_login.* -> null: the device refused the login", r"exit code 5"], []),
    ("login", ["login", DEVICE], dict(SIM, ZV_PASSWORD="wrong"), 5,
     [r"FAIL  net_login.*\r?\n        run again with --log error \(or info, trace\) to see what the "
      r"plug-in asked of the vendor libraries"], []),
    ("login", ["login", DEVICE, "--log", "error"], dict(SIM, ZV_PASSWORD="wrong"), 5,
     [r"the plug-in logs at level error into zvhost\.log",
      r"FAIL  net_login.*\r?\n        the plug-in logged \(zvhost\.log\):\r?\n          \S+ \d+ error net_login: "
      r"NET_DVR_Login_V40\(request=\{host=\"127\.0\.0\.1\", port=8000, user=\"admin\", "
      r"password=\*{8}, asyncLogin=0\}, info=\{channelCount=0, extraChannelCountLow=0, "
      r"extraChannelCountHigh=0\}\) -> -1: refused, error 1; no login\r?$",
      r"log:error net_login: NET_DVR_Login_V40"], [("zvhost.log", "log")]),
    ("login", ["login", DEVICE, "--log", "trace"], WITH_PASSWORD, 0,
     [r"Every step succeeded", r"log:trace net_login: called with address=\"zv://127\.0\.0\.1:8000\", "
      r"user=\"admin\", password=\*{8}$",
      r"log:info net_login: logged in to \"127\.0\.0\.1\" port 8000 as \"admin\"",
      r"log:trace net_hello: NET_DVR_GetDVRWorkState_V30\(user=0, workState=0x[0-9a-f]+\) -> 1$"],
     [("zvhost.log", "log")]),
    ("login", ["login", DEVICE, "--user", "guest"], WITH_PASSWORD, 5, [r"refused the login"], []),
    ("login", ["login", "zv://127.0.0.1:8001"], WITH_PASSWORD, 5, [r"refused the login"], []),
    ("login", ["login", "cam:8000"], WITH_PASSWORD, 4,
     [r"bad address \"cam:8000\": it does not begin with \"zv://\""], []),
    ("login", ["login", "zv://cam"], WITH_PASSWORD, 4, [r"bad address .*no \":PORT\""], []),
    ("login", ["login", "zv://cam:99999"], WITH_PASSWORD, 4, [r"port must be a decimal number"], []),
    ("login", ["login", DEVICE], SIM, 3, [r"no password: set ZV_PASSWORD"], []),
    ("login", ["login", DEVICE], dict(WITH_PASSWORD, ZVSIM_ADDRESS="127.0.0.1:9000"), 5,
     [r"refused the login"], []),
    ("login", ["login", "zv://127.0.0.1:9000@x"], dict(WITH_PASSWORD, ZVSIM_ADDRESS="127.0.0.1:9000"), 0,
     [r"Every step succeeded"], []),

    ("catalogue", ["catalogue", DEVICE], WITH_PASSWORD, 0,
     [r"net_deviceQuery\(login, buffer of \d+ bytes\) -> 0: the catalogue text was copied",
      r"count 4, 4 rows",
      r"\n\s+1\s+1\s+\u901a\u90531\s+192\.0\.2\.101\s+1\s+1\s+0",
      r"\n\s+4\s+4\s+\u901a\u90534\s+192\.0\.2\.104"], []),
    ("catalogue", ["catalogue", DEVICE],
     dict(WITH_PASSWORD, ZVSIM_CHANNELS="2", ZVSIM_CHANNEL_BASE="33", ZVSIM_CHANNEL_ADDRESS="10.1.2.3"), 0,
     [r"count 2, 2 rows", r"\n\s+33\s+1\s+\u901a\u90531\s+10\.1\.2\.3\s",
      r"\n\s+34\s+2\s+\u901a\u90532\s+10\.1\.2\.4\s"], []),
    ("catalogue", ["catalogue", DEVICE], dict(WITH_PASSWORD, ZVSIM_CHANNELS="0"), 0,
     [r"count 0, 0 rows"], []),
    ("catalogue", ["catalogue", DEVICE, "--xml"], WITH_PASSWORD, 0,
     [r"^<value><struct><member><name>count</name><value><int>4</int></value></member>"
      r"<member><name>rows</name>",
      r"<member><name>name</name><value>\xcd\xa8\xb5\xc01</value></member>"], []),

    ("live", ["live", DEVICE, "--frames", "10", "--png", "live.png"], WITH_PASSWORD, 0,
     [r"net_realOpen\(login, channel 1, no window, frame callback\) -> record .*status 0: opened",
      r"frames \d+  pictures \d+  audio blocks \d+  [\d.]+ pictures/s",
      r"ok    decoded live view -> \d+ pictures",
      r"ok    net_realClose\(stream\)", r"ok    PNG of the last picture -> live\.png: 352 x 288"],
     [("live.png", "png")]),
    ("live", ["live", DEVICE, "--channel", "9"], WITH_PASSWORD, 6,
     [r"FAIL  net_realOpen.* -> null: status 2: the vendor library refused", r"exit code 6"], []),
    ("live", ["live", DEVICE, "--channel", "9", "--log", "info"], WITH_PASSWORD, 6,
     [r"FAIL  net_realOpen.*\r?\n        the plug-in logged \(zvhost\.log\):\r?\n          \S+ \d+ error "
      r"net_realOpen: NET_DVR_RealPlay_V40\(user=0, request=\{channel=9, .*\) -> -1: refused, "
      r"error 23; status 2\r?$"], [("zvhost.log", "log")]),

    ("ptz", ["ptz", DEVICE, "--channel", "3"], WITH_PASSWORD, 0,
     [r"ok    net_realOpen\(login, channel 3, no window, no frame callback\)",
      r"ok    net_realPtzControl\(stream, code 0, value 0\) -> 0: done",
      r"ok    net_realPtzPresetAndCruise\(stream, preset, code 15, value 1\) -> [1-9]\d*: the vendor library accepted",
      r"ok    net_realPtzPresetAndCruise\(stream, cruise, code 21, value 0, route 1, point 1\)",
      r"ok    net_remoteControl\(login, stream, type 1 .*level step 6\) -> 0: done",
      r"ok    net_remoteControl\(login, stream, type 0 .*\) -> 0: done",
      r"ok    net_rigisterDrawFun\(stream, no callback\) -> 0: done",
      r"Every step succeeded"], []),
    ("ptz", ["ptz", DEVICE, "--channel", "0"], WITH_PASSWORD, 6, [r"status 2"], []),

    ("snapshot", ["snapshot", DEVICE, "--jpeg", "shot.jpg"], WITH_PASSWORD, 0,
     [r"ok    net_realCapture\(login, stream, \"shot\.jpg\", channel 1\) -> 0: the vendor library wrote",
      r"ok    checking shot\.jpg -> \d+ bytes: a JPEG file"], [("shot.jpg", "jpeg")]),
    ("snapshot", ["snapshot", DEVICE, "--channel", "5"], WITH_PASSWORD, 6,
     [r"FAIL  net_realOpen.*status 2"], []),
    ("snapshot", ["snapshot", DEVICE, "--jpeg", "no-such-folder/shot.jpg"], WITH_PASSWORD, 8,
     [r"FAIL  net_realCapture\(.*\) -> 34: the vendor library refused; the result is its error code",
      r"no-such-folder/shot\.jpg cannot be written here either"], []),

    ("playback", ["playback", DEVICE, "--channel", "2", "--from", "2024-03-01 10:00:00",
                  "--to", "2024-03-01 10:02:00", "--jpeg", "play.jpg"], WITH_PASSWORD, 0,
     [r"ok    net_archiveOpen\(login, \"2\", 2024-03-01 10:00:00 to 2024-03-01 10:02:00",
      r"ok    net_archiveGetCurPlayTime\(playback\) -> \d+: 2024-03-01 10:00:00, 0 s into the range",
      r"ok    net_archivePlay\(playback\) -> 0", r"ok    net_archivePlayFast\(playback\) -> 0",
      r"ok    net_archivePlaySlow\(playback\) -> 0", r"ok    net_archivePause\(playback\) -> 0",
      r"ok    net_archiveStep\(playback\) -> 0",
      r"ok    net_archiveSeek\(playback, 2024-03-01 10:01:30\) -> 0",
      r"2024-03-01 10:01:30, 90 s into the range",
      r"ok    net_archiveCapPic\(playback, \"play\.jpg\"\) -> 0",
      r"the end of the range: the playback is complete",
      r"ok    net_archiveGetState\(\) -> 0", r"ok    net_archiveSetState\(\) -> 0",
      r"ok    net_archiveClose\(playback\) -> 0", r"Every step succeeded"], [("play.jpg", "jpeg")]),
    ("playback", ["playback", DEVICE, "--channel", "7"], WITH_PASSWORD, 6,
     [r"FAIL  net_archiveOpen.* -> null: the vendor library refused the playback"], []),
    ("playback", ["playback", DEVICE, "--from", "2024-03-01 10:00:00", "--to", "2024-03-01 09:00:00"],
     WITH_PASSWORD, 1, [r"end of the playback range must come after its start"], []),

    ("demo", ["demo"], {"ZVSIM_CLOCK_SCALE": "20"}, 0,
     [r"ok    net_login\(\"zv://127\.0\.0\.1:8000\", \"admin\", password\)",
      r"count 4, 4 rows", r"ok    decoded live view", r"ok    net_realCapture",
      r"ok    PNG of the last picture -> frame\.png", r"ok    net_realOpenXlate",
      r"the end of the range: the playback is complete", r"Every step succeeded"],
     [("frame.png", "png"), ("snapshot.jpg", "jpeg"), ("playback.jpg", "jpeg")]),
    ("demo", ["demo", "--frames", "10", "--out", "traced", "--log", "trace"],
     dict(WITH_PASSWORD, ZVSIM_CLOCK_SCALE="20"), 0,
     [r"the plug-in logs at level trace into traced/zvhost\.log", r"Every step succeeded",
      r"log:trace onStreamData: stream=0x[0-9a-f]+ of channel 1: PlayM4_OpenStream\(port=\d+, "
      r"header=0x[0-9a-f]+, headerSize=\d+, "
      r"bufferSize=1048576\) -> 1$",
      r"log:info net_realClose: statistics of stream=0x[0-9a-f]+: packets \d+ \(\d+ bytes\), "
      r"headers 1, dropped without a decoder port 0, decoder refusals \d+, longest wait \d+\.\d{3} ms, "
      r"dropped at close \d+; frames delivered \d+ \(pictures \d+, audio blocks \d+, other 0\), "
      r"dropped without frame information 0$",
      r"log:info net_archiveClose: closed playback stream=0x[0-9a-f]+",
      r"log:trace net_uninit: returned 1$"],
     [("traced/zvhost.log", "log")]),
]

LOG_LINE = re.compile(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \d+ (error|info|trace) [A-Za-z_-]+: [ -~]*")

MAGIC = {"png": b"\x89PNG\r\n\x1a\n", "jpeg": b"\xff\xd8\xff"}


def deploy(name, args, code, patterns, layout=("plugin", "net", "dec"), prepare=(),
           env=WITH_PASSWORD, typed=None, absent=(), files=(), windows=None, native=None, only=None):
    """windows, native: the patterns on that platform instead; only: the one platform the case runs on."""
    return dict(name=name, args=args, code=code, patterns=patterns, layout=layout,
                prepare=prepare, env=env, typed=typed, absent=absent, files=files,
                windows=windows, native=native, only=only)


# The deployment check's images, made here (pe_image.py): a plug-in that
# imports three functions of the network library, two of the decoding
# library and one of the system; vendor DLLs that export them, or not all.
SYNTHETIC_NET = ["NET_DVR_Init", "NET_DVR_Login_V40", "NET_DVR_PTZCruise"]
SYNTHETIC_DEC = ["PlayM4_GetPort", "PlayM4_Play"]
SYNTHETIC_IMPORTS = {"HCNetSDK.dll": SYNTHETIC_NET, "PlayCtrl.dll": SYNTHETIC_DEC, "KERNEL32.dll": ["Sleep"]}
SYNTHETIC_VERSION = {"ProductVersion": "1.2.0 (build 7, abc1234)", "FileVersion": "1.2.0.7"}
SYNTHETIC = {
    "pe-plugin": ("zvPlugin.dll", lambda: pe_image.image(imports=SYNTHETIC_IMPORTS, version=SYNTHETIC_VERSION)),
    # The same, cut off inside its version resource's string table.
    "pe-plugin-cut": ("zvPlugin.dll", lambda: pe_image.image(imports=SYNTHETIC_IMPORTS,
                                                             version=SYNTHETIC_VERSION)[:0x300]),
    "pe-plugin-64": ("zvPlugin.dll", lambda: pe_image.image(machine=0x8664, pe32plus=True,
                                                            imports=SYNTHETIC_IMPORTS)),
    "pe-plugin-arm": ("zvPlugin.dll", lambda: pe_image.image(machine=0x1C4, imports=SYNTHETIC_IMPORTS)),
    "pe-plugin-exe": ("zvPlugin.dll", lambda: pe_image.image(dll=False, imports=SYNTHETIC_IMPORTS)),
    "random-plugin": ("zvPlugin.dll", lambda: random.Random(1).randbytes(4096)),
    "pe-net": ("HCNetSDK.dll", lambda: pe_image.image(exports=SYNTHETIC_NET)),
    "pe-net-lacks": ("HCNetSDK.dll", lambda: pe_image.image(exports=SYNTHETIC_NET[:2],
                                                            version={"FileVersion": "5.3.6.30"})),
    "pe-net-sim": ("HCNetSDK.dll", lambda: pe_image.image(exports=SYNTHETIC_NET,
                                                          version={"ProductName": "zvsim simulated device"})),
    "pe-net-random": ("HCNetSDK.dll", lambda: random.Random(2).randbytes(4096)),
    "pe-dec": ("PlayCtrl.dll", lambda: pe_image.image(exports=SYNTHETIC_DEC)),
    "pe-dec-64": ("PlayCtrl.dll", lambda: pe_image.image(machine=0x8664, pe32plus=True, exports=SYNTHETIC_DEC)),
    # What the built decoding library is made to import instead ("dec-needs-x").
    "pe-x-64": ("HCNetSDQ.dll", lambda: pe_image.image(machine=0x8664, pe32plus=True)),
    "random-x": ("HCNetSDQ.dll", lambda: random.Random(3).randbytes(4096)),
}
PE_PLUGIN = "../plugin/zvPlugin.dll"
CHECK = ["check", "--plugin", PE_PLUGIN]
PLUGIN_AT = r"\S*<sep>plugin<sep>zvPlugin\.dll"
IN_PLUGIN_FOLDER = r" in \S*<sep>plugin"
# A DLL built here carries a version resource, which the check names.
BUILT_IN_PLUGIN_FOLDER = IN_PLUGIN_FOLDER + r"(?: \(file version [\d.]+\))?"


# Deployment cases. zvhost runs from a folder of its own ("tool"), the
# plug-in folder ("plugin") holds what layout names (the plug-in, the vendor's
# network and decoding libraries; "dec-needs-x": a decoding library that
# imports a library no folder has), and a third folder is the current one.
# prepare: paths made there first, a folder when it ends in "/", else a file.
# typed: what is typed at the password prompt on a pseudo-terminal (natively).
# In arguments and patterns <plugin>, <net>, <dec> and <x> are this platform's
# file names, <sep> a path separator.
PLUGIN = "../plugin/<plugin>"
VERSION = r"\d+\.\d+\.\d+ \(build \d+, [0-9a-f]+\)(-modified)?"
DEPLOYMENT = [
    # Each fault of the deployment check, on images made for it: natively
    # and under Wine alike, before anything is loaded.
    deploy("check: plug-in of random bytes", CHECK, 2,
           [r"FAIL  " + PLUGIN_AT + r" is not a Windows DLL \(no PE image\): put bin\\zvPlugin\.dll of the kit there"],
           layout=("random-plugin", "pe-net", "pe-dec")),
    deploy("check: 64-bit plug-in", CHECK, 2,
           [r"FAIL  " + PLUGIN_AT + r" is a 64-bit \(x86-64\) image: the plug-in is a 32-bit \(x86\) DLL for a "
            r"32-bit host"], layout=("pe-plugin-64", "pe-net", "pe-dec")),
    deploy("check: plug-in for another machine", CHECK, 2,
           [r"FAIL  " + PLUGIN_AT + r" is an image for ARM, not for 32-bit x86"],
           layout=("pe-plugin-arm", "pe-net", "pe-dec")),
    deploy("check: plug-in that is a program", CHECK, 2, [r"FAIL  " + PLUGIN_AT + r" is a program, not a DLL"],
           layout=("pe-plugin-exe", "pe-net", "pe-dec")),
    deploy("check: both vendor DLLs missing", CHECK, 2,
           [r"ok    " + PLUGIN_AT + r": a 32-bit Windows DLL\r?$",
            r"FAIL  HCNetSDK\.dll, the vendor's network library, is not in \S*<sep>plugin, the plug-in's folder: "
            r"put the vendor's DLLs beside the plug-in\r?$",
            r"FAIL  PlayCtrl\.dll, the vendor's decoding library, is not in \S*<sep>plugin, the plug-in's folder",
            r"the plug-in cannot be used as deployed \(exit code 2\)"], layout=("pe-plugin",)),
    deploy("check: network library only elsewhere on the search path", CHECK, 2,
           [r"FAIL  HCNetSDK\.dll, the vendor's network library, is not in \S*<sep>plugin, the plug-in's folder"],
           windows=[r"FAIL  HCNetSDK\.dll, the vendor's network library, is not in \S*<sep>plugin, the plug-in's "
                    r"folder; a load from here would take \S*<sep>other<sep>HCNetSDK\.dll from the search path "
                    r"instead, which the host's folder does not have: put the vendor's DLLs beside the plug-in"],
           layout=("pe-plugin", "pe-dec", "other:pe-net")),
    deploy("check: network library of random bytes", CHECK, 2,
           [r"FAIL  HCNetSDK\.dll" + IN_PLUGIN_FOLDER + r" is not a Windows DLL \(no PE image\): install the "
            r"vendor's HCNetSDK\.dll there"], layout=("pe-plugin", "pe-net-random", "pe-dec")),
    deploy("check: 64-bit decoding library", CHECK, 2,
           [r"FAIL  PlayCtrl\.dll" + IN_PLUGIN_FOLDER + r" is a 64-bit \(x86-64\) image: the plug-in needs the "
            r"vendor's 32-bit \(x86\) release"], layout=("pe-plugin", "pe-net", "pe-dec-64")),
    deploy("check: a vendor release without a function the plug-in imports", CHECK, 2,
           [r"FAIL  HCNetSDK\.dll" + IN_PLUGIN_FOLDER + r" \(file version 5\.3\.6\.30\) lacks NET_DVR_PTZCruise: "
            r"the plug-in needs the 3 "
            r"functions listed in the reference; install the vendor release that has them",
            r"ok    PlayCtrl\.dll" + IN_PLUGIN_FOLDER + r": a 32-bit DLL with the 2 functions the plug-in imports"],
           layout=("pe-plugin", "pe-net-lacks", "pe-dec")),
    deploy("check: the simulated device's network library is sound but named", CHECK, 0,
           [r"WARN  HCNetSDK\.dll" + IN_PLUGIN_FOLDER + r" is the simulated device of the simulator kit, for "
            r"tests only: never ship it with a host", r"The Windows plug-in's files are sound"],
           layout=("pe-plugin", "pe-net-sim", "pe-dec"), absent=[r"WARN  PlayCtrl", r"FAIL"], only="native"),
    deploy("login: the plug-in is looked at before the password is asked for",
           ["--plugin", PE_PLUGIN, "login", DEVICE], 2,
           [r"zvhost: cannot use the plug-in \.\./plugin/zvPlugin\.dll: " + PLUGIN_AT + r" is a 64-bit"],
           layout=("pe-plugin-64", "pe-net", "pe-dec"), env=SIM, absent=[r"password", r"net_init"]),
    deploy("login: a wrong plug-in path says so, not that the password is missing",
           ["--plugin", PLUGIN, "login", DEVICE], 2, [r"there is no file \S*<sep>plugin<sep><plugin>\r?$"],
           layout=(), env=SIM, absent=[r"password"]),

    # The deployment check on the built files.
    deploy("check: a sound deployment", ["check", "--plugin", PLUGIN], 0,
           [r"zvhost: plug-in \S*<sep>plugin<sep><plugin>, all 27 exports resolved by name",
            r"The deployment is sound\.", r"zvhost: plug-in version: not recorded"],
           windows=[r"ok    \S*<sep>plugin<sep><plugin>: a 32-bit Windows DLL",
                    r"ok    <net>" + BUILT_IN_PLUGIN_FOLDER + r": a 32-bit DLL with the 24 functions the plug-in imports",
                    r"ok    <dec>" + BUILT_IN_PLUGIN_FOLDER + r": a 32-bit DLL with the 10 functions the plug-in imports",
                    r"WARN  <net>" + BUILT_IN_PLUGIN_FOLDER + r" is the simulated device of the simulator kit",
                    r"WARN  <dec>" + BUILT_IN_PLUGIN_FOLDER + r" is the simulated device of the simulator kit",
                    r"zvhost: plug-in version " + VERSION + r"\r?$", r"The deployment is sound\."],
           absent=[r"net_init", r"FAIL"]),
    deploy("check: the vendor's built network library without a function", ["check", "--plugin", PLUGIN], 2,
           [r"FAIL  <net>" + BUILT_IN_PLUGIN_FOLDER + r" lacks NET_DVR_PTZCruise: the plug-in needs the 24 functions "
            r"listed in the reference; install the vendor release that has them"],
           layout=("plugin", "net-lacks", "dec"), only="windows"),
    deploy("--version of a Windows plug-in, read from its file", ["--version", "--plugin", PE_PLUGIN], 0,
           [r"^zvhost " + VERSION + r"\r?$", r"<sep>plugin<sep>zvPlugin\.dll: plug-in version 1\.2\.0 \(build 7, "
            r"abc1234\)\r?$"], layout=("pe-plugin",)),
    deploy("--version of a plug-in whose version resource is cut off", ["--version", "--plugin", PE_PLUGIN], 0,
           [r"zvPlugin\.dll: plug-in version: none \(the file has no version resource\)"],
           layout=("pe-plugin-cut",)),
    deploy("--version, with the plug-in's", ["--version", "--plugin", PLUGIN], 0,
           [r"^zvhost " + VERSION + r"\r?$", r"<plugin>: plug-in version: not recorded"],
           windows=[r"^zvhost " + VERSION + r"\r?$", r"<sep>plugin<sep><plugin>: plug-in version " + VERSION],
           absent=[r"net_init"]),

    deploy("plug-in missing", ["--plugin", PLUGIN, "login", DEVICE], 2,
           [r"cannot use the plug-in \.\./plugin/<plugin>: there is no file \S*<sep>plugin<sep><plugin>\r?$"],
           layout=("net", "dec"), absent=[r"net_init"]),
    deploy("plug-in missing beside zvhost", ["login", DEVICE], 2,
           [r"there is no file \S*<sep>tool<sep><plugin>\r?$"], layout=()),
    deploy("network library missing", ["--plugin", PLUGIN, "login", DEVICE], 2,
           [r"the file \S*<sep>plugin<sep><plugin> is there, but <net>, the vendor's network "
            r"library, which it imports, was not found",
            r"Looked for <net> in:\r?\n    \S*<sep>plugin\r?\n", r"belong in the plug-in's folder"],
           windows=[r"cannot use the plug-in \.\./plugin/<plugin>: <net>, the vendor's network library, is not in "
                    r"\S*<sep>plugin, the plug-in's folder"],
           layout=("plugin", "dec")),
    deploy("decoding library missing", ["--plugin", PLUGIN, "login", DEVICE], 2,
           [r"the file \S*<sep>plugin<sep><plugin> is there, but <dec>, the vendor's decoding "
            r"library, which it imports, was not found",
            r"Looked for <dec> in:\r?\n    \S*<sep>plugin\r?\n"],
           windows=[r"cannot use the plug-in \.\./plugin/<plugin>: <dec>, the vendor's decoding library, is not in "
                    r"\S*<sep>plugin, the plug-in's folder"],
           layout=("plugin", "net")),
    deploy("a library of the vendor library missing", ["--plugin", PLUGIN, "login", DEVICE], 2,
           [r"is there, but \S*<sep>plugin<sep><dec>, which it loads, imports <x>, which was not found",
            r"Looked for <x> in:\r?\n    \S*<sep>plugin\r?\n"],
           layout=("plugin", "net", "dec-needs-x")),
    # The same library found only on the search path, and of the wrong kind:
    # the check of the plug-in's folder passes it, the load refuses it
    # (Windows: error 193; Wine passes over it and says 126).
    *[deploy("a library of the vendor library on the search path that is " + kind,
             ["--plugin", PLUGIN, "login", DEVICE], 2,
             [r"cannot use the plug-in \.\./plugin/<plugin>: Windows error \d+: .*\r?\n<x> in \S*<sep>other, which "
              r"\S*<sep>plugin<sep><dec> imports, is " + words + r": a load takes the first <x> on the search path; "
              r"put its 32-bit \(x86\) release in the plug-in's folder, which is searched first\r?$"],
             layout=("plugin", "net", "dec-needs-x", "other:" + part), absent=[r"%1", r"net_init"], only="windows")
      for kind, part, words in [("64-bit", "pe-x-64", r"a 64-bit \(x86-64\) image"),
                                ("random bytes", "random-x", r"not a Windows DLL \(no PE image\)")]],
    deploy("relative plug-in path from another folder", ["--plugin", PLUGIN, "login", DEVICE], 0,
           [r"zvhost: plug-in (/|[A-Z]:\\)\S*<sep>plugin<sep><plugin>, all 27 exports resolved by name\r?\n"
            r"zvhost: plug-in version", r"Every step succeeded"], absent=[r"plug-in \S*\.\."]),
    deploy("output folder created", ["--plugin", PLUGIN, "demo", "--frames", "10", "--out", "made/pictures"],
           0, [r"Every step succeeded"], env={"ZVSIM_CLOCK_SCALE": "100"},
           files=[("made/pictures/frame.png", "png"), ("made/pictures/snapshot.jpg", "jpeg"),
                  ("made/pictures/playback.jpg", "jpeg")]),
    deploy("output folder that cannot be created", ["--plugin", PLUGIN, "demo", "--out", "blocker/pictures"],
           8, [r"the output folder blocker/pictures cannot be created"], prepare=["blocker"],
           env={}, absent=[r"net_init"]),
    deploy("output folder that is a file", ["--plugin", PLUGIN, "demo", "--out", "blocker"], 8,
           [r"the output folder blocker cannot be created"], prepare=["blocker"], env={},
           absent=[r"net_init"]),
    deploy("output folder where a picture cannot be written",
           ["--plugin", PLUGIN, "demo", "--out", "pictures"], 8,
           [r"cannot write pictures/snapshot\.jpg in the output folder"], prepare=["pictures/snapshot.jpg/inside"],
           env={}, absent=[r"net_init"]),
    deploy("snapshot into a folder's name", ["--plugin", PLUGIN, "snapshot", DEVICE, "--jpeg", "taken.jpg"], 8,
           [r"FAIL  net_realCapture", r"taken\.jpg cannot be written here either", r"exit code 8"],
           prepare=["taken.jpg/inside"]),
    deploy("playback capture into a missing folder",
           ["--plugin", PLUGIN, "playback", DEVICE, "--jpeg", "missing/play.jpg"], 8,
           [r"FAIL  net_archiveCapPic\(playback, \"missing/play\.jpg\"\)",
            r"the end of the range: the playback is complete", r"exit code 8"],
           env=dict(WITH_PASSWORD, ZVSIM_CLOCK_SCALE="100")),
    deploy("live picture into a missing folder",
           ["--plugin", PLUGIN, "live", DEVICE, "--frames", "5", "--png", "missing/live.png"], 8,
           [r"FAIL  PNG of the last picture -> missing/live\.png: the file could not be written",
            r"exit code 8"]),
    deploy("prompt ended with Ctrl-D", ["--plugin", PLUGIN, "login", DEVICE], 3,
           [r"Password for admin at zv://127\.0\.0\.1:8000: \r?\nzvhost: no password was typed"],
           env=SIM, typed=b"\x04"),
    deploy("password typed at the prompt", ["--plugin", PLUGIN, "login", DEVICE], 0,
           [r"Password for admin at zv://127\.0\.0\.1:8000: \r?\nzvhost: plug-in", r"Every step succeeded"],
           env=SIM, typed=PASSWORD.encode() + b"\n"),
]

FILE_NAMES = {
    True: {"plugin": "zvPlugin.dll", "net": "HCNetSDK.dll", "dec": "PlayCtrl.dll", "x": "HCNetSDQ.dll"},
    False: {"plugin": "libzvPlugin.so", "net": "libHCNetSDK.so", "dec": "libPlayCtrl.so",
            "x": "libHCNetSDQ.so"},
}


def log_failures(log):
    """What is wrong with the plug-in's log: missing, not plain ASCII, a line
    of another form, or the password in it."""
    if not log:
        return ["no log"]
    failures = []
    if any((c < " " or c > "~") and c != "\n" for c in log):
        failures.append("a byte outside printable ASCII")
    for line in log.splitlines():
        if not LOG_LINE.fullmatch(line):
            failures.append("not a log line: " + line)
    if PASSWORD in log:
        failures.append("the password appears in the log")
    return failures


def clean_environment(extra):
    env = {k: v for k, v in os.environ.items()
           if k != "ZV_PASSWORD" and not k.startswith("ZVSIM_") and not k.startswith("ZV_LOG")}
    env.update(extra)
    return env


def run_case(index, case, command, work):
    group, args, env, code, patterns, files = case
    for name, _ in files:
        (work / name).unlink(missing_ok=True)
    run = subprocess.run(command + args, cwd=work, env=clean_environment(env),
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         timeout=120)
    # The catalogue's raw text is GBK; everything else the tool writes is UTF-8.
    out = run.stdout.decode("latin-1") if "--xml" in args else run.stdout.decode("utf-8", "replace")
    err = run.stderr.decode("utf-8", "replace")
    text = out + err
    failures = []
    if run.returncode != code:
        failures.append("exit code %d, expected %d" % (run.returncode, code))
    log = ""
    for name, kind in files:
        path = work / name
        if kind == "log":
            log = path.read_bytes().decode("latin-1") if path.is_file() else ""
            failures += ["%s: %s" % (name, f) for f in log_failures(log)]
        elif not path.is_file() or not path.read_bytes().startswith(MAGIC[kind]):
            failures.append("%s is not a %s file" % (name, kind))
    for pattern in patterns:
        if pattern.startswith("log:"):
            if not re.search(pattern[4:], log, re.M):
                failures.append("missing in the log: " + pattern[4:])
            continue
        source = out if pattern.startswith("^") else text
        if not re.search(pattern, source, re.M):
            failures.append("missing: " + pattern)
    if PASSWORD in text:
        failures.append("the password appears in the output")
    if failures:
        print("case %d (%s): zvhost %s" % (index, group, " ".join(args)))
        for f in failures:
            print("  FAIL:", f)
        print("  --- output ---\n" + text)
    return not failures


def run_on_terminal(command, cwd, env, typed):
    """Runs a command with a pseudo-terminal for its input and output and
    types once it waits for the password without echo; returns the exit
    code and everything it wrote."""
    import pty
    import select
    import termios
    master, slave = pty.openpty()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdin=slave, stdout=slave, stderr=slave,
                               start_new_session=True)
    os.close(slave)
    output = b""
    sent = False
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        if not sent and b"Password for" in output and \
                not termios.tcgetattr(master)[3] & termios.ECHO:
            os.write(master, typed)
            sent = True
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the program has ended and closed the terminal
                break
            if not chunk:
                break
            output += chunk
    os.close(master)
    try:
        code = process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        code = process.wait()
    return code, output.decode("utf-8", "replace")


def run_deployment_case(index, case, command, work):
    """Builds the case's folders from the built files beside zvhost and runs it."""
    built = Path(command[-1]).parent
    windows = command[-1].endswith(".exe")
    names = FILE_NAMES[windows]
    if case["typed"] is not None and windows:
        print("case %d (%s): skipped under Wine (no pseudo-terminal console)" % (index, case["name"]))
        return None
    if case["only"] is not None and case["only"] != ("windows" if windows else "native"):
        print("case %d (%s): %s only" % (index, case["name"], case["only"]))
        return None
    patterns = case[("windows" if windows else "native")] or case["patterns"]

    def fill(text, pattern):
        for key, value in names.items():
            text = text.replace("<%s>" % key, re.escape(value) if pattern else value)
        return text.replace("<sep>", r"[\\/]") if pattern else text

    root = work / ("case-%d" % index)
    shutil.rmtree(root, ignore_errors=True)
    for folder in ("tool", "plugin", "other"):
        (root / folder).mkdir(parents=True)
    zvhost = root / "tool" / Path(command[-1]).name
    shutil.copy2(command[-1], zvhost)
    for part in case["layout"]:
        folder, _, part = part.rpartition(":")
        if part in SYNTHETIC:
            name, make = SYNTHETIC[part]
            (root / (folder or "plugin") / name).write_bytes(make())
        elif part == "net-lacks":
            # The same length keeps the file sound; one export's name differs.
            data = (built / names["net"]).read_bytes().replace(b"NET_DVR_PTZCruise\0", b"NET_DVR_PTZCruisX\0")
            (root / "plugin" / names["net"]).write_bytes(data)
        elif part == "dec-needs-x":
            data = (built / names["dec"]).read_bytes()
            # The same length keeps the file sound; only the imported name differs.
            data = data.replace(names["net"].encode(), names["x"].encode())
            (root / "plugin" / names["dec"]).write_bytes(data)
        else:
            shutil.copy2(built / names[part], root / "plugin" / names[part])
    current = root / "other"
    for path in case["prepare"]:
        target = current / path
        target.parent.mkdir(parents=True, exist_ok=True)
        if path.endswith("/"):
            target.mkdir()
        else:
            target.write_bytes(b"")
    full = command[:-1] + [str(zvhost)] + [fill(a, False) for a in case["args"]]
    env = clean_environment(case["env"])
    if case["typed"] is not None:
        code, text = run_on_terminal(full, current, env, case["typed"])
    else:
        run = subprocess.run(full, cwd=current, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        code = run.returncode
        text = run.stdout.decode("utf-8", "replace") + run.stderr.decode("utf-8", "replace")
    failures = []
    if code != case["code"]:
        failures.append("exit code %d, expected %d" % (code, case["code"]))
    for pattern in patterns:
        if not re.search(fill(pattern, True), text, re.M):
            failures.append("missing: " + fill(pattern, True))
    for pattern in case["absent"]:
        if re.search(fill(pattern, True), text, re.M):
            failures.append("present: " + fill(pattern, True))
    if PASSWORD in text:
        failures.append("the password appears in the output")
    for name, kind in case["files"]:
        path = current / name
        if not path.is_file() or not path.read_bytes().startswith(MAGIC[kind]):
            failures.append("%s is not a %s file" % (name, kind))
    if failures:
        print("case %d (%s): zvhost %s" % (index, case["name"], " ".join(full[len(command) - 1:])))
        for f in failures:
            print("  FAIL:", f)
        print("  --- output ---\n" + text)
    return not failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zvhost", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--group", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    # Under Wine each run must also show that zvhost ran to its end.
    command = (wine_run.prefix(args.emulator, CLOSING) if args.emulator else []) + [args.zvhost]
    work = Path(args.work)
    if work.exists() and args.group != "demo":
        shutil.rmtree(work)
    work.mkdir(parents=True, exist_ok=True)
    if args.group == "deployment":
        results = [run_deployment_case(i, c, command, work) for i, c in enumerate(DEPLOYMENT)]
        ran = [r for r in results if r is not None]
        print("%d of %d deployment cases passed, %d skipped" %
              (sum(ran), len(ran), len(results) - len(ran)))
        return 0 if all(ran) else 1
    cases = [(i, c) for i, c in enumerate(CASES) if c[0] == args.group]
    if not cases:
        print("no cases in group", args.group)
        return 1
    passed = sum(run_case(i, c, command, work) for i, c in cases)
    print("%d of %d cases of group %s passed" % (passed, len(cases), args.group))
    return 0 if passed == len(cases) else 1


if __name__ == "__main__":
    sys.exit(main())
