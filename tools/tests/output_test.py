#!/usr/bin/env python3
"""Where the tool's output goes: "-o -" writes the file to standard output
(with any report moved to stderr), and an output that cannot be written,
a file or standard output on a full device, is an error with exit code 1."""

import os
import subprocess
import tempfile

from support import Checks, arguments, run

SAMPLE = "examples/sample.bundle.json"
FULL = "/dev/full"

# name, arguments, where stdout goes (None: captured)
FAILED_WRITES = [
    ("pack to a full file", ["pack", "examples/bundle", "-o", FULL], None),
    ("pack to a full stdout", ["pack", "examples/bundle", "-o", "-"], FULL),
    ("preview to a full file", ["preview", SAMPLE, "settings.json", "-o", FULL], None),
    ("preview to a full stdout", ["preview", SAMPLE, "settings.json", "-o", "-"], FULL),
    ("render to a full stdout", ["render", SAMPLE, "settings.json"], FULL),
    ("ls to a full stdout", ["ls", SAMPLE], FULL),
    ("help to a full stdout", ["--help"], FULL),
]


def run_to(qorel, args, stdout_path):
    if stdout_path is None:
        return run(qorel, args)
    with open(stdout_path, "wb") as out:
        return subprocess.run([qorel] + args, stdout=out, stderr=subprocess.PIPE, timeout=60)


def main():
    args = arguments(__doc__.splitlines()[0])
    checks = Checks()
    for name, argv, stdout_path in FAILED_WRITES if os.path.exists(FULL) else []:
        p = run_to(args.qorel, argv, stdout_path)
        checks.check(f"{name}: exit 1", p.returncode == 1, f"exit {p.returncode}")
        checks.check(f"{name}: says so", b"cannot write" in p.stderr, p.stderr.decode())

    with tempfile.TemporaryDirectory() as tmp:
        # The same bytes as a file and on stdout; the report stays off stdout.
        as_file = os.path.join(tmp, "b.json")
        for extra in ([], ["--zlib"]):
            label = "pack " + (" ".join(extra) or "plain")
            f = run(args.qorel, ["pack", "examples/bundle", "-o", as_file] + extra)
            s = run(args.qorel, ["pack", "examples/bundle", "-o", "-"] + extra)
            with open(as_file, "rb") as fh:
                want = fh.read()
            checks.check(f"{label}: file written", f.returncode == 0, f.stderr.decode())
            checks.check(f"{label}: stdout holds the bundle", s.returncode == 0 and s.stdout == want)
            checks.check(f"{label}: report on stderr", b"packed" in s.stderr)
        html = os.path.join(tmp, "p.html")
        f = run(args.qorel, ["preview", SAMPLE, "settings.json", "-o", html])
        s = run(args.qorel, ["preview", SAMPLE, "settings.json", "-o", "-"])
        with open(html, "rb") as fh:
            checks.check("preview: stdout holds the page",
                         f.returncode == 0 and s.returncode == 0 and s.stdout == fh.read())
        checks.check("preview: no file named -", not os.path.exists("-"))
    checks.finish()


if __name__ == "__main__":
    main()
