#!/usr/bin/env python3
"""preview: the HTML file opens in headless Chromium, which takes a
screenshot and whose DOM holds the page's items (the same as the render's),
with texts escaped, and on the TV form the focus grid with the focused cell."""

import html.parser
import json
import os
import struct
import subprocess
import tempfile

from support import Checks, arguments, need, run, run_chromium

SAMPLE = "examples/sample.bundle.json"
BROKEN = "tools/tests/fixtures/broken.bundle.json"


class Elements(html.parser.HTMLParser):
    """Start tags with their attributes, and the text inside each <li>."""

    def __init__(self):
        super().__init__()
        self.tags = []
        self.texts = []

    def handle_starttag(self, tag, attrs):
        self.tags.append((tag, dict(attrs)))

    def handle_data(self, data):
        self.texts.append(data)

    def with_class(self, name):
        return [a for _, a in self.tags if name in a.get("class", "").split()]


def chromium(browser, tmp, url, *extra):
    out, _ = run_chromium(browser, tempfile.mkdtemp(dir=tmp), *extra, url)
    return out


def dom_of(browser, tmp, page):
    proc = chromium(browser, tmp, "file://" + page, "--dump-dom")
    dom = Elements()
    dom.feed(proc.decode())
    return dom


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def rendered_keys(opts, args):
    nodes = json.loads(run(opts.qorel, ["render", SAMPLE] + args + ["--json"]).stdout)
    return [n.get("key", "") for n in nodes if n["kind"] == "item"]


def desktop_page(opts, checks, browser, tmp):
    args = ["settings.json", "playback", "--lang", "de", "--platform", "Droid"]
    page = os.path.join(tmp, "page.html")
    proc = run(opts.qorel, ["preview", SAMPLE] + args + ["-o", page])
    checks.check("preview_writes", proc.returncode == 0 and os.path.exists(page),
                 proc.stderr.decode())
    shot = os.path.join(tmp, "page.png")
    chromium(browser, tmp, "file://" + page, f"--screenshot={shot}", "--window-size=900,1200")
    checks.check("screenshot", os.path.exists(shot) and png_size(shot) == (900, 1200) and
                 os.path.getsize(shot) > 10000)
    dom = dom_of(browser, tmp, page)
    keys = [a.get("data-key", "") for a in dom.with_class("item")]
    checks.check("dom_items_are_the_render", keys == rendered_keys(opts, args),
                 f"{keys}\n{rendered_keys(opts, args)}")
    checks.check("dom_translated", "Nächste Folge automatisch abspielen" in dom.texts)
    checks.check("dom_no_grid_off_tv", not dom.with_class("cell"))


def tv_page(opts, checks, browser, tmp):
    args = ["player_overlay.json", "--platform", "tvOS"]
    page = os.path.join(tmp, "tv.html")
    run(opts.qorel, ["preview", SAMPLE] + args + ["--form", "tv", "-o", page])
    focus = json.loads(run(opts.qorel, ["tv", SAMPLE] + args + ["--json"]).stdout)["focus"]
    dom = dom_of(browser, tmp, page)
    cells = [a.get("data-path") for a in dom.with_class("cell")]
    focused = [a.get("data-path") for a in dom.with_class("focused")]
    checks.check("grid_cells", cells == [n["path"] for n in focus["nodes"]], str(cells))
    checks.check("grid_focused", focused == [focus["nodes"][focus["current"]]["path"]],
                 str(focused))


def texts_escaped(opts, checks, browser, tmp):
    page = os.path.join(tmp, "escaped.html")
    run(opts.qorel, ["preview", BROKEN, "good.json", "-o", page])
    dom = dom_of(browser, tmp, page)
    checks.check("text_escaped", 'Item <b>A</b> & "B"' in dom.texts and
                 not any(tag == "b" for tag, _ in dom.tags), str(dom.texts))


def main():
    opts = arguments(__doc__)
    browser = need("chromium")
    checks = Checks()
    with tempfile.TemporaryDirectory() as tmp:
        desktop_page(opts, checks, browser, tmp)
        tv_page(opts, checks, browser, tmp)
        texts_escaped(opts, checks, browser, tmp)
    checks.finish()


if __name__ == "__main__":
    main()
