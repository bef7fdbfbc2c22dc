#!/usr/bin/env python3
"""tv -i in a real terminal (tmux): arrow keys move the focus, Enter opens a
sub-page, Escape and Backspace go back, q quits, and the terminal is back in
its normal mode afterwards."""

import os
import shlex
import subprocess
import time

from support import Checks, arguments, need

SAMPLE = "examples/sample.bundle.json"


class Pane:
    """One tmux server of our own (private socket) running one command."""

    def __init__(self, tmux, command):
        self.tmux = tmux
        self.socket = f"qorel-test-{os.getpid()}"
        self.tm("new-session", "-d", "-s", "t", "-x", "100", "-y", "40", command)

    def tm(self, *args):
        return subprocess.run([self.tmux, "-L", self.socket, *args], capture_output=True,
                              timeout=20)

    def keys(self, *keys):
        self.tm("send-keys", "-t", "t", *keys)

    def screen(self):
        return self.tm("capture-pane", "-p", "-t", "t").stdout.decode()

    def wait_for(self, text, seconds=15):
        deadline = time.time() + seconds
        while time.time() < deadline:
            shown = self.screen()
            if text in shown:
                return shown
            time.sleep(0.1)
        return self.screen()

    def close(self):
        self.tm("kill-server")


def main():
    opts = arguments(__doc__)
    tmux = need("tmux")
    checks = Checks()
    tool = shlex.join([opts.qorel, "tv", SAMPLE, "settings.json", "--platform", "tvOS", "-i"])
    # After the tool ends, print its exit code and whether canonical mode is back.
    pane = Pane(tmux, f"{tool}; echo EXIT=$?; stty -a | tr ' ' '\\n' | grep -x -- '-*icanon';"
                      " sleep 60")
    try:
        shown = pane.wait_for("q quits")
        checks.check("starts", "page (root), focus 0 playback" in shown and "[[Playback" in shown,
                     shown)
        pane.keys("Down")
        shown = pane.wait_for("focus 3 network")
        checks.check("arrow_moves", "[[Network" in shown and "nav_down: handled" in shown, shown)
        pane.keys("Enter")
        shown = pane.wait_for("page network")
        checks.check("enter_opens", "[[Streaming quality" in shown, shown)
        pane.keys("Down")
        pane.wait_for("focus 1 cast_devices")
        pane.keys("Escape")
        shown = pane.wait_for("back on (root)")
        checks.check("escape_goes_back", "focus 3 network" in shown, shown)
        pane.keys("Right")
        shown = pane.wait_for("nav_right: not handled")
        checks.check("edge_not_handled", "focus 3 network" in shown, shown)
        pane.keys("Up", "Enter")
        pane.wait_for("page playback")
        pane.keys("BSpace")
        shown = pane.wait_for("back: handled")
        checks.check("backspace_goes_back", "focus 0 playback" in shown, shown)
        pane.keys("q")
        shown = pane.wait_for("icanon")
        checks.check("q_quits", "EXIT=0" in shown, shown)
        checks.check("terminal_restored", "\nicanon" in shown and "-icanon" not in shown, shown)
    finally:
        pane.close()
    checks.finish()


if __name__ == "__main__":
    main()
