#!/usr/bin/env python3
"""cmake/build_facts.cmake and cmake/tree_state.cmake in a small project of
three commits: the build number is the commit count of a full clone, is asked
for (never guessed) in a shallow clone, and a tree with changes to tracked
files builds as "-modified" with the private-build flag, which the kit's
writer refuses unless told otherwise."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(zvPlugin VERSION 1.2.0 LANGUAGES NONE)
include(cmake/build_facts.cmake)
"""


def run(command, cwd, env=None):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True,
                          env=dict(os.environ, **(env or {})))


def git(cwd, *args):
    done = run(["git", "-c", "user.name=t", "-c", "user.email=t@t", "-c", "commit.gpgsign=false"] + list(args), cwd)
    if done.returncode != 0:
        raise RuntimeError("git %s: %s" % (" ".join(args), done.stderr))
    return done.stdout.strip()


def shell_facts(path):
    if not path.exists():
        return {}
    return dict((k, v.strip("'")) for k, _, v in (l.strip().partition("=") for l in path.read_text().splitlines()) if k)


class Project:
    def __init__(self, cmake, root):
        self.cmake, self.root, self.builds = cmake, root, 0

    def configure(self, clone, args=(), env=None):
        self.builds += 1
        build = self.root / ("build%d" % self.builds)
        done = run([self.cmake, "-S", str(clone), "-B", str(build)] + list(args), self.root, env)
        return build, done

    def state(self, build):
        """Builds the tree-state step; its shell facts and its header."""
        done = run([self.cmake, "--build", str(build), "--target", "zv_build_state"], self.root)
        if done.returncode != 0:
            raise RuntimeError(done.stdout + done.stderr)
        return shell_facts(build / "build_state.sh"), (build / "generated" / "zv_build_state.h").read_text()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--cmake", default="cmake")
    args = parser.parse_args()
    source = Path(args.source).resolve()
    failures = []

    def expect(label, condition, detail=""):
        if not condition:
            failures.append("%s %s" % (label, detail))

    with tempfile.TemporaryDirectory() as work:
        root = Path(work)
        origin = root / "origin"
        (origin / "cmake").mkdir(parents=True)
        for name in ("build_facts.cmake", "tree_state.cmake"):
            shutil.copy(source / "cmake" / name, origin / "cmake" / name)
        (origin / "CMakeLists.txt").write_text(PROJECT)
        git(origin, "init", "-q", "-b", "main")
        for n in range(3):
            (origin / "product.txt").write_text("login err=%%d %d\n" % n)
            git(origin, "add", "-A")
            git(origin, "commit", "-q", "-m", "commit %d" % n)
        commit = git(origin, "rev-parse", "--short=7", "HEAD")
        full = root / "full"
        git(root, "clone", "-q", "file://%s" % origin, str(full))
        shallow = root / "shallow"
        git(root, "clone", "-q", "--depth", "1", "file://%s" % origin, str(shallow))
        project = Project(args.cmake, root)
        released = "1.2.0 (build 3, %s)" % commit

        # Where the build number comes from: (label, clone, cmake arguments,
        # environment, the number, or the text of the refusal).
        cases = [
            ("full clone", full, [], {}, "3"),
            ("full clone, the same number given", full, ["-DZV_BUILD_NUMBER=3"], {}, "3"),
            ("full clone, another number given", full, ["-DZV_BUILD_NUMBER=9"], {},
             "ZV_BUILD_NUMBER=9 was given, but commit %s is build 3" % commit),
            ("shallow clone", shallow, [], {}, "as ZV_BUILD_NUMBER=N in the environment or as cmake -DZV_BUILD_NUMBER=N"),
            ("shallow clone, number on the command line", shallow, ["-DZV_BUILD_NUMBER=3"], {}, "3"),
            ("shallow clone, number in the environment", shallow, [], {"ZV_BUILD_NUMBER": "3"}, "3"),
        ]
        for label, clone, cmake_args, env, expected in cases:
            build, done = project.configure(clone, cmake_args, env)
            facts = shell_facts(build / "build_facts.sh")
            if expected.isdigit():
                expect(label, done.returncode == 0 and facts.get("ZV_BUILD_NUMBER") == expected
                       and facts.get("ZV_COMMIT_ID") == commit, "%s %s" % (facts, done.stderr))
            else:
                expect(label, done.returncode != 0 and expected in " ".join(done.stderr.split()),
                       "configured, or without '%s': %s" % (expected, done.stderr))

        # The tree's state is read at each build, not only when configuring.
        build, done = project.configure(full)
        expect("configure full clone", done.returncode == 0, done.stderr)
        steps = [
            ("committed tree", None, "0", released, "#define ZV_FILE_FLAGS 0"),
            ("untracked file only", lambda: (full / "notes.txt").write_text("x"), "0", released,
             "#define ZV_FILE_FLAGS 0"),
            ("tracked file changed", lambda: (full / "product.txt").write_text("login ERR=%d\n"), "1",
             released + "-modified", "#define ZV_FILE_FLAGS VS_FF_PRIVATEBUILD"),
        ]
        for label, change, modified, text, flags in steps:
            if change:
                change()
            state, header = project.state(build)
            expect(label, state.get("ZV_MODIFIED") == modified and state.get("ZV_PRODUCT_VERSION_TEXT") == text
                   and flags in header, "%s\n%s" % (state, header))

        # The kit's writer refuses that build unless told it is no release.
        make_kit = [sys.executable, str(source / "scripts" / "make_kit.py"), "--source", str(full),
                    "--build-dir", str(build), "--out", str(root / "kit")]
        refused = run(make_kit, root)
        expect("kit of a modified build", refused.returncode == 1 and "not a release" in refused.stderr
               and "--allow-modified" in refused.stderr and text in refused.stderr, refused.stderr)
        allowed = run(make_kit + ["--allow-modified"], root)
        expect("kit of a modified build, allowed", "not a release" not in allowed.stderr
               and "make_kit:" in allowed.stderr, allowed.stderr)  # goes on, to the files this build lacks

        git(full, "checkout", "-q", "--", "product.txt")
        state, _ = project.state(build)
        expect("change undone", state.get("ZV_MODIFIED") == "0", str(state))
        (full / "product.txt").write_text("changed after the build\n")
        refused = run(make_kit, root)
        expect("kit of a clean build from a tree changed since", refused.returncode == 1
               and "product.txt" in refused.stderr, refused.stderr)

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("version facts: %d build-number cases and %d tree states as expected, the kit refuses a modified tree"
          % (len(cases), len(steps)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
