#!/usr/bin/env python3
"""docs/TEMPLATES.md against the library: each object kind's member table
names exactly the members of that kind in the schema, every schema member
appears in the reference, and the annotated example parses without a warning,
validates, and hides what the text says it hides.

usage: templates_doc_test.py LIBQOREL.so SOURCE_DIR
"""
import ctypes
import json
import pathlib
import re
import sys

import jsonschema

NAME = re.compile(r"^\| `([A-Za-z]+)` \|")


def member_tables(text):
    """Kind heading (### Name) -> member names in the table under it."""
    tables, kind = {}, None
    for line in text.splitlines():
        if line.startswith("### "):
            kind = line[4:].strip()
        elif line.startswith("## "):
            kind = None
        elif kind and line.startswith("| Member |"):
            tables[kind] = []
        elif kind in tables:
            m = NAME.match(line)
            if m:
                tables[kind].append(m.group(1))
    return tables


def schema_members(schema):
    return {kind: list(d.get("properties", {})) for kind, d in schema["$defs"].items()
            if d.get("properties")}


def all_names(schema):
    """Every member name anywhere in a schema document."""
    out, stack = set(), [schema]
    while stack:
        node = stack.pop()
        if isinstance(node, dict):
            out |= set(node.get("properties", {}))
            stack += list(node.values())
        elif isinstance(node, list):
            stack += node
    return out


def example(text):
    block = text.split("## A complete example", 1)[1].split("```jsonc\n", 1)[1]
    source = block.split("```", 1)[0]
    plain = "\n".join(l for l in source.splitlines() if not l.strip().startswith("//"))
    return source, json.loads(plain)


def main():
    lib = ctypes.CDLL(sys.argv[1])
    for f in ("qorel_schema_json", "qorel_hidden_field", "qorel_warning", "qorel_last_error"):
        getattr(lib, f).restype = ctypes.c_char_p
    lib.qorel_schema_json.argtypes = [ctypes.c_char_p]
    lib.qorel_hidden_field.argtypes = [ctypes.c_int, ctypes.c_char_p]
    doc = (pathlib.Path(sys.argv[2]) / "docs" / "TEMPLATES.md").read_text()
    failures = []

    schemas = {w: json.loads(lib.qorel_schema_json(w.encode())) for w in ("template", "strings",
                                                                         "ffqo")}
    tables = member_tables(doc)
    for kind, names in schema_members(schemas["template"]).items():
        if kind not in tables:
            failures.append(f"no member table for {kind}")
        elif tables[kind] != names:
            failures.append(f"{kind}: the reference lists {tables[kind]}, the schema {names}")
    for kind in tables:
        if kind not in schemas["template"]["$defs"]:
            failures.append(f"member table for {kind}, which the schema does not have")
    for which, schema in schemas.items():
        for name in sorted(all_names(schema)):
            if f"`{name}`" not in doc:
                failures.append(f"{which} member {name} is not in the reference")

    source, parsed = example(doc)
    for e in jsonschema.Draft202012Validator(schemas["template"]).iter_errors(parsed):
        failures.append(f"example: {list(e.absolute_path)}: {e.message}")
    lib.qorel_add_template(b"example.json", source.encode())
    lib.qorel_set_platform(b"tvOS")
    lib.qorel_set_app_version(b"2.3")
    lib.qorel_set_explain(1)
    if lib.qorel_render(b"example.json", b"") != 0:
        failures.append(f"example does not render: {lib.qorel_last_error()}")
    for i in range(lib.qorel_warning_count()):
        failures.append(f"example warning: {lib.qorel_warning(i)}")
    flat = " ".join(doc.split())
    for i in range(lib.qorel_hidden_count()):
        said = f'"{lib.qorel_hidden_field(i, b"text").decode()}"'
        reason = f'`hidden: {lib.qorel_hidden_field(i, b"reason").decode()}`'
        if said not in flat or reason not in flat:
            failures.append(f"the example's text does not say that {said} is {reason}")
    if lib.qorel_hidden_count() != 2:
        failures.append(f"the example hides {lib.qorel_hidden_count()} items on tvOS 2.3, not 2")

    for f in failures:
        print("FAIL:", f)
    print(f"{len(tables)} member tables, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
