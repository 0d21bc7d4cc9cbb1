#!/usr/bin/python3
"""Plays a whole character on the page with the Orca screen reader running,
and prints what Orca says after each key: the page as a screen-reader user
hears it.

  tools/orca-transcript.py [--site DIR] [--keep-log FILE]

Needs the built site (tools/build-web) and, from Debian: orca
speech-dispatcher python3-pyatspi dbus-x11 openbox xdotool xvfb chromium
chromium-driver python3-selenium. Everything runs in a private X server
(Xvfb), a private D-Bus session with its own accessibility bus, and a
private home folder, so nothing of the desktop or of other users is touched.
Orca refuses to start while another Orca of the same user runs (it would
otherwise have to kill it: this tool never uses orca --replace).

What Orca speaks is read from its debug log: speech-dispatcher is pointed at
a socket that does not exist, so Orca logs every utterance ("SPEECH OUTPUT")
instead of sending it to a synthesiser."""

import argparse
import functools
import http.server
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.abspath(os.path.join(HERE, ".."))

# (what the player does, the xdotool keys). Orca+A (Insert+A, the desktop
# layout) is the first: Orca starts in browse mode and keeps the arrows.
STEPS = [
    ("Orca+A: focus mode, keys go to the page", ["Insert+a"]),
    ("Left: STR cannot go below its roll", ["Left"]),
    ("Right: one point to STR", ["Right"]),
    ("Down: to REF", ["Down"]),
    ("H: the help", ["h"]),
    ("any key: back", ["x"]),
    ("Enter: accept the ratings", ["Return"]),
    ("Y: accept with points left", ["y"]),
    ("any key: on from the Attribute Chart", ["x"]),
    ("2: the second career", ["2"]),
    ("any key: on to the skill screen", ["x"]),
    ("M3 Enter: Joinery, without Carpentry", ["M", "3", "Return"]),
    ("the page reloaded: the kept character is offered", ["reload"]),
    ("Orca+A: focus mode again", ["Insert+a"]),
    ("C: continue the kept character", ["c"]),
    ("Up: onto Joinery", ["Up"]),
    ("Down: back to the entry bar", ["Down"]),
    ("M2 Enter: Carpentry", ["M", "2", "Return"]),
    ("Enter: accept the character", ["Return"]),
    ("Y: save it", ["Y"]),
    ("the name, Enter", ["type:Ada Quill", "Return"]),
    ("the file's name, Enter", ["type:./ada.txt", "Return"]),
]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".woff2": "font/woff2",
                             ".webmanifest": "application/manifest+json"})

    def log_message(self, *args):
        pass


def free_display():
    for n in range(90, 200):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return n
    raise SystemExit("no free X display number")


def clock(stamp):
    """Seconds since midnight of an "HH:MM:SS.ffffff" stamp of the log."""
    h, m, sec = stamp.split(":")
    return int(h) * 3600 + int(m) * 60 + float(sec)


def now_clock():
    t = time.time()
    local = time.localtime(t)
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + t % 1


def spoken(log):
    """What Orca's debug log says it spoke: (seconds since midnight, text)."""
    with open(log, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    # "HH:MM:SS.ffffff - SPEECH OUTPUT: 'text'", the text over lines of its
    # own when it has line breaks, a voice's settings after it on the line.
    found = re.findall(r"(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*?)'"
                       r"(?=\s*\{'established|\s*\n(?:\d\d:\d\d:\d\d\.|\s*\n|vvvvv|\^\^\^\^\^|TOTAL)|\s*$)",
                       text, re.S)
    return [(clock(stamp), said) for stamp, said in found if said.strip()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--site", default=os.path.join(SOURCE_DIR, "build-web", "site"))
    parser.add_argument("--keep-log", help="copy Orca's debug log here")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.site, "index.html")):
        raise SystemExit("the site is not built: tools/build-web")
    for tool in ("Xvfb", "dbus-launch", "openbox", "orca", "xdotool", "chromium"):
        if not shutil.which(tool):
            raise SystemExit("%s is missing: apt-get install orca speech-dispatcher python3-pyatspi dbus-x11 "
                             "openbox xdotool xvfb chromium chromium-driver python3-selenium" % tool)
    if subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True).returncode == 0:
        raise SystemExit("another Orca of this user is running; Orca will not start beside it")

    scratch = tempfile.mkdtemp(prefix="ashcomb-orca-")
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    log = os.path.join(scratch, "orca.log")
    started = []  # processes this tool started, ended in reverse order

    def start(command, env, **kw):
        p = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True, **kw)
        started.append(p)
        return p

    handler = functools.partial(QuietHandler, directory=args.site)
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/index.html?seconds=43210" % httpd.server_address[1]
    driver = None
    bus_pid = None
    try:
        display = free_display()
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_RUNTIME_DIR=scratch, DISPLAY=":%d" % display,
                   SPEECHD_ADDRESS="unix_socket:" + os.path.join(scratch, "no-speech-dispatcher"),
                   GTK_MODULES="gail:atk-bridge", NO_AT_BRIDGE="0", LANG="en_GB.UTF-8")
        start(["Xvfb", ":%d" % display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], env)
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % display):
                break
            time.sleep(0.1)
        out = subprocess.run(["dbus-launch", "--sh-syntax"], env=env, capture_output=True, text=True,
                             check=True).stdout
        for name in ("DBUS_SESSION_BUS_ADDRESS", "DBUS_SESSION_BUS_PID"):
            m = re.search(r"%s='?([^';]+)'?;" % name, out)
            env[name] = m.group(1)
        bus_pid = int(env["DBUS_SESSION_BUS_PID"])
        # The accessibility bus on: at-spi-bus-launcher and the registry
        # start by activation.
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                        "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                        "variant:boolean:true"], env=env, check=True, capture_output=True)
        start(["openbox"], env)
        time.sleep(1)
        start(["orca", "--debug", "--debug-file", log, "-u", os.path.join(home, "orca")], env)
        for _ in range(100):
            if os.path.exists(log) and "About to launch Orca" in open(log, errors="replace").read():
                break
            time.sleep(0.1)
        time.sleep(3)

        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service
        o = Options()
        if os.geteuid() == 0:
            o.add_argument("--no-sandbox")
        for a in ("--force-renderer-accessibility", "--disable-dev-shm-usage", "--no-first-run",
                  "--window-size=1200,900", "--window-position=0,0", "--password-store=basic",
                  "--user-data-dir=" + os.path.join(scratch, "chromium")):
            o.add_argument(a)
        o.add_experimental_option("prefs", {"download.default_directory": os.path.join(scratch, "downloads"),
                                            "download.prompt_for_download": False})
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver", env=dict(env, TMPDIR=scratch)),
                                  options=o)

        def state():
            return driver.execute_script("return document.body.dataset.state")

        def settle(timeout=10):
            end = time.monotonic() + timeout
            while time.monotonic() < end:
                if state() in ("waiting", "ended") and not driver.execute_script("return Ashcomb.queue.length"):
                    break
                time.sleep(0.05)

        def quiet(timeout=12):
            # Orca speaks a live region after its own short wait, one
            # message a tenth of a second: wait for speech (four seconds at
            # most), then for a second and a half without any.
            start = time.monotonic()
            last, count = start, len(spoken(log))
            while time.monotonic() - start < timeout:
                now = len(spoken(log))
                if now != count:
                    last, count = time.monotonic(), now
                if time.monotonic() - last > (1.5 if last != start else 4):
                    break
                time.sleep(0.2)

        # Each step from the moment its first key goes; what Orca says
        # belongs to the last step begun before it.
        steps = [("The page opens (the screen has the focus)", now_clock())]
        driver.get(url)
        settle(20)
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--class", "chromium", "windowactivate"],
                       env=env, capture_output=True, timeout=10)
        settle()
        quiet()
        for what, keys in STEPS:
            steps.append((what, now_clock()))
            for key in keys:
                if key == "reload":
                    driver.refresh()  # chromedriver accepts the page's question before leaving
                    settle(20)
                elif key.startswith("type:"):
                    subprocess.run(["xdotool", "type", "--delay", "120", key[5:]], env=env, check=True)
                else:
                    subprocess.run(["xdotool", "key", key], env=env, check=True)
                time.sleep(0.3)
            settle()
            quiet()
        said = spoken(log)
        # from the page on: before it, Chromium's window and address bar
        for k, (_, text) in enumerate(said):
            if text.startswith("Loading") or text.startswith("Finished loading"):
                said = said[k:]
                break
        for n, (what, began) in enumerate(steps):
            ends = steps[n + 1][1] if n + 1 < len(steps) else float("inf")
            lines = [text for at, text in said if began <= at < ends]
            print("## " + what + "\n")
            for line in lines:
                print("> " + "\n> ".join(part.strip() for part in line.split("\n")))
            if not lines:
                print("(nothing)")
            print()
        if args.keep_log:
            shutil.copy(log, args.keep_log)
    finally:
        if driver is not None:
            try:
                driver.quit()
            except Exception:
                pass
        for p in reversed(started):
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
        if bus_pid:
            try:
                os.kill(bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        httpd.shutdown()
        shutil.rmtree(scratch, True)


if __name__ == "__main__":
    main()
