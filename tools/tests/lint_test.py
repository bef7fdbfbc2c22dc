#!/usr/bin/env python3
"""lint's output formats, its paths and exit options, and the .qorel-lint.json
that sets rule severities and silences findings: golden transcripts in golden/
(lint_*.txt) and checks of what the transcripts cannot show.

Regenerate the golden files after an intended change of output with
    python3 tools/tests/lint_test.py --qorel build/tools/qorel --root . --update
and review the diff before committing it.
"""

import json
import os
import re
import shutil
import tempfile

from cli_test import BROKEN, GOLDEN, LINT, SAMPLE
from support import (Checks, arguments, check_golden, listed_rules, reported_ids, run,
                     transcript)

CONFIGURED = LINT + "configured"

# name, arguments, file for standard input (or None), expected exit code
CASES = [
    ("lint_format_github", ["lint", LINT + "rules.json", "--format", "github"], None, 0),
    ("lint_format_sarif", ["lint", LINT + "json_syntax.json", "--format", "sarif"], None, 1),
    ("lint_format_json", ["lint", BROKEN, "--format", "json", "--quiet"], None, 1),
    ("lint_stdin", ["lint", "-"], LINT + "members.json", 0),
    ("lint_stdin_empty", ["lint", "-"], "/dev/null", 1),
    ("lint_paths", ["lint", BROKEN, "good.json", "missing.json", LINT + "trailing.json",
                    "no/such/folder", "examples/bundle/parental.json"], None, 1),
    ("lint_quiet", ["lint", BROKEN, "--quiet"], None, 1),
    ("lint_max_warnings", ["lint", LINT + "rules.json", "--max-warnings", "8"], None, 1),
    ("lint_config", ["lint", CONFIGURED], None, 1),
    ("lint_config_github", ["lint", CONFIGURED + "/page.json", "--format", "github"], None, 1),
    ("lint_config_option", ["lint", LINT + "trailing.json", "--config",
                            CONFIGURED + "/.qorel-lint.json"], None, 0),
    ("lint_list_rules", ["lint", "--list-rules"], None, 0),
]

# Exit codes that need no transcript: arguments, expected exit code.
EXITS = [
    (["lint", LINT + "rules.json", "--max-warnings", "9"], 0),
    (["lint", LINT + "rules.json", "--max-warnings", "0"], 1),
    (["lint", LINT + "rules.json", "--quiet", "--strict"], 1),
    (["lint", LINT + "rules.json", "--max-warnings", "-1"], 2),
    (["lint", LINT + "rules.json", "--format", "xml"], 2),
    (["lint"], 2),
    (["lint", LINT + "trailing.json", "--config", "no/such.json"], 1),
    (["lint", "examples/bundle", LINT + "trailing.json"], 0),
]

PAGE = CONFIGURED + "/page.json"

# A configuration beside page.json, and the findings it draws (id and a
# piece of the message), in order; "-" before an id: it must not appear.
CONFIGS = [
    ('{"rules": {"bool-enabled": "off"}}', ["-bool-enabled", "wrong-type"]),
    ('{"rules": {"bool-enabled": "error"}}', ["bool-enabled: error", "bool-enabled: error"]),
    ('{"rules": {"wrong-type": "fatal"}}', ["lint-config: the severity of `wrong-type`"]),
    ('{"rules": {"wrongtype": "off"}}', ["unknown-rule: `wrongtype`"]),
    ('{"rules": ["wrong-type"]}', ["lint-config: `rules` is not an object"]),
    ('{"ignore": {"file": "page.json"}}', ["lint-config: `ignore` is not an array"]),
    ('{"ignore": [{"file": "page.json", "rule": "wrong-type"}]}',
     ["wrong-type", "unused-disable: without a line"]),
    ('{"ignore": [{"file": "page.json", "line": "9", "rule": "wrong-type"}]}',
     ["wrong-type", "lint-config: `line` has the wrong type"]),
    ('{"ignore": [{"file": "page.json", "line": 0, "rule": "wrong-type"}]}',
     ["lint-config: `line` is not a line number"]),
    ('{"ignore": [{"line": 9, "rule": "wrong-type"}]}',
     ["lint-config: needs a `file` and a `rule`"]),
    ('{"ignore": [{"file": "page.json", "line": 9, "rule": "wrong-typ"}]}',
     ["wrong-type", "unknown-rule: `wrong-typ`"]),
    ('{"ignore": [{"file": "page.json", "line": 9, "rule": "wrong-type", "why": "x"}]}',
     ["-wrong-type", "lint-config: `why` is not a member"]),
    ('{"ignore": [{"file": "other.json", "line": 9, "rule": "wrong-type"}]}',
     ["wrong-type", "-unused-disable"]),
    ('{"rules": {"unused-disable": "off"}, "ignore": [{"file": "page.json", "line": 3, '
     '"rule": "wrong-type"}]}', ["wrong-type", "-unused-disable"]),
    ('{"rules": {}', ["lint-config: not valid JSON"]),
    ('[]', ["lint-config: not a JSON object"]),
]


def golden_cases(opts, checks):
    for name, args, stdin, code in CASES:
        if stdin:
            with open(stdin, "rb") as f:
                proc = run(opts.qorel, args, input=f.read())
        else:
            proc = run(opts.qorel, args)
        check_golden(opts, checks, name, os.path.join(GOLDEN, name + ".txt"),
                     transcript(args + (["<", stdin] if stdin else []), proc),
                     proc.returncode == code, f"expected exit {code}\n")


def exit_codes(opts, checks):
    for args, code in EXITS:
        proc = run(opts.qorel, args)
        checks.check("exit " + " ".join(args), proc.returncode == code,
                     f"exit {proc.returncode}, expected {code}\n{proc.stderr.decode()}")


def findings(opts, path):
    proc = run(opts.qorel, ["lint", path, "--json"])
    return [f"{f['id']}: {f['severity']}: {f['message']}"
            for f in json.loads(proc.stdout)["findings"]]


def configurations(opts, checks):
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(PAGE, tmp)
        for text, expected in CONFIGS:
            with open(os.path.join(tmp, ".qorel-lint.json"), "w", encoding="utf-8") as f:
                f.write(text)
            got = findings(opts, tmp)
            at, ok = 0, True
            for want in expected:
                if want.startswith("-"):
                    ok = ok and not any(g.startswith(want[1:] + ":") for g in got)
                    continue
                rule, _, piece = want.partition(": ")
                hits = [i for i in range(at, len(got)) if got[i].startswith(rule + ":")
                        and piece in got[i]]
                ok = ok and bool(hits)
                at = hits[0] + 1 if hits else at
            checks.check("config " + text, ok, "\n".join(got))


def silencer_follows_its_line(opts, checks):
    """A silencer names a line: when an edit moves the finding away, the
    finding is back and the silencer is reported unused."""
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(PAGE, tmp)
        with open(os.path.join(tmp, ".qorel-lint.json"), "w", encoding="utf-8") as f:
            f.write('{"ignore": [{"file": "page.json", "line": 9, "rule": "wrong-type"}]}')
        before = findings(opts, tmp)
        with open(PAGE, encoding="utf-8") as f:
            text = f.read()
        with open(os.path.join(tmp, "page.json"), "w", encoding="utf-8") as f:
            f.write("\n" + text)
        after = findings(opts, tmp)
        checks.check("silencer_follows_its_line",
                     not any(g.startswith("wrong-type") for g in before) and
                     any(g.startswith("wrong-type") for g in after) and
                     any(g.startswith("unused-disable") for g in after), f"{before}\n{after}")


def shared_configuration(opts, checks):
    """Two templates of one folder, named as two paths, share its
    configuration: each silencer is judged against both, and what the file
    itself gets wrong is reported once."""
    with tempfile.TemporaryDirectory() as tmp:
        for name in ("a.json", "b.json"):
            shutil.copy(PAGE, os.path.join(tmp, name))
        with open(os.path.join(tmp, ".qorel-lint.json"), "w", encoding="utf-8") as f:
            f.write('{"ignore": [{"file": "a.json", "line": 9, "rule": "wrong-type"},'
                    ' {"file": "b.json", "line": 9, "rule": "wrong-type"}], "x": 1}')
        proc = run(opts.qorel, ["lint", os.path.join(tmp, "a.json"), os.path.join(tmp, "b.json"),
                                "--json"])
        ids = [f["id"] for f in json.loads(proc.stdout)["findings"]]
        checks.check("shared_configuration", "wrong-type" not in ids and
                     "unused-disable" not in ids and ids.count("lint-config") == 1, str(ids))


def stdin_bundle(opts, checks):
    """A bundle on standard input is linted as the file is."""
    with open(SAMPLE, "rb") as f:
        piped = run(opts.qorel, ["lint", "-", "--json"], input=f.read())
    direct = run(opts.qorel, ["lint", SAMPLE, "--json"])
    strip = lambda out: [(f["id"], f.get("line"), f["message"])
                         for f in json.loads(out)["findings"]]
    checks.check("stdin_bundle", piped.returncode == direct.returncode and
                 strip(piped.stdout) == strip(direct.stdout), piped.stdout.decode())


def github_escapes(opts, checks):
    """Annotation properties end at "," and ":", so a file name keeps them
    percent-encoded."""
    with tempfile.TemporaryDirectory() as tmp:
        folder = os.path.join(tmp, "a,b:c")
        os.mkdir(folder)
        shutil.copy(LINT + "trailing.json", folder)
        out = run(opts.qorel, ["lint", folder, "--format", "github"]).stdout.decode()
        checks.check("github_escapes", "a%2Cb%3Ac/trailing.json,line=2,col=1," in out, out)


def project_version():
    with open("CMakeLists.txt", encoding="utf-8") as f:
        return re.search(r"project\(qorel VERSION (\S+)", f.read()).group(1)


def sarif_shape(opts, checks):
    """Each result points at a rule entry of its id, with texts, and at a line
    (code scanning needs one); the tool names the package version."""
    for args in (["lint", BROKEN], ["lint", CONFIGURED], ["lint", "examples/bundle"]):
        log = json.loads(run(opts.qorel, args + ["--format", "sarif"]).stdout)
        run0 = log["runs"][0]
        driver = run0["tool"]["driver"]
        rules = driver["rules"]
        ids = [r["id"] for r in rules]
        ok = (log["version"] == "2.1.0" and driver["version"] == project_version() and
              len(set(ids)) == len(ids) and run0["results"] and
              all(r["shortDescription"]["text"] != r["id"] and r["help"]["text"] != r["id"]
                  for r in rules) and
              all(rules[res["ruleIndex"]]["id"] == res["ruleId"] and
                  res["locations"][0]["physicalLocation"]["region"]["startLine"] >= 1
                  for res in run0["results"]))
        checks.check("sarif_shape " + " ".join(args), ok, json.dumps(log)[:2000])


def every_reported_id_is_a_rule(opts, checks):
    """--list-rules (and SARIF's rule entries) know every id lint reports in
    the golden transcripts."""
    listed = {rule[0] for rule in listed_rules(opts.qorel)}
    produced = reported_ids(GOLDEN)
    checks.check("every_reported_id_is_a_rule", produced and produced <= listed,
                 f"reported but not listed: {sorted(produced - listed)}")


def json_fixes_are_the_fix(opts, checks):
    """The "fix" edits of the JSON output, made in the file, give what --fix writes."""
    for name in ("rules.json", "members.json"):
        with open(LINT + name, "rb") as f:
            text = f.read()
        report = json.loads(run(opts.qorel, ["lint", LINT + name, "--format", "json"]).stdout)
        edits = sorted((e for f in report["findings"] for e in f.get("fix", [])),
                       key=lambda e: e["offset"], reverse=True)
        for e in edits:
            text = (text[:e["offset"]] + e["replacement"].encode() +
                    text[e["offset"] + e["length"]:])
        with tempfile.TemporaryDirectory() as tmp:
            copy = shutil.copy(LINT + name, tmp)
            run(opts.qorel, ["lint", copy, "--fix"])
            with open(copy, "rb") as f:
                fixed = f.read()
        checks.check(f"json fix edits of {name}", edits and text == fixed,
                     f"{len(edits)} edits\n--- edited\n{text.decode()}\n--- --fix\n{fixed.decode()}")


def documented_findings():
    """(id, severity) of each row of the authors' guide's findings table."""
    with open("docs/TEMPLATES.md", encoding="utf-8") as f:
        table = re.search(r"^<!-- findings:.*?^<!-- end of findings -->", f.read(),
                          re.M | re.S).group(0)
    return [(i, row.group(2)) for row in re.finditer(r"^\| (`.*?`) \| (\w+) \|", table, re.M)
            for i in re.findall(r"`([a-z-]+)`", row.group(1))]


def findings_table_is_the_rule_table(opts, checks):
    """The guide's findings table (which the man page shows) names every rule
    of --list-rules once, with its severity, and nothing else."""
    listed = listed_rules(opts.qorel)
    documented = documented_findings()
    checks.check("findings table ids are unique", len(documented) == len(set(documented)),
                 sorted(documented))
    checks.check("findings table is the rule table", sorted(documented) == sorted(listed),
                 f"documented only: {sorted(set(documented) - set(listed))}, "
                 f"listed only: {sorted(set(listed) - set(documented))}")


def doc_section():
    with open("docs/TEMPLATES.md", encoding="utf-8") as f:
        text = f.read()
    return text[text.index("## Checking templates: `qorel lint`"):]


def documented_configuration(opts, checks):
    """The lint reference's sample configuration is one lint takes without a
    finding about it (its commands are run by the test doc_templates)."""
    blocks = re.findall(r"^```json\n(.*?)^```$", doc_section(), re.M | re.S)
    checks.check("documented configuration found", len(blocks) == 1, str(len(blocks)))
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(PAGE, tmp)
        with open(os.path.join(tmp, ".qorel-lint.json"), "w", encoding="utf-8") as f:
            f.write(blocks[0] if blocks else "")
        got = findings(opts, tmp)
        checks.check("documented configuration", got and not any(
            g.split(":")[0] in ("lint-config", "unknown-rule", "unused-disable") for g in got),
            "\n".join(got))


def main():
    opts = arguments(__doc__)
    checks = Checks()
    golden_cases(opts, checks)
    exit_codes(opts, checks)
    configurations(opts, checks)
    silencer_follows_its_line(opts, checks)
    shared_configuration(opts, checks)
    stdin_bundle(opts, checks)
    github_escapes(opts, checks)
    sarif_shape(opts, checks)
    every_reported_id_is_a_rule(opts, checks)
    findings_table_is_the_rule_table(opts, checks)
    json_fixes_are_the_fix(opts, checks)
    documented_configuration(opts, checks)
    checks.finish()


if __name__ == "__main__":
    main()
