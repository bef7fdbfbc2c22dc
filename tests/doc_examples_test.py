#!/usr/bin/env python3
"""The document runner itself: that shown output is matched as the markers
say, and that a stale example, an unmarked block or a failing command fails."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import doc_examples  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run_doc(text):
    """Failures of a document made of text (no install, no artifacts)."""
    with tempfile.TemporaryDirectory() as tmp:
        doc = os.path.join(tmp, "doc.md")
        with open(doc, "w") as f:
            f.write(text)
        work = os.path.join(tmp, "work")
        os.mkdir(work)
        r = doc_examples.Runner("doc.md", ROOT, "", "", work)
        r.setup()
        r.run_all(doc_examples.blocks(doc), False)
        return r.failures, r.skipped


class Matching(unittest.TestCase):
    def test_shown_against_printed(self):
        cases = (
            (["a", "b"], ["a", "b"], True),
            (["a"], ["a", "b"], False),
            (["a", "..."], ["a", "b", "c"], True),
            (["...", "c"], ["a", "b", "c"], True),
            (["...", "c"], ["a", "b"], False),
            (["a", "...", "b", "...", "d"], ["a", "x", "b", "c", "d"], True),
            (["pre..."], ["prefix and more"], True),
            (["pre..."], ["other"], False),
            (["..."], [], True),
            ([], ["a"], False),
        )
        for shown, printed, want in cases:
            with self.subTest(shown=shown, printed=printed):
                self.assertEqual(want, doc_examples.matches(shown, printed))


class Documents(unittest.TestCase):
    def test_faults_are_reported(self):
        cases = (
            ("<!-- run: sh -->\n```\n$ echo hi\nhi\n```\n", 0),
            ("<!-- run: sh -->\n```\n$ echo hi\nho\n```\n", 1),
            ("```\n$ echo hi\nhi\n```\n", 1),
            ("<!-- run: sh -->\n```sh\nfalse\n```\n", 1),
            ("<!-- run: sh -->\n```sh\nprintf 'a\\nb\\n'\n```\n\n"
             "<!-- output of the block above -->\n```\na\n...\n```\n", 0),
            ("<!-- run: sh -->\n```\n$ no-such-command-here\n```\n", 1),
            ("<!-- file: examples/minimal_host.c -->\n```c\nint main(void) {}\n```\n", 1),
            ("<!-- not run: data -->\n```json\n{}\n```\n", 0),
            ("<!-- run: sh, needs bindings -->\n```sh\nfalse\n```\n", 0),
            ("<!-- frame: sample -->\n```c\n" + doc_examples.frame("sample") + "```\n", 0),
            ("<!-- frame: sample -->\n```c\n" + doc_examples.frame("tv-home") + "```\n", 1),
            ("<!-- frame: nothing -->\n```c\nint main(void) {}\n```\n", 1),
        )
        for text, failures in cases:
            with self.subTest(text=text):
                self.assertEqual(failures, len(run_doc(text)[0]))

    def test_blocks_that_need_the_bindings_are_skipped_without_them(self):
        _, skipped = run_doc("<!-- run: python, needs bindings -->\n```python\nprint(1)\n```\n")
        self.assertEqual([2], skipped)


class Links(unittest.TestCase):
    def test_links_that_lead_nowhere(self):
        other = "# Other\n\n## A `code` heading: here\n"
        cases = (
            ("[o](other.md)", 0),
            ("[o](other.md#a-code-heading-here)", 0),
            ("[o](other.md#no-such-heading)", 1),
            ("[o](missing.md)", 1),
            ("[o](missing.md#other)", 1),
            ("# Top\n[up](#top)", 0),
            ("[up](#bottom)", 1),
            ("[web](https://example.org/missing.md)", 0),
            ("`[not a link](missing.md)`", 0),
            ("```\n[not a link](missing.md)\n```", 0),
        )
        for text, failures in cases:
            with self.subTest(text=text), tempfile.TemporaryDirectory() as tmp:
                for name, body in (("doc.md", text), ("other.md", other)):
                    with open(os.path.join(tmp, name), "w") as f:
                        f.write(body + "\n")
                self.assertEqual(failures, len(doc_examples.link_failures(
                    os.path.join(tmp, "doc.md"))))


if __name__ == "__main__":
    unittest.main()
