#!/usr/bin/env python3
"""qorel lsp at the protocol level, as any client would drive it: framing
and JSON-RPC errors, the shutdown handshake, positions in UTF-16 code units,
full and ranged changes, quick fixes, unsaved texts of one file seen by the
others of its folder, and places inside the escaped entries of a bundle."""

import json
import os
import select
import shutil
import subprocess
import tempfile
import urllib.parse

from support import Checks, arguments


class Client:
    def __init__(self, qorel, *args):
        self.proc = subprocess.Popen([qorel, "lsp", *args], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE)
        self.buffer = b""
        self.next_id = 0

    def raw(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def send(self, message):
        body = json.dumps(dict(message, jsonrpc="2.0")).encode()
        self.raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def notify(self, method, params):
        self.send({"method": method, "params": params})

    def request(self, method, params=None):
        self.next_id += 1
        self.send({"id": self.next_id, "method": method, "params": params or {}})
        return self.next_id

    def _fill(self, timeout):
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        chunk = os.read(self.proc.stdout.fileno(), 65536) if ready else b""
        if not chunk:
            raise TimeoutError("no answer from the server")
        self.buffer += chunk

    def receive(self, timeout=30):
        while b"\r\n\r\n" not in self.buffer:
            self._fill(timeout)
        head, rest = self.buffer.split(b"\r\n\r\n", 1)
        length = int(head.split(b":")[1])
        while len(rest) < length:
            self.buffer = head + b"\r\n\r\n" + rest
            self._fill(timeout)
            head, rest = self.buffer.split(b"\r\n\r\n", 1)
        self.buffer = rest[length:]
        return json.loads(rest[:length])

    def call(self, method, params=None):
        return self.receive_id(self.request(method, params))

    def receive_id(self, wanted):
        while True:
            m = self.receive()
            if m.get("id") == wanted:
                return m

    def diagnostics(self, uri):
        while True:
            m = self.receive()
            if m.get("method") == "textDocument/publishDiagnostics" and m["params"]["uri"] == uri:
                return m["params"]["diagnostics"]

    def finish(self, handshake=True):
        if handshake:
            self.call("shutdown")
        self.notify("exit", {})
        self.proc.stdin.close()
        return self.proc.wait(timeout=30)


def uri_of(path):
    return "file://" + urllib.parse.quote(path)


def opened(client, path, text):
    client.notify("textDocument/didOpen", {"textDocument": {
        "uri": uri_of(path), "languageId": "json", "version": 1, "text": text}})
    return client.diagnostics(uri_of(path))


def codes(diagnostics):
    return [(d["code"], d["range"]["start"]["line"], d["range"]["start"]["character"])
            for d in diagnostics]


def protocol_errors(opts, checks):
    c = Client(opts.qorel)
    early = c.call("textDocument/hover", {})
    checks.check("before_initialize", early.get("error", {}).get("code") == -32002, str(early))
    init = c.call("initialize", {"capabilities": {}})
    caps = init["result"]["capabilities"]
    checks.check("capabilities", caps["textDocumentSync"]["change"] == 1 and caps["hoverProvider"]
                 and caps["definitionProvider"] and "completionProvider" in caps, str(caps))
    c.notify("initialized", {})
    c.notify("$/somethingNew", {})  # unknown notifications get no answer
    unknown = c.call("workspace/somethingNew", {})
    checks.check("unknown_method", unknown.get("error", {}).get("code") == -32601, str(unknown))
    c.raw(b"Content-Type: x\r\n\r\n")
    no_length = c.receive()
    checks.check("no_length", no_length.get("error", {}).get("code") == -32700
                 and no_length.get("id") is None, str(no_length))
    c.raw(b"Content-Length: 5\r\n\r\n{oops")
    not_json = c.receive()
    checks.check("not_json", not_json.get("error", {}).get("code") == -32700, str(not_json))
    c.send({"id": "a\"b", "method": "shutdown"})
    string_id = c.receive_id("a\"b")
    checks.check("string_id", string_id == {"jsonrpc": "2.0", "id": "a\"b", "result": None},
                 str(string_id))
    c.notify("exit", {})
    checks.check("exit_after_shutdown", c.proc.wait(timeout=30) == 0)

    # --stdio, which editor clients tend to pass, changes nothing.
    for name, handshake in (("exit_without_shutdown", False), ("end_of_input", None)):
        c = Client(opts.qorel, "--stdio")
        c.call("initialize", {})
        if handshake is None:
            c.proc.stdin.close()
            rc = c.proc.wait(timeout=30)
        else:
            rc = c.finish(handshake)
        checks.check(name, rc == 1, f"exit {rc}")


def documents(opts, checks, folder):
    c = Client(opts.qorel)
    c.call("initialize", {})
    page = os.path.join(folder, "page.json")
    page_uri = uri_of(page)
    checks.check("clean", opened(c, page, open(page, encoding="utf-8").read()) == [])

    # An astral character counts two UTF-16 units before the finding.
    line = '{ "DisplayName": "\U0001F600 x", "Settigns": [] }'
    c.notify("textDocument/didChange", {"textDocument": {"uri": page_uri, "version": 2},
                                        "contentChanges": [{"text": line}]})
    at = len(line[:line.index('"Settigns"')].encode("utf-16-le")) // 2
    found = c.diagnostics(page_uri)
    checks.check("utf16_column", codes(found) == [("unknown-member", 0, at)], str(found))
    checks.check("utf16_range_end", found and found[0]["range"]["end"]["character"] == at + 10,
                 str(found))

    # A ranged change mends the member.
    start = {"line": 0, "character": at + 1}
    c.notify("textDocument/didChange", {"textDocument": {"uri": page_uri, "version": 3},
                                        "contentChanges": [{"range": {
                                            "start": start,
                                            "end": {"line": 0, "character": at + 9}},
                                            "text": "Settings"}]})
    checks.check("ranged_change", c.diagnostics(page_uri) == [])
    hover = c.call("textDocument/hover", {"textDocument": {"uri": page_uri}, "position": start})
    checks.check("hover_after_change", hover["result"]["contents"]["value"].startswith(
        "`Settings` (Group, list of Setting): "), str(hover))

    # Quick fixes carry lint's edits; a range without a finding has none.
    line = '{ "Settings": [ { "Items": [ { "Extension": { "tvOS": { "Enabled": false } } } ] } ] }'
    c.notify("textDocument/didChange", {"textDocument": {"uri": page_uri, "version": 4},
                                        "contentChanges": [{"text": line}]})
    c.diagnostics(page_uri)
    at = line.index("false")
    for name, start, end, want in (
            ("code_action", at + 2, at + 2, [("Replace `false` with `\"False\"`",
                                              [(0, at, 0, at + 5, '"False"')])]),
            ("code_action_none", 0, 3, [])):
        answer = c.call("textDocument/codeAction", {
            "textDocument": {"uri": page_uri}, "context": {"diagnostics": []},
            "range": {"start": {"line": 0, "character": start},
                      "end": {"line": 0, "character": end}}})
        got = [(a["title"], [(e["range"]["start"]["line"], e["range"]["start"]["character"],
                              e["range"]["end"]["line"], e["range"]["end"]["character"],
                              e["newText"]) for e in a["edit"]["changes"][page_uri]])
               for a in answer["result"]]
        checks.check(name, got == want, str(answer))

    # strings.json unsaved: its checks see the folder's templates, and the
    # template's hover sees its new text.
    c.notify("textDocument/didChange", {"textDocument": {"uri": page_uri, "version": 5},
                                        "contentChanges": [{"text": open(page).read()}]})
    c.diagnostics(page_uri)
    strings = os.path.join(folder, "strings.json")
    text = ('{ "en": { "page": "Page", "general": "General", "autoplay": "Autoplay" },\n'
            '  "de": { "page": "Seite", "general": "Allgemein" } }')
    found = opened(c, strings, text)
    checks.check("strings_findings", [d["code"] for d in found] == ["missing-translation"],
                 str(found))
    text_line = open(page).read().split("\n")
    row = next(i for i, l in enumerate(text_line) if '"Key": "autoplay"' in l)
    hover = c.call("textDocument/hover", {"textDocument": {"uri": page_uri}, "position": {
        "line": row, "character": text_line[row].index('"autoplay"') + 2}})
    checks.check("unsaved_translation", hover["result"]["contents"]["value"] ==
                 "`autoplay` in strings.json:\n\n- en: Autoplay", str(hover))

    c.notify("textDocument/didClose", {"textDocument": {"uri": uri_of(strings)}})
    checks.check("closed", c.diagnostics(uri_of(strings)) == [])
    other = c.call("textDocument/hover", {"textDocument": {"uri": "untitled:x"},
                                          "position": {"line": 0, "character": 0}})
    checks.check("unknown_document", other.get("result", 1) is None, str(other))
    checks.check("shutdown", c.finish() == 0)


def utf16_position(text, index):
    line_start = text.rfind("\n", 0, index) + 1
    return {"line": text.count("\n", 0, index),
            "character": len(text[line_start:index].encode("utf-16-le")) // 2}


def spanned(text, r):
    """The part of `text` an LSP range covers."""
    lines = text.split("\n")

    def index(p):
        line = lines[p["line"]].encode("utf-16-le")[:2 * p["character"]].decode("utf-16-le")
        return sum(len(l) + 1 for l in lines[:p["line"]]) + len(line)
    return text[index(r["start"]):index(r["end"])]


def bundles(opts, checks, folder):
    """A bundle file's entries are JSON strings: places inside them count the
    escapes as written, and edits come escaped."""
    page = {"Settings": [{"Key": "general", "Itmes": [], "Items": [{
        "Key": "autoplay", "DisplayName": "\"A\" \u00e4 \U0001F600",
        "Extension": {"iOS": {"Enabled": "true"}}}]}]}
    strings = {"en": {"autoplay": "Autoplay"}, "de": {"autoplay": "Automatisch"}}
    text = json.dumps({"page.json": json.dumps(page, indent=1),
                       "strings.json": json.dumps(strings)}, indent=1)
    path = os.path.join(folder, "app.bundle.json")
    uri = uri_of(path)
    c = Client(opts.qorel)
    c.call("initialize", {})
    found = opened(c, path, text)
    checks.check("bundle_diagnostics",
                 sorted((d["code"], spanned(text, d["range"])) for d in found) ==
                 [("empty-page", "{"), ("lowercase-true", '\\"Enabled\\"'),
                  ("unknown-member", '\\"Itmes\\"')], str(found))

    def ask(method, needle, ahead, **extra):
        at = utf16_position(text, text.index(needle) + ahead)
        params = {"textDocument": {"uri": uri}, "position": at}
        if extra:
            params = dict(params, range={"start": at, "end": at}, **extra)
        return c.call(method, params)["result"]

    defs = ask("textDocument/definition", 'autoplay\\"', 1)
    checks.check("bundle_definition", [(d["uri"], spanned(text, d["range"])) for d in defs] ==
                 [(uri, '\\"autoplay\\"')] * 2, str(defs))
    hover = ask("textDocument/hover", 'autoplay\\"', 1)
    checks.check("bundle_hover", hover["contents"]["value"].endswith(
        "- en: Autoplay\n- de: Automatisch"), str(hover))
    items = ask("textDocument/completion", "Itmes", 2)
    edit = items[0]["textEdit"] if items else {}
    checks.check("bundle_completion", spanned(text, edit["range"]) == "Itmes"
                 and edit["newText"] == "DefaultValue", str(items[:1]))
    actions = ask("textDocument/codeAction", '\\"true', 3, context={"diagnostics": []})
    edits = actions[0]["edit"]["changes"][uri] if actions else []
    checks.check("bundle_fix", [(spanned(text, e["range"]), e["newText"]) for e in edits] ==
                 [('\\"true\\"', '\\"True\\"')], str(actions))
    c.finish()


# Which member leads from a kind to another, to reach every kind from the root.
NESTED = {"Group": ("Settings", "Setting", True), "Setting": ("Items", "Item", True),
          "Item": ("Extension", "Extension", False), "Extension": ("iOS", "PlatformExtension", False)}
OTHERS = {"Item": [("AdvanceMenu", "AdvanceMenu"), ("PlaceHolder", "Text")]}


def reference_rows():
    """Kind -> member -> (type, meaning) from the tables of docs/TEMPLATES.md."""
    rows, kind = {}, None
    with open("docs/TEMPLATES.md", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                kind = line[4:].strip() if line.startswith("### ") else None
            elif kind and line.startswith("| `"):
                cells = [c.strip() for c in line.strip().strip("|").split(" | ")]
                if len(cells) == 3:  # a member table: Member, Type, Meaning
                    rows.setdefault(kind, {})[cells[0].strip("`")] = (cells[1], cells[2])
    return rows


def every_member(opts, checks, folder):
    """Hover on every member of every kind gives its row of the reference."""
    schema = json.loads(subprocess.run([opts.qorel, "schema"], capture_output=True).stdout)
    lines, places = [], []

    def write(kind, indent):
        members = list(schema["$defs"][kind]["properties"])
        for i, name in enumerate(members):
            places.append((len(lines), indent + 1, kind, name))
            comma = "," if i + 1 < len(members) else ""
            child = dict(OTHERS.get(kind, [])).get(name)
            if kind in NESTED and NESTED[kind][0] == name:
                child = NESTED[kind][1]
            if child is None:
                lines.append(f'{" " * indent}"{name}": null{comma}')
                continue
            in_list = kind in NESTED and NESTED[kind][0] == name and NESTED[kind][2]
            lines.append(f'{" " * indent}"{name}": {"[{" if in_list else "{"}')
            write(child, indent + 2)
            lines.append(f'{" " * indent}{"}]" if in_list else "}"}{comma}')

    lines.append("{")
    write("Group", 2)
    lines.append("}")
    path = os.path.join(folder, "all.json")
    c = Client(opts.qorel)
    c.call("initialize", {})
    opened(c, path, "\n".join(lines) + "\n")
    rows = reference_rows()
    wrong = []
    for line, character, kind, name in places:
        hover = c.call("textDocument/hover", {"textDocument": {"uri": uri_of(path)},
                                              "position": {"line": line, "character": character}})
        type_, meaning = rows[kind][name]
        want = f"`{name}` ({kind}, {type_}): {meaning}"
        got = (hover.get("result") or {}).get("contents", {}).get("value")
        if got != want:
            wrong.append(f"{kind}.{name}: {got!r}, not {want!r}")
    kinds = {k for k, d in schema["$defs"].items() if d.get("properties")}
    checks.check("hover_every_member", not wrong and {p[2] for p in places} == kinds,
                 "\n".join(wrong))
    c.finish()


def main():
    opts = arguments(__doc__)
    checks = Checks()
    protocol_errors(opts, checks)
    with tempfile.TemporaryDirectory() as tmp:
        folder = os.path.join(tmp, "a folder")  # a blank in the URI
        shutil.copytree("tools/tests/fixtures/lsp", folder)
        documents(opts, checks, folder)
        bundles(opts, checks, folder)
        every_member(opts, checks, folder)
    checks.finish()


if __name__ == "__main__":
    main()
