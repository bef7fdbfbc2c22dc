#!/usr/bin/env python3
"""Runs each subcommand of the tool on the sample bundle and on broken input
and compares exit code, stdout and stderr with the golden files in golden/.

Regenerate the golden files after an intended change of output with
    python3 tools/tests/cli_test.py --qorel build/tools/qorel --root . --update
and review the diff before committing it.
"""

import json
import os
import pty
import re
import subprocess
import tempfile

from support import (Checks, arguments, check_golden, listed_rules, reported_ids, run,
                     transcript)

SAMPLE = "examples/sample.bundle.json"
ZLIB = "examples/sample.bundle.zlib"
BROKEN = "tools/tests/fixtures/broken.bundle.json"
NOT_A_BUNDLE = "tools/tests/fixtures/array.bundle.json"
SINGLE = "tools/tests/fixtures/not_a_bundle.json"
SYNTAX = "tools/tests/fixtures/syntax.bundle.json"
LINT = "tools/tests/fixtures/lint/"
GOLDEN = "tools/tests/golden"

# name, arguments, expected exit code
CASES = [
    ("help", ["--help"], 0),
    ("usage_no_subcommand", [], 2),
    ("usage_unknown_option", ["render", SAMPLE, "settings.json", "--bogus"], 2),
    ("usage_missing_template", ["render", SAMPLE], 2),
    ("usage_bad_platform", ["render", SAMPLE, "settings.json", "--platform", "ios"], 2),
    ("usage_bad_runtime_flag", ["render", SAMPLE, "settings.json", "--runtime-flag", "Beta"], 2),
    ("usage_diff_bad_runtime_flag", ["diff", SAMPLE, SAMPLE, "--runtime-flag", "Beta"], 2),
    ("usage_bad_key", ["tv", SAMPLE, "settings.json", "--keys", "nav_down,sideways"], 2),
    ("usage_preview_no_output", ["preview", SAMPLE, "settings.json"], 2),
    ("usage_bad_port", ["preview", SAMPLE, "settings.json", "--watch", "--port", "70000"], 2),
    ("usage_bad_family", ["tv", SAMPLE, "settings.json", "--family", "linux"], 2),
    ("schema_strings", ["schema", "strings"], 0),
    ("usage_bad_schema", ["schema", "Template"], 2),
    ("ls_sample", ["ls", SAMPLE], 0),
    ("ls_zlib", ["ls", ZLIB], 0),
    ("ls_not_a_bundle", ["ls", NOT_A_BUNDLE], 1),
    ("ls_bundle_syntax", ["ls", SYNTAX], 1),
    ("ls_folder", ["ls", "examples/bundle"], 0),
    ("ls_single_template", ["ls", SINGLE], 0),
    ("ls_template_with_tables", ["ls", "examples/bundle/parental.json"], 0),
    ("ls_missing_file", ["ls", "no/such.bundle"], 1),
    ("lint_sample", ["lint", SAMPLE], 0),
    ("lint_broken", ["lint", BROKEN], 1),
    ("lint_broken_json", ["lint", BROKEN, "--json"], 1),
    ("lint_named", ["lint", BROKEN, "good.json", "missing.json"], 1),
    ("lint_json_syntax", ["lint", LINT + "json_syntax.json"], 1),
    ("lint_trailing_data", ["lint", LINT + "trailing.json"], 0),
    ("lint_members", ["lint", LINT + "members.json"], 0),
    ("lint_types", ["lint", LINT + "types.json"], 0),
    ("lint_wrong_types", ["lint", LINT + "wrong_types.json"], 0),
    ("lint_rules", ["lint", LINT + "rules.json"], 0),
    ("lint_pages", ["lint", LINT + "pages.json"], 0),
    ("lint_translations", ["lint", LINT + "translations"], 0),
    # A translation is unused only when every template was checked.
    ("lint_unused_string", ["lint", LINT + "shared_strings"], 0),
    ("lint_unused_string_named", ["lint", LINT + "shared_strings", "menu.json"], 0),
    ("lint_unused_string_single", ["lint", LINT + "shared_strings/menu.json"], 0),
    ("lint_broken_tables", ["lint", LINT + "broken_tables"], 1),
    ("lint_strict", ["lint", LINT + "trailing.json", "--strict"], 1),
    ("lint_flags", ["lint", LINT + "flags"], 0),
    ("lint_columns", ["lint", LINT + "columns.json"], 0),
    ("lint_focus", ["lint", LINT + "focus.json"], 0),
    ("lint_platform_reads", ["lint", LINT + "platform_reads"], 0),
    ("lint_versions", ["lint", LINT + "versions.json"], 0),
    ("lint_lenient_json", ["lint", LINT + "lenient.json"], 0),
    ("lint_strings_structure", ["lint", LINT + "strings_structure"], 0),
    ("lint_unclosed_string", ["lint", LINT + "unclosed_string"], 1),
    ("lint_json_findings", ["lint", LINT + "rules.json", "--json", "--strict"], 1),
    ("pages_sample", ["pages", "examples/bundle", "settings.json", "--app-version", "2.5.0"], 0),
    ("pages_below", ["pages", SAMPLE, "settings.json", "playback"], 0),
    ("pages_missing", ["pages", SAMPLE, "settings.json", "playback/subtitles/nowhere"], 1),
    ("usage_pages_bad_runtime_flag", ["pages", SAMPLE, "settings.json", "--runtime-flag", "Beta"], 2),
    ("matrix_versions", ["matrix", SAMPLE, "settings.json", "playback", "--max-depth", "0",
                         "--platforms", "UWP,tvOS", "--versions", "2.0,3.0"], 0),
    ("matrix_editions", ["matrix", SAMPLE, "parental.json", "--device", "Console",
                         "--editions", "Pro,Home", "--platforms", "UWP"], 0),
    ("matrix_flags", ["matrix", SAMPLE, "settings.json", "audio", "--platforms", "UWP,tvOS",
                      "--flags", "DialogueBoost"], 0),
    ("matrix_editions_flags", ["matrix", SAMPLE, "parental.json", "--device", "Console",
                               "--editions", "Pro,Home", "--platforms", "UWP",
                               "--flags", "DialogueBoost"], 0),
    ("matrix_json", ["matrix", SAMPLE, "parental.json", "--json", "--platforms", "UWP,iOS"], 0),
    ("matrix_refused", ["matrix", SAMPLE, "settings.json", "playback", "--memory-limit", "160k"], 1),
    ("diff_folders", ["diff", "tools/tests/fixtures/diff/before",
                      "tools/tests/fixtures/diff/after"], 1),
    ("diff_same", ["diff", SAMPLE, ZLIB], 0),
    ("render_root_tvos_de", ["render", SAMPLE, "settings.json", "--platform", "tvOS",
                             "--lang", "de", "--max-depth", "0"], 0),
    ("render_all_uwp", ["render", SAMPLE, "settings.json", "playback", "--all",
                        "--max-depth", "1"], 0),
    ("render_all_droid_version", ["render", SAMPLE, "settings.json", "playback", "--all",
                                  "--platform", "Droid", "--app-version", "2.5",
                                  "--max-depth", "0"], 0),
    ("render_runtime_flag_device", ["render", SAMPLE, "settings.json", "playback", "--all",
                                    "--device", "Console", "--runtime-flag", "SkipIntro=On",
                                    "--max-depth", "0", "--clean-empty", "false"], 0),
    ("render_global_flag", ["render", SAMPLE, "settings.json", "audio", "--flag",
                            "DialogueBoost", "--lang", "en-US"], 0),
    ("render_no_bundle_flags", ["render", SAMPLE, "settings.json", "network", "--all",
                                "--no-bundle-flags"], 0),
    ("render_edition", ["render", SAMPLE, "parental.json", "--all", "--device", "Console",
                        "--edition", "Pro", "--lang", "pt-BR"], 0),
    ("render_json", ["render", SAMPLE, "parental.json", "bedtime", "--json", "--lang", "de-AT"], 0),
    ("render_warnings", ["render", BROKEN, "warn.json"], 0),
    ("render_folder", ["render", "examples/bundle", "parental.json", "bedtime", "--lang", "de"], 0),
    ("render_template_syntax", ["render", "tools/tests/fixtures/syntax_template.json",
                                "syntax_template.json"], 1),
    ("render_all_traps", ["render", "tools/tests/fixtures/explain_traps.json",
                          "explain_traps.json", "--all", "--platform", "tvOS", "--app-version",
                          "3.9.0", "--flag", "NewMenu", "--runtime-flag", "Beta=Off"], 0),
    ("render_broken_tables", ["render", LINT + "broken_tables", "t.json"], 0),
    ("render_bad_page", ["render", SAMPLE, "settings.json", "nowhere"], 1),
    ("render_bad_template", ["render", SAMPLE, "none.json"], 1),
    ("render_refused", ["render", BROKEN, "bad.json"], 1),
    ("translate_regional", ["translate", SAMPLE, "bedtime", "--lang", "de-AT"], 0),
    ("translate_prefix", ["translate", SAMPLE, "behaviour", "--lang", "pt-BR"], 0),
    ("translate_fallback", ["translate", SAMPLE, "behaviour", "--lang", "fr"], 0),
    ("translate_missing", ["translate", SAMPLE, "no_such_key", "--lang", "de"], 1),
    ("render_bad_app_version", ["render", SAMPLE, "parental.json", "--app-version", "2.x",
                                "--max-depth", "0"], 0),
    ("tv_keys", ["tv", SAMPLE, "settings.json", "--platform", "tvOS",
                 "--keys", "down,Enter,nav_down,Escape,back,right,confirm"], 0),
    ("tv_json", ["tv", SAMPLE, "player_overlay.json", "--platform", "tvOS", "--json",
                 "--keys", "right,confirm"], 0),
    ("tv_androidtv", ["tv", SAMPLE, "settings.json", "display", "--platform", "tvOS",
                      "--family", "androidtv", "--keys", "DPAD_LEFT,20,DPAD_CENTER,BACK"], 0),
    ("tv_columns_cec", ["tv", SAMPLE, "player_overlay.json", "--columns", "2", "--rows", "2",
                        "--family", "cec", "--keys", "0x38,0x01,0x04"], 0),
    ("tv_bad_page", ["tv", SAMPLE, "settings.json", "nowhere", "--keys", "down"], 1),
    ("tv_open_speak", ["tv", SAMPLE, "settings.json", "--open", "audio/spatial_audio", "--speak",
                       "--lang", "de", "--keys", "up,back,back"], 0),
    ("tv_open_missing", ["tv", SAMPLE, "settings.json", "--open", "audio/nowhere"], 2),
    ("tv_rtl_grid", ["tv", SAMPLE, "player_overlay.json", "--dir", "rtl", "--platform", "tvOS",
                     "--keys", "right,left,left"], 0),
    ("search_all", ["search", SAMPLE, "AUDIO"], 0),
    ("search_folded_de", ["search", SAMPLE, "untertitel", "--lang", "de"], 0),
    ("search_template_json", ["search", SAMPLE, "audio", "--template", "player_overlay.json",
                              "--json"], 0),
    ("search_none", ["search", SAMPLE, "zzzz"], 1),
    ("search_bad_template", ["search", SAMPLE, "audio", "--template", "none.json"], 1),
    ("memory_limit_enough", ["ls", ZLIB, "--memory-limit", "64M"], 0),
    ("memory_limit_refuses", ["render", SAMPLE, "settings.json", "--memory-limit", "4k"], 1),
    ("usage_bad_memory_limit", ["tv", SAMPLE, "settings.json", "--memory-limit", "2T"], 2),
]

SUBCOMMANDS = ["ls", "lint", "render", "translate", "tv", "pack", "unpack", "preview", "pages", "matrix", "diff", "search"]


def golden_cases(opts, checks):
    for name, args, code in CASES:
        proc = run(opts.qorel, args)
        check_golden(opts, checks, name, os.path.join(GOLDEN, name + ".txt"),
                     transcript(args, proc), proc.returncode == code, f"expected exit {code}\n")


def help_everywhere(opts, checks):
    for sub in SUBCOMMANDS:
        proc = run(opts.qorel, [sub, "--help"])
        checks.check(f"help_{sub}", proc.returncode == 0 and
                     f"Usage: qorel {sub} " in proc.stdout.decode(), proc.stdout.decode())


def json_outputs_parse(opts, checks):
    """The --json outputs are JSON documents (one per line for tv)."""
    render = run(opts.qorel, ["render", SAMPLE, "settings.json", "--json"])
    nodes = json.loads(render.stdout)
    checks.check("render_json_nodes", nodes[0]["kind"] == "section" and
                 any(n.get("key") == "playback" and n.get("has_group") for n in nodes))
    lint = json.loads(run(opts.qorel, ["lint", BROKEN, "--json"]).stdout)
    checks.check("lint_json_counts", lint["refused"] == 1 and lint["checked"] == 3 and
                 lint["warnings"] == 5, json.dumps(lint))
    tv = run(opts.qorel, ["tv", SAMPLE, "settings.json", "--json", "--keys", "down"])
    states = [json.loads(line) for line in tv.stdout.decode().splitlines()]
    checks.check("tv_json_lines", len(states) == 2 and states[1]["result"] == 0 and
                 states[1]["focus"]["current"] != states[0]["focus"]["current"])


def progress_only_on_terminal(opts, checks):
    """lint draws progress on stderr when it is a terminal, and nothing else."""
    master, slave = pty.openpty()
    proc = subprocess.run([opts.qorel, "lint", SAMPLE], stdout=subprocess.PIPE,
                          stderr=slave, timeout=60)
    os.close(slave)
    shown = os.read(master, 65536).decode(errors="replace")
    os.close(master)
    checks.check("lint_progress_on_terminal",
                 proc.returncode == 0 and "lint 1/4 ffqo.json" in shown, repr(shown))
    quiet = run(opts.qorel, ["lint", SAMPLE])
    checks.check("lint_quiet_off_terminal", quiet.stderr == b"", quiet.stderr.decode())


# Rules that no input of this build can draw: the tool's own library always
# gives the schema.
UNREPORTABLE = {"no-schema"}


def every_finding_has_a_hint(opts, checks):
    """Each finding on every lint fixture says what to do, and the fixtures
    draw every rule of --list-rules."""
    with tempfile.TemporaryDirectory() as tmp:
        # What no fixture holds: a zero byte, and nesting past the parser's depth.
        with open(os.path.join(tmp, "zero.json"), "wb") as f:
            f.write(b'{"Key": "a\0b", "Settings": []}')
        with open(os.path.join(tmp, "deep.json"), "w") as f:
            f.write('{"Settings":[{"Items":[{"Group":' * 100 + "{}" + "}]}]}" * 100)
        runs = [[BROKEN], [BROKEN, "missing.json"], [SAMPLE], [tmp]] + [
            [LINT + name] for name in sorted(os.listdir(LINT))]
        bare, seen = [], set()
        for args in runs:
            report = json.loads(run(opts.qorel, ["lint", "--json"] + args).stdout)
            seen |= {f["id"] for f in report["findings"]}
            bare += [f"{args[0]}: {f['id']}" for f in report["findings"] if not f.get("hint")]
    checks.check("lint_hints", not bare, "\n".join(bare))
    listed = {rule[0] for rule in listed_rules(opts.qorel)}
    checks.check("lint_hints cover every rule", listed - UNREPORTABLE <= seen,
                 f"drawn by no fixture: {sorted(listed - UNREPORTABLE - seen)}")


def documented_findings_exist(checks):
    """Every finding id that the template reference names is one lint reports
    on some fixture."""
    with open("docs/TEMPLATES.md", encoding="utf-8") as f:
        rows = [line for line in f if line.startswith("|") and line.rstrip().endswith("` |")]
    ids = {cell.strip().strip("`") for row in rows for cell in row.rstrip(" |\n").split("|")[-1:]
           if re.fullmatch(r"\s*`[a-z]+(-[a-z]+)+`\s*", cell)}
    produced = reported_ids(GOLDEN)
    checks.check("documented_findings_exist", ids and ids <= produced,
                 f"documented but never reported: {sorted(ids - produced)}")


def deep_nesting(opts, checks):
    """A template nested far past what the parser reads: lint and pages walk
    it without running out of stack and stop where the parser stops."""
    levels = 3000
    text = "".join('{"Key":"g%d","Settings":[{"Key":"s","Items":[{"Key":"i%d","Group":' % (i, i)
                   for i in range(levels)) + "{}" + "}]}]}" * levels
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "deep.json")
        with open(path, "w") as f:
            f.write(text)
        lint = run(opts.qorel, ["lint", path])
        checks.check("deep_lint", lint.returncode == 0 and
                     b"nesting deeper than 256 levels" in lint.stdout, lint.stdout.decode()[-500:])
        pages = run(opts.qorel, ["pages", path, "deep.json"])
        checks.check("deep_pages", pages.returncode == 0 and b"86 pages" in pages.stdout,
                     pages.stdout.decode()[-300:])


def main():
    opts = arguments(__doc__)
    checks = Checks()
    golden_cases(opts, checks)
    help_everywhere(opts, checks)
    json_outputs_parse(opts, checks)
    progress_only_on_terminal(opts, checks)
    deep_nesting(opts, checks)
    documented_findings_exist(checks)
    every_finding_has_a_hint(opts, checks)
    checks.finish()


if __name__ == "__main__":
    main()
