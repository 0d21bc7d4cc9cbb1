"""Helpers for the browser tests: the built site served on 127.0.0.1 by
Python's own web server, headless Chromium driven through chromium-driver,
and the program's in-memory grid (grid_replay) to compare the page with."""

import functools
import http.server
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.abspath(os.path.join(HERE, "..", ".."))
# The accessibility checker the tests run in the page (tools/build-web test)
AXE = os.environ.get("ASHCOMB_AXE", os.path.join(SOURCE_DIR, "build-web", "test-tools", "node_modules",
                                                 "axe-core", "axe.min.js"))
SITE = os.environ.get("ASHCOMB_SITE_DIR", os.path.join(SOURCE_DIR, "build-web", "site"))
BUILD_DIR = os.environ.get("ASHCOMB_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
REPLAY = os.path.join(BUILD_DIR, "grid_replay")
EXAMPLES = os.path.join(SOURCE_DIR, "examples")
CHROMEDRIVER = "/usr/bin/chromedriver"

# A time of day for the rolls; every test run rolls the same.
SECONDS = 43210

PALETTE = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
           "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"]


# Black cells are transparent over the screen's black.
TRANSPARENT = "rgba(0, 0, 0, 0)"


def rgb(hex_colour):
    """The colour as getComputedStyle writes it."""
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return "rgb(%d, %d, %d)" % (r, g, b)


def missing():
    """Why the browser tests cannot run here, or None."""
    if not os.path.exists(os.path.join(SITE, "index.html")):
        return "the site is not built (tools/build-web)"
    if not os.path.exists(CHROMEDRIVER):
        return "chromium-driver is not installed (tools/build-web test)"
    try:
        import selenium  # noqa: F401
    except ImportError:
        return "python3-selenium is not installed (tools/build-web test)"
    return None


def skip_unless_ready(cls):
    reason = missing()
    return unittest.skip(reason)(cls) if reason else cls


SKIPPED = 77  # ctest's SKIP_RETURN_CODE for these tests


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".woff2": "font/woff2",
                             ".webmanifest": "application/manifest+json"})

    def log_message(self, *args):
        pass


class Server:
    """The site on a free port of 127.0.0.1, served from a thread."""

    def __init__(self, site=SITE):
        handler = functools.partial(QuietHandler, directory=site)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, query=""):
        return "http://127.0.0.1:%d/index.html%s" % (self.port, query)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """Headless Chromium with downloads into a folder of its own, and its
    temporary files (it leaves a socket's folder behind) in another."""

    def __init__(self, width=1280, height=800, page_load_strategy="normal"):
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service
        self.downloads = tempfile.mkdtemp(prefix="ashcomb-web-downloads-")
        self.scratch = tempfile.mkdtemp(prefix="ashcomb-web-browser-")
        o = Options()
        o.page_load_strategy = page_load_strategy  # "none": commands do not wait for a page's load
        o.add_argument("--headless=new")
        if os.geteuid() == 0:
            o.add_argument("--no-sandbox")
        o.add_argument("--disable-dev-shm-usage")
        o.add_argument("--window-size=%d,%d" % (width, height))
        o.add_argument("--autoplay-policy=user-gesture-required")
        o.add_experimental_option("prefs", {"download.default_directory": self.downloads,
                                            "download.prompt_for_download": False})
        # The console, and the page's events of the DevTools protocol (for
        # its dialogs: a beforeunload prompt is not an alert to selenium).
        o.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        o.add_experimental_option("perfLoggingPrefs", {"enableNetwork": False, "enablePage": True})
        service = Service(CHROMEDRIVER, env=dict(os.environ, TMPDIR=self.scratch))
        self.d = webdriver.Chrome(service=service, options=o)
        self.d.set_script_timeout(30)

    def close(self):
        try:
            self.d.quit()
        finally:
            shutil.rmtree(self.downloads, True)
            shutil.rmtree(self.scratch, True)

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def axe_violations(self):
        """What axe-core (WCAG 2.2 A and AA, best practice) finds on the page
        as it is: each rule's id and the first few elements it names."""
        with open(AXE, encoding="utf-8") as f:
            self.js(f.read())
        return self.d.execute_async_script("""
            const done = arguments[arguments.length - 1];
            axe.run(document, { runOnly: { type: "tag",
                values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa", "best-practice"] } })
              .then(r => done(r.violations.map(v => [v.id, v.nodes.slice(0, 3).map(n => n.target.join(" "))])),
                    e => done([["axe failed", String(e)]]));""")

    def wait(self, condition, timeout=10.0, what="the condition"):
        end = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > end:
                raise AssertionError("timed out waiting for " + what)
            time.sleep(0.02)

    def state(self):
        return self.js("return document.body.dataset.state")

    def extended_press(self):
        """The page's number for the extended keys: the press of scan code s
        is this plus s (the program hands it to the page at start)."""
        return self.js("return Ashcomb.EXTENDED_PRESS")

    def wait_state(self, state, timeout=10.0):
        self.wait(lambda: self.state() == state, timeout, "the page to be " + state)

    def open(self, url, keep_storage=False):
        """Opens the page; unless keep_storage, on a browser's storage with
        nothing of the page's in it (no kept character is offered)."""
        if not keep_storage:
            origin = "/".join(url.split("/")[:3])
            self.d.execute_cdp_cmd("Storage.clearDataForOrigin", {"origin": origin, "storageTypes": "local_storage"})
        self.d.get(url)
        self.wait_state("waiting", 15)

    def dialogs(self):
        """The types of the dialogs the page opened since the last call
        ("beforeunload", "alert", ...); chromedriver accepts them."""
        import json
        events = (json.loads(e["message"])["message"] for e in self.d.get_log("performance"))
        return [e["params"]["type"] for e in events if e["method"] == "Page.javascriptDialogOpening"]

    def send(self, *keys):
        """Sends keys to the page, one at a time, each after the program
        has read the one before (so that no key waits in the queue)."""
        body = self.d.find_element("tag name", "body")
        for key in keys:
            body.send_keys(key)
            self.wait(lambda: self.js("return document.body.dataset.state !== 'waiting' || Ashcomb.queue.length === 0"), 5)
        self.wait(lambda: self.state() in ("waiting", "ended"), 10, "the program to wait again")

    def screen(self):
        """The page's screen as rows (from 1) of cells (from 1):
        (text, colour, background colour, blinking)."""
        cells = self.js("""
            return [...document.querySelectorAll('#screen .row')].map(row =>
              [...row.children].map(c => {
                const s = getComputedStyle(c);
                const k = c.querySelector('.k');
                return [c.textContent, s.color, s.backgroundColor, !!k];
              }));""")
        return [None] + [[None] + [tuple(c) for c in row] for row in cells]

    def emulate_phone(self, width, height):
        """From the next page on: a phone's screen of width x height CSS
        pixels, whose only pointer is a touch screen."""
        self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": 3, "mobile": True})
        self.d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def touch(self, kind, x=0, y=0):
        self.d.execute_cdp_cmd("Input.dispatchTouchEvent",
                               {"type": kind, "touchPoints": [] if kind == "touchEnd" else [{"x": x, "y": y}]})

    def swipe(self, x, y, dy):
        """A finger drawn dy pixels up the page (down for dy < 0), slowly
        and held still at the end, so that the page scrolls by about dy."""
        steps = max(1, int(abs(dy) / 10))
        self.touch("touchStart", x, y)
        for k in range(1, steps + 1):
            self.touch("touchMove", x, y - dy * k / steps)
            time.sleep(0.016)
        time.sleep(0.15)
        self.touch("touchEnd")

    def tap(self, selector):
        """A finger's tap in the middle of the element, swiping it into view
        first."""
        where = "const r = document.querySelector(arguments[0]).getBoundingClientRect(); " \
                "return [r.left + r.width / 2, r.top + r.height / 2, innerWidth, innerHeight];"
        for _ in range(10):
            x, y, width, height = self.js(where, selector)
            if 8 <= y <= height - 8:
                break
            self.swipe(width / 2, height / 2, min(y - height / 2, height / 3) if y > height / 2 else max(y - height / 2, -height / 3))
            time.sleep(0.3)
        else:
            raise AssertionError("cannot bring %s into view" % selector)
        self.touch("touchStart", x, y)
        self.touch("touchEnd")

    def before_scripts(self, source):
        """Runs source in every page this browser opens from now on, before
        the page's own scripts."""
        self.d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def upload(self, *paths):
        """Chooses the files with the page's data-file control."""
        self.d.find_element("id", "data-files").send_keys("\n".join(paths))

    def errors(self):
        return [e for e in self.d.get_log("browser") if e.get("level") in ("SEVERE", "ERROR")]


def glyph(code):
    """The program's own glyph of a code: cp437, with the PC's glyphs below
    32 and 127, code 0 blank (the same table as the page's)."""
    low = ("\u0020\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
           "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC")
    if code < 32:
        return low[code]
    if code == 127:
        return "\u2302"
    return bytes([code]).decode("cp437")


# The page's working folder (in its memory), which holds the data files.
PAGE_FOLDER = "/ashcomb"


def replay(keys, cwd, seconds=SECONDS):
    """The in-memory grid after the keys, on the data files in cwd, as rows
    (from 1) of cells (text, colour, background colour, blinking) in the
    page's terms: where the program names its folder, the page's is shown."""
    out = subprocess.run([REPLAY, "seconds=%d" % seconds] + list(keys), cwd=cwd, capture_output=True,
                         check=True, timeout=30).stdout.decode().split("\n")
    grid = [None]
    for line in out[:25]:
        row = [None]
        for c in range(80):
            cell = line[c * 5:c * 5 + 5]
            bg = int(cell[3], 16)
            row.append((glyph(int(cell[0:2], 16)), rgb(PALETTE[int(cell[2], 16)]),
                        TRANSPARENT if bg == 0 else rgb(PALETTE[bg]), cell[4] == "1"))
        grid.append(row)
    folder = os.path.realpath(cwd)
    for r in range(1, 26):
        text = "".join(cell[0] for cell in grid[r][1:])
        if folder in text:
            text = text.replace(folder, PAGE_FOLDER).ljust(80)[:80]
            grid[r] = [None] + [(text[c - 1],) + grid[r][c][1:] for c in range(1, 81)]
    return grid


def differences(page, grid):
    found = []
    for r in range(1, 26):
        for c in range(1, 81):
            if page[r][c] != grid[r][c]:
                found.append("row %d col %d: the page shows %r, the grid holds %r" % (r, c, page[r][c], grid[r][c]))
    return found


def example_folder(test):
    folder = tempfile.mkdtemp(prefix="ashcomb-web-")
    for name in ("skills.dat", "careers.dat"):
        shutil.copy(os.path.join(EXAMPLES, name), folder)
    test.addCleanup(shutil.rmtree, folder, True)
    return folder


def page_keys(keys):
    """grid_replay's key names as keys for the page."""
    from selenium.webdriver.common.keys import Keys
    named = {"up": Keys.ARROW_UP, "down": Keys.ARROW_DOWN, "left": Keys.ARROW_LEFT,
             "right": Keys.ARROW_RIGHT, "enter": Keys.ENTER, "esc": Keys.ESCAPE}
    out = []
    for key in keys:
        out.extend(list(key[5:]) if key.startswith("text:") else [named[key]])
    return out


def chord(b, keys):
    """Holds the modifiers among the keys and presses the last one."""
    from selenium.webdriver.common.action_chains import ActionChains
    chain = ActionChains(b.d)
    for k in keys[:-1]:
        chain.key_down(k)
    chain.send_keys(keys[-1])
    for k in reversed(keys[:-1]):
        chain.key_up(k)
    chain.perform()


# Before the page's own scripts (Browser.before_scripts): every CSP
# violation the page reports, in window.cspViolations.
CSP_VIOLATIONS = """
window.cspViolations = [];
document.addEventListener("securitypolicyviolation", e =>
  window.cspViolations.push([e.effectiveDirective, e.blockedURI, e.sample]));
"""


def wait_check(test, b):
    """Waits for the page's data check to end, and asserts it ran."""
    b.wait(lambda: b.js("return document.body.dataset.check") in ("done", "failed"), 15, "the data check")
    test.assertEqual(b.js("return document.body.dataset.check"), "done")


def screen_text(b):
    return b.js("return [...document.querySelectorAll('#screen .row')].map(r => r.textContent).join('\\n')")


# grid_replay's names for the page's touch keys
TOUCH_BUTTON = {"enter": "Enter", "esc": "Escape", "up": "ArrowUp", "down": "ArrowDown", "left": "ArrowLeft",
                "right": "ArrowRight"}


class PageTest(unittest.TestCase):
    """A served site and a browser for each test class."""

    @classmethod
    def setUpClass(cls):
        cls.server = Server()
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def check_console(self):
        self.assertEqual(self.browser.errors(), [], "errors in the browser's console")

    def settle(self):
        """Waits until the program has taken every key and waits again."""
        b = self.browser
        b.wait(lambda: b.js("return Ashcomb.queue.length === 0 && "
                            "['waiting', 'ended'].includes(document.body.dataset.state)"), 10, "the program to wait")

    def press_by_touch(self, keys):
        """grid_replay's keys by touch alone: a named key or a digit is a tap
        on its button, other text is typed into the typing field."""
        b = self.browser
        for key in keys:
            if key in TOUCH_BUTTON:
                b.tap('#touch-keys button[data-key="%s"]' % TOUCH_BUTTON[key])
            elif key[5:].isdigit():
                for digit in key[5:]:
                    b.tap('#touch-keys button[data-key="%s"]' % digit)
                    self.settle()
            else:
                if b.js("return document.activeElement.id") != "typing":
                    b.tap("#typing")
                b.d.execute_cdp_cmd("Input.insertText", {"text": key[5:]})
            self.settle()

    def assertScreen(self, keys, folder=None):
        """The page shows what the program's grid holds after the keys."""
        grid = replay(keys, folder or example_folder(self))
        try:
            self.browser.wait(lambda: not differences(self.browser.screen(), grid), 5)
        except AssertionError:
            diffs = differences(self.browser.screen(), grid)
            self.fail("%d cells differ, first:\n%s" % (len(diffs), "\n".join(diffs[:10])))


def main():
    """Runs the tests; without a built site or the browser they are skipped
    (exit status 77), unless ASHCOMB_REQUIRE_WEB is set, as in CI."""
    reason = missing()
    if reason:
        print("browser tests skipped: " + reason)
        sys.exit(1 if os.environ.get("ASHCOMB_REQUIRE_WEB") else SKIPPED)
    unittest.main(module="__main__", verbosity=2)
