#!/usr/bin/env python3
"""qorel lsp with a real editor: headless Neovim's built-in LSP client, set up
by the README's own configuration, opens a template folder, the author misspells a member, and the editor gets the lint
finding at that place, the member names, translation keys and flag names to
complete, the member reference and a key's translations on hover, the
entries of strings.json and ffqo.json as definitions, and a quick fix that
mends the file."""

import json
import os
import shutil
import subprocess
import tempfile

from support import Checks, arguments, need


def readme_config():
    """The Lua block of the README's Editor section."""
    with open("README.md", encoding="utf-8") as f:
        readme = f.read()
    section = readme[readme.index("\n## Editor\n"):]
    start = section.index("```lua\n") + len("```lua\n")
    return section[start:section.index("```\n", start)]


def main():
    opts = arguments(__doc__)
    nvim = need("nvim")
    checks = Checks()
    with tempfile.TemporaryDirectory() as tmp:
        folder = os.path.join(tmp, "templates")
        shutil.copytree("tools/tests/fixtures/lsp", folder)
        result = os.path.join(tmp, "result.json")
        init = os.path.join(tmp, "init.lua")
        with open(init, "w", encoding="utf-8") as f:
            f.write(readme_config())
        # The configuration starts `qorel` from PATH, as for an installed tool.
        path = os.path.dirname(opts.qorel) + os.pathsep + os.environ.get("PATH", "")
        env = dict(os.environ, PATH=path, FOLDER=folder, RESULT=result,
                   XDG_STATE_HOME=tmp, XDG_DATA_HOME=tmp, XDG_CONFIG_HOME=tmp)
        proc = subprocess.run([nvim, "--headless", "--clean", "-c", "luafile " + init,
                               "-c", "luafile tools/tests/lsp_nvim.lua"],
                              env=env, capture_output=True, timeout=120, text=True)
        if not os.path.exists(result):
            print(proc.stdout, proc.stderr)
            checks.check("nvim_ran", False, f"exit {proc.returncode}")
            checks.finish()
        with open(result, encoding="utf-8") as f:
            seen = json.load(f)
        with open(os.path.join(folder, "page.json"), encoding="utf-8") as f:
            on_disk = f.read()

    checks.check("log", seen.get("log") == [], "\n".join(seen.get("log", [])))
    checks.check("opened_clean", seen.get("opened") == [], str(seen.get("opened")))
    typed = seen.get("typed") or []
    checks.check("typed_line", seen.get("line") == '      "Itmes": [', str(seen.get("line")))
    checks.check("unsaved", '"Items"' in on_disk, "the server must not write the file")
    want = {"line": 5, "character": 6}
    checks.check("diagnostic",
                 [(d["code"], d["severity"], d["range"]["start"], d["source"]) for d in typed]
                 == [("unknown-member", 2, want, "qorel")], json.dumps(typed))
    checks.check("diagnostic_text", typed and typed[0]["message"] ==
                 "`Itmes` is not a member of a setting; it is ignored\ndid you mean `Items`?",
                 json.dumps(typed))
    checks.check("member_completion", seen.get("member_completion") ==
                 ["DefaultValue", "Key", "DisplayName", "Items", "Extension"],
                 str(seen.get("member_completion")))
    checks.check("key_completion", seen.get("key_completion") == ["page", "general", "autoplay"],
                 str(seen.get("key_completion")))
    checks.check("flag_completion", seen.get("flag_completion") == ["NewMenu", "KidsProfiles"],
                 str(seen.get("flag_completion")))
    checks.check("member_hover", seen.get("member_hover") ==
                 "`DisplayName` (Item, scalar): the text when `Key` has no translation",
                 str(seen.get("member_hover")))
    checks.check("key_hover", seen.get("key_hover") ==
                 "`autoplay` in strings.json:\n\n- en: Autoplay next episode\n"
                 "- de: Nächste Folge abspielen", str(seen.get("key_hover")))
    checks.check("key_definition", seen.get("key_definition") ==
                 [{"file": "strings.json", "line": 1}, {"file": "strings.json", "line": 2}],
                 str(seen.get("key_definition")))
    checks.check("flag_definition", seen.get("flag_definition") ==
                 [{"file": "ffqo.json", "line": 2}], str(seen.get("flag_definition")))
    checks.check("code_actions", seen.get("actions") == ["Replace `Itmes` with `Items`"],
                 str(seen.get("actions")))
    checks.check("fixed_clean", seen.get("fixed") == [], str(seen.get("fixed")))
    with open("tools/tests/fixtures/lsp/page.json", encoding="utf-8") as f:
        checks.check("fixed_text", seen.get("fixed_text") == f.read(), str(seen.get("fixed_text")))
    checks.finish()


if __name__ == "__main__":
    main()
