#!/usr/bin/env python3
"""scripts/install-tool.sh into a temporary prefix, as a template author runs
it: only the tool, its library, man page and bash completion are installed
(nothing a host builds with), `qorel` runs from PATH, the script says how to
put it there, and the uninstall target leaves no file behind.

usage: check_tool_install.py SOURCE_DIR CMAKE CC CXX
"""
import os
import subprocess
import sys
import tempfile


def main(root, cmake, cc, cxx):
    failures = []

    def check(name, ok, detail=""):
        print(("ok   " if ok else "FAIL ") + name + ("" if ok else f"\n{detail}"))
        if not ok:
            failures.append(name)

    with tempfile.TemporaryDirectory() as tmp:
        build, prefix = os.path.join(tmp, "build"), os.path.join(tmp, "prefix")
        env = dict(os.environ, BUILD_DIR=build, SETUP="0", CC=cc, CXX=cxx,
                   PATH=os.path.dirname(cmake) + os.pathsep + os.environ["PATH"])
        run = subprocess.run([os.path.join(root, "scripts", "install-tool.sh"), prefix],
                             capture_output=True, text=True, env=env)
        check("install-tool.sh succeeds", run.returncode == 0, run.stdout + run.stderr)
        check("it says how to put qorel on PATH",
              f'export PATH="{prefix}/bin:$PATH"' in run.stdout, run.stdout)
        files = sorted(os.path.relpath(os.path.join(d, f), prefix)
                       for d, _, names in os.walk(prefix) for f in names)
        want = ["bin/qorel", "share/bash-completion/completions/qorel", "share/man/man1/qorel.1"]
        libs = [f for f in files if f.startswith("lib/libqorel.so.1")]
        check("only the tool, its library and its documentation",
              [f for f in files if f not in libs] == want and len(libs) == 2, "\n".join(files))

        on_path = dict(os.environ, PATH=os.path.join(prefix, "bin") + os.pathsep + "/usr/bin:/bin")
        lint = subprocess.run(["qorel", "lint", os.path.join(root, "examples", "bundle")],
                              capture_output=True, text=True, env=on_path)
        check("qorel from PATH lints the example folder", lint.returncode == 0 and
              lint.stdout.startswith(os.path.join(root, "examples", "bundle")), lint.stderr)

        removed = subprocess.run([cmake, "--build", build, "--target", "uninstall"],
                                 capture_output=True, text=True)
        left = [os.path.join(d, f) for d, _, names in os.walk(prefix) for f in names]
        check("uninstall leaves no file", removed.returncode == 0 and not left,
              "\n".join(left) + removed.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
