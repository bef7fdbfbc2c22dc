#!/usr/bin/env python3
"""Writes debian/libqorel1.symbols from include/qorel.h: every exported
function with the symbol version of its header section. With --check it
writes nothing and fails when the file is stale, so a function added to the
header cannot be forgotten in the package (dpkg-gensymbols -c4 then holds the
built library to the list)."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADER = ROOT / "include" / "qorel.h"
OUT = ROOT / "debian" / "libqorel1.symbols"
BANNER = "Added in 1.2 (symbol version QOREL_1.2)"
# Package version that first shipped each symbol version.
SINCE = {"QOREL_1.1": "1.1.1", "QOREL_1.2": "1.2.0"}


def symbols():
    text = HEADER.read_text(encoding="utf-8")
    cut = text.index(BANNER)
    for m in re.finditer(r"QOREL_API [^(]*\b(qorel_\w+)\(", text):
        yield m.group(1), "QOREL_1.2" if m.start() > cut else "QOREL_1.1"


def render():
    lines = ["libqorel.so.1 libqorel1 #MINVER#", "* Build-Depends-Package: libqorel-dev"]
    lines += [f" {v}@{v} {SINCE[v]}" for v in SINCE]
    lines += sorted(f" {name}@{v} {SINCE[v]}" for name, v in symbols())
    return "\n".join(lines) + "\n"


def main():
    text = render()
    if "--check" in sys.argv[1:]:
        if not OUT.exists() or OUT.read_text(encoding="utf-8") != text:
            sys.exit("debian-symbols: debian/libqorel1.symbols is stale "
                     "(run scripts/debian-symbols.py)")
        return
    OUT.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
