#!/usr/bin/env python3
"""Checks that every place a user reads the release says the project's one:
the header's QOREL_VERSION_ macros, the Debian changelog, the C#, Java and
Python package versions and, when the tool is given, what `qorel --version`
prints and the footer of the man page built beside it.

Usage: check_release.py RELEASE SOURCE_DIR [QOREL_TOOL]"""
import pathlib
import re
import subprocess
import sys


def found(path, pattern):
    m = re.search(pattern, path.read_text(encoding="utf-8"), re.M)
    return m.group(1) if m else f"nothing matching {pattern!r}"


def header_release(header):
    text = header.read_text(encoding="utf-8")
    parts = {p: int(found(header, rf"^#define QOREL_VERSION_{p} (\d+)$"))
             for p in ("MAJOR", "MINOR", "PATCH")}
    release = "{MAJOR}.{MINOR}.{PATCH}".format(**parts)
    # The number is what the header's own formula makes of its parts.
    formula = re.search(r"^#define QOREL_VERSION_NUMBER \\\n\s*\((.*)\)$", text, re.M).group(1)
    number = eval(re.sub(r"QOREL_VERSION_(\w+)", lambda m: str(parts[m.group(1)]), formula))
    want = parts["MAJOR"] * 10000 + parts["MINOR"] * 100 + parts["PATCH"]
    return release, number, want


def main():
    release, root = sys.argv[1], pathlib.Path(sys.argv[2])
    header, number, want = header_release(root / "include" / "qorel.h")
    places = {
        "include/qorel.h QOREL_VERSION_*": header,
        "debian/changelog": found(root / "debian" / "changelog", r"\Aqorel \(([^)]+)\)"),
        "bindings/csharp/QorelSharp.csproj": found(root / "bindings" / "csharp" /
                                                   "QorelSharp.csproj", r"<Version>(.*)</Version>"),
        "bindings/csharp/src/AssemblyInfo.g.cs": found(
            root / "bindings" / "csharp" / "src" / "AssemblyInfo.g.cs",
            r'AssemblyInformationalVersion\("(.*)"\)'),
        "bindings/java/MANIFEST.MF": found(root / "bindings" / "java" / "MANIFEST.MF",
                                           r"^Implementation-Version: (.*)$"),
        "bindings/python/qorel/_version.py": found(
            root / "bindings" / "python" / "qorel" / "_version.py", r'^__version__ = "(.*)"$'),
    }
    # The wheel's version is read from _version.py, not written twice.
    pyproject = (root / "bindings" / "python" / "pyproject.toml").read_text(encoding="utf-8")
    places["bindings/python/pyproject.toml"] = (
        release if 'version = {attr = "qorel._version.__version__"}' in pyproject
        and 'dynamic = ["version"]' in pyproject else "a version of its own")
    if len(sys.argv) > 3 and sys.argv[3]:
        out = subprocess.run([sys.argv[3], "--version"], capture_output=True, text=True)
        places["qorel --version"] = out.stdout.strip()
        # The build writes the man page beside the tool, from its command table.
        places["qorel.1 footer"] = found(pathlib.Path(sys.argv[3]).parent / "qorel.1",
                                         r'^\.TH QOREL 1 "[^"]*" "qorel ([^"]+)"')
    wrong = [f"{where} says {said}, the project {release}" for where, said in places.items()
             if said != release]
    if number != want:
        wrong.append(f"QOREL_VERSION_NUMBER is {number}, not {want}")
    for w in wrong:
        print(f"check_release: {w}")
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
