#!/usr/bin/env python3
"""qorel(1) and the bash completion, as built beside the tool, against what
the tool itself says: every subcommand, argument and option of
`qorel SUB --help` is in the man page and completes, the page renders without
a groff warning and names the release, and its `$ qorel` examples print what
it shows."""

import os
import re
import subprocess
import tempfile

from support import Checks, arguments, listed_rules, need, run

BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"


def help_of(qorel, args):
    return run(qorel, args + ["--help"]).stdout.decode()


def subcommands(qorel):
    text = help_of(qorel, []).split("Subcommands:\n", 1)[1]
    return re.findall(r"^  (\w+)", text, re.M)


def interface(qorel, sub):
    """(positionals, options) as `qorel SUB --help` lists them."""
    text = help_of(qorel, [sub])
    positionals, options = [], []
    section = None
    for line in text.split("\n"):
        if line.endswith(":") and not line.startswith(" "):
            section = line
        elif section == "Positionals:" and re.match(r"^  \w", line):
            positionals.append(line.split()[0])
        elif section == "Options:" and re.match(r"^  -", line):
            options += line.split()[0].split(",")
    return positionals, options


def rendered(page):
    env = dict(os.environ, MANWIDTH="200", MAN_KEEP_FORMATTING="0")
    proc = subprocess.run(["man", "--warnings=w", "-l", page], capture_output=True, env=env)
    text = re.sub(r".\x08", "", proc.stdout.decode())
    return text.replace("\u2010", "-").replace("\u2011", "-"), proc.stderr.decode()


def section_of(text, sub):
    """The man page's text about one subcommand, up to the next."""
    m = re.search(rf"^   qorel {sub}\n(.*?)(?=^   qorel |^[A-Z])", text, re.M | re.S)
    return m.group(1) if m else ""


def completions(script, line):
    """What bash's completion offers for a command line (the last word is completed)."""
    words = line.split(" ")
    body = (f"source {BASH_COMPLETION}\nsource '{script}'\n"
            f"COMP_WORDS=({' '.join(repr(w) for w in words)})\nCOMP_CWORD={len(words) - 1}\n"
            f"COMP_LINE={line!r}\nCOMP_POINT={len(line)}\n"
            "$(complete -p qorel | sed 's/.*-F \\([^ ]*\\) .*/\\1/') qorel\n"
            "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
    return subprocess.run(["bash", "-c", body], capture_output=True,
                          timeout=60).stdout.decode().split()


def item_heads(text):
    """Option name -> the text of its .TP item, for the items of a man page part."""
    items = {}
    for m in re.finditer(r"^ {7}(-[^\n]*)\n((?:(?! {7}\S).*\n)*)", text, re.M):
        head = m.group(1)
        for name in re.findall(r"(?:^|, )(-[\w-]+)", head.split("  ")[0]):
            items[name] = head + "\n" + m.group(2)
    return items


def interface_is_documented(checks, qorel, text, script):
    common = item_heads(text.split("\nCOMMON OPTIONS\n", 1)[-1].split("\nFINDINGS\n")[0])
    checks.check("man: --help is told once", "Every subcommand has --help" in text)
    subs = subcommands(qorel)
    checks.check("the tool has its subcommands", "search" in subs and len(subs) >= 13, subs)
    for sub in subs:
        part = section_of(text, sub)
        own = item_heads(part)
        checks.check(f"man: section of {sub}", part != "")
        positionals, options = interface(qorel, sub)
        for name in positionals:
            checks.check(f"man: {sub} {name}", re.search(rf"^ {{7}}{name}\b", part, re.M)
                         is not None, part)
        offered = completions(script, f"qorel {sub} -")
        for name in options:
            if name in ("-h", "--help"):
                continue
            shared = re.search(rf"taken by [^.]*\b{sub}\b", common.get(name, ""))
            checks.check(f"man: {sub} {name}", name in own or shared is not None, part)
            checks.check(f"completion: qorel {sub} - offers {name}", name in offered, offered)
        checks.check(f"completion: qorel {sub} - offers --help", "--help" in offered, offered)


def completion_cases(checks, script):
    declared = subprocess.run(["bash", "-c", f"source {BASH_COMPLETION}; source '{script}'; "
                               "complete -p qorel"], capture_output=True).stdout.decode()
    checks.check("complete -p qorel names the function", "-F _qorel" in declared, declared)
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "out"))
        cases = [("qorel se", ["search"]),
                 ("qorel tv b.json t.json --o", ["--open"]),
                 ("qorel tv b.json t.json --dir ", ["auto", "ltr", "rtl"]),
                 ("qorel tv --family c", ["cec"]),
                 ("qorel render b --platform tv", ["tvOS"]),
                 ("qorel pack d --f", ["--force"]),
                 ("qorel ls b --mem", ["--memory-limit"]),
                 ("qorel schema s", ["strings"]),
                 ("qorel diff a b --pl", []),
                 (f"qorel unpack b -o {tmp}/o", [f"{tmp}/out"])]
        for line, want in cases:
            got = sorted(completions(script, line))
            checks.check(f"completion of '{line}'", got == want, f"got {got}")


def example_matches(shown, got):
    """Shown output against real output; a shown line "..." stands for any lines."""
    pattern = "".join(r"(?:.*\n)*?" if line == "..." else re.escape(line) + r"\n"
                      for line in shown)
    return re.fullmatch(pattern, got) is not None


def examples(prose):
    """(command, shown output lines) of each `$ qorel` line of the prose's code blocks."""
    out = []
    for block in re.findall(r"^```\n(.*?)^```", prose, re.M | re.S):
        for m in re.finditer(r"^\$ (qorel .*)\n((?:(?!\$ ).*\n)*)", block, re.M):
            out.append((m.group(1), m.group(2).rstrip("\n").split("\n")))
    return out


def examples_run(checks, qorel, root):
    with open(os.path.join(root, "tools", "share", "qorel.1.md"), encoding="utf-8") as f:
        cases = examples(f.read())
    checks.check("the man page has examples", len(cases) >= 8, cases)
    with tempfile.TemporaryDirectory() as tmp:
        # Examples name files of the project and may write beside them.
        for name in ("examples", "tools"):
            os.symlink(os.path.join(root, name), os.path.join(tmp, name))
        for command, shown in cases:
            proc = subprocess.run([qorel] + command.split()[1:], cwd=tmp, capture_output=True,
                                  timeout=60)
            got = proc.stdout.decode()
            checks.check(f"example: {command}", example_matches(shown, got),
                         "--- shown\n" + "\n".join(shown) + "\n--- got\n" + got)


def findings_are_the_rules(checks, qorel, text):
    """FINDINGS names each id of `qorel lint --list-rules` with its severity."""
    listed = sorted(listed_rules(qorel))
    part = text.split("\nFINDINGS\n", 1)[-1].split("\nSEE ALSO\n")[0]
    shown = sorted((i, m.group(2)) for m in re.finditer(r"^ {7}([a-z, -]+) \((\w+)\)$", part, re.M)
                   for i in m.group(1).split(", "))
    checks.check("FINDINGS lists the rules", shown == listed,
                 f"shown only: {sorted(set(shown) - set(listed))}, "
                 f"listed only: {sorted(set(listed) - set(shown))}")


def main():
    opts = arguments(__doc__)
    need("man")
    checks = Checks()
    built = os.path.dirname(opts.qorel)
    page, script = os.path.join(built, "qorel.1"), os.path.join(built, "qorel.bash")
    text, warnings = rendered(page)
    checks.check("man -l renders without warnings", text != "" and warnings == "", warnings)
    with open("CMakeLists.txt", encoding="utf-8") as f:
        version = re.search(r"project\(qorel VERSION ([\d.]+)", f.read()).group(1)
    checks.check("the footer names the release", re.search(
        rf"^qorel {re.escape(version)}\s+QOREL\(1\)$", text, re.M) is not None, text[-300:])
    if os.path.exists(BASH_COMPLETION):
        interface_is_documented(checks, opts.qorel, text, script)
        completion_cases(checks, script)
    else:
        print(f"note: {BASH_COMPLETION} missing (package bash-completion): completion not run")
    findings_are_the_rules(checks, opts.qorel, text)
    examples_run(checks, opts.qorel, os.getcwd())
    checks.finish()


if __name__ == "__main__":
    main()
