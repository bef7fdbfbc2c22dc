#!/usr/bin/env python3
"""preview --watch in headless Chromium, driven over the DevTools protocol on
a pipe: the served page shows the items of a sub-page; after a file of the
folder changes the page reloads by itself and shows the new item; while a
file is broken it says why and shows every lint finding of the file at its
source line with a caret under the column (checked as text and in a
screenshot), and it recovers when the file is mended.

With QOREL_SCREENSHOT_DIR set, the screenshot of the error page is kept there."""

import base64
import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import time
import zlib

from support import Checks, arguments, need, start_chromium, stop_chromium

PAGE = "more"
TEMPLATE = {
    "Key": "page",
    "Settings": [{"Key": "root", "Items": [{"Key": PAGE, "Group": {
        "Key": PAGE,
        "Settings": [{"Key": "general", "Items": [
            {"Key": "autoplay", "DisplayName": "Autoplay", "DefaultValue": "true"},
            {"Key": "quality", "DisplayName": "Quality"},
        ]}],
    }}]}],
}
ITEM_KEYS = "[...document.querySelectorAll('li.item')].map(e => e.dataset.key).join(',')"
FINDINGS = """[...document.querySelectorAll('li.finding')].map(f => ({
    id: f.dataset.id, where: f.querySelector('.place').textContent,
    source: (f.querySelector('.source') || {}).textContent}))"""
# Colours of the error page: its header and the source excerpt's background.
BROKEN_HEADER = (0x7d, 0x22, 0x30)
SOURCE_BACKGROUND = (0x10, 0x14, 0x1c)


def png_pixels(data):
    """The rows of an 8-bit RGB or RGBA PNG as lists of (r, g, b)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, chunks, header = 8, b"", None
    while at < len(data):
        size = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + size]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            chunks += body
        at += size + 12
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    bpp = {2: 3, 6: 4}[header[9]]
    raw, stride, rows, prev = zlib.decompress(chunks), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return rows


def place_of(text, needle):
    """Line and column (1-based) where needle first stands in text."""
    before = text[:text.index(needle)]
    return before.count("\n") + 1, len(before) - (before.rfind("\n") + 1) + 1


def excerpt_points_at(finding, text):
    """Whether the finding's excerpt is its source line with the caret under
    its column, as the finding's place gives them."""
    line, column = map(int, finding["where"].split(" ")[0].split(":")[1:3])
    shown, caret = finding["source"].split("\n")
    prefix = f"{line} | "
    return (shown == prefix + text.split("\n")[line - 1] and
            caret == " " * len(str(line)) + " | " + " " * (column - 1) + "^")


class DevTools:
    """Chromium with --remote-debugging-pipe: commands go to its fd 3 and
    answers come from its fd 4, each message ending in a NUL byte."""

    def __init__(self, browser, profile):
        to_child, self.to_browser = os.pipe()
        self.from_browser, from_child = os.pipe()
        # Out of the way of fds 3 and 4, which the child takes them as.
        high_in = fcntl.fcntl(to_child, fcntl.F_DUPFD, 10)
        high_out = fcntl.fcntl(from_child, fcntl.F_DUPFD, 10)
        os.close(to_child)
        os.close(from_child)

        def pipes():
            os.dup2(high_in, 3)
            os.dup2(high_out, 4)

        self.proc = start_chromium(browser, profile, "--remote-debugging-pipe", "about:blank",
                                   preexec_fn=pipes, close_fds=False,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(high_in)
        os.close(high_out)
        self.buffer = b""
        self.next_id = 0
        self.session = None

    def call(self, method, params=None, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if self.session and not method.startswith("Target."):
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.time() + timeout
        while time.time() < deadline:
            while b"\0" in self.buffer:
                raw, self.buffer = self.buffer.split(b"\0", 1)
                answer = json.loads(raw)
                if answer.get("id") == self.next_id:
                    return answer.get("result", {})
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                break
            self.buffer += chunk
        raise RuntimeError(f"no answer to {method}")

    def open(self, url):
        target = self.call("Target.createTarget", {"url": url})["targetId"]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        return result.get("result", {}).get("value")

    def wait_for(self, expression, timeout=20):
        """The expression's value once it is truthy, or its last value."""
        deadline = time.time() + timeout
        value = None
        while time.time() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.2)
        return value

    def close(self):
        stop_chromium(self.proc)
        os.close(self.to_browser)
        os.close(self.from_browser)


def write_template(folder, template):
    path = os.path.join(folder, "page.json")
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(template, f, indent=2)
    os.replace(path + ".tmp", path)


def start_preview(opts, folder):
    proc = subprocess.Popen([opts.qorel, "preview", folder, "page.json", PAGE, "--watch",
                             "--port", "0"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = proc.stdout.readline()
    url = line.split()[1] if line.startswith("serving http://127.0.0.1:") else None
    return proc, url


def check_findings(tools, checks, folder):
    """A sub-page that its item's misspelled Group loses: the error page lists
    every finding of the file, each at its line and column."""
    broken = json.loads(json.dumps(TEMPLATE))
    item = broken["Settings"][0]["Items"][0]
    item["Gruop"] = item.pop("Group")
    item["Extension"] = {"tvOS": {"Enabled": False}}
    write_template(folder, broken)
    with open(os.path.join(folder, "page.json"), encoding="utf-8") as f:
        text = f.read()
    found = tools.wait_for("document.getElementById('problems') && " + FINDINGS)
    ids = [f["id"] for f in found or []]
    checks.check("lists_every_finding", ids == ["unknown-member", "bool-enabled"], repr(found))
    for finding, needle in zip(found or [], ['"Gruop"', '"Enabled"']):
        line, column = place_of(text, needle)
        checks.check(f"finding_{finding['id']}_place",
                     finding["where"].startswith(f"{os.path.join(folder, 'page.json')}:"
                                                 f"{line}:{column}") and
                     excerpt_points_at(finding, text), repr(finding))
    shot = tools.call("Page.captureScreenshot", {"format": "png"})
    data = base64.b64decode(shot.get("data", ""))
    if os.environ.get("QOREL_SCREENSHOT_DIR"):
        with open(os.path.join(os.environ["QOREL_SCREENSHOT_DIR"], "preview_error.png"), "wb") as f:
            f.write(data)
    rows = png_pixels(data) if data else [[]]
    checks.check("screenshot_in_preview_style", BROKEN_HEADER in rows[5] and
                 any(SOURCE_BACKGROUND in row for row in rows), f"{len(data)} bytes")


def main():
    opts = arguments(__doc__)
    browser = need("chromium")
    checks = Checks()
    with tempfile.TemporaryDirectory() as tmp:
        folder = os.path.join(tmp, "bundle")
        os.makedirs(folder)
        write_template(folder, TEMPLATE)
        shutil.copy("tools/tests/fixtures/lint/translations/strings.json", folder)
        server, url = start_preview(opts, folder)
        checks.check("serves_on_loopback", url is not None)
        tools = DevTools(browser, os.path.join(tmp, "profile"))
        try:
            if url:
                tools.open(url)
                keys = tools.wait_for(ITEM_KEYS)
                checks.check("shows_items", keys == "autoplay,quality", str(keys))
                tools.evaluate("window.beforeEdit = 1")

                edited = json.loads(json.dumps(TEMPLATE))
                edited["Settings"][0]["Items"][0]["Group"]["Settings"][0]["Items"].append(
                    {"Key": "added", "DisplayName": "Added"})
                write_template(folder, edited)
                keys = tools.wait_for(ITEM_KEYS + ".includes('added') && " + ITEM_KEYS)
                checks.check("new_item_appears", keys == "autoplay,quality,added", str(keys))
                checks.check("page_reloaded", tools.evaluate("window.beforeEdit") is None)

                check_findings(tools, checks, folder)
                with open(os.path.join(folder, "page.json"), "w") as f:
                    f.write('{"Key": "page", "Settings": [')
                error = tools.wait_for("document.getElementById('error') && "
                                       "document.getElementById('error').textContent"
                                       ".includes('invalid JSON') && "
                                       "document.getElementById('error').textContent")
                checks.check("broken_file_explained", error is not None and
                             "invalid JSON at line 1, column 30" in error, str(error))
                found = tools.wait_for(FINDINGS + ".filter(f => f.id == 'json-syntax')")
                checks.check("syntax_error_at_its_column", found and len(found) == 1 and
                             found[0]["source"] == '1 | {"Key": "page", "Settings": [\n'
                                                   '  | ' + " " * 29 + "^", str(found))
                write_template(folder, TEMPLATE)
                keys = tools.wait_for(ITEM_KEYS)
                checks.check("recovers", keys == "autoplay,quality", str(keys))
        finally:
            tools.close()
            server.terminate()
            server.wait(timeout=30)
        checks.check("stops_cleanly", server.returncode == 0, str(server.returncode))
    checks.finish()


if __name__ == "__main__":
    main()
