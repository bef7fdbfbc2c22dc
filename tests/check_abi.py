#!/usr/bin/env python3
"""Checks the shared object's ABI against the public header: the header
declares each qorel_ function once, with a one-line comment above it; the
version script lists exactly those; the library defines exactly those, each
bound to QOREL_1.1 by default, and needs only libc, libyyjson and libz."""
import re
import subprocess
import sys

ALLOWED_NEEDED = ("libc.so", "libyyjson.so", "libz.so")


def readelf(*args):
    return subprocess.run(["readelf", "-W", *args], check=True,
                          capture_output=True, text=True).stdout


def header_functions(header, problems):
    lines = open(header).read().splitlines()
    names = []
    for i, line in enumerate(lines):
        m = re.match(r"QOREL_API [^(]*\b(qorel_\w+)\(", line)
        if not m:
            continue
        names.append(m.group(1))
        if i == 0 or not lines[i - 1].strip().startswith("/*"):
            problems.append(f"{m.group(1)} has no one-line comment in the header")
    for n in sorted({n for n in names if names.count(n) > 1}):
        problems.append(f"{n} declared more than once")
    return set(names)


def script_functions(version_script):
    text = open(version_script).read()
    return set(re.findall(r"\b(qorel_\w+);", text))


def main(lib, header, version_script):
    problems = []
    want = header_functions(header, problems)
    if len(want) != 87:
        problems.append(f"the header declares {len(want)} functions, not 87")
    listed = script_functions(version_script)
    for n in sorted(want ^ listed):
        problems.append(f"{n} is in only one of the header and the version script")
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", readelf("-d", lib))
    for n in needed:
        if not n.startswith(ALLOWED_NEEDED):
            problems.append(f"unexpected NEEDED entry {n}")
    defined = {}
    for line in readelf("--dyn-syms", lib).splitlines():
        cols = line.split()
        if len(cols) < 8 or not cols[0][:-1].isdigit() or cols[6] == "UND" or cols[4] == "LOCAL":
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
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
