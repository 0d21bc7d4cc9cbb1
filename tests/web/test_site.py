"""The site as a whole in headless Chromium: a second visit with the
network off is answered by the service worker and plays; a rebuilt site
replaces the cached one on the next visit, never a page of two builds; the
manifest is linked, valid and makes the page installable; the font is the
code page's glyphs as WOFF2; the wasm is compiled as it streams; and the
precompressed copies are the files."""

import gzip
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webharness as w  # noqa: E402

FINISH = os.path.join(w.SOURCE_DIR, "tools", "finish-site.py")

# Before the page's own scripts: whether the wasm was compiled from the
# stream.
STREAMING = """
window.wasmStreamed = false;
const streaming = WebAssembly.instantiateStreaming;
WebAssembly.instantiateStreaming = function (...args) {
  return streaming.apply(this, args).then(r => { window.wasmStreamed = true; return r; });
};
"""


class SwitchedServer:
    """A copy of the site on a fixed port of 127.0.0.1 that can be taken
    off the network (each request then gets no answer), counting the
    requests that reach it."""

    def __init__(self, site):
        outer = self
        self.site, self.down, self.requests = site, False, []

        class Handler(w.QuietHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=outer.site, **kwargs)

            def handle_one_request(self):
                if outer.down:
                    self.close_connection = True
                    self.rfile.readline()
                    return
                super().handle_one_request()

            def send_head(self):
                outer.requests.append(self.path)
                return super().send_head()

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def url(self, query=""):
        return "http://127.0.0.1:%d/index.html%s" % (self.port, query)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def build_name(site):
    with open(os.path.join(site, "service-worker.js"), encoding="utf-8") as f:
        return re.search(r'^const BUILD = "([0-9a-f]+)";$', f.read(), re.M).group(1)


@w.skip_unless_ready
class Site(unittest.TestCase):
    def setUp(self):
        self.site = tempfile.mkdtemp(prefix="ashcomb-web-site-")
        self.addCleanup(shutil.rmtree, self.site, True)
        shutil.copytree(w.SITE, self.site, dirs_exist_ok=True)
        self.server = SwitchedServer(self.site)
        self.addCleanup(self.server.close)
        self.browser = w.Browser()
        self.addCleanup(self.browser.close)
        self.browser.before_scripts(STREAMING)
        self.url = self.server.url("?seconds=%d" % w.SECONDS)

    def offline(self, off):
        self.server.down = off
        self.browser.d.execute_cdp_cmd("Network.enable", {})
        self.browser.d.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": off, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

    def worker(self):
        """The page's service worker registration: its active and waiting
        workers' states, the page's controller, and the caches."""
        return self.browser.d.execute_async_script("""
            const done = arguments[arguments.length - 1];
            navigator.serviceWorker.getRegistration().then(async r => done({
              active: r && r.active && r.active.state, waiting: r && r.waiting && r.waiting.state,
              controlled: !!navigator.serviceWorker.controller, caches: await caches.keys()}));""")

    def first_visit(self):
        b = self.browser
        b.open(self.url)
        b.wait(lambda: self.worker()["active"] == "activated", 20, "the service worker")
        self.assertEqual(self.worker()["caches"], ["ashcomb-" + build_name(self.site)])
        self.assertTrue(b.js("return window.wasmStreamed"), "the wasm was not compiled from the stream")

    def builds_shown(self):
        """The build of the page and of its stylesheet (the marks that a
        rebuild below writes into both)."""
        return self.browser.js("""const m = document.querySelector('meta[name="ashcomb-test-build"]');
            return [m ? m.content : '1',
                    getComputedStyle(document.body).getPropertyValue('--test-build').trim() || '1'];""")

    def check_data(self):
        b = self.browser
        b.d.find_element("id", "check-data").click()
        w.wait_check(self, b)

    def test_a_second_visit_without_the_network_plays(self):
        b = self.browser
        self.first_visit()
        # the checker's module is not fetched with the rest, but kept once used
        checker = [p for p in self.server.requests if "ashcomb-check" in p]
        self.assertEqual(checker, [])
        self.check_data()
        self.offline(True)
        self.server.requests.clear()
        b.open(self.url)
        self.assertTrue(self.worker()["controlled"])
        keys = ["enter", "text:y", "text:x", "text:2"]
        b.send(*w.page_keys(keys))
        grid = w.replay(keys, w.example_folder(self))
        b.wait(lambda: not w.differences(b.screen(), grid), 5, "the screen after the keys")
        self.assertEqual(b.js("return document.fonts.check('16px \"DejaVu Sans Mono\"', '\u2554\u263a')"), True)
        self.check_data()
        self.offline(False)
        self.assertEqual([e for e in b.errors() if "service-worker.js" not in e["message"]], [])

    def test_a_rebuilt_site_replaces_the_cached_one_on_the_next_visit(self):
        b = self.browser
        self.first_visit()
        old = build_name(self.site)
        # a rebuild that changes the page and its stylesheet
        with open(os.path.join(self.site, "index.html"), encoding="utf-8") as f:
            page = f.read()
        with open(os.path.join(self.site, "index.html"), "w", encoding="utf-8") as f:
            f.write(page.replace("<title>", '<meta name="ashcomb-test-build" content="2">\n<title>'))
        with open(os.path.join(self.site, "ashcomb.css"), "a", encoding="utf-8") as f:
            f.write("\nbody { --test-build: 2; }\n")
        subprocess.run(["/usr/bin/python3", FINISH, self.site], check=True, capture_output=True)
        new = build_name(self.site)
        self.assertNotEqual(new, old)
        # the visit that finds the new build is the old one, whole; the new
        # build is made ready beside it
        b.open(self.url)
        self.assertEqual(self.builds_shown(), ["1", "1"])
        b.wait(lambda: self.worker()["waiting"] == "installed", 20, "the new build's worker")
        self.assertEqual(sorted(self.worker()["caches"]), sorted(["ashcomb-" + old, "ashcomb-" + new]))
        # while another tab has the old build open, a reload stays on it
        first = b.d.current_window_handle
        b.d.switch_to.new_window("tab")
        b.open(self.url)
        self.assertEqual(self.builds_shown(), ["1", "1"])
        b.d.switch_to.window(first)
        b.open(self.url)
        self.assertEqual(self.builds_shown(), ["1", "1"])
        b.d.switch_to.window([h for h in b.d.window_handles if h != first][0])
        b.d.close()
        b.d.switch_to.window(first)
        # the next visit (a reload) is the new build, whole, and plays
        b.open(self.url)
        self.assertEqual(self.builds_shown(), ["2", "2"])
        b.wait(lambda: self.worker()["active"] == "activated", 10, "the new build's worker")
        state = self.worker()
        self.assertEqual((state["waiting"], state["controlled"], state["caches"]), (None, True, ["ashcomb-" + new]))
        b.send(*w.page_keys(["right"]))
        grid = w.replay(["right"], w.example_folder(self))
        b.wait(lambda: not w.differences(b.screen(), grid), 5, "the screen after the key")
        self.assertEqual(b.errors(), [])

    def test_the_manifest_makes_the_page_installable(self):
        b = self.browser
        self.first_visit()
        b.open(self.url)
        manifest = b.d.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual(manifest["errors"], [])
        self.assertTrue(manifest["url"].endswith("/manifest.webmanifest"))
        self.assertEqual(b.d.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"], [])
        with open(os.path.join(self.site, "manifest.webmanifest"), encoding="utf-8") as f:
            data = json.load(f)
        self.assertEqual((data["name"], data["short_name"], data["display"], data["start_url"]),
                         ("Ashcomb Character Generator v1.1", "Ashcomb", "standalone", "./"))
        for icon in data["icons"]:
            with open(os.path.join(self.site, icon["src"]), "rb") as f:
                head = f.read(24)
            self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n", icon["src"])
            width, height = int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
            self.assertEqual("%dx%d" % (width, height), icon["sizes"])
        self.assertEqual({i["purpose"] for i in data["icons"]}, {"any", "maskable"})

    def test_the_font_is_the_code_pages_glyphs_as_woff2(self):
        b = self.browser
        b.open(self.url)
        b.wait(lambda: b.js("return document.fonts.status === 'loaded'"), 10, "the font")
        fonts = b.js("return performance.getEntriesByType('resource').map(e => e.name).filter(n => n.includes('/fonts/'))")
        self.assertEqual([f.rsplit("/", 1)[1] for f in fonts], ["DejaVuSansMono.woff2"])
        path = os.path.join(self.site, "fonts", "DejaVuSansMono.woff2")
        with open(path, "rb") as f:
            self.assertEqual(f.read(4), b"wOF2")
        # every glyph the program gives the page is in it
        from fontTools.ttLib import TTFont
        cmap = TTFont(path).getBestCmap()
        glyphs = b.js("return Ashcomb.glyphs")
        self.assertEqual(len(glyphs), 256)
        self.assertEqual([g for g in glyphs if ord(g) not in cmap], [])
        self.assertTrue(b.js("return document.fonts.check('16px \"DejaVu Sans Mono\"', Ashcomb.glyphs.join(''))"))
        self.assertEqual(b.js("return getComputedStyle(document.getElementById('screen')).fontFamily"),
                         '"DejaVu Sans Mono", monospace')


    def test_the_first_screen_does_not_wait_for_the_font(self):
        """With the font held back by the network, the first screen shows
        at once, in the system's monospace font."""
        b = w.Browser(page_load_strategy="none")  # the page's load waits for the font
        self.addCleanup(b.close)
        b.d.execute_cdp_cmd("Fetch.enable", {"patterns": [{"urlPattern": "*DejaVuSansMono.woff2*"}]})
        try:
            b.d.get(self.url)
            b.wait(lambda: b.js("return document.body && document.body.dataset.state") == "waiting", 15, "the program")
            self.assertEqual(b.js("return [...document.fonts].map(f => f.status)"), ["loading"])
            grid = w.replay([], w.example_folder(self))
            b.wait(lambda: not w.differences(b.screen(), grid), 5, "the first screen")
            # drawn, not hidden until the font comes: the screen's text has lit pixels
            import io
            from PIL import Image
            box = b.js("const r = document.getElementById('screen').getBoundingClientRect(); "
                       "return [r.left, r.top, r.right, r.bottom].map(Math.round);")
            shot = Image.open(io.BytesIO(b.d.get_screenshot_as_png())).convert("L").crop(box)
            lit = sum(1 for v in shot.getdata() if v > 64)
            self.assertGreater(lit, 2000, "the screen's text is not drawn")
        finally:
            b.d.execute_cdp_cmd("Fetch.disable", {})


class Precompressed(unittest.TestCase):
    def test_each_gz_and_br_holds_its_file(self):
        if not os.path.exists(os.path.join(w.SITE, "service-worker.js")):
            self.skipTest("the site is not built (tools/build-web)")
        import brotli
        packed = 0
        for folder, _, names in os.walk(w.SITE):
            for name in names:
                path = os.path.join(folder, name)
                if name.endswith((".gz", ".br")):
                    with open(path, "rb") as f, open(path[:-3], "rb") as g:
                        unpack = gzip.decompress if name.endswith(".gz") else brotli.decompress
                        self.assertEqual(unpack(f.read()), g.read(), path)
                    packed += 1
        self.assertGreaterEqual(packed, 2 * 8)  # the page, its scripts, the wasm, the data ...
        for name in ("ashcomb.wasm", "ashcomb.js", "page.js", "index.html"):
            self.assertTrue(os.path.exists(os.path.join(w.SITE, name + ".br")), name)


if __name__ == "__main__":
    w.main()
