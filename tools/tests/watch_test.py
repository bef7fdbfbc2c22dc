#!/usr/bin/env python3
"""preview --watch in headless Chromium, driven over the DevTools protocol on
a pipe: the served page shows the template's items; after a file of the
folder changes the page reloads by itself and shows the new item; while a
file is broken it says why, and it recovers when the file is mended."""

import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import time

from support import Checks, arguments, need, start_chromium, stop_chromium

TEMPLATE = {
    "Key": "page",
    "Settings": [{"Key": "general", "Items": [
        {"Key": "autoplay", "DisplayName": "Autoplay", "DefaultValue": "true"},
        {"Key": "quality", "DisplayName": "Quality"},
    ]}],
}
ITEM_KEYS = "[...document.querySelectorAll('li.item')].map(e => e.dataset.key).join(',')"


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
    proc = subprocess.Popen([opts.qorel, "preview", folder, "page.json", "--watch", "--port", "0"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = proc.stdout.readline()
    url = line.split()[1] if line.startswith("serving http://127.0.0.1:") else None
    return proc, url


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
                edited["Settings"][0]["Items"].append({"Key": "added", "DisplayName": "Added"})
                write_template(folder, edited)
                keys = tools.wait_for(ITEM_KEYS + ".includes('added') && " + ITEM_KEYS)
                checks.check("new_item_appears", keys == "autoplay,quality,added", str(keys))
                checks.check("page_reloaded", tools.evaluate("window.beforeEdit") is None)

                with open(os.path.join(folder, "page.json"), "w") as f:
                    f.write('{"Key": "page", "Settings": [')
                error = tools.wait_for("document.getElementById('error') && "
                                       "document.getElementById('error').textContent")
                checks.check("broken_file_explained", error is not None and
                             "invalid JSON at line 1, column 30" in error, str(error))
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
