#!/usr/bin/env python3
"""Checks that the static archive defines no global name a host could have
too: every global symbol is one of the header's functions or lies in the
qorel namespace. A host links the archive into its own program, where a
stray `G` or `entry_find` would clash with its own or bind to the wrong one.

Weak type descriptions (`typeinfo for bool (char const*)`) are allowed: UBSan's
function check has the compiler emit them for function types, identical in
every program that has them, so they merge instead of clashing. So are the
x86 position-independent code's `__x86.get_pc_thunk.*`: the compiler emits
them in a COMDAT group of their own in every 32-bit object, and the linker
keeps one. And GCC's AddressSanitizer marks each instrumented global `X` with
an indicator `__odr_asan.X`, whose name is as much the library's as X's: it
is allowed where X itself would be.

Usage: check_static_names.py NM ARCHIVE HEADER"""
import re
import subprocess
import sys

QOREL_PREFIXES = ("qorel::", "guard variable for qorel::")
WEAK_TYPEINFO = ("typeinfo for ", "typeinfo name for ")
PC_THUNK = re.compile(r"__x86\.get_pc_thunk\.[a-z]{2}$")
ODR_INDICATOR = "__odr_asan."


def header_functions(path):
    text = open(path, encoding="utf-8").read()
    return set(re.findall(r"^QOREL_API\b[^;(]*?\b(qorel_\w+)\(", text, re.M))


def demangle(name):
    """nm -C leaves a mangled name behind a prefix as it is."""
    if not name.startswith("_Z"):
        return name
    return subprocess.run(["c++filt", name], check=True, capture_output=True,
                          text=True).stdout.strip()


def global_symbols(nm, archive):
    """(type letter, demangled name) of each global symbol the archive defines."""
    out = subprocess.run([nm, "-C", "--defined-only", archive], check=True,
                         capture_output=True, text=True).stdout
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) != 3 or len(parts[1]) != 1:
            continue  # member names and blank lines
        kind, name = parts[1], parts[2]
        # Upper case is global; 'u' is a GNU unique global.
        if kind.isupper() or kind == "u":
            yield kind, name


def stray(kind, name, api):
    if name.startswith(ODR_INDICATOR):
        name = demangle(name[len(ODR_INDICATOR):])
    if name.startswith(QOREL_PREFIXES) or name in api or PC_THUNK.match(name):
        return False
    return not (kind in "VW" and name.startswith(WEAK_TYPEINFO))


def main():
    nm, archive, header = sys.argv[1:4]
    api = header_functions(header)
    if len(api) < 87:
        sys.exit(f"check_static_names: only {len(api)} functions found in {header}")
    symbols = list(global_symbols(nm, archive))
    bad = sorted({f"{kind} {name}" for kind, name in symbols if stray(kind, name, api)})
    for line in bad:
        print(f"outside the qorel namespace: {line}")
    if bad:
        sys.exit(f"check_static_names: {len(bad)} global names of {archive} are neither "
                 "a function of qorel.h nor in namespace qorel")
    defined = {name for _, name in symbols if name in api}
    if defined != api:
        sys.exit("check_static_names: the archive lacks " + ", ".join(sorted(api - defined)))
    print(f"check_static_names: {len(symbols)} global names, {len(defined)} of them the header's")


if __name__ == "__main__":
    main()
