#!/usr/bin/env python3
"""Checks the shared object's ABI against the public header: the header
declares each qorel_ function once, with a one-line comment above it, the 87
of 1.1 first and the later ones after the "Added in 1.2" banner; the version
script binds exactly those, each to its version; the library defines exactly
those, each bound by default to its version, and needs only libc, libyyjson
and libz.

A Windows DLL (PE file) has no symbol versions: it must export exactly the
header's functions by name, import only from the system and C runtime DLLs
(no libstdc++, libgcc or winpthread), and its import library, given as a
fourth argument, must provide each function, as must the module-definition
file given as a fifth (from which MSVC's lib makes its import library)."""
import re
import subprocess
import sys

ALLOWED_NEEDED = ("libc.so", "libyyjson.so", "libz.so")
# zlib and yyjson are linked into the DLL; msvcrt is mingw's default C
# runtime, the others belong to the Universal CRT.
ALLOWED_DLLS = ("kernel32.dll", "msvcrt.dll", "ucrtbase.dll", "api-ms-win-crt-")
PE_TOOLS = "x86_64-w64-mingw32-"
BANNERS = (("QOREL_1.2", "Added in 1.2 (symbol version QOREL_1.2)"),)
FIRST_VERSION, FIRST_COUNT = "QOREL_1.1", 87


def readelf(*args):
    return subprocess.run(["readelf", "-W", *args], check=True,
                          capture_output=True, text=True).stdout


def header_functions(header, problems):
    """Function name -> the symbol version its header section names."""
    lines = open(header).read().splitlines()
    names, versions, version = [], {}, FIRST_VERSION
    for i, line in enumerate(lines):
        for v, banner in BANNERS:
            if banner in line:
                version = v
        m = re.match(r"QOREL_API [^(]*\b(qorel_\w+)\(", line)
        if not m:
            continue
        names.append(m.group(1))
        versions[m.group(1)] = version
        if i == 0 or not lines[i - 1].strip().startswith("/*"):
            problems.append(f"{m.group(1)} has no one-line comment in the header")
    for n in sorted({n for n in names if names.count(n) > 1}):
        problems.append(f"{n} declared more than once")
    return versions


def script_functions(version_script):
    """Function name -> the version node of the script that lists it."""
    text = open(version_script).read()
    listed = {}
    for version, body in re.findall(r"\b(QOREL_[\d.]+)\s*\{(.*?)\}", text, re.S):
        for name in re.findall(r"\b(qorel_\w+);", body):
            listed[name] = version
    return listed


def is_pe(path):
    with open(path, "rb") as f:
        return f.read(2) == b"MZ"


def run(*cmd):
    return subprocess.run(cmd, check=True, capture_output=True, text=True).stdout


def elf_exports(lib, want, problems):
    """Checks NEEDED and the symbol versions; returns the defined names."""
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
        if name in want and version != want[name]:
            problems.append(f"{name} bound to '{version}', not {want[name]} as default")
    return set(defined), needed


def pe_exports(dll, implib, deffile, problems):
    """Checks the imported DLLs, the import library and the module-definition
    file; returns the exports."""
    dump = run(PE_TOOLS + "objdump", "-p", dll)
    needed = re.findall(r"^\s*DLL Name: (\S+)", dump, re.M)
    for n in needed:
        if not n.lower().startswith(ALLOWED_DLLS):
            problems.append(f"unexpected DLL import {n}")
    table = dump.partition("[Ordinal/Name Pointer] Table")[2].split("\n\n")[0]
    exported = set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", table, re.M))
    if implib is None:
        problems.append("no import library given")
    else:
        stubs = set(re.findall(r" I __imp_(\S+)", run(PE_TOOLS + "nm", implib)))
        for n in sorted(exported - stubs):
            problems.append(f"{n} is missing from the import library")
    if deffile is None:
        problems.append("no module-definition file given")
    else:
        text = open(deffile, encoding="utf-8").read().partition("EXPORTS")[2]
        listed = set(re.findall(r"^\s*(\w+)", text, re.M))
        for n in sorted(exported ^ listed):
            problems.append(f"{n} is in only one of the DLL's exports and {deffile}")
    return exported, needed


def main(lib, header, version_script, implib=None, deffile=None):
    problems = []
    want = header_functions(header, problems)
    first = [n for n, v in want.items() if v == FIRST_VERSION]
    if len(first) != FIRST_COUNT:
        problems.append(f"the header declares {len(first)} {FIRST_VERSION} functions, "
                        f"not {FIRST_COUNT}")
    listed = script_functions(version_script)
    for n in sorted(want.keys() ^ listed.keys()):
        problems.append(f"{n} is in only one of the header and the version script")
    for n in sorted(want.keys() & listed.keys()):
        if want[n] != listed[n]:
            problems.append(f"{n} is {want[n]} in the header but {listed[n]} in the script")
    if is_pe(lib):
        defined, needed = pe_exports(lib, implib, deffile, problems)
    else:
        defined, needed = elf_exports(lib, want, problems)
    for name in sorted(defined - want.keys()):
        problems.append(f"unexpected exported symbol {name}")
    for name in sorted(want.keys() - defined):
        problems.append(f"missing export {name}")
    for p in problems:
        print(p)
    print(f"{len(defined)} exported symbols, NEEDED: {', '.join(needed)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:6]))
