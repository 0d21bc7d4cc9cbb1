#!/usr/bin/python3
"""Measures the web page in headless Chromium, on the built site served on
127.0.0.1 (tools/build-web first):

  - the site's size: the wasm and its JavaScript, the page, the font, and
    all of it as gzip and brotli
  - load to first screen, from the start of navigation to the frame that
    shows the attribute screen, less the start-up sweep's own time
  - the first visit on a slow line (1.6 Mbit/s down, 150 ms round trip,
    through the DevTools protocol's network emulation), from a small server
    here that sends the precompressed files with their Content-Encoding
    (brotli, and again gzip alone): time to the first screen, the bytes it
    sent until then and for the whole visit (the service worker's filling of
    its cache, the manifest and the icons included); then the second visit
    with the network off
  - key to screen: from the keydown event to the frame that shows the change
    (the character kept in the browser's storage on the way); and the
    keeping's own share: the record's size and its localStorage.setItem
  - CPU while the program waits 5 s for a key (every Chromium process), on
    a screen without blinking and with the blinking text cursor (twice:
    the figure wanders by a point from run to run); beside an empty page
    and a bare page that blinks a small box at the same rate
  - the data check: the checker module's size (fetched only for a check),
    and "Check the data files" to its report, the first time (fetch and
    compile) and again

Not a test: it prints figures. Run:
    /usr/bin/python3 tools/bench-web.py [--slow-line] [site-dir]
(--slow-line: only the first visits on the slow line.)
"""

import hashlib
import http.server
import mimetypes
import os
import statistics
import sys
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
SLOW_ONLY = "--slow-line" in sys.argv[1:]
ARGS = [a for a in sys.argv[1:] if a != "--slow-line"]
if ARGS:
    os.environ["ASHCOMB_SITE_DIR"] = os.path.abspath(ARGS[0])
import webharness as w  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
SWEEP_MS = 119 * 0.1 / 18.2 * 1000  # the first sweep tone's start to the last one's

# Run in the page before its own scripts: timestamps of the first screen and
# of each key's way to the screen.
PROBE = r"""
window.benchProbe = { keys: [], keeps: [] };
document.addEventListener("DOMContentLoaded", () => {
  const p = window.benchProbe;
  // Each record handed to the browser's storage: how long, how large.
  const keep = Ashcomb.keptKeep.bind(Ashcomb);
  Ashcomb.keptKeep = record => {
    const start = performance.now();
    keep(record);
    p.keeps.push([performance.now() - start, record.length]);
  };
  new MutationObserver(() => {
    if (p.firstWait === undefined && document.body.dataset.state === "waiting") {
      p.firstWait = performance.now();
      requestAnimationFrame(() => { p.firstFrame = performance.now(); });
    }
  }).observe(document.body, { attributes: true });
  // The program waits for the next key once the screen is drawn.
  const waitKey = Ashcomb.waitKey.bind(Ashcomb);
  Ashcomb.waitKey = () => {
    const k = p.pending;
    if (k && k.presented === undefined) {
      k.presented = performance.now();
      requestAnimationFrame(() => { k.frame = performance.now(); });
    }
    return waitKey();
  };
});
window.addEventListener("keydown", e => {
  const k = { down: performance.now() };
  window.benchProbe.pending = k;
  window.benchProbe.keys.push(k);
}, true);
"""


def chromium_pids(service_pid):
    """The chromedriver's descendants: every Chromium process."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [service_pid]
    while todo:
        pid = todo.pop()
        for child in children.get(pid, []):
            found.append(child)
            todo.append(child)
    return found


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / TICKS
        except OSError:
            pass
    return total


def idle_cpu(b, seconds=5.0):
    pids = chromium_pids(b.d.service.process.pid)
    time.sleep(5)  # let the last tone sound, the audio device close, old pages go
    b.d.execute_cdp_cmd("Performance.enable", {})
    before_tasks = metric(b, "TaskDuration")
    before = cpu_seconds(pids)
    time.sleep(seconds)
    used = cpu_seconds(pids) - before
    tasks = metric(b, "TaskDuration") - before_tasks
    return 100 * used / seconds, 1000 * tasks / seconds


def metric(b, name):
    for m in b.d.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]:
        if m["name"] == name:
            return m["value"]
    return 0.0


class Counted:
    """A connection's output, counting the bytes written to it."""

    def __init__(self, out, count):
        self.out, self.count = out, count

    def write(self, data):
        self.count(len(data))
        return self.out.write(data)

    def __getattr__(self, name):
        return getattr(self.out, name)


class PackedServer:
    """The site as a static server with precompressed files sends it: the
    .br (when allowed and the browser takes it) or .gz beside a file, with
    its Content-Encoding; an ETag and Cache-Control: no-cache (a browser
    asks again each time, and gets 304 for what it has). Counts every byte
    it sends; while down, it answers nothing."""

    TYPES = {".wasm": "application/wasm", ".woff2": "font/woff2", ".webmanifest": "application/manifest+json",
             ".js": "text/javascript", ".dat": "application/octet-stream"}

    def __init__(self, site):
        outer = self
        self.sent, self.down, self.brotli, self.lock = 0, False, True, threading.Lock()

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def setup(self):
                super().setup()
                self.wfile = Counted(self.wfile, outer.count)

            def log_message(self, *args):
                pass

            def do_GET(self):
                if outer.down:
                    self.close_connection = True
                    return
                rel = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path).lstrip("/") or "index.html"
                full = os.path.join(site, rel)
                if ".." in rel.split("/") or not os.path.isfile(full):
                    self.send_response(404)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                accept = self.headers.get("Accept-Encoding", "")
                encoding, packed = None, full
                for name, suffix in (("br", ".br"), ("gzip", ".gz")):
                    if name in accept and (outer.brotli or name != "br") and os.path.exists(full + suffix):
                        encoding, packed = name, full + suffix
                        break
                with open(packed, "rb") as f:
                    body = f.read()
                tag = '"%s"' % hashlib.sha256(body).hexdigest()[:20]
                fresh = self.headers.get("If-None-Match") == tag
                self.send_response(304 if fresh else 200)
                ext = os.path.splitext(rel)[1]
                self.send_header("Content-Type", outer.TYPES.get(ext) or mimetypes.guess_type(rel)[0] or
                                 "application/octet-stream")
                self.send_header("ETag", tag)
                self.send_header("Cache-Control", "no-cache")
                self.send_header("Vary", "Accept-Encoding")
                if encoding:
                    self.send_header("Content-Encoding", encoding)
                self.send_header("Content-Length", "0" if fresh else str(len(body)))
                self.end_headers()
                if not fresh:
                    self.wfile.write(body)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def count(self, n):
        with self.lock:
            self.sent += n

    def url(self, query=""):
        return "http://127.0.0.1:%d/%s" % (self.port, query)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


# A page of one small box shown and hidden every 228.5 ms, as the blink
# does: what a frame that changes costs the browser, whatever the page.
BARE_BLINK = """<!DOCTYPE html><body style="background:#000"><div id="c" style="width:10px;height:2px;background:#aaa"></div>
<script>const c = document.getElementById("c"); let on = true;
setInterval(() => { on = !on; c.style.opacity = on ? "1" : "0"; }, 228.5);</script></body>"""


SLOW_LINE = {"offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8, "uploadThroughput": 0.75e6 / 8}


def first_screen(b):
    b.wait(lambda: b.js("return window.benchProbe && window.benchProbe.firstFrame !== undefined"), 60)
    return b.js("return window.benchProbe.firstFrame") - SWEEP_MS


def worker_ready(b):
    b.d.set_script_timeout(60)
    b.d.execute_async_script("navigator.serviceWorker.ready.then(() => arguments[arguments.length - 1]())")


def slow_first_visit(brotli):
    """On a fresh browser: the first visit on the slow line (time to the
    first screen, bytes sent until then and for the whole visit), and, with
    brotli, the second visit with the network off (time, bytes)."""
    server = PackedServer(w.SITE)
    server.brotli = brotli
    b = w.Browser()
    try:
        b.before_scripts(PROBE)
        b.d.execute_cdp_cmd("Network.enable", {})
        b.d.execute_cdp_cmd("Network.emulateNetworkConditions", SLOW_LINE)
        b.d.get(server.url("index.html?seconds=%d" % w.SECONDS))
        shown = first_screen(b)
        at_screen = server.sent
        worker_ready(b)
        time.sleep(3)  # the cache filled, the icons fetched
        visit = server.sent
        offline = None
        if brotli:
            server.down = True
            b.d.execute_cdp_cmd("Network.emulateNetworkConditions", dict(SLOW_LINE, offline=True))
            before = server.sent
            b.d.get(server.url("index.html?seconds=%d" % w.SECONDS))
            offline = (first_screen(b), server.sent - before,
                       b.js("return !!navigator.serviceWorker.controller"))
        return shown, at_screen, visit, offline
    finally:
        b.close()
        server.close()


def check_times(b, server, times=5):
    """Milliseconds from the click on "Check the data files" to the report
    shown: the first check of each load, on an emptied HTTP cache (the
    module fetched again; the browser may keep its compiled code from the
    load before), and the checks after it in the same page."""
    first, again = [], []
    for _ in range(times):
        b.d.execute_cdp_cmd("Network.clearBrowserCache", {})
        b.d.get(server.url("?seconds=%d" % w.SECONDS))
        b.wait_state("waiting", 15)
        for into in (first, again, again):
            into.append(b.d.execute_async_script("""
                const done = arguments[arguments.length - 1];
                const start = performance.now();
                new MutationObserver((changes, seen) => {
                  if (document.body.dataset.check !== "done") return;
                  seen.disconnect();
                  done(performance.now() - start);
                }).observe(document.body, { attributes: true });
                document.getElementById("check-data").click();"""))
    return first, again


def main():
    reason = w.missing()
    if reason:
        sys.exit("bench-web: " + reason)
    site = w.SITE
    size = lambda *names: sum(os.path.getsize(os.path.join(site, n)) for n in names)  # noqa: E731
    code = size("ashcomb.wasm", "ashcomb.js")
    page = size("page.js", "index.html", "ashcomb.css")
    packed = lambda name, suffix: size(name + suffix) if os.path.exists(os.path.join(site, name + suffix)) else size(name)  # noqa: E731
    print("Site: wasm %d B + its JavaScript %d B = %.0f KB; page (HTML, CSS, page.js) %.1f KB; font %.1f KB"
          % (size("ashcomb.wasm"), size("ashcomb.js"), code / 1000, page / 1000,
             size("fonts/DejaVuSansMono.woff2") / 1000))
    files = [os.path.relpath(os.path.join(d, n), site) for d, _, ns in os.walk(site) for n in ns
             if not n.endswith((".gz", ".br"))]
    print("Whole site (%d files): %.1f KB; as gzip %.1f KB, as brotli %.1f KB; wasm %.1f KB gzip, %.1f KB brotli"
          % (len(files), sum(size(f) for f in files) / 1000, sum(packed(f, ".gz") for f in files) / 1000,
             sum(packed(f, ".br") for f in files) / 1000, packed("ashcomb.wasm", ".gz") / 1000,
             packed("ashcomb.wasm", ".br") / 1000))

    for brotli in (True, False):
        runs = [slow_first_visit(brotli) for _ in range(3)]
        shown = [r[0] for r in runs]
        print("Slow line (1.6 Mbit/s, 150 ms), first visit, %s: first screen %.0f ms median (%.0f-%.0f, 3 visits), "
              "the sweep subtracted; %.1f KB sent by then, %.1f KB for the whole visit"
              % ("brotli" if brotli else "gzip only", statistics.median(shown), min(shown), max(shown),
                 statistics.median(r[1] for r in runs) / 1000, statistics.median(r[2] for r in runs) / 1000))
        if brotli:
            off = [r[3] for r in runs]
            print("Second visit, network off: first screen %.0f ms median (%.0f-%.0f), %d bytes sent, controlled: %s"
                  % (statistics.median(o[0] for o in off), min(o[0] for o in off), max(o[0] for o in off),
                     max(o[1] for o in off), all(o[2] for o in off)))
    if SLOW_ONLY:
        return

    checker = size("ashcomb-check.wasm", "ashcomb-check.js")
    print("Data checker module (fetched only for a check): wasm %d B + its JavaScript %d B = %.0f KB"
          % (size("ashcomb-check.wasm"), size("ashcomb-check.js"), checker / 1000))

    server = w.Server()
    b = w.Browser()
    try:
        b.d.get("about:blank")
        cpu, main_thread = idle_cpu(b)
        print("For comparison, CPU of an empty page (about:blank) over 5 s: %.2f %% of a core" % cpu)
        b.d.get("data:text/html," + urllib.parse.quote(BARE_BLINK))
        cpu, main_thread = idle_cpu(b)
        print("For comparison, a bare page that shows and hides a 10 x 2 px box at the blink's rate: "
              "%.2f %% of a core; its main thread busy %.2f ms/s" % (cpu, main_thread))
        b.before_scripts(PROBE)
        loads = []  # the first from the server, the others from the service worker's cache
        for _ in range(5):
            b.d.get(server.url("?seconds=%d" % w.SECONDS))
            b.wait(lambda: b.js("return window.benchProbe.firstFrame !== undefined"), 15)
            loads.append(b.js("return window.benchProbe.firstFrame") - SWEEP_MS)
        print("Load to first screen, sweep (%.0f ms) subtracted: %.0f ms median, %.0f ms min, %.0f ms max (5 loads)"
              % (SWEEP_MS, statistics.median(loads), min(loads), max(loads)))

        from selenium.webdriver.common.keys import Keys
        for i in range(40):
            b.send(Keys.ARROW_RIGHT if i % 2 == 0 else Keys.ARROW_LEFT)
            time.sleep(0.03)
        time.sleep(0.1)
        keys = [k for k in b.js("return window.benchProbe.keys") if "frame" in k]
        to_present = [k["presented"] - k["down"] for k in keys]
        to_frame = [k["frame"] - k["down"] for k in keys]
        if os.environ.get("BENCH_VERBOSE"):
            print(["%.1f" % t for t in to_frame])
        print("Key to screen (%d keys): drawn %.2f ms median after the keydown, %.2f ms max; "
              "shown in the frame %.1f ms median after it, %.1f ms max"
              % (len(keys), statistics.median(to_present), max(to_present),
                 statistics.median(to_frame), max(to_frame)))

        keeps = b.js("return window.benchProbe.keeps")
        print("Keeping, per key (%d keys): a record of %.1f KB; localStorage.setItem %.2f ms median, %.2f ms max"
              % (len(keeps), statistics.median(k[1] for k in keeps) / 1000, statistics.median(k[0] for k in keeps),
                 max(k[0] for k in keeps)))

        cpu, main_thread = idle_cpu(b)
        print("CPU while waiting 5 s for a key, attribute screen (nothing blinks): "
              "%.2f %% of a core, all Chromium processes; page main thread busy %.2f ms/s" % (cpu, main_thread))
        # the name prompt: the text cursor blinks
        for key in [Keys.ENTER, "y", "x", "2", "x", Keys.ENTER, "Y"]:
            b.send(key)
        b.wait(lambda: "Character's Name:" in w.screen_text(b), 10)
        for _ in range(2):
            cpu, main_thread = idle_cpu(b)
            print("CPU while waiting 5 s for a key, name prompt (the cursor blinks): "
                  "%.2f %% of a core, all Chromium processes; page main thread busy %.2f ms/s" % (cpu, main_thread))

        first, again = check_times(b, server)
        print("Check the data files to the report, example data: the first %.0f ms median (%.0f-%.0f; the module "
              "fetched, 5 loads), again %.1f ms median (%.1f-%.1f)"
              % (statistics.median(first), min(first), max(first), statistics.median(again), min(again), max(again)))
    finally:
        b.close()
        server.close()


if __name__ == "__main__":
    main()
