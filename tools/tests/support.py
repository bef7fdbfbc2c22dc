"""Shared by the tool's tests: command-line arguments, running the tool, skips."""

import argparse
import os
import shutil
import subprocess
import sys

SKIP = 77  # ctest's SKIP_RETURN_CODE for these scripts


def arguments(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--qorel", required=True, help="the built qorel tool")
    parser.add_argument("--root", required=True, help="the project folder")
    parser.add_argument("--update", action="store_true",
                        help="rewrite the golden files from the current output")
    args = parser.parse_args()
    args.qorel = os.path.abspath(args.qorel)
    os.chdir(args.root)
    return args


def run(qorel, args, **kwargs):
    """Runs the tool from the project folder; returns the completed process."""
    return subprocess.run([qorel] + args, capture_output=True, timeout=60, **kwargs)


def need(program):
    path = shutil.which(program)
    if path is None:
        print(f"SKIP: {program} is not installed")
        sys.exit(SKIP)
    return path


class Checks:
    """Collects failures so one run reports all of them."""

    def __init__(self):
        self.passed = 0
        self.failed = []

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed.append(name)
            print(f"FAIL {name}" + (f"\n{detail}" if detail else ""))

    def finish(self):
        print(f"{self.passed} passed, {len(self.failed)} failed")
        sys.exit(1 if self.failed else 0)
