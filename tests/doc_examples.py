#!/usr/bin/env python3
"""Runs the code blocks of one Markdown document as its reader would, so that
an example that stops working fails.

Every fenced block carries a marker in an HTML comment on the line before it:

  <!-- run: sh -->            commands. Lines "$ CMD" are run one by one and
                              what follows each is its output (stdout and
                              stderr); a line "..." stands for any lines, a
                              line ending in "..." for any line starting so.
                              Their exit status is not compared (lint and
                              diff exit 1 on what they find).
                              Without "$" lines the block runs as one bash
                              script that must succeed.
  <!-- run: c-body PRELUDE --> a C fragment, run as the body of main() after
                              the named prelude (PRELUDES below); lines "..."
                              are left out. Compiled against the installed tree.
  <!-- run: python -->        a Python program, run with the venv that has the
                              bindings' wheel installed.
  <!-- frame: PRELUDE -->     the program the c-body examples of PRELUDE run in,
                              shown to the reader; it must be what the runner
                              builds (FRAME_GAP stands for the example).
  <!-- file: PATH -->         written to PATH for the commands after it.
  <!-- output of the block above --> what the block above prints.
  <!-- not run: REASON -->    not a program or command (JSON, a fragment), or
                              one that cannot run here; the reason says which.

", needs bindings" after a run or file marker means the block uses the
bindings' artifacts (scripts/bindings-test.sh builds them); without them those
blocks are skipped, and the test is reported skipped (exit 77) when nothing
else failed.

The blocks run in order in one scratch folder holding a copy of examples/ and
links to the rest of the source tree, with the installed tree's bin on PATH and
its pkg-config file found, and the artifacts folder as dist/.

usage: doc_examples.py DOC --root SRC [--build BUILD] [--cmake CMAKE]
                       [--artifacts DIR] [--bindings-only]
       doc_examples.py --links --root SRC

With --links it checks instead that every relative link of README.md,
docs/*.md and bindings/*/README.md leads to a file, and each #anchor to a
heading of its document.

BUILD is a build folder that `cmake --install` copies into a scratch prefix; without
it only the bindings' artifacts are at hand.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
MARKER = re.compile(r"^<!-- (run|file|frame|output|not run)(?::? ?(.*?))? -->$")
# Left out of the scratch folder's links to the source tree: what builds and
# runs write there.
UNLINKED = re.compile(r"^(\..*|build.*|dist|examples|venv)$")
ARTIFACTS = ("qorel.jar", "QorelSharp.dll", "libqorel.so.1")

# What a C fragment may assume: the helpers a host would have (drawing,
# speaking) print what they are given, and the context is set up.
PRELUDE_HEAD = """#include <qorel.h>
#include <stdio.h>
#include <stdlib.h>
static inline void redraw(const char *json) { printf("redraw %.60s\\n", json ? json : "(null)"); }
static inline void show(const char *text, const char *section) { printf("%s (%s)\\n", text, section); }
static inline void speak(const char *text) { printf("says: %s\\n", text ? text : "(null)"); }
"""
PRELUDES = {
    # The sample bundle of examples/, in the default context.
    "sample": """int main(void) {
  if (qorel_load_bundle_file("examples/sample.bundle.json") != 0) return 1;
""",
    # A television bundle: network/proxy/ports three pages down, items behind
    # the flags Wired, Adv, Diag and Disp, strings in en, de, fr and ar.
    "tv-home": """int main(void) {
  if (qorel_load_bundle_file("tests/doc_fixtures/home.bundle.json") != 0) return 1;
  const char *flags[] = {"Wired", "Adv", "Diag", "Disp"};
  for (int f = 0; f < 4; f++) qorel_set_flag(flags[f], "On");
""",
}


FRAME_GAP = "  /* the example */\n"


def frame(prelude):
    """A c-body program with its example left out, as a document shows it."""
    return PRELUDE_HEAD + PRELUDES[prelude] + FRAME_GAP + "  return 0;\n}\n"


class Block:
    def __init__(self, line, kind, arg, text):
        self.line, self.kind, self.text = line, kind, text
        self.needs_bindings = arg.endswith(", needs bindings")
        self.arg = arg[:-len(", needs bindings")] if self.needs_bindings else arg


def blocks(path):
    """The fenced blocks of a document with the marker before each."""
    lines = open(path, encoding="utf-8").read().split("\n")
    out, i, marker = [], 0, None
    while i < len(lines):
        s = lines[i].strip()
        if s.startswith("```"):
            start, body, i = i + 1, [], i + 1
            while i < len(lines) and lines[i].strip() != "```":
                body.append(lines[i])
                i += 1
            m = MARKER.match(marker or "")
            kind, arg = (m.group(1), m.group(2) or "") if m else ("unmarked", "")
            out.append(Block(start, kind, arg, "\n".join(body) + "\n"))
            marker = None
        elif s:
            marker = s
        i += 1
    return out


LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")


def prose_lines(path):
    """(line number, line) of a document outside its fenced blocks."""
    fenced = False
    for n, line in enumerate(open(path, encoding="utf-8").read().split("\n"), 1):
        if line.strip().startswith("```"):
            fenced = not fenced
        elif not fenced:
            yield n, line


def anchor(heading):
    """The fragment a heading is reached by, as GitHub makes it."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower().replace("`", ""))
    return text.replace(" ", "-")


def anchors(path):
    return {anchor(m.group(1)) for _, line in prose_lines(path)
            for m in [re.match(r"#+ (.*)", line)] if m}


def link_failures(path):
    """Relative links of a document whose file or #anchor is not there."""
    out = []
    for n, line in prose_lines(path):
        for target in LINK.findall(re.sub(r"`[^`]*`", "", line)):
            if re.match(r"[a-z]+:", target):
                continue
            file, _, frag = target.partition("#")
            dest = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
            if not os.path.exists(dest):
                out.append(f"line {n}: link to {target}: no such file")
            elif frag and dest.endswith(".md") and frag not in anchors(dest):
                out.append(f"line {n}: link to {target}: no such heading")
    return out


def check_links(root):
    failures = []
    for doc in sorted(glob.glob(os.path.join(root, "*.md")) +
                      glob.glob(os.path.join(root, "docs", "*.md")) +
                      glob.glob(os.path.join(root, "bindings", "*", "README.md"))):
        failures += [os.path.relpath(doc, root) + ": " + f for f in link_failures(doc)]
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


def matches(expected, actual):
    """Expected lines against actual ones; "..." takes any lines, a line
    ending in "..." any line that starts with the rest."""
    if not expected:
        return not actual
    head = expected[0]
    if head == "...":
        return any(matches(expected[1:], actual[k:]) for k in range(len(actual) + 1))
    if not actual:
        return False
    same = actual[0].startswith(head[:-3]) if head.endswith("...") else actual[0] == head
    return same and matches(expected[1:], actual[1:])


def transcript(text):
    """(command, expected output lines) pairs of a "$" block."""
    steps = []
    for line in text.rstrip("\n").split("\n"):
        if line.startswith("$ "):
            steps.append((line[2:], []))
        elif steps:
            steps[-1][1].append(line)
    return steps


class Runner:
    def __init__(self, doc, root, build, artifacts, work):
        self.doc, self.root, self.build, self.work = doc, root, build, work
        self.artifacts = artifacts if all(
            os.path.exists(os.path.join(artifacts, a)) for a in ARTIFACTS) and glob.glob(
                os.path.join(artifacts, "qorel-*.whl")) else None
        self.failures, self.skipped, self.prefix = [], [], None
        self.cmake = "cmake"
        self.env = dict(os.environ, PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1",
                        LC_ALL="C.UTF-8", COLUMNS="80")

    def setup(self):
        shutil.copytree(os.path.join(self.root, "examples"), os.path.join(self.work, "examples"))
        for name in os.listdir(self.root):
            if UNLINKED.match(name):
                continue
            os.symlink(os.path.join(self.root, name), os.path.join(self.work, name))
        if self.artifacts:
            os.symlink(self.artifacts, os.path.join(self.work, "dist"))
        if not self.build:
            self.env["LD_LIBRARY_PATH"] = self.artifacts or ""
            return
        self.prefix = os.path.join(self.work, ".prefix")
        done = subprocess.run([self.cmake, "--install", self.build, "--prefix", self.prefix],
                              capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit("cannot install the build into a scratch prefix:\n" + done.stderr)
        libdir = os.path.dirname(next(
            os.path.join(d, f) for d, _, fs in os.walk(self.prefix) for f in fs
            if f == "qorel.pc"))
        libdir = os.path.dirname(libdir)
        path = [os.path.join(self.prefix, "bin"), os.path.join(self.work, "venv", "bin")]
        self.env.update(PATH=os.pathsep.join(path + [self.env.get("PATH", "")]),
                        PKG_CONFIG_PATH=os.path.join(libdir, "pkgconfig"),
                        CMAKE_PREFIX_PATH=self.prefix,
                        LD_LIBRARY_PATH=os.pathsep.join(
                            [libdir] + ([self.artifacts] if self.artifacts else [])))

    def run(self, cmd, cwd=None):
        return subprocess.run(["bash", "-c", cmd], cwd=cwd or self.work, env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              timeout=300)

    def fail(self, block, what):
        self.failures.append(f"{self.doc}:{block.line}: {what}")

    def check_output(self, block, got, expected):
        lines = got.rstrip("\n").split("\n") if got.strip() else []
        want = expected.rstrip("\n").split("\n") if expected.strip() else []
        if not matches(want, lines):
            self.fail(block, "output differs\n--- shown\n" + "\n".join(want) +
                      "\n--- printed\n" + "\n".join(lines))

    def sh(self, block, expected):
        steps = transcript(block.text)
        if not steps:
            done = self.run("set -euo pipefail\n" + block.text)
            if done.returncode != 0:
                self.fail(block, f"exit {done.returncode}\n{done.stdout}")
            elif expected is not None:
                self.check_output(block, done.stdout, expected)
            return
        for cmd, want in steps:
            done = self.run(cmd)
            if done.returncode in (126, 127):
                self.fail(block, f"{cmd}: cannot run\n{done.stdout}")
            else:
                self.check_output(block, done.stdout, "\n".join(want))

    def c_body(self, block, expected):
        if block.arg.split()[1:2] == [] or block.arg.split()[1] not in PRELUDES:
            self.fail(block, f"unknown prelude in 'run: {block.arg}'")
            return
        body = "\n".join("  " + l for l in block.text.rstrip("\n").split("\n")
                         if l.strip() != "...")
        src = os.path.join(self.work, f"block{block.line}.c")
        with open(src, "w") as f:
            f.write(PRELUDE_HEAD + PRELUDES[block.arg.split()[1]] + body + "\n  return 0;\n}\n")
        exe = src[:-2]
        made = self.run(f"cc -std=c11 -Wall -Werror {src} -o {exe} "
                        "$(pkg-config --cflags --libs qorel)")
        if made.returncode != 0:
            self.fail(block, "does not compile\n" + made.stdout)
            return
        ran = self.run(exe)
        if ran.returncode != 0:
            self.fail(block, f"exit {ran.returncode}\n{ran.stdout}")
        elif expected is not None:
            self.check_output(block, ran.stdout, expected)

    def python(self, block, expected):
        venv = os.path.join(self.work, "venv")
        if not os.path.isdir(venv):
            made = self.run("python3 -m venv venv && venv/bin/pip install -q dist/qorel-*.whl")
            if made.returncode != 0:
                self.fail(block, "cannot install the wheel\n" + made.stdout)
                return
        src = os.path.join(self.work, f"block{block.line}.py")
        with open(src, "w") as f:
            f.write(block.text)
        ran = self.run(f"venv/bin/python {src}")
        if ran.returncode != 0:
            self.fail(block, f"exit {ran.returncode}\n{ran.stdout}")
        elif expected is not None:
            self.check_output(block, ran.stdout, expected)

    def write(self, block):
        shown = os.path.join(self.root, block.arg)
        if os.path.isfile(shown) and open(shown, encoding="utf-8").read() != block.text:
            self.fail(block, f"differs from {block.arg}, which it shows")
        path = os.path.join(self.work, block.arg)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(block.text)

    def check_frame(self, block):
        if block.arg not in PRELUDES:
            self.fail(block, f"unknown prelude in 'frame: {block.arg}'")
        elif block.text != frame(block.arg):
            self.fail(block, f"differs from the program the '{block.arg}' examples run in:\n"
                      + frame(block.arg))

    def run_all(self, found, bindings_only):
        for n, block in enumerate(found):
            after = found[n + 1] if n + 1 < len(found) else None
            expected = after.text if after and after.kind == "output" else None
            if block.kind == "unmarked":
                self.fail(block, "block without a marker (run, file, frame, output or not run)")
            elif block.kind in ("output", "not run"):
                continue
            elif bindings_only and not block.needs_bindings:
                continue
            elif block.needs_bindings and not self.artifacts:
                self.skipped.append(block.line)
            elif block.kind == "file":
                self.write(block)
            elif block.kind == "frame":
                self.check_frame(block)
            elif block.arg == "sh":
                self.sh(block, expected)
            elif block.arg.startswith("c-body"):
                self.c_body(block, expected)
            elif block.arg == "python":
                self.python(block, expected)
            else:
                self.fail(block, f"unknown marker 'run: {block.arg}'")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("doc", nargs="?", default="")
    ap.add_argument("--root", required=True)
    ap.add_argument("--build", default="")
    ap.add_argument("--artifacts", default="")
    ap.add_argument("--cmake", default="cmake", help="the cmake that installs BUILD")
    ap.add_argument("--bindings-only", action="store_true",
                    help="run only the blocks that need the artifacts, which must be there")
    ap.add_argument("--links", action="store_true",
                    help="instead check the relative links of every document")
    a = ap.parse_args()
    if a.links:
        return check_links(a.root)
    found = blocks(os.path.join(a.root, a.doc))
    with tempfile.TemporaryDirectory() as work:
        r = Runner(a.doc, a.root, a.build, a.artifacts, work)
        r.cmake = a.cmake
        if a.bindings_only and not r.artifacts:
            print(f"no bindings' artifacts in '{a.artifacts}'")
            return 1
        r.setup()
        r.run_all(found, a.bindings_only)
    ran = sum(b.kind in ("run", "file") and (b.needs_bindings or not a.bindings_only)
              for b in found) - len(r.skipped)
    for f in r.failures:
        print("FAIL " + f)
    print(f"{a.doc}: {len(found)} blocks, {ran} run, {len(r.failures)} failed")
    if r.failures:
        return 1
    if r.skipped:
        print(f"SKIP lines {', '.join(map(str, r.skipped))}: they need the bindings' "
              f"artifacts ({', '.join(ARTIFACTS)}, a wheel) in '{a.artifacts}'; "
              "scripts/bindings-test.sh builds them and runs these blocks")
        return SKIP
    return 0


if __name__ == "__main__":
    sys.exit(main())
