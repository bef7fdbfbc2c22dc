#!/usr/bin/env python3
"""The library's JSON Schemas, checked with a real validator: every sample
entry validates, and each broken fragment fails at the member it breaks, as
the validator reports it (not beneath a failed anyOf at a parent).

usage: schema_test.py LIBQOREL.so SOURCE_DIR
"""
import ctypes
import json
import pathlib
import sys
from importlib import metadata

import jsonschema

# (schema, document, path of the expected failure)
BROKEN = [
    ("template", {"Settings": {}}, ["Settings"]),
    ("template", {"Itmes": []}, ["Itmes"]),
    ("template", {"Settings": [{"Itmes": []}]}, ["Settings", 0, "Itmes"]),
    ("template", {"Settings": [{"Items": [{"Key": {"a": 1}}]}]},
     ["Settings", 0, "Items", 0, "Key"]),
    ("template", {"Settings": [{"Items": [{"Extention": {}}]}]},
     ["Settings", 0, "Items", 0, "Extention"]),
    ("template", {"Settings": [{"Items": ["abc"]}]}, ["Settings", 0, "Items", 0]),
    ("template", {"Settings": [{"Items": [{"Extension": {"AndroidTV": {"Enabled": "False"}}}]}]},
     ["Settings", 0, "Items", 0, "Extension", "AndroidTV"]),
    ("template", {"Settings": [{"Items": [{"Extension": {"tvOS": {"MinVersion": [2, 4]}}}]}]},
     ["Settings", 0, "Items", 0, "Extension", "tvOS", "MinVersion"]),
    ("template", {"Settings": [{"Items": [{"Extension": {"tvOS": {"Icon": {}}}}]}]},
     ["Settings", 0, "Items", 0, "Extension", "tvOS", "Icon"]),
    ("template", {"Settings": [{"Items": [{"Group": {"Settings": 5}}]}]},
     ["Settings", 0, "Items", 0, "Group", "Settings"]),
    ("template", {"Settings": [{"Items": [{"Values": [{"Key": "a"}, 7]}]}]},
     ["Settings", 0, "Items", 0, "Values", 1]),
    ("template", {"RuntimeFlags": {"Beta": ["On"]}}, ["RuntimeFlags", "Beta"]),
    ("template", {"$type": "x"}, ["$type"]),
    ("template", [], []),
    ("template", None, []),
    ("strings", {"en": {"a": True}}, ["en", "a"]),
    ("strings", {"en": ["a"]}, ["en"]),
    ("strings", [], []),
    ("ffqo", {"Settings": [{"Key": "A", "DefaultValue": {}}]}, ["Settings", 0, "DefaultValue"]),
    ("ffqo", {"Settings": {"Key": "A"}}, ["Settings"]),
    ("template", {"$schema": 5}, ["$schema"]),
    ("template", {"Settings": [{"$schema": "x.json"}]}, ["Settings", 0, "$schema"]),
    ("template", {"Settings": [{"Items": [{"Group": {"Settings": [{"Itmes": []}]}}]}]},
     ["Settings", 0, "Items", 0, "Group", "Settings", 0, "Itmes"]),
] + [
    # Texts the engine reads, but not as the author meant.
    ("template", {"Settings": [{"Items": [{"Extension": {"iOS": {member: value}}}]}]},
     ["Settings", 0, "Items", 0, "Extension", "iOS", member])
    for member, value in [("Enabled", "true"), ("Enabled", True), ("Enabled", "yes"),
                          ("Enabled", ""), ("MaxVersion", "1"), ("MaxVersion", "1.2.3.4.5"),
                          ("MinVersion", "2.x"), ("MinVersion", "1..2"), ("MinVersion", "1.2."),
                          ("MinVersion", "2147483648.0"), ("MinVersion", "1.-1"),
                          ("MinVersion", "+ 5.1"), ("MinVersion", "5 6.1"), ("MaxVersion", 2.5),
                          ("SuggestColumnCount", 0), ("SuggestColumnCount", 33),
                          ("SuggestColumnCount", "33"), ("SuggestColumnCount", "3abc"),
                          ("SuggestColumnCount", "0x21"), ("SuggestColumnCount", ""),
                          ("SuggestColumnCount", True)]
]

# Fragments that the engine reads as intended, so the schema must take them.
ACCEPTED = [
    ("template", {"settings": [{"ITEMS": [{"key": "a", "extension": {"TVOS": {"enabled": "False"}}}]}]}),
    ("template", {"Settings": [None, "", {"Items": [None, "", {"Key": 5, "DefaultValue": True}]}]}),
    ("template", {"Settings": [{"Items": [{"Extension": {"FeatureFlag": "Beta:On",
                                                          "iOS": {"Custom": "kept"}}}]}]}),
    ("template", {"RuntimeSettings": {"$odd": "1", "min": 0.5}, "Extension": None}),
    ("strings", {"en": {"a": "A", "n": 5}, "pt-BR": {}}),
    ("ffqo", {"Key": "ffqo", "settings": [{"Key": "A", "DefaultValue": " TRUE "}, None]}),
    ("template", {"$schema": "https://example.invalid/qorel-template.json", "Key": "root",
                  "Settings": [{"Items": [{"Group": {"$schema": "x.json"}}]}]}),
] + [
    ("template", {"Settings": [{"Items": [{"Extension": {"tvOS": {member: value}}}]}]})
    for member, value in [("Enabled", "True"), ("Enabled", "False"), ("Enabled", None),
                          ("MinVersion", "1.2"), ("MinVersion", " 1 . 2\t"),
                          ("MinVersion", "+1.-0"), ("MinVersion", "2147483647.0"),
                          ("MaxVersion", "01.2.3.4"), ("MaxVersion", ""), ("MaxVersion", None),
                          ("SuggestColumnCount", 1), ("SuggestColumnCount", 32),
                          ("SuggestColumnCount", "4"), ("SuggestColumnCount", "0x10"),
                          ("SuggestColumnCount", None)]
]


def main():
    lib = ctypes.CDLL(sys.argv[1])
    lib.qorel_schema_json.restype = ctypes.c_char_p
    lib.qorel_schema_json.argtypes = [ctypes.c_char_p]
    root = pathlib.Path(sys.argv[2])
    failures = []
    schemas = {}
    for which in ("template", "strings", "ffqo"):
        text = lib.qorel_schema_json(which.encode())
        schema = json.loads(text)
        jsonschema.Draft202012Validator.check_schema(schema)
        schemas[which] = jsonschema.Draft202012Validator(schema)
    lib.qorel_last_error.restype = ctypes.c_char_p
    for name in (b"Template", None):
        if lib.qorel_schema_json(name) is not None:
            failures.append(f"the schema name {name} gave a text")
        if not lib.qorel_last_error().startswith(b"unknown schema '"):
            failures.append(f"the schema name {name} left the error {lib.qorel_last_error()}")

    bundle = root / "examples" / "bundle"
    for path in sorted(bundle.glob("*.json")):
        kinds = {"strings.json": ["strings"], "ffqo.json": ["ffqo", "template"]}
        for which in kinds.get(path.name, ["template"]):
            errors = list(schemas[which].iter_errors(json.loads(path.read_text())))
            for e in errors:
                failures.append(f"{path.name} ({which}): {list(e.absolute_path)}: {e.message}")

    for which, doc in ACCEPTED:
        for e in schemas[which].iter_errors(doc):
            failures.append(f"{which} {json.dumps(doc)} refused at {list(e.absolute_path)}")

    for which, doc, want in BROKEN:
        errors = list(schemas[which].iter_errors(doc))
        if not errors:
            failures.append(f"{which} {json.dumps(doc)} validated")
            continue
        # Where the validator itself says it fails (what an editor marks),
        # not dug out of a failed anyOf.
        got = max((list(e.absolute_path) for e in errors), key=len)
        if got != want or any(e.validator in ("anyOf", "oneOf") for e in errors):
            failures.append(f"{which} {json.dumps(doc)}: failed at {got} "
                            f"({[e.validator for e in errors]}), expected {want}")

    for f in failures:
        print("FAIL:", f)
    print(f"validator: jsonschema {metadata.version('jsonschema')} at {jsonschema.__file__}")
    print(f"{len(BROKEN)} broken and {len(ACCEPTED)} accepted fragments, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
