#!/usr/bin/env python3
"""Writes qorel(1) and the bash completion of the tool from its own command
table (`qorel --help-commands`), merging the prose of qorel.1.md.

    reference.py --qorel build/tools/qorel --prose qorel.1.md --version 1.2.0 \
                 --findings docs/TEMPLATES.md --man qorel.1 --bash qorel.bash

The FINDINGS section takes the findings table of docs/TEMPLATES.md, so that
the authors' guide and the man page say one thing.

An option given by several subcommands with one description is described
once, under COMMON OPTIONS, with the subcommands that take it.
"""
import argparse
import json
import re
import subprocess
import sys

COMMON_AT_LEAST = 3  # subcommands sharing an option before it counts as common


# ---- the command table -------------------------------------------------------

def choices(option):
    m = re.search(r"\{([^}]*)\}", option["type"])
    return m.group(1).split(",") if m else []


def value_name(option):
    """What the synopsis shows after an option: its choices, else its type."""
    if not option["takes_value"]:
        return ""
    words = choices(option)
    if words:
        return "|".join(words)
    return option["type"].split(":")[-1]


def names(option):
    return option["short"] + option["long"]


def visible(options):
    return [o for o in options if o["name"] != "--help"]


def common_options(commands):
    """(name, description) -> subcommands, for options shared widely."""
    users = {}
    for c in commands:
        for o in visible(c["options"]):
            if not o["positional"]:
                users.setdefault((o["name"], o["description"]), []).append(c["name"])
    return {k: v for k, v in users.items() if len(v) >= COMMON_AT_LEAST}


def default_text(option):
    d = option["default"]
    if option["type"] == "BOOLEAN" and d in ("0", "1"):
        return "true" if d == "1" else "false"
    return d


# ---- roff --------------------------------------------------------------------

def esc(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return text


def inline(text):
    """Markdown `code` as bold, links as their text, the rest escaped."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    parts = re.split(r"`([^`]*)`", text)
    return "".join(f"\\fB{esc(p)}\\fR" if i % 2 else esc(p) for i, p in enumerate(parts))


def roff_lines(text):
    """Keeps a line from starting with a control character."""
    return "\n".join(("\\&" + l if l[:1] in ".'" else l) for l in text.split("\n"))


def md_to_roff(md):
    out, para, i = [], [], 0
    lines = md.split("\n")

    def flush():
        if para:
            out.append(".PP\n" + roff_lines(inline("\n".join(para))))
            para.clear()

    while i < len(lines):
        line = lines[i]
        if line.startswith("```"):
            flush()
            i += 1
            block = []
            while not lines[i].startswith("```"):
                block.append(esc(lines[i]))
                i += 1
            out.append(".PP\n.RS 2\n.EX\n" + roff_lines("\n".join(block)) + "\n.EE\n.RE")
        elif line.startswith("|"):
            flush()
            cells = [c.strip() for c in line.strip("|").split("|")]
            if not re.fullmatch(r"[-| ]+", line) and cells[0] != "Id":
                out.append(f".TP\n{roff_lines(inline(cells[0]))} ({esc(cells[1])})\n"
                           f"{roff_lines(inline(cells[2]))}")
        elif line.strip():
            para.append(line)
        else:
            flush()
        i += 1
    flush()
    return "\n".join(out)


def read_prose(path):
    """The sections of the prose file: title -> markdown."""
    text = re.sub(r"<!--.*?-->", "", open(path, encoding="utf-8").read(), flags=re.S)
    sections = {}
    for m in re.finditer(r"^## ([^\n]+)\n(.*?)(?=^## |\Z)", text, re.M | re.S):
        sections[m.group(1).strip()] = m.group(2).strip()
    return sections


def findings_table(path):
    """The findings table of the authors' guide, between its markers."""
    m = re.search(r"^<!-- findings:.*?-->\n(.*?)^<!-- end of findings -->",
                  open(path, encoding="utf-8").read(), re.M | re.S)
    if not m:
        sys.exit(f"reference: no findings table in {path}")
    return m.group(1).strip()


def option_head(option):
    head = ", ".join(f"\\fB{esc(n)}\\fR" for n in names(option))
    value = value_name(option)
    return head + (f" \\fI{esc(value)}\\fR" if value else "")


def option_item(option, extra=""):
    text = esc(option["description"])
    notes = []
    if option["required"]:
        notes.append("required")
    if default_text(option):
        notes.append("default " + esc(default_text(option)))
    if notes:
        text += " (" + ", ".join(notes) + ")"
    return f".TP\n{option_head(option)}\n{roff_lines(text + extra)}."


def synopsis(command):
    words = []
    for o in visible(command["options"]):
        if o["positional"]:
            w = f"\\fI{esc(o['name'])}\\fR" + ("..." if o["many"] else "")
            words.append(w if o["required"] else f"[{w}]")
    for o in visible(command["options"]):
        if not o["positional"] and o["required"]:
            value = esc(value_name(o))
            words.append(f"\\fB{esc(names(o)[0])}\\fR \\fI{value}\\fR")
    return " ".join(words) + " [\\fIOPTIONS\\fR]"


def sentence(text):
    return text[:1].upper() + text[1:] + ("" if text.endswith(".") else ".")


def command_section(command, common, prose):
    out = [f'.SS "qorel {command["name"]}"', f".B qorel {command['name']}",
           synopsis(command), ".PP", roff_lines(esc(sentence(command["description"])))]
    for o in visible(command["options"]):
        if o["positional"]:
            out.append(f".TP\n\\fI{esc(o['name'])}\\fR\n" + roff_lines(esc(o["description"])))
    shared = []
    for o in visible(command["options"]):
        if o["positional"]:
            continue
        if (o["name"], o["description"]) in common:
            shared.append(o["name"])
        else:
            out.append(option_item(o))
    if shared:
        out.append(".PP\nAlso takes " + ", ".join(f"\\fB{esc(n)}\\fR" for n in shared) +
                   " (see COMMON OPTIONS).")
    if command["footer"]:
        out.append(".PP\n" + roff_lines(esc(command["footer"].strip())))
    if command["name"] in prose:
        out.append(md_to_roff(prose[command["name"]]))
    return "\n".join(out)


def man_page(table, prose_path, version, findings_path):
    prose = read_prose(prose_path)
    if "FINDINGS" in prose:
        prose["FINDINGS"] += "\n\n" + findings_table(findings_path)
    commands = table["subcommands"]
    by_command = {k[len("qorel "):]: v for k, v in prose.items() if k.startswith("qorel ")}
    unknown = set(by_command) - {c["name"] for c in commands}
    if unknown:
        sys.exit(f"reference: prose for subcommands the tool has not: {', '.join(sorted(unknown))}")
    common = common_options(commands)
    summary = table["description"].split(": ", 1)[-1]
    out = [f'.TH QOREL 1 "" "qorel {version}" "User Commands"',
           ".SH NAME", f"qorel \\- {esc(summary)}",
           ".SH SYNOPSIS", ".B qorel", ".I SUBCOMMAND", "[\\fIOPTIONS\\fR] [\\fIARGUMENTS\\fR]",
           ".br", ".B qorel", "\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR"]
    if "DESCRIPTION" in prose:
        out += [".SH DESCRIPTION", md_to_roff(prose["DESCRIPTION"])]
    out += [".SH COMMANDS"]
    out += [command_section(c, common, by_command) for c in commands]
    if common:
        out += [".SH COMMON OPTIONS"]
        options = {(o["name"], o["description"]): o for c in commands for o in c["options"]}
        for key, users in common.items():
            out.append(option_item(options[key], "; taken by " + ", ".join(users)))
    for title, text in prose.items():
        if title != "DESCRIPTION" and not title.startswith("qorel "):
            out += [f".SH {title}", md_to_roff(text)]
    return "\n".join(out) + "\n"


# ---- bash ----------------------------------------------------------------------

def value_action(option):
    words = choices(option)
    if words:
        return f'COMPREPLY=($(compgen -W "{" ".join(words)}" -- "$cur"))'
    if option["name"] == "--output":
        return "_filedir -d" if "folder" in option["description"] else "_filedir"
    return ":"


def positional_action(command):
    for o in visible(command["options"]):
        if o["positional"] and choices(o):
            return (f'[[ $cur == -* ]] || {{ COMPREPLY=($(compgen -W "{" ".join(choices(o))}" '
                    f'-- "$cur")); return; }}')
    firsts = [o for o in command["options"] if o["positional"]]
    return "_filedir -d" if firsts and firsts[0]["name"] == "DIR" else "_filedir"


def bash_completion(table):
    commands = table["subcommands"]
    values = {}  # action -> patterns of "command option"
    for c in commands:
        for o in c["options"]:
            if not o["positional"] and o["takes_value"]:
                for n in names(o):
                    values.setdefault(value_action(o), []).append(f'"{c["name"]} {n}"')
    top = [n for o in table["options"] for n in o["long"]]
    out = ["# bash completion for qorel(1), generated from the tool's command table.",
           "_qorel() {",
           "  local cur prev words cword",
           "  _init_completion || return",
           "",
           f'  local commands="{" ".join(c["name"] for c in commands)}"',
           '  local command="" i',
           "  for ((i = 1; i < cword; i++)); do",
           '    if [[ " $commands " == *" ${words[i]} "* ]]; then',
           "      command=${words[i]}",
           "      break",
           "    fi",
           "  done",
           "  if [[ -z $command ]]; then",
           f'    COMPREPLY=($(compgen -W "$commands {" ".join(top)}" -- "$cur"))',
           "    return",
           "  fi",
           "",
           '  case "$command $prev" in']
    for action, patterns in values.items():
        out.append("    " + " | \\\n      ".join(patterns) + ")")
        out.append(f"      {action}")
        out.append("      return ;;")
    out += ["  esac", "", "  local options"]
    out.append("  case $command in")
    for c in commands:
        opts = [n for o in c["options"] if not o["positional"] for n in names(o) if n != "-h"]
        out.append(f'    {c["name"]}) options="{" ".join(opts)}" ;;')
    out.append("  esac")
    out += ['  if [[ $cur == -* ]]; then',
            '    COMPREPLY=($(compgen -W "$options" -- "$cur"))',
            "    return",
            "  fi",
            "  case $command in"]
    for c in commands:
        out.append(f'    {c["name"]}) {positional_action(c)} ;;')
    out += ["  esac", "}", "complete -F _qorel qorel", ""]
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--qorel", required=True, help="the tool, asked for --help-commands")
    ap.add_argument("--prose", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--findings", required=True,
                    help="the authors' guide, whose findings table FINDINGS shows")
    ap.add_argument("--man", required=True)
    ap.add_argument("--bash", required=True)
    args = ap.parse_args()
    table = json.loads(subprocess.run([args.qorel, "--help-commands"], check=True,
                                      capture_output=True).stdout)
    with open(args.man, "w", encoding="utf-8") as f:
        f.write(man_page(table, args.prose, args.version, args.findings))
    with open(args.bash, "w", encoding="utf-8") as f:
        f.write(bash_completion(table))


if __name__ == "__main__":
    main()
