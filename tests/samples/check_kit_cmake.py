#!/usr/bin/env python3
"""The kit's CMake package as an integrator uses it: the kit made from this
build and unpacked, the samples copied out of it and built with
find_package(zvPlugin 1.2 CONFIG REQUIRED) and the project's mingw-w64
toolchain file, the linked sample also in MSVC mode (clang-cl and lld-link,
no C runtime), then run under Wine against the simulated device. Also which
version requests the package accepts."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

# A project that asks for a version: (request, found).
REQUESTS = [("1.2", True), ("1.0", True), ("1.2.0 EXACT", True), ("1.3", False), ("2.0", False), ("0.9", False)]
PROBE = """cmake_minimum_required(VERSION 3.15)
project(probe LANGUAGES C)
find_package(zvPlugin %s CONFIG)
message(STATUS "found=${zvPlugin_FOUND} version=${zvPlugin_VERSION}")
if(zvPlugin_FOUND)
  get_target_property(dll zvPlugin::zvPlugin IMPORTED_LOCATION)
  get_target_property(implib zvPlugin::zvPlugin IMPORTED_IMPLIB)
  message(STATUS "dll=${dll} implib=${implib}")
endif()
"""


# MSVC's mode without its SDK: clang-cl and lld-link, nothing of a C runtime
# linked, a kernel32.lib of our own (tests/samples/kernel32.def).
MSVC_TOOLCHAIN = """set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_COMPILER "{clang_cl}")
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_LINKER "{lld_link}")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS_INIT "/MANIFEST:NO")
"""
MSVC_HOST = """cmake_minimum_required(VERSION 3.15)
project(msvc_host LANGUAGES C)
find_package(zvPlugin 1.2 CONFIG REQUIRED)
get_target_property(implib zvPlugin::zvPlugin IMPORTED_IMPLIB)
message(STATUS "implib=${implib}")
add_executable(linked_host_msvc linked_host.c)
target_compile_definitions(linked_host_msvc PRIVATE ZV_SAMPLE_WITHOUT_CRT)
target_compile_options(linked_host_msvc PRIVATE /W4 /WX /GS-)
target_link_options(linked_host_msvc PRIVATE /entry:sampleStart /nodefaultlib /subsystem:console)
target_link_libraries(linked_host_msvc PRIVATE zvPlugin::zvPlugin ${CMAKE_CURRENT_SOURCE_DIR}/kernel32.lib)
"""


def run(command, cwd, log):
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    log.append("$ %s\n%s%s" % (" ".join(map(str, command)), done.stdout, done.stderr))
    return done


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--cmake", default="cmake")
    ap.add_argument("--emulator", default="wine")
    ap.add_argument("--objdump", required=True)
    ap.add_argument("--clang-cl", required=True)
    ap.add_argument("--lld-link", required=True)
    ap.add_argument("--dlltool", required=True)
    args = ap.parse_args()
    source, build = Path(args.source).resolve(), Path(args.build_dir).resolve()
    toolchain = source / "cmake" / "mingw-i686.cmake"
    failures, log = [], []

    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        made = run(["bash", "scripts/package.sh", "--no-build", "--build-dir", build, "--out", work / "zip",
                    "--allow-modified"], source, log)
        zips = list((work / "zip").glob("*-win32.zip")) if made.returncode == 0 else []
        if len(zips) != 1:
            print("\n".join(log))
            return 1
        zipfile.ZipFile(zips[0]).extractall(work / "unpacked")
        kit = work / "unpacked" / zips[0].stem
        # The samples elsewhere: the package is found through CMAKE_PREFIX_PATH
        # alone, not through the samples' place in the kit.
        shutil.copytree(kit / "samples", work / "host")
        configure = [args.cmake, "-S", work / "host", "-B", work / "out", "-G", "Ninja",
                     "-DCMAKE_TOOLCHAIN_FILE=%s" % toolchain, "-DCMAKE_BUILD_TYPE=Release",
                     "-DCMAKE_PREFIX_PATH=%s" % kit, "-DCMAKE_C_FLAGS=-Wall -Wextra -pedantic -Werror"]
        if run(configure, work, log).returncode != 0 or \
                run([args.cmake, "--build", work / "out"], work, log).returncode != 0:
            failures.append("the samples do not configure and build against the kit:\n" + log[-1])
        else:
            if not (work / "out" / "zvPlugin.dll").read_bytes() == (kit / "bin" / "zvPlugin.dll").read_bytes():
                failures.append("the build does not place the kit's zvPlugin.dll beside the hosts")
            for vendor in ("HCNetSDK.dll", "PlayCtrl.dll"):  # the stand-ins, as the vendor's DLLs
                shutil.copy(build / vendor, work / "out" / vendor)
            linked = ["linked_host.exe"]
            msvc = work / "msvc"
            msvc.mkdir()
            (msvc / "toolchain.cmake").write_text(MSVC_TOOLCHAIN.format(clang_cl=args.clang_cl,
                                                                       lld_link=args.lld_link))
            (msvc / "CMakeLists.txt").write_text(MSVC_HOST)
            shutil.copy(kit / "samples" / "linked_host.c", msvc / "linked_host.c")
            made = run([args.dlltool, "-k", "-m", "i386", "-d", source / "tests" / "samples" / "kernel32.def",
                        "-l", msvc / "kernel32.lib"], work, log)
            configured = made.returncode == 0 and run(
                [args.cmake, "-S", msvc, "-B", msvc / "b", "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                 "-DCMAKE_TOOLCHAIN_FILE=%s" % (msvc / "toolchain.cmake"), "-DCMAKE_PREFIX_PATH=%s" % kit],
                work, log)
            if not configured or configured.returncode != 0 or \
                    "implib=%s/lib/zvPlugin.lib" % kit not in configured.stdout or \
                    run([args.cmake, "--build", msvc / "b"], work, log).returncode != 0:
                failures.append("the linked sample does not build in MSVC mode against the kit's "
                                "zvPlugin.lib:\n" + log[-1])
            else:
                shutil.copy(msvc / "b" / "linked_host_msvc.exe", work / "out" / "linked_host_msvc.exe")
                linked.append("linked_host_msvc.exe")
            ran = run([sys.executable, source / "tests" / "samples" / "run_samples.py", "--folder", work / "out",
                       "--emulator", args.emulator, "--objdump", args.objdump, "--linked"] + linked,
                      work, log)
            if ran.returncode != 0:
                failures.append("the samples built with the package fail:\n" + log[-1])

        for index, (request, found) in enumerate(REQUESTS):
            probe = work / ("probe%d" % index)
            probe.mkdir()
            (probe / "CMakeLists.txt").write_text(PROBE % request)
            done = run([args.cmake, "-S", probe, "-B", probe / "b", "-G", "Ninja",
                        "-DCMAKE_TOOLCHAIN_FILE=%s" % toolchain, "-DCMAKE_PREFIX_PATH=%s" % kit], work, log)
            expected = "found=%s version=%s" % ("1" if found else "0", "1.2.0" if found else "")
            if done.returncode != 0 or expected not in done.stdout:
                failures.append("find_package(zvPlugin %s): expected %s\n%s" % (request, expected, log[-1]))
            elif found and ("dll=%s/bin/zvPlugin.dll" % kit not in done.stdout
                            or "implib=%s/lib/libzvPlugin.dll.a" % kit not in done.stdout):
                failures.append("find_package(zvPlugin %s): wrong locations\n%s" % (request, done.stdout))

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("the kit's CMake package builds the samples with mingw-w64 and in MSVC mode, and they run; "
          "%d version requests as expected" % len(REQUESTS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
