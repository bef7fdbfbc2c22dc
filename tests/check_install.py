#!/usr/bin/env python3
"""Installs a fresh Release build into a temporary prefix with a multiarch
libdir and checks what a host finds there: the pkg-config file (the README's
C host compiles, links and runs with it), the CMake package (any 1.x request,
no 2.x), the tool (stripped, finding its library), its man page and bash
completion, each file in a folder the guide's table names; then the
uninstall target leaves no file behind."""
import os
import re
import subprocess
import sys
import tempfile

LIBDIR = "lib/x86_64-linux-gnu"

failures = []


def check(name, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + name + ("" if ok else f"\n{detail}"))
    if not ok:
        failures.append(name)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def readme_host(root):
    text = open(os.path.join(root, "docs", "HOSTS.md"), encoding="utf-8").read()
    section = text[text.index("## A minimal C host"):]
    return re.search(r"```c\n(.*?)```", section, re.S).group(1)


def guide_folders(root):
    """The folders of the guide's table of installed files, LIBDIR as here."""
    text = open(os.path.join(root, "docs", "HOSTS.md"), encoding="utf-8").read()
    table = text[text.index("| Installed |"):].split("\n\n")[0]
    rows = [line.split("|")[2] for line in table.splitlines()[2:]]
    return {re.match(r" `([^`]+)`", cell).group(1).replace("LIBDIR", LIBDIR) for cell in rows}


def installed_files(prefix):
    return sorted(os.path.join(d, f) for d, _, files in os.walk(prefix) for f in files)


def find_package_works(tmp, prefix, cmake, request):
    src = os.path.join(tmp, "fp")
    os.makedirs(src, exist_ok=True)
    with open(os.path.join(src, "CMakeLists.txt"), "w") as f:
        f.write("cmake_minimum_required(VERSION 3.20)\nproject(fp C)\n"
                f"find_package(qorel {request} REQUIRED)\n")
    out = os.path.join(tmp, "fp-build-" + request)
    return run([cmake, "-S", src, "-B", out, f"-DCMAKE_PREFIX_PATH={prefix}"]).returncode == 0


def completions(script, line):
    """What the completion offers for a command line (the last word is completed)."""
    words = line.split(" ")
    stubs = ("_init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; "
             "prev=${COMP_WORDS[COMP_CWORD-1]}; words=(\"${COMP_WORDS[@]}\"); "
             "cword=$COMP_CWORD; }\n_filedir() { COMPREPLY=(FILES); }\n")
    body = (stubs + f"source '{script}'\nCOMP_WORDS=({' '.join(repr(w) for w in words)})\n"
            f"COMP_CWORD={len(words) - 1}\n_qorel\necho \"${{COMPREPLY[*]}}\"\n")
    return run(["bash", "-c", body]).stdout.split()


def main(root, cmake, cc, cxx):
    with tempfile.TemporaryDirectory() as tmp:
        build, prefix = os.path.join(tmp, "build"), os.path.join(tmp, "prefix")
        configure = run([cmake, "-S", root, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                         "-DQOREL_TESTS=OFF", f"-DCMAKE_INSTALL_PREFIX={prefix}",
                         f"-DCMAKE_INSTALL_LIBDIR={LIBDIR}", f"-DCMAKE_C_COMPILER={cc}",
                         f"-DCMAKE_CXX_COMPILER={cxx}"])
        built = configure.returncode == 0 and run(
            [cmake, "--build", build, "-j4"]).returncode == 0
        installed = built and run([cmake, "--install", build]).returncode == 0
        check("configure, build and install", installed, configure.stderr[-2000:])
        if not installed:
            return 1
        libdir = os.path.join(prefix, LIBDIR)

        env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(libdir, "pkgconfig"))
        flags = run(["pkg-config", "--cflags", "--libs", "qorel"], env=env)
        includes = [os.path.realpath(f[2:]) for f in flags.stdout.split() if f.startswith("-I")]
        check(".pc include flag names the installed include folder",
              includes == [os.path.join(os.path.realpath(prefix), "include")], flags.stdout)
        host_c = os.path.join(tmp, "host.c")
        with open(host_c, "w") as f:
            f.write(readme_host(root))
        host = os.path.join(tmp, "host")
        made = run([cc, host_c, "-o", host] + flags.stdout.split())
        check("the guide's C host builds with pkg-config", made.returncode == 0, made.stderr)
        if made.returncode == 0:
            ran = run([host, os.path.join(root, "examples", "sample.bundle.json")],
                      env=dict(os.environ, LD_LIBRARY_PATH=libdir))
            check("the guide's C host runs on the installed library",
                  ran.returncode == 0 and "item " in ran.stdout, ran.stderr)

        for request, want in (("1.0", True), ("1.1", True), ("1", True), ("2.0", False)):
            check(f"find_package(qorel {request}) {'accepted' if want else 'refused'}",
                  find_package_works(tmp, prefix, cmake, request) == want)

        tool = os.path.join(prefix, "bin", "qorel")
        version = run([tool, "--version"])
        check("installed tool finds its library", version.returncode == 0, version.stderr)
        sections = run(["readelf", "-S", "-W", tool]).stdout
        check("installed tool is stripped", ".symtab" not in sections)
        man = os.path.join(prefix, "share", "man", "man1", "qorel.1")
        check("man page installed", os.path.isfile(man))
        man3 = os.path.join(prefix, "share", "man", "man3")
        check("function pages installed", all(os.path.isfile(os.path.join(man3, p + ".3"))
                                              for p in ("qorel", "qorel_render", "qorel_search")))
        script = os.path.join(prefix, "share", "bash-completion", "completions", "qorel")
        check("bash completion installed", os.path.isfile(script))
        if os.path.isfile(script):
            for line, want in (("qorel re", ["render"]), ("qorel tv b.json --fam", ["--family"]),
                               ("qorel tv --family c", ["cec"]),
                               ("qorel render b --platform tv", ["tvOS"]),
                               ("qorel pack -", ["--help", "-o", "--output", "--zlib", "--force",
                                               "--memory-limit"]),
                               ("qorel schema s", ["strings"]),
                               ("qorel matrix b t --plat", ["--platforms"]),
                               ("qorel diff a b --pl", [])):
                got = completions(script, line)
                check(f"completion of '{line}'", got == want, f"got {got}")

        folders = guide_folders(root)
        unlisted = [f for f in installed_files(prefix)
                    if os.path.relpath(os.path.dirname(f), prefix) not in folders]
        check("the guide's table names the folder of every installed file", not unlisted,
              "\n".join(unlisted))

        removed = run([cmake, "--build", build, "--target", "uninstall"])
        left = installed_files(prefix)
        check("uninstall leaves no file", removed.returncode == 0 and not left,
              "\n".join(left) + removed.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
