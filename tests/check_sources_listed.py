#!/usr/bin/env python3
"""Checks that every source file in the tree is named in its CMake list: the
lists name their files rather than glob them, so a file left out of its list
would silently not be built, and a test program not run.

Usage: check_sources_listed.py ROOT"""
import pathlib
import re
import sys

# (folder, files, CMake file, list variable, how the list names a file)
LISTS = (
    ("src", "**/*.cpp", "CMakeLists.txt", "QOREL_SOURCES", lambda p: f"src/{p}"),
    ("tests", "*_test.cpp", "tests/CMakeLists.txt", "QOREL_TESTS_CPP",
     lambda p: p[: -len("_test.cpp")]),
    ("bench", "*_bench.cpp", "bench/CMakeLists.txt", "QOREL_BENCHES",
     lambda p: p[: -len("_bench.cpp")]),
    ("fuzz", "fuzz_*.cpp", "fuzz/CMakeLists.txt", "QOREL_FUZZERS",
     lambda p: p[len("fuzz_"): -len(".cpp")]),
    ("tools/src", "*.cpp", "tools/CMakeLists.txt", "QOREL_CLI_SOURCES", lambda p: f"src/{p}"),
)


def listed(cmake_text, variable):
    """The words that set(VARIABLE ...) and list(APPEND VARIABLE ...) name."""
    words = set()
    pattern = r"\b(?:set|list\(APPEND)\(?\s*" + variable + r"\b([^)]*)\)"
    for body in re.findall(pattern, cmake_text):
        words.update(body.split())
    return words


def main():
    root = pathlib.Path(sys.argv[1])
    missing = []
    for folder, pattern, cmake, variable, listed_as in LISTS:
        words = listed((root / cmake).read_text(encoding="utf-8"), variable)
        if not words:
            sys.exit(f"check_sources_listed: {cmake} has no list {variable}")
        for path in sorted((root / folder).glob(pattern)):
            name = listed_as(path.relative_to(root / folder).as_posix())
            if name not in words:
                missing.append(f"{cmake} does not list {folder}/{path.relative_to(root / folder)}")
    for line in missing:
        print(line)
    if missing:
        sys.exit(f"check_sources_listed: {len(missing)} source files are in no list")
    print("check_sources_listed: every source file is listed")


if __name__ == "__main__":
    main()
