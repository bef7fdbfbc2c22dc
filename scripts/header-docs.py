#!/usr/bin/env python3
"""Documents made from include/qorel.h, which holds the whole contract.

    header-docs.py man3 OUTDIR [--version V]   one page per exported function, and qorel(3)
    header-docs.py ownership [--write]         the table of who owns returned texts
    header-docs.py check                       the header against src/qorel.map

Every function that returns text carries a line `/* Returns: ... */` before
its comment: one or more parts split by ";", each
`KIND[ for WHICH][, until WHEN]`. The ownership table sits between the
markers below in whichever Markdown file of the project holds them; `ownership`
fails when it is stale and `--write` rewrites it. Run from anywhere.
"""
import argparse
import glob
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BEGIN, END = "<!-- ownership table: generated -->", "<!-- end ownership table -->"
BANNER = "Added in 1.2"

# Where a returned text lives and, unless its annotation says, until when.
KINDS = {
    "shared buffer": "the next call that returns text through the shared buffer "
                     "(qorel_node_field_is_null and qorel_result_json read fields through it "
                     "too), or qorel_cleanup",
    "TV buffer": "the next call that returns text through the TV buffer (qorel_focus_json "
                 "and qorel_focus_json_dir write it too, as do qorel_focus_enter, a "
                 "confirm action of qorel_focus_apply and qorel_focus_open), or qorel_cleanup",
    "own text": None,
    "static": "the life of the process",
    "fixed array": "the same address for the life of the process; its text changes at the "
                   "next failure or reset",
}


def norm(comment):
    """A comment's text with its stars and line breaks gone."""
    body = re.sub(r"^/\*|\*/$", "", comment.strip())
    lines = [re.sub(r"^\s*\* ?", "", l) for l in body.split("\n")]
    return " ".join(l.strip() for l in lines if l.strip())


def block_text(comment):
    """A block comment's lines, stars gone, indentation kept."""
    body = re.sub(r"^/\*|\*/$", "", comment.strip())
    return "\n".join(re.sub(r"^\s*\* ?", "", l).rstrip() for l in body.split("\n")).strip("\n")


def parse_returns(text, name):
    parts = []
    for part in text[len("Returns:"):].strip().rstrip(".").split("; "):
        m = re.fullmatch(r"(shared buffer|TV buffer|own text|static|fixed array)"
                         r"(?: for (.+?))?(?:, until (.+))?", part.strip())
        if not m:
            sys.exit(f"header-docs: {name}: cannot read 'Returns: {part}'")
        kind, which, until = m.groups()
        until = until or KINDS[kind]
        if until is None:
            sys.exit(f"header-docs: {name}: own text needs ', until ...'")
        parts.append({"kind": kind, "which": which, "until": until})
    return parts


def read_header():
    """The exported functions in header order, with their comments and section."""
    text = open(os.path.join(ROOT, "include", "qorel.h"), encoding="utf-8").read()
    items = list(re.finditer(r"/\*.*?\*/|^QOREL_API[^;]*;", text, re.S | re.M))
    functions, section, intro, added = [], "", "", "1.1"
    for k, m in enumerate(items):
        chunk = m.group(0)
        if chunk.startswith("/*"):
            if BANNER in chunk:
                added = "1.2"
            title = re.match(r"/\* ---- (.+?) -+", chunk)
            if title:
                section = title.group(1).strip()
                rest = chunk.split("\n", 1)
                intro = block_text("/*" + rest[1]) if len(rest) > 1 else ""
            continue
        decl = " ".join(chunk.split())
        name = re.search(r"\b(qorel_\w+)\s*\(", decl).group(1)
        doc = items[k - 1].group(0) if k > 0 and items[k - 1].group(0).startswith("/*") else ""
        if not doc or doc.startswith("/* ----"):
            sys.exit(f"header-docs: {name} has no comment")
        before = items[k - 2].group(0) if k > 1 else ""
        returns = None
        if norm(before).startswith("Returns:"):
            returns = parse_returns(norm(before), name)
        functions.append({"name": name, "decl": decl.replace("QOREL_API ", ""),
                          "doc": norm(doc), "section": section, "intro": intro,
                          "added": added, "returns": returns})
    top = block_text(items[0].group(0))
    return top, functions


def check(functions):
    """Every text result annotated; header and version script name the same
    functions, each under the version whose part of the header holds it."""
    problems = []
    for f in functions:
        if f["decl"].startswith("const char *") and not f["returns"]:
            problems.append(f"{f['name']} returns text without a 'Returns:' line")
        if f["returns"] and not f["decl"].startswith("const char *"):
            problems.append(f"{f['name']} has a 'Returns:' line but returns no text")
    mapped = {}
    for version, body in re.findall(r"\bQOREL_([\d.]+)\s*\{(.*?)\}",
                                    open(os.path.join(ROOT, "src", "qorel.map"),
                                         encoding="utf-8").read(), re.S):
        for name in re.findall(r"\b(qorel_\w+);", body):
            mapped[name] = version
    declared = {f["name"]: f["added"] for f in functions}
    if declared != mapped:
        for name in sorted(set(declared) | set(mapped)):
            if declared.get(name) != mapped.get(name):
                problems.append(f"{name}: header {declared.get(name)}, map {mapped.get(name)}")
    return problems


# ---- the ownership table -------------------------------------------------------

def code(text):
    return re.sub(r"\b(qorel_\w+)", r"`\1`", text)


def ownership_table(functions):
    rows = {}
    for f in functions:
        for part in f["returns"] or []:
            label = f"`{f['name']}`" + (f" ({code(part['which'])})" if part["which"] else "")
            rows.setdefault((part["kind"], part["until"]), []).append(label)
    order = list(KINDS)
    out = ["| Kind | Returned by | Valid until |", "|---|---|---|"]
    for (kind, until), names in sorted(rows.items(), key=lambda r: order.index(r[0][0])):
        out.append(f"| {kind} | {', '.join(names)} | {code(until)} |")
    return "\n".join(out)


def table_files():
    files = [os.path.join(ROOT, "README.md")] + sorted(glob.glob(os.path.join(ROOT, "docs", "*.md")))
    return [p for p in files if BEGIN in open(p, encoding="utf-8").read()]


def ownership(functions, write):
    files = table_files()
    if not files:
        sys.exit(f"header-docs: no Markdown file holds the marker {BEGIN}")
    table = ownership_table(functions)
    stale = []
    for path in files:
        text = open(path, encoding="utf-8").read()
        pattern = re.compile(re.escape(BEGIN) + r"\n.*?" + re.escape(END), re.S)
        if not pattern.search(text):
            sys.exit(f"header-docs: {path}: {BEGIN} without {END}")
        fresh = pattern.sub(lambda _: f"{BEGIN}\n{table}\n{END}", text)
        if fresh != text:
            stale.append(os.path.relpath(path, ROOT))
            if write:
                open(path, "w", encoding="utf-8").write(fresh)
    if stale and not write:
        print(f"header-docs: the ownership table of {', '.join(stale)} differs from the "
              f"header's 'Returns:' lines; run scripts/header-docs.py ownership --write\n"
              f"{table}")
        return 1
    return 0


# ---- man pages ------------------------------------------------------------------

def esc(text):
    return text.replace("\\", "\\e").replace("-", "\\-")


def lines(text):
    """Keeps each line from starting with a control character."""
    return "\n".join(("\\&" + l if l[:1] in ".'" else l) for l in text.split("\n"))


# How a manual page says where a text of each kind lives.
WHERE = {
    "shared buffer": "{which} text lives in the shared buffer, valid until {until}.",
    "TV buffer": "{which} text lives in the TV buffer, valid until {until}.",
    "own text": "{which} text is the function's own, valid until {until}.",
    "static": "{which} text is static, valid for {until}.",
    "fixed array": "{which} text is a fixed array: {until}.",
}


def where(part):
    which = f"For {part['which']}, the" if part["which"] else "The"
    return WHERE[part["kind"]].format(which=which, until=part["until"])


def man_page(f, siblings, version):
    out = [f'.TH {f["name"].upper()} 3 "" "qorel {version}" "qorel manual"',
           ".SH NAME", f"{f['name']} \\- {esc(f['doc'])}",
           ".SH SYNOPSIS", ".nf", ".B #include <qorel.h>", ".PP",
           f".B {esc(f['decl'])}", ".fi",
           ".SH DESCRIPTION", lines(esc(f["doc"]))]
    if f["intro"]:
        out += [".PP", f"Of the functions of {esc(f['section'])}:", ".PP", ".nf",
                lines(esc(f["intro"])), ".fi"]
    if f["returns"]:
        out += [".SH RETURN VALUE", lines(esc(" ".join(where(p) for p in f["returns"]))),
                "Never free it; copy what must outlive that."]
    out += [".SH VERSIONS", (f"Added in 1.2 (symbol version QOREL_1.2): a host that calls "
                             f"none of the 1.2 functions sees 1.1 unchanged."
                             if f["added"] == "1.2" else "Since 1.1 (symbol version QOREL_1.1).")]
    related = [s["name"] for s in siblings if s["name"] != f["name"]]
    out += [".SH SEE ALSO", ",\n".join([".BR qorel (3)"] + [f".BR {n} (3)" for n in related])]
    return "\n".join(out) + "\n"


def overview_page(top, functions, version):
    out = [f'.TH QOREL 3 "" "qorel {version}" "qorel manual"',
           ".SH NAME", "qorel \\- settings pages from data, with TV focus navigation",
           ".SH SYNOPSIS", ".nf", ".B #include <qorel.h>", ".fi",
           "Link with \\fB\\-lqorel\\fR (pkg\\-config \\fBqorel\\fR, CMake \\fBqorel::qorel\\fR).",
           ".SH DESCRIPTION", ".nf", lines(esc(top)), ".fi", ".SH FUNCTIONS"]
    section = None
    for f in functions:
        if f["section"] != section:
            section = f["section"]
            out.append(f".SS {esc(section)}" + (" (added in 1.2)" if f["added"] == "1.2" else ""))
        out += [".TP", f".BR {f['name']} (3)", lines(esc(f["doc"]))]
    return "\n".join(out) + "\n"


def write_man3(top, functions, outdir, version):
    os.makedirs(outdir, exist_ok=True)
    for old in glob.glob(os.path.join(outdir, "qorel*.3")):
        os.remove(old)
    for f in functions:
        siblings = [s for s in functions if s["section"] == f["section"]]
        with open(os.path.join(outdir, f["name"] + ".3"), "w", encoding="utf-8") as out:
            out.write(man_page(f, siblings, version))
    with open(os.path.join(outdir, "qorel.3"), "w", encoding="utf-8") as out:
        out.write(overview_page(top, functions, version))


def project_version():
    text = open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8").read()
    return re.search(r"project\(qorel VERSION ([\d.]+)", text).group(1)


def main():
    global ROOT
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--root", default=ROOT, help="the project folder (default: this script's)")
    sub = ap.add_subparsers(dest="what", required=True)
    man = sub.add_parser("man3")
    man.add_argument("outdir")
    man.add_argument("--version", default=None)
    own = sub.add_parser("ownership")
    own.add_argument("--write", action="store_true")
    sub.add_parser("check")
    args = ap.parse_args()
    ROOT = os.path.abspath(args.root)
    top, functions = read_header()
    problems = check(functions)
    for p in problems:
        print(f"header-docs: {p}")
    if problems:
        return 1
    if args.what == "man3":
        write_man3(top, functions, args.outdir, args.version or project_version())
    elif args.what == "ownership":
        return ownership(functions, args.write)
    return 0


if __name__ == "__main__":
    sys.exit(main())
