#!/usr/bin/env python3
"""lint --fix on copies of a folder and of a bundle made from it: the golden
transcript, what is left to lint, that only the fixed items render
differently, and that the rest of each file stays byte for byte.

Regenerate the golden file after an intended change of output with
    python3 tools/tests/fix_test.py --qorel build/tools/qorel --root . --update
"""

import difflib
import json
import os
import shutil
import subprocess
import tempfile

from support import Checks, arguments, check_golden, transcript

FIXTURE = "tools/tests/fixtures/lint/fix"
GOLDEN = "tools/tests/golden/lint_fix.txt"
TEMPLATE = "settings.json"
PLATFORMS = ["UWP", "iOS", "tvOS", "Droid", "SkiaMacOS"]
VERSIONS = [None, "0.5", "5.0.3"]
# Items whose members --fix rewrites; every other item must render as before.
FIXED = {"lower", "boolean", "blank", "short", "unquoted", "typo", "deep"}
# Findings it must leave: no fix, two names as near, the name already there,
# two slips of one name, or the comments the fixture holds on purpose.
LEFT = {("keep_text", "enabled-text"), ("keep_ambiguous", "unknown-platform"),
        ("keep_taken", "unknown-member"), ("keep_twice", "unknown-member"),
        ("deep", "enabled-true"), ("", "json-comment")}


def qorel(opts, args, cwd=None):
    return subprocess.run([opts.qorel] + args, capture_output=True, timeout=60, cwd=cwd)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def fix_transcript(args, proc, before, after):
    diff = difflib.unified_diff(before.decode().splitlines(True), after.decode().splitlines(True),
                                "before/" + TEMPLATE, "after/" + TEMPLATE)
    return transcript(args, proc) + "--- file\n" + "".join(diff)


def renders(opts, bundle):
    """Every page on every platform and version: {(platform, version, page): {path: node}}."""
    out = {}
    for platform in PLATFORMS:
        for version in VERSIONS:
            pages, seen = [""], set()
            while pages:
                page = pages.pop()
                args = ["render", bundle, TEMPLATE] + ([page] if page else [])
                args += ["--platform", platform, "--json", "--max-depth", "0"]
                args += ["--app-version", version] if version else []
                nodes = json.loads(qorel(opts, args).stdout)
                out[(platform, version, page)] = {n.get("path", n["key"]): n for n in nodes}
                for n in nodes:
                    if n.get("has_group") and n["path"] not in seen:
                        seen.add(n["path"])
                        pages.append(n["path"])
    return out


def changed_items(before, after):
    """Keys of the items that render differently, and the views that differ."""
    keys, where = set(), []
    for view in before.keys() | after.keys():
        b, a = before.get(view, {}), after.get(view, {})
        for path in b.keys() | a.keys():
            if b.get(path) != a.get(path):
                keys.add(path.rsplit("/", 1)[-1])
                where.append((view, path))
    return keys, where


def check_folder(opts, checks, tmp):
    folder = os.path.join(tmp, "folder")
    shutil.copytree(FIXTURE, folder)
    before = read(os.path.join(folder, TEMPLATE))
    old = renders(opts, folder)
    args = ["lint", TEMPLATE, "--fix"]
    proc = qorel(opts, args, cwd=folder)
    after = read(os.path.join(folder, TEMPLATE))
    check_golden(opts, checks, "fix_golden", GOLDEN, fix_transcript(args, proc, before, after),
                 proc.returncode == 0)

    report = json.loads(qorel(opts, ["lint", folder, "--json"]).stdout)
    left = {(f.get("key", ""), f["id"]) for f in report["findings"]}
    checks.check("fix_leaves_only_unfixable", left == LEFT, repr(left))

    new = renders(opts, folder)
    keys, where = changed_items(old, new)
    checks.check("fix_changes_only_fixed_items", keys <= FIXED, repr(where))
    # What each fix was for shows in a render.
    uwp, ios = ("UWP", None, ""), ("iOS", None, "")
    checks.check("fix_lower_true_shows", "lower" in new[ios] and "lower" not in old[ios])
    checks.check("fix_boolean_false_hides", "boolean" in old[("tvOS", None, "")] and
                 "boolean" not in new[("tvOS", None, "")])
    checks.check("fix_short_max_includes_patch", "short" not in old[("Droid", "5.0.3", "")] and
                 "short" in new[("Droid", "5.0.3", "")])
    checks.check("fix_renamed_members_are_read",
                 old[uwp]["unquoted"].get("display") != "Unquoted" and
                 new[uwp]["unquoted"].get("display") == "Unquoted" and
                 "typo" in old[uwp] and "typo" not in new[uwp] and
                 new[ios]["typo"].get("type") == "Toggle", repr(new[ios].get("typo")))

    again = qorel(opts, args, cwd=folder)
    checks.check("fix_twice_changes_nothing", read(os.path.join(folder, TEMPLATE)) == after and
                 b"fixed" not in again.stderr, again.stderr.decode())
    return after


def escaped_bundle(opts, folder, out):
    """A bundle of the folder whose texts write non-ASCII as \\u escapes, as
    other writers do, so that offsets in the text and in the file differ."""
    qorel(opts, ["pack", folder, "-o", out])
    data = read(out).decode()
    data = data.replace("é", "\\u00e9").replace("😀", "\\ud83d\\ude00")
    with open(out, "w", encoding="utf-8") as f:
        f.write(data)
    return read(out)


def check_bundle(opts, checks, tmp, fixed_text):
    bundle = os.path.join(tmp, "fix.bundle.json")
    escaped_bundle(opts, FIXTURE, bundle)
    proc = qorel(opts, ["lint", bundle, "--fix"])
    fixed = read(bundle)
    entry = json.loads(fixed)[TEMPLATE].encode()
    checks.check("fix_bundle_entry_as_folder", proc.returncode == 0 and entry == fixed_text,
                 proc.stderr.decode())
    # The same bundle made from the fixed folder: every other byte is as it was.
    expected_folder = os.path.join(tmp, "expected")
    os.makedirs(expected_folder)
    with open(os.path.join(expected_folder, TEMPLATE), "wb") as f:
        f.write(fixed_text)
    expected = escaped_bundle(opts, expected_folder, os.path.join(tmp, "expected.bundle.json"))
    checks.check("fix_bundle_rest_byte_for_byte", fixed == expected,
                 "".join(difflib.unified_diff(expected.decode().splitlines(True),
                                              fixed.decode().splitlines(True))))

    zlib = os.path.join(tmp, "fix.bundle.zlib")
    qorel(opts, ["pack", FIXTURE, "--zlib", "-o", zlib])
    packed = read(zlib)
    proc = qorel(opts, ["lint", zlib, "--fix"])
    checks.check("fix_zlib_refused", proc.returncode == 1 and read(zlib) == packed and
                 b"unpack" in proc.stderr and b"[short-max-version]" in proc.stdout,
                 proc.stderr.decode())


def main():
    opts = arguments(__doc__)
    checks = Checks()
    with tempfile.TemporaryDirectory() as tmp:
        fixed_text = check_folder(opts, checks, tmp)
        check_bundle(opts, checks, tmp, fixed_text)
    checks.finish()


if __name__ == "__main__":
    main()
