#!/usr/bin/env python3
"""The documents made from include/qorel.h: one manual page per exported
function (the list of the header and of src/qorel.map), each rendering
without a groff warning and saying "Added in 1.2" exactly for the functions
after the header's 1.2 banner; the ownership table current with the
header's "Returns:" lines; and the checks that refuse a header that drifted.

    check_header_docs.py ROOT MAN3_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

failures = 0


def check(name, ok, detail=""):
    global failures
    if not ok:
        failures += 1
        print(f"FAIL {name}" + (f"\n{detail}" if detail else ""))


def mapped(root):
    with open(os.path.join(root, "src", "qorel.map"), encoding="utf-8") as f:
        text = f.read()
    return {name: version for version, body in re.findall(r"\bQOREL_([\d.]+)\s*\{(.*?)\}",
                                                           text, re.S)
            for name in re.findall(r"\b(qorel_\w+);", body)}


def rendered(page):
    env = dict(os.environ, MANWIDTH="100")
    proc = subprocess.run(["man", "--warnings=w", "-l", page], capture_output=True, env=env)
    return re.sub(r".\x08", "", proc.stdout.decode()), proc.stderr.decode()


def pages(root, man3):
    functions = mapped(root)
    with open(os.path.join(root, "include", "qorel.h"), encoding="utf-8") as f:
        declared = re.findall(r"^QOREL_API [^(]*\b(qorel_\w+)\(", f.read(), re.M)
    check("header and map name the same functions", sorted(declared) == sorted(functions))
    made = sorted(p[:-2] for p in os.listdir(man3) if p.endswith(".3"))
    check("one page per exported function, and qorel(3)",
          made == sorted(list(functions) + ["qorel"]), set(made) ^ set(functions))
    for name, version in sorted(functions.items()):
        page = os.path.join(man3, name + ".3")
        if not os.path.exists(page):
            continue
        text, warnings = rendered(page)
        check(f"{name}(3) renders without warnings", text and not warnings, warnings)
        added = "Added in 1.2" in " ".join(text.split())
        check(f"{name}(3) says when it was added", added == (version == "1.2")
              and text.startswith(name.upper() + "(3)"), text[-400:])
    text, _ = rendered(os.path.join(man3, "qorel_page_title.3"))
    check("qorel_page_title(3) says where its text lives",
          "lives in the shared buffer" in " ".join(text.split()), text)
    text, warnings = rendered(os.path.join(man3, "qorel.3"))
    check("qorel(3) renders and lists every function", not warnings and
          all(f"{n}(3)" in text for n in functions), warnings)


def run(root, *args):
    return subprocess.run([sys.executable, os.path.join(root, "scripts", "header-docs.py"),
                           "--root", root] + list(args), capture_output=True, text=True)


def drifted(root):
    """Copies of the project whose header drifted, and what the check must say."""
    header = os.path.join("include", "qorel.h")
    cases = [
        ("a text result without its Returns line", header,
         lambda t: t.replace("/* Returns: shared buffer. */\n/* Title of the last", "/* Title of the last"),
         "qorel_page_title returns text without a 'Returns:' line"),
        ("a Returns line of an unknown kind", header,
         lambda t: t.replace("/* Returns: shared buffer. */\n/* Title", "/* Returns: heap. */\n/* Title"),
         "cannot read 'Returns: heap'"),
        ("a function the map does not export", header,
         lambda t: t.replace("#ifdef __cplusplus\n}", "/* New. */\nQOREL_API int qorel_new(void);\n"
                             "#ifdef __cplusplus\n}"),
         "qorel_new: header 1.2, map None"),
        ("a 1.2 function mapped to 1.1", os.path.join("src", "qorel.map"),
         lambda t: t.replace("    qorel_search;\n", "").replace("  global:\n", "  global:\n    qorel_search;\n", 1),
         "qorel_search: header 1.2, map 1.1"),
        ("a table that misses a function", os.path.join("docs", "HOSTS.md"),
         lambda t: t.replace(", `qorel_page_title` |", " |"),
         "differs from the header's 'Returns:' lines"),
    ]
    for name, path, change, message in cases:
        with tempfile.TemporaryDirectory() as tmp:
            for part in ("include", "src", "scripts", "docs"):
                shutil.copytree(os.path.join(root, part), os.path.join(tmp, part))
            for part in ("README.md", "CMakeLists.txt"):
                shutil.copy(os.path.join(root, part), tmp)
            with open(os.path.join(tmp, path), encoding="utf-8") as f:
                text = f.read()
            changed = change(text)
            check(f"fixture applies: {name}", changed != text)
            with open(os.path.join(tmp, path), "w", encoding="utf-8") as f:
                f.write(changed)
            proc = run(tmp, "ownership")
            check(f"refused: {name}", proc.returncode != 0 and message in proc.stdout + proc.stderr,
                  proc.stdout + proc.stderr)


def main(root, man3):
    proc = run(root, "ownership")
    check("the ownership table is current", proc.returncode == 0, proc.stdout + proc.stderr)
    if shutil.which("man"):
        pages(root, man3)
    else:
        print("note: man is not installed: pages not rendered")
    drifted(root)
    print("ok" if not failures else f"{failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
