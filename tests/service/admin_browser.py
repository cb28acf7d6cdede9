#!/usr/bin/python3
"""Drives the operator's console in Debian's headless Chromium over its DevTools protocol.

Signs in with the secret file, takes a screenshot of every page (and checks it is not blank),
hides the forum message whose text is --hide, bans the player --ban (answering the console's
confirmation), and prints one line "console-browser: ok" when every step held. Each wait is
bounded; any failure exits 1 with the reason.
"""
import argparse
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket
from PIL import Image

STEP_SECONDS = 30


def fail(why):
    print("console-browser: FAILED: " + why, file=sys.stderr)
    sys.exit(1)


class Page:
    """One tab, spoken to over its DevTools web socket."""

    def __init__(self, ws_url):
        # The browser refuses a web socket that names an origin it was not told to allow.
        self.ws = websocket.create_connection(ws_url, timeout=STEP_SECONDS, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.dialogs = []

    def call(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        deadline = time.monotonic() + STEP_SECONDS
        while time.monotonic() < deadline:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == ident:
                if "error" in msg:
                    fail(method + ": " + json.dumps(msg["error"]))
                return msg.get("result", {})
            self.event(msg)
        fail(method + " got no answer")

    def event(self, msg):
        if msg.get("method") == "Page.javascriptDialogOpening":
            # The console asks before a ban: the operator says yes.
            self.dialogs.append(msg["params"].get("message", ""))
            self.ws.send(json.dumps({"id": 0, "method": "Page.handleJavaScriptDialog",
                                     "params": {"accept": True}}))
        else:
            self.events.append(msg)

    def wait_load(self):
        deadline = time.monotonic() + STEP_SECONDS
        while time.monotonic() < deadline:
            for i, e in enumerate(self.events):
                if e.get("method") == "Page.loadEventFired":
                    del self.events[: i + 1]
                    return
            self.event(json.loads(self.ws.recv()))
        fail("the page did not load")

    def js(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                      awaitPromise=True)
        if "exceptionDetails" in r:
            fail("script failed: " + expression + ": " + json.dumps(r["exceptionDetails"]))
        return r["result"].get("value")

    def go(self, url):
        self.events.clear()
        self.call("Page.navigate", url=url)
        self.wait_load()

    def submit(self, expression):
        """Clicks what `expression` names and waits for the page the form leads to."""
        self.events.clear()
        if not self.js("(function(){var b=" + expression + "; if(!b) return false; b.click(); "
                       "return true;})()"):
            fail("nothing to click: " + expression)
        self.wait_load()


def not_blank(path):
    with Image.open(path) as img:
        rgb = img.convert("RGB")
        w, h = rgb.size
        colours = rgb.getcolors(maxcolors=w * h)
        top = max(n for n, _ in colours)
        return len(colours) >= 3 and top < 0.97 * w * h


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--url", required=True)
    ap.add_argument("--secret-file", required=True)
    ap.add_argument("--hide", required=True)
    ap.add_argument("--ban", required=True)
    ap.add_argument("--shots", required=True)
    ap.add_argument("--browser", default="/usr/bin/chromium")
    a = ap.parse_args()
    if not os.path.exists(a.browser):
        fail(a.browser + " is not installed (scripts/install-deps.sh installs chromium)")
    os.makedirs(a.shots, exist_ok=True)
    with open(a.secret_file) as f:
        secret = f.read().strip()

    profile = tempfile.mkdtemp(prefix="zendrel-chromium-")
    args = [a.browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile, "--remote-debugging-port=0",
            "--remote-debugging-address=127.0.0.1", "--window-size=1280,900", "about:blank"]
    # The browser's sandbox cannot start as root; as any other user it stays on.
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")
    # What the browser says goes to a file, read for the DevTools address: a pipe left
    # unread would stall it.
    log_path = os.path.join(profile, "browser.log")
    log = open(log_path, "w")
    browser = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=log)
    try:
        port = None
        deadline = time.monotonic() + STEP_SECONDS
        said = ""
        while time.monotonic() < deadline and port is None and browser.poll() is None:
            with open(log_path) as f:
                said = f.read()
            m = re.search(r"DevTools listening on ws://127\.0\.0\.1:(\d+)/", said)
            if m:
                port = int(m.group(1))
            else:
                time.sleep(0.1)
        if port is None:
            fail("the browser did not start: " + said[-2000:])
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=10) as r:
            targets = [t for t in json.load(r) if t.get("type") == "page"]
        if not targets:
            fail("the browser has no page")
        page = Page(targets[0]["webSocketDebuggerUrl"])
        page.call("Page.enable")
        page.call("Runtime.enable")

        def shot(name):
            data = page.call("Page.captureScreenshot", format="png")["data"]
            path = os.path.join(a.shots, name + ".png")
            with open(path, "wb") as f:
                f.write(base64.b64decode(data))
            if not not_blank(path):
                fail(path + " is blank")

        # Signed out, every page leads to the sign-in.
        page.go(a.url + "/admin/players")
        if not page.js("location.pathname") == "/admin/signin":
            fail("a signed-out page did not lead to the sign-in")
        shot("signin")
        page.js("document.getElementById('secret').value = " + json.dumps(secret))
        page.submit("document.getElementById('signin')")
        if page.js("location.pathname") != "/admin/players":
            fail("the sign-in did not lead to the players: " + page.js("document.body.innerText"))
        # The session cookie is HttpOnly: the page's script cannot read it.
        if "zendrel_admin" in page.js("document.cookie"):
            fail("the page's script can read the session cookie")

        for name, path, heading in [("players", "/admin/players", "Players"),
                                    ("forum", "/admin/messages?type=1", "Forum"),
                                    ("feedback", "/admin/messages?type=2", "Feedback"),
                                    ("leaderboards", "/admin/scores", "Leaderboards"),
                                    ("health", "/admin/health", "Health"),
                                    ("audit", "/admin/audit", "Audit log")]:
            page.go(a.url + path)
            if page.js("document.querySelector('h1').textContent") != heading:
                fail(path + " does not show " + heading)
            shot(name)

        # Hide the message.
        page.go(a.url + "/admin/messages?type=1")
        row = ("Array.from(document.querySelectorAll('#messages tr')).find(function(r){"
               "var c=r.querySelector('td.msg'); return c && c.textContent==" +
               json.dumps(a.hide) + ";})")
        page.submit("(" + row + ").querySelector('form[action=\"/admin/messages/hide\"] button')")
        if page.js("(" + row + ").className") != "off":
            fail("the message is not shown as hidden")
        shot("forum-hidden")

        # Ban the player: the console's own script asks first.
        page.go(a.url + "/admin/players?q=" + a.ban)
        page.submit("document.querySelector('tr[data-uid=" + json.dumps(a.ban) +
                    "] form[action=\"/admin/players/ban\"] button')")
        if not page.dialogs:
            fail("the console's script did not ask before the ban")
        state = page.js("document.querySelector('tr[data-uid=" + json.dumps(a.ban) +
                        "]').textContent")
        if "banned" not in state:
            fail("the player is not shown as banned: " + state)
        shot("players-banned")
        page.go(a.url + "/admin/audit")
        shot("audit-after")
        page.ws.close()
        print("console-browser: ok")
    finally:
        browser.terminate()
        try:
            browser.wait(timeout=10)
        except subprocess.TimeoutExpired:
            browser.kill()
            browser.wait()
        log.close()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
