#!/usr/bin/env python3
"""lint's SARIF output passes the SARIF maintainers' own validator
(`Sarif.Multitool validate`, which scripts/setup.sh installs) without an error,
for findings with and without a place, from files, bundles and the lint
configuration. Skips when the validator is not installed or cannot run."""

import os
import subprocess
import sys
import tempfile

from cli_test import BROKEN, LINT
from support import SKIP, Checks, arguments, run

MULTITOOL = os.environ.get(
    "QOREL_SARIF_MULTITOOL",
    "/opt/qorel-sarif/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool")

RUNS = [
    ["lint", BROKEN],
    ["lint", LINT + "json_syntax.json"],
    ["lint", LINT + "configured"],
    ["lint", "examples/bundle", LINT + "rules.json", LINT + "translations"],
    ["lint", "examples/bundle", "--quiet"],
]


def validator():
    if not os.access(MULTITOOL, os.X_OK):
        print(f"SKIP: {MULTITOOL} is not installed (scripts/setup.sh installs it)")
        sys.exit(SKIP)
    probe = subprocess.run([MULTITOOL, "--version"], capture_output=True, timeout=120)
    if probe.returncode != 0:
        print(f"SKIP: {MULTITOOL} does not run: {probe.stderr.decode()[-300:]}")
        sys.exit(SKIP)
    return MULTITOOL


def main():
    opts = arguments(__doc__)
    tool = validator()
    checks = Checks()
    with tempfile.TemporaryDirectory() as tmp:
        for i, args in enumerate(RUNS):
            path = os.path.join(tmp, f"run{i}.sarif")
            with open(path, "wb") as f:
                f.write(run(opts.qorel, args + ["--format", "sarif"]).stdout)
            proc = subprocess.run([tool, "validate", path], capture_output=True, timeout=300)
            out = proc.stdout.decode() + proc.stderr.decode()
            errors = [line for line in out.splitlines() if ": error " in line]
            checks.check("validate " + " ".join(args),
                         proc.returncode == 0 and "Analysis completed successfully" in out and
                         not errors, out[-3000:])
    checks.finish()


if __name__ == "__main__":
    main()
