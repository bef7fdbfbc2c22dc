#!/usr/bin/env python3
"""Checks the shared object's ABI: exactly the listed qorel_ functions are
defined, each bound to QOREL_1.1, and it needs only libc, libyyjson, libz."""
import re
import subprocess
import sys

ALLOWED_NEEDED = ("libc.so", "libyyjson.so", "libz.so")


def readelf(*args):
    return subprocess.run(["readelf", "-W", *args], check=True,
                          capture_output=True, text=True).stdout


def main(lib, symbols_file):
    want = {l.strip() for l in open(symbols_file) if l.strip()}
    problems = []
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", readelf("-d", lib))
    for n in needed:
        if not n.startswith(ALLOWED_NEEDED):
            problems.append(f"unexpected NEEDED entry {n}")
    defined = {}
    for line in readelf("--dyn-syms", lib).splitlines():
        cols = line.split()
        if len(cols) < 8 or not cols[0][:-1].isdigit() or cols[6] == "UND":
            continue
        if cols[6] == "ABS" and cols[7].startswith("QOREL_"):
            continue  # the version definition itself
        name, _, version = cols[7].partition("@@")
        if cols[7] == name:
            name, _, version = cols[7].partition("@")
        defined[name] = version
    for name, version in sorted(defined.items()):
        if name not in want:
            problems.append(f"unexpected exported symbol {name}@{version}")
        elif version != "QOREL_1.1":
            problems.append(f"{name} bound to '{version}', not QOREL_1.1 as default")
    for name in sorted(want - defined.keys()):
        problems.append(f"missing export {name}")
    for p in problems:
        print(p)
    print(f"{len(defined)} exported symbols, NEEDED: {', '.join(needed)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
