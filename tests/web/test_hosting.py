"""The example nginx configuration of docs/nginx-site.conf, run for real:
nginx on a free port of 127.0.0.1 serves the built site from a sub-folder
(/ashcomb/) with that configuration. Every file of the site has its type
and the headers the docs name (frame-ancestors, nosniff, the cache rules),
the precompressed copies are sent to a browser that takes them, and the
page plays from the sub-folder in Chromium, its wasm compiled from the
stream and its service worker kept to the sub-folder."""

import gzip
import http.client
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webharness as w  # noqa: E402

CONFIG = os.path.join(w.SOURCE_DIR, "docs", "nginx-site.conf")
NGINX = shutil.which("nginx") or "/usr/sbin/nginx"

TYPES = {".html": "text/html; charset=utf-8", ".css": "text/css; charset=utf-8",
         ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
         ".webmanifest": "application/manifest+json; charset=utf-8", ".woff2": "font/woff2",
         ".png": "image/png", ".dat": "application/octet-stream", "": "text/plain; charset=utf-8"}
NOT_KEPT = {"index.html", "service-worker.js", "manifest.webmanifest"}

# Before the page's own scripts: whether the wasm was compiled from the
# stream (only a response of type application/wasm can be).
STREAMING = """
window.wasmStreamed = false;
const streaming = WebAssembly.instantiateStreaming;
WebAssembly.instantiateStreaming = function (...args) {
  return streaming.apply(this, args).then(r => { window.wasmStreamed = true; return r; });
};
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@w.skip_unless_ready
@unittest.skipUnless(os.path.exists(NGINX) or os.environ.get("ASHCOMB_REQUIRE_WEB"),
                     "nginx is not installed (tools/build-web test)")
class Nginx(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="ashcomb-nginx-")
        www = os.path.join(cls.folder, "www")
        os.mkdir(www)
        shutil.copytree(w.SITE, os.path.join(www, "ashcomb"))
        # The configuration as the docs give it, on the loopback and this
        # folder instead of port 80 and /var/www.
        with open(CONFIG) as f:
            site = f.read()
        site = site.replace("listen [::]:80;", "")
        cls.port = free_port()
        site = re.sub(r"listen 80;", "listen 127.0.0.1:%d;" % cls.port, site)
        site = site.replace("root /var/www;", "root %s;" % www)
        with open(os.path.join(cls.folder, "site.conf"), "w") as f:
            f.write(site)
        temp = os.path.join(cls.folder, "temp")
        os.mkdir(temp)
        user = "user root;\n" if os.geteuid() == 0 else ""
        with open(os.path.join(cls.folder, "nginx.conf"), "w") as f:
            f.write(user + "daemon off;\nworker_processes 1;\npid %s/nginx.pid;\n"
                    "error_log %s/error.log;\nevents {}\n"
                    "http {\n  access_log off;\n  client_body_temp_path %s/body;\n"
                    "  proxy_temp_path %s/proxy;\n  fastcgi_temp_path %s/fastcgi;\n"
                    "  uwsgi_temp_path %s/uwsgi;\n  scgi_temp_path %s/scgi;\n"
                    "  include %s/site.conf;\n}\n"
                    % ((cls.folder,) * 2 + (temp,) * 5 + (cls.folder,)))
        cls.nginx = subprocess.Popen([NGINX, "-p", cls.folder, "-c", os.path.join(cls.folder, "nginx.conf")],
                                     stderr=subprocess.PIPE)
        end = time.monotonic() + 10
        while True:
            try:
                socket.create_connection(("127.0.0.1", cls.port), 1).close()
                break
            except OSError:
                if cls.nginx.poll() is not None or time.monotonic() > end:
                    raise AssertionError("nginx did not start: " + cls.nginx.stderr.read().decode())
                time.sleep(0.05)

    @classmethod
    def tearDownClass(cls):
        cls.nginx.terminate()
        cls.nginx.wait(10)
        cls.nginx.stderr.close()
        shutil.rmtree(cls.folder, True)

    def get(self, path, **headers):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        c.request("GET", path, headers=headers)
        r = c.getresponse()
        body = r.read()
        c.close()
        return r, body

    def site_files(self):
        for folder, _, names in os.walk(w.SITE):
            for name in names:
                if not name.endswith((".gz", ".br")):
                    yield os.path.relpath(os.path.join(folder, name), w.SITE)

    def test_every_file_has_its_type_and_headers(self):
        files = sorted(self.site_files())
        self.assertIn("ashcomb.wasm", files)
        for name in files + [""]:
            with self.subTest(name=name):
                r, body = self.get("/ashcomb/" + name)
                self.assertEqual(r.status, 200)
                with open(os.path.join(w.SITE, name or "index.html"), "rb") as f:
                    self.assertEqual(body, f.read())
                extension = os.path.splitext(name or "index.html")[1]
                self.assertEqual(r.getheader("Content-Type"), TYPES[extension])
                self.assertEqual(r.getheader("Content-Security-Policy"), "frame-ancestors 'none'")
                self.assertEqual(r.getheader("X-Content-Type-Options"), "nosniff")
                cache = "no-cache" if (name or "index.html") in NOT_KEPT else "max-age=3600"
                self.assertEqual(r.getheader("Cache-Control"), cache)

    def test_the_precompressed_copies(self):
        for name in ("ashcomb.wasm", "ashcomb.js", "page.js", "index.html"):
            with self.subTest(name=name):
                r, body = self.get("/ashcomb/" + name, **{"Accept-Encoding": "gzip"})
                self.assertEqual(r.getheader("Content-Encoding"), "gzip")
                self.assertEqual(r.getheader("Vary"), "Accept-Encoding")
                self.assertEqual(r.getheader("Content-Type"), TYPES[os.path.splitext(name)[1]])
                with open(os.path.join(w.SITE, name), "rb") as f:
                    self.assertEqual(gzip.decompress(body), f.read())

    def test_the_folder_without_its_slash_is_sent_to_it(self):
        r, _ = self.get("/ashcomb")
        self.assertEqual(r.status, 301)
        self.assertTrue(r.getheader("Location").endswith("/ashcomb/"), r.getheader("Location"))

    def test_the_page_plays_from_the_sub_folder(self):
        b = w.Browser()
        try:
            b.d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": STREAMING})
            url = "http://127.0.0.1:%d/ashcomb/" % self.port
            b.open(url)
            self.assertTrue(b.js("return window.wasmStreamed"), "the wasm was not compiled from the stream")
            self.assertIn("Ashcomb", "".join(cell[0] for row in b.screen()[1:] for cell in row[1:]))
            scope = b.d.execute_async_script("""
                const done = arguments[arguments.length - 1];
                navigator.serviceWorker.ready.then(r => done(r.scope));""")
            self.assertEqual(scope, url)
        finally:
            b.close()


if __name__ == "__main__":
    w.main()
