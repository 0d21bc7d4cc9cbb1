#!/usr/bin/python3
"""Measures the web page in headless Chromium, on the built site served on
127.0.0.1 (tools/build-web first):

  - the site's size: the wasm and its JavaScript, the page, the font
  - load to first screen, from the start of navigation to the frame that
    shows the attribute screen, less the start-up sweep's own time
  - key to screen: from the keydown event to the frame that shows the change
    (the character kept in the browser's storage on the way); and the
    keeping's own share: the record's size and its localStorage.setItem
  - CPU while the program waits 5 s for a key (every Chromium process), on
    a screen without blinking and with the blinking text cursor
  - the data check: the checker module's size (fetched only for a check),
    and "Check the data files" to its report, the first time (fetch and
    compile) and again

Not a test: it prints figures. Run:
    /usr/bin/python3 tools/bench-web.py [site-dir]
"""

import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
if len(sys.argv) > 1:
    os.environ["ASHCOMB_SITE_DIR"] = os.path.abspath(sys.argv[1])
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
    print("Site: wasm %d B + its JavaScript %d B = %.0f KB; page (HTML, CSS, page.js) %.1f KB; font %.0f KB"
          % (size("ashcomb.wasm"), size("ashcomb.js"), code / 1000, page / 1000,
             size("fonts/DejaVuSansMono.ttf") / 1000))

    checker = size("ashcomb-check.wasm", "ashcomb-check.js")
    print("Data checker module (fetched only for a check): wasm %d B + its JavaScript %d B = %.0f KB"
          % (size("ashcomb-check.wasm"), size("ashcomb-check.js"), checker / 1000))

    server = w.Server()
    b = w.Browser()
    try:
        b.d.get("about:blank")
        cpu, main_thread = idle_cpu(b)
        print("For comparison, CPU of an empty page (about:blank) over 5 s: %.2f %% of a core" % cpu)
        b.d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
        loads = []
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
        b.wait(lambda: "Character's Name:" in b.js(
            "return document.getElementById('screen').textContent"), 10)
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
