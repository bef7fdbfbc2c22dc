"""The Python binding against the real library: the same cases as the C# and
Java tests. Run with the package importable (installed wheel, or PYTHONPATH
at bindings/python with QOREL_LIBRARY naming a built library)."""
import json
import os
import pathlib
import inspect
import re
import typing
import unittest

import qorel
from qorel import ApplyResult, QorelError, Status, native

ROOT = pathlib.Path(os.environ.get("QOREL_ROOT", pathlib.Path(__file__).resolve().parents[3]))
BUNDLE = ROOT / "bindings" / "testdata" / "settings.bundle.json"
SAMPLE = ROOT / "examples" / "sample.bundle.json"
SENTINEL = "no template named sentinel.json"


class WithBundle(unittest.TestCase):
    def setUp(self):
        qorel.reset()
        qorel.load_bundle_file(BUNDLE)


class Binding(unittest.TestCase):
    def test_every_header_function_is_mapped(self):
        header = (ROOT / "include" / "qorel.h").read_text(encoding="utf-8")
        declared = set(re.findall(r"QOREL_API [^(]*\b(qorel_\w+)\(", header))
        self.assertEqual(declared, set(native.FUNCTIONS))
        for name in declared:
            self.assertTrue(callable(getattr(native, name[len("qorel_"):])), name)

    def test_version(self):
        self.assertEqual("1.1.1", qorel.version())
        self.assertEqual(qorel.__version__, qorel.library_version())


class Render(WithBundle):
    def test_sample_bundle_plain_and_zlib(self):
        for path in (SAMPLE, SAMPLE.with_suffix(".zlib")):
            with self.subTest(path=path.name):
                qorel.load_bundle(path.read_bytes())
                qorel.set_platform("tvOS")
                qorel.set_app_version("2.5")
                self.assertTrue(qorel.set_language("de"))
                nodes = qorel.render("settings.json")
                self.assertIn("Nächste Folge automatisch abspielen", [n.text for n in nodes])

    def test_nodes_agree_with_the_result_json(self):
        nodes = qorel.render("settings.json")
        self.assertEqual("settings", qorel.page_title())
        doc = json.loads(qorel.result_json())
        self.assertEqual(len(nodes), len(doc))
        for node, obj in zip(nodes, doc):
            self.assertEqual(node.kind, obj["kind"])
            self.assertEqual(node.key, obj.get("key"))
            self.assertEqual(node.depth, obj["depth"])

    def test_render_section_keeps_only_that_section(self):
        page = qorel.render("settings.json", "audio")
        nodes = qorel.render_section("settings.json", "audio", page[0].key)
        self.assertEqual("section", nodes[0].kind)
        self.assertEqual(1, sum(n.kind == "section" and n.depth == 0 for n in nodes))
        self.assertLessEqual(len(nodes), len(page))


class Explain(WithBundle):
    def test_hidden_items_with_their_rule(self):
        qorel.add_template("why.json", '{"Settings":[{"Key":"s","Items":[{"Key":"a"},'
                           '{"Key":"b","Extension":{"tvOS":{"MinVersion":"2.4"}}}]}]}')
        qorel.set_platform("tvOS")
        qorel.set_app_version("2.3")
        qorel.render("why.json")
        self.assertEqual([], qorel.hidden(), "off by default")
        plain = qorel.result_json()
        qorel.set_explain(True)
        self.assertEqual(2, len(qorel.render("why.json")))
        self.assertEqual(plain, qorel.result_json())
        [b] = qorel.hidden()
        self.assertEqual(("b", "b", 2, "min-version", "tvOS.MinVersion", "2.4",
                          "tvOS.MinVersion 2.4 > version 2.3"),
                         (b.key, b.path, b.at, b.rule, b.member, b.value, b.reason))

    def test_warnings_with_their_ids(self):
        qorel.add_template("holes.json", '{"Settings":[null,{"Key":"s","Items":[{"Key":"a"}]}]}')
        qorel.render("holes.json")
        self.assertIn("Settings[0] is null", qorel.warnings()[0])
        self.assertEqual(qorel.warning_ids(), ["null-setting"])

    def test_platforms_in_the_librarys_order(self):
        self.assertEqual(qorel.platforms(), ["UWP", "iOS", "tvOS", "Droid", "SkiaMacOS"])

    def test_schema(self):
        self.assertIn("MinVersion", json.loads(qorel.schema())["$defs"]["PlatformExtension"]
                      ["properties"])
        with self.assertRaises(QorelError) as caught:
            qorel.schema("nothing")
        self.assertTrue(caught.exception.last_error.startswith("unknown schema"))


class Focus(WithBundle):
    def keys(self):
        return [i.key for i in qorel.focus.items]

    def test_build_move_enter_back_round_trip(self):
        qorel.focus.build("settings.json")
        self.assertEqual(["audio", "video", "about"], self.keys())
        self.assertEqual(0, qorel.focus.index)
        self.assertTrue(qorel.focus.move("down"))
        self.assertEqual("video", qorel.focus.current.child_page)
        self.assertEqual(ApplyResult.HANDLED, qorel.focus.apply("confirm"))
        self.assertEqual(1, qorel.focus.depth)
        self.assertEqual(["hdr"], self.keys())
        self.assertEqual(ApplyResult.HANDLED, qorel.focus.apply("back"))
        self.assertEqual(1, qorel.focus.index, "the entered item is focused again")
        self.assertEqual(ApplyResult.AT_ROOT, qorel.focus.apply("back"))
        self.assertEqual(1, json.loads(qorel.focus.json())["current"])
        self.assertIn("sections", json.loads(qorel.focus.layout_json()))

    def test_helpers_refuse_what_cannot_be(self):
        qorel.focus.build("settings.json")
        qorel.focus.index = 2
        self.assertFalse(qorel.focus.enter(), "about has no sub-page")
        self.assertEqual(ApplyResult.ACTIVATE, qorel.focus.apply("confirm"))
        with self.assertRaises(IndexError):
            qorel.focus.index = 3
        with self.assertRaises(ValueError):
            qorel.focus.apply("warp")
        self.assertFalse(qorel.focus.back(), "already at the root page")


class TvFeatures(WithBundle):
    def test_deep_link_search_and_spoken_labels(self):
        self.assertTrue(qorel.focus.open("settings.json", "audio", "device"))
        self.assertEqual(qorel.focus.current.key, "device")
        self.assertEqual(qorel.focus.depth, 1)
        self.assertEqual(qorel.focus.page_announcement(), "audio_page, 1 section")
        self.assertFalse(qorel.focus.open("settings.json", "audio", "nope"))
        self.assertEqual(qorel.focus.current.key, "device", "a refused link changes nothing")
        self.assertTrue(qorel.focus.back())
        self.assertEqual(qorel.focus.current.key, "audio")
        hits = qorel.search("GERAT")
        self.assertEqual([(h.page, h.item, h.text, h.section, h.rank) for h in hits],
                         [("audio", "device", "Gerät ✓", "Output", 1)])
        self.assertTrue(qorel.search("hdr", "settings.json")[0].open())
        self.assertEqual(qorel.focus.speech(qorel.focus.index), "picture, hdr, on, switch, 1 of 1")
        self.assertTrue(qorel.focus.rebuild())
        self.assertEqual(qorel.focus.current.key, "hdr")

    def test_right_to_left(self):
        self.assertEqual(qorel.focus.direction, "ltr")
        qorel.focus.direction = "rtl"
        qorel.focus.build("settings.json")
        self.assertTrue(qorel.focus.json_with_direction().startswith('{"dir":"rtl","form":'))
        self.assertTrue(qorel.focus.json().startswith('{"form":'))
        with self.assertRaises(ValueError):
            qorel.focus.direction = "up"


class Failures(WithBundle):
    CASES = [
        ("load no bytes", lambda: native.load_bundle_bytes(b""), Status.FAILED, "empty buffer"),
        ("load None", lambda: native.load_bundle_bytes(None), Status.FAILED, "empty buffer"),
        ("load array", lambda: native.load_bundle_bytes(b"[1]"), Status.NOT_FOUND,
         "bundle root is not a JSON object"),
        ("load missing file", lambda: native.load_bundle_file("/nonexistent/b.json"),
         Status.NOT_FOUND, "cannot open /nonexistent/b.json"),
        ("add None json", lambda: native.add_template("a.json", None), Status.FAILED,
         "name and json are required"),
        ("render unknown", lambda: native.render("missing.json", None), Status.NOT_FOUND,
         "no template named missing.json"),
        ("render unknown page", lambda: native.render("settings.json", "nowhere"),
         Status.NOT_FOUND, "page 'nowhere' not found in settings.json"),
        ("platform case", lambda: native.set_platform("ios"), Status.NOT_FOUND,
         "unknown platform 'ios' (UWP|iOS|tvOS|Droid|SkiaMacOS)"),
        ("language empty", lambda: native.set_language(""), Status.FAILED, "language is empty"),
        ("focus build None", lambda: native.focus_build(None, None), Status.FAILED, SENTINEL),
        ("back at root", lambda: native.focus_back(), Status.NOT_FOUND, SENTINEL),
    ]

    def test_bad_input_gives_the_documented_status(self):
        for name, call, status, error in self.CASES:
            with self.subTest(name):
                native.render("sentinel.json", None)
                self.assertEqual(status, call())
                self.assertEqual(error, native.last_error())

    def test_absent_results_are_none(self):
        for call in (lambda: native.entry_text("missing.json"), lambda: native.entry_name(-1),
                     lambda: native.focus_json(), lambda: native.action_from_virtual_key(0)):
            self.assertIsNone(call())

    def test_the_idiomatic_layer_raises_with_the_last_error(self):
        with self.assertRaises(QorelError) as caught:
            qorel.render("missing.json", "audio")
        self.assertEqual(Status.NOT_FOUND, caught.exception.status)
        self.assertEqual("no template named missing.json", caught.exception.last_error)
        with self.assertRaises(QorelError):
            qorel.load_bundle(b"")
        self.assertEqual(3, len(qorel.templates()), "a rejected bundle leaves the loaded one")
        self.assertFalse(qorel.set_language("fr"))
        self.assertFalse(qorel.set_flag("never", None))

    def test_failed_tv_features_raise_with_their_own_reason(self):
        qorel.add_template("broken.json", '{"Settings":[')
        cases = [
            ("search", lambda: qorel.search("audio", "missing.json"),
             "no template named missing.json"),
            ("search broken", lambda: qorel.search("audio", "broken.json"),
             "broken.json is not a SetttingsGroup template"),
            ("open broken", lambda: qorel.focus.open("broken.json"),
             "broken.json is not a SetttingsGroup template"),
        ]
        for name, call, error in cases:
            with self.subTest(name):
                native.render("sentinel.json", None)
                with self.assertRaises(QorelError) as caught:
                    call()
                self.assertTrue(caught.exception.last_error.startswith(error),
                                caught.exception.last_error)
                self.assertIn(error, str(caught.exception))

    def test_memory_budget(self):
        self.assertGreater(qorel.memory_used(), 0)
        try:
            qorel.set_memory_limit(1)
            with self.assertRaises(QorelError) as caught:
                qorel.load_bundle_file(BUNDLE)
            self.assertEqual(Status.FAILED, caught.exception.status)
        finally:
            qorel.set_memory_limit(0)
        qorel.load_bundle_file(BUNDLE)


class Texts(WithBundle):
    TEXT = "Grüße, 音声 and 🎵 — ça va? \\ \" \t"

    def test_non_ascii_round_trips_byte_for_byte(self):
        def entry_text(t):
            native.add_template("entry.json", t)
            return native.entry_text("entry.json")

        def language(t):
            native.set_language(t)
            return native.language()

        for name, trip in (("entry text", entry_text), ("untranslated key", native.translate),
                           ("language", language)):
            with self.subTest(name):
                self.assertEqual(self.TEXT.encode(), trip(self.TEXT).encode())

    def test_non_ascii_template_texts_reach_nodes_and_json(self):
        doc = '{"Settings":[{"Key":"s","Items":[{"Key":"k","DisplayName":"Grüße 音声 🎵"}]}]}'
        qorel.add_template("ünï.json", doc)
        self.assertEqual("Grüße 音声 🎵", qorel.render("ünï.json")[1].text)
        self.assertIn('"display":"Grüße 音声 🎵"', qorel.result_json())

    def test_bytes_that_are_not_utf8_survive(self):
        native.add_template("raw.json", b"{\xff}")
        self.assertEqual(b"{\xff}", native.entry_text("raw.json").encode("utf-8", "surrogateescape"))


class Pythonic(WithBundle):
    def key_of(self, node):
        return (node.path, node.kind)

    def test_session_starts_fresh_and_cleans_up_even_on_an_error(self):
        with self.assertRaises(QorelError):
            with qorel.session() as q:
                self.assertIs(q, qorel)
                self.assertEqual([], q.templates(), "entering resets the bundle loaded before")
                q.load_bundle_file(BUNDLE)
                self.assertIn("settings.json", q.templates())
                q.render("missing.json")
        self.assertEqual([], qorel.templates())
        self.assertIsNone(qorel.page_title(), "no render is left after the block")

    def test_nodes_iterate_the_last_render_without_rendering_again(self):
        page = qorel.render("settings.json", "audio")
        seen = []
        for node in qorel.nodes():
            seen.append(self.key_of(node))
            if len(seen) == 1:
                qorel.render("settings.json")  # read at once: the iteration goes on unchanged
        self.assertEqual([self.key_of(n) for n in page], seen)
        self.assertNotEqual(seen, [self.key_of(n) for n in qorel.nodes()])

    def test_search_results_are_those_of_the_last_search(self):
        def links(results):
            return [(r.template, r.page, r.item) for r in results]

        hits = qorel.search("hdr")
        self.assertTrue(hits)
        self.assertEqual(links(hits), links(qorel.search_results()))
        qorel.search("nothing like it")
        self.assertEqual([], list(qorel.search_results()))
        qorel.search("hdr")
        qorel.reset()
        self.assertEqual([], list(qorel.search_results()))

    def test_type_hints_resolve_and_cover_every_generated_parameter(self):
        public = [getattr(qorel, n) for n in qorel.__all__ if inspect.isfunction(getattr(qorel, n))]
        generated = [getattr(native, f[len("qorel_"):]) for f in native.FUNCTIONS]
        for fn in public + generated:
            with self.subTest(fn.__qualname__):
                hints = typing.get_type_hints(fn)
                self.assertIn("return", hints)
                if fn in generated:
                    self.assertEqual(set(inspect.signature(fn).parameters) | {"return"},
                                     set(hints))
        self.assertTrue((pathlib.Path(qorel.__file__).parent / "py.typed").is_file())


if __name__ == "__main__":
    unittest.main()
