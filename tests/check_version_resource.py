#!/usr/bin/env python3
"""Checks the version resource of a Windows DLL: FileVersion and
ProductVersion name the release, and a test build (a release with a
"+...-test-standin" note) carries a SpecialBuild text saying so, which a
release build has not.

Usage: check_version_resource.py DLL RELEASE"""
import sys


def value(data, key):
    """The text after KEY in the resource's UTF-16 string table, or None."""
    at = data.find((key + "\0").encode("utf-16-le"))
    if at < 0:
        return None
    at += 2 * (len(key) + 1)
    while data[at:at + 2] == b"\0\0":  # padding to the value's 32-bit boundary
        at += 2
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def main():
    data = open(sys.argv[1], "rb").read()
    release = sys.argv[2]
    wrong = [f"{key} is {value(data, key)!r}, not {release!r}"
             for key in ("FileVersion", "ProductVersion") if value(data, key) != release]
    special = value(data, "SpecialBuild")
    if release.endswith("-test-standin") and not (special or "").startswith("test build"):
        wrong.append(f"a test build without a SpecialBuild text ({special!r})")
    if not release.endswith("-test-standin") and special is not None:
        wrong.append(f"a release build with a SpecialBuild text ({special!r})")
    for w in wrong:
        print(f"check_version_resource: {w}")
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
