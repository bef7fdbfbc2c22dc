"""Shared by the tool's tests: command-line arguments, running the tool, skips."""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE for these scripts


def arguments(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--qorel", required=True, help="the built qorel tool")
    parser.add_argument("--root", required=True, help="the project folder")
    parser.add_argument("--update", action="store_true",
                        help="rewrite the golden files from the current output")
    args = parser.parse_args()
    args.qorel = os.path.abspath(args.qorel)
    os.chdir(args.root)
    return args


def run(qorel, args, **kwargs):
    """Runs the tool from the project folder; returns the completed process."""
    return subprocess.run([qorel] + args, capture_output=True, timeout=60, **kwargs)


def transcript(args, proc):
    """A run of the tool as its golden file holds it."""
    return (f"$ {' '.join(['qorel'] + args)}\nexit {proc.returncode}\n--- stdout\n"
            f"{proc.stdout.decode()}--- stderr\n{proc.stderr.decode()}")


def check_golden(opts, checks, name, path, text, ok=True, detail=""):
    """Checks `text` against the golden file `path` (rewritten first with
    --update); `ok` is what else must hold, `detail` what to show when not."""
    if opts.update:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    with open(path, encoding="utf-8") as f:
        expected = f.read()
    checks.check(name, ok and text == expected, f"{detail}--- expected\n{expected}--- got\n{text}")


def listed_rules(qorel):
    """(id, severity) of each rule of `qorel lint --list-rules`."""
    return [tuple(line.split()[:2]) for line in
            run(qorel, ["lint", "--list-rules"]).stdout.decode().splitlines()]


def reported_ids(golden):
    """The finding ids that the text transcripts of the folder `golden` report."""
    ids = set()
    for name in os.listdir(golden):
        with open(os.path.join(golden, name), encoding="utf-8") as f:
            ids.update(re.findall(r"\[([a-z]+(?:-[a-z]+)+)\]$", f.read(), re.M))
    return ids


def need(program):
    path = shutil.which(program)
    if path is None:
        print(f"SKIP: {program} is not installed")
        sys.exit(SKIP)
    return path


class Checks:
    """Collects failures so one run reports all of them."""

    def __init__(self):
        self.passed = 0
        self.failed = []

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed.append(name)
            print(f"FAIL {name}" + (f"\n{detail}" if detail else ""))

    def finish(self):
        print(f"{self.passed} passed, {len(self.failed)} failed")
        sys.exit(1 if self.failed else 0)


def chromium_command(browser, profile, *args):
    cmd = [browser, "--headless", "--disable-gpu", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--disable-breakpad", f"--user-data-dir={profile}", *args]
    if os.geteuid() == 0:
        cmd.insert(1, "--no-sandbox")
    return cmd


def start_chromium(browser, profile, *args, **popen):
    """Chromium in a process group of its own, so that stop_chromium can wait
    for its helpers (zygote, renderers, GPU), which outlive the browser."""
    return subprocess.Popen(chromium_command(browser, profile, *args),
                            start_new_session=True, **popen)


def _group_alive(pgid):
    """Whether a process of the group still runs; zombies do not count, as a
    container's first process may never reap the orphans."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == pgid and fields[0] != "Z":
            return True
    return False


def _wait_group(proc, pgid, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if proc.poll() is not None and not _group_alive(pgid):
            return True
        time.sleep(0.05)
    return False


def _signal_group(pgid, sig):
    try:
        os.killpg(pgid, sig)
    except ProcessLookupError:
        pass


def stop_chromium(proc, grace=30):
    """Ends the browser and waits until every process of its group is gone;
    only then may its profile folder be removed."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        _signal_group(proc.pid, sig)
        if _wait_group(proc, proc.pid, grace):
            return
    raise RuntimeError("chromium did not exit")


def run_chromium(browser, profile, *args, timeout=180):
    """Runs Chromium to its end (--dump-dom, --screenshot) and waits for its
    helpers too; returns (stdout, stderr)."""
    proc = start_chromium(browser, profile, *args,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        out, err = proc.communicate(timeout=timeout)
    finally:
        stop_chromium(proc)
    return out, err
