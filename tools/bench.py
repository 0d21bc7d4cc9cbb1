#!/usr/bin/python3
"""Measures the terminal side of ashcomb through a pseudo-terminal (80 x 24,
TERM=xterm-256color, silent speaker):

  - CPU time used while the program waits 3 s for a key
  - bytes written for a one-row change and for a full-screen redraw
  - key-to-screen latency (an ordinary key, and a lone Esc)
  - peak resident memory

Not a test: it prints figures. Run after building:
    /usr/bin/python3 tools/bench.py [build-dir]
"""

import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "pty"))
if len(sys.argv) > 1:
    os.environ["ASHCOMB_BUILD_DIR"] = os.path.abspath(sys.argv[1])
import ptyharness as h  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """CPU time of all the process's threads, to the nanosecond where the
    kernel keeps scheduler statistics, else in clock ticks."""
    total, found = 0, False
    task_dir = "/proc/%d/task" % pid
    for tid in os.listdir(task_dir):
        try:
            with open(os.path.join(task_dir, tid, "schedstat")) as f:
                total += int(f.read().split()[0])
                found = True
        except (OSError, ValueError, IndexError):
            pass
    if found:
        return total / 1e9
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def peak_rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def snapshot(screen, rows=24):
    return [[(c.text, c.fg, c.bg, c.blink) for c in (screen.cell(r, col) for col in range(1, 81))]
            for r in range(1, rows + 1)]


def changed_cells(before, after):
    return sum(1 for rb, ra in zip(before, after) for cb, ca in zip(rb, ra) if cb != ca)


def output_of(t, send, done):
    """Bytes the program writes after `send()` until `done(screen)` holds
    and nothing more comes; and the time to the first screen where it
    holds."""
    t.pump(0.1)
    start_len = len(t.raw)
    start = time.monotonic()
    send()
    latency = None
    while latency is None:
        if not t.pump(0.0005):
            break
        if done(t.screen):
            latency = time.monotonic() - start
        if time.monotonic() - start > 5:
            raise SystemExit("no answer from the program")
    t.pump(0.1)
    return len(t.raw) - start_len, latency


def main():
    results = {}

    # Idle: the real program waiting at its fatal report for a key.
    d = h.data_dir()
    t = h.Term([h.PROGRAM], cwd=d)
    t.wait_for("Hit any key to return to system")
    t.pump(0.2)
    before = cpu_seconds(t.child.pid)
    t0 = time.monotonic()
    time.sleep(3)
    used = cpu_seconds(t.child.pid) - before
    elapsed = time.monotonic() - t0
    results["idle_cpu_percent"] = 100 * used / elapsed
    results["program_peak_rss_kib"] = peak_rss_kib(t.child.pid)
    t.send("x")
    t.wait_exit()

    # Output and latency: the demo in its bench mode.
    t = h.Term([h.DEMO, "--bench"])
    t.wait_for(lambda s: s.cell(24, 80).text == "\u25a0")
    t.pump(0.2)
    first_screen = len(t.raw)

    rows = []
    for n in range(5):
        before = snapshot(t.screen)
        want = "".join(chr(ord("A") + (n + c) % 26) for c in range(80))
        size, _ = output_of(t, lambda: t.send("r"), lambda s: s.row_text(23) == want)
        rows.append((size, changed_cells(before, snapshot(t.screen))))

    full = []
    for n in range(5, 10):
        before = snapshot(t.screen)
        want = "24:%04d " % n
        size, _ = output_of(t, lambda: t.send("f"), lambda s: s.row_text(24).startswith(want))
        full.append((size, changed_cells(before, snapshot(t.screen))))

    latencies, esc = [], []
    for i in range(40):
        n = 11 + i
        size, lat = output_of(t, lambda: t.send("k"), lambda s, n=n: ("Keys %d Last 107 0 " % n) in s.row_text(20))
        latencies.append(lat)
    for i in range(10):
        n = 51 + i
        size, lat = output_of(t, lambda: t.send("\x1b"), lambda s, n=n: ("Keys %d Last 27 0 " % n) in s.row_text(20))
        esc.append(lat)
    results["demo_peak_rss_kib"] = peak_rss_kib(t.child.pid)
    t.send("\x18")
    t.wait_exit()

    print("ashcomb terminal benchmark (80 x 24, TERM=xterm-256color)")
    print("  idle CPU while waiting 3 s for a key: %.4f %% of a core (%.1f microseconds)"
          % (results["idle_cpu_percent"], results["idle_cpu_percent"] * 3e4))
    print("  first screen of the demo (terminal set-up, 256 glyphs, 256 colour pairs): %d bytes" % first_screen)
    for size, cells in rows[1:2]:
        print("  one-row change (%d cells of new text): %d bytes (%.2f bytes per changed cell)"
              % (cells, size, size / cells))
    print("  full-screen redraw (%d cells changed, 4 colours): %d bytes"
          % (statistics.median(c for _, c in full), statistics.median(s for s, _ in full)))
    print("  key to screen: median %.1f ms, max %.1f ms (ordinary key, 40 presses)"
          % (1000 * statistics.median(latencies), 1000 * max(latencies)))
    print("  lone Esc to screen: median %.1f ms, max %.1f ms (10 presses)"
          % (1000 * statistics.median(esc), 1000 * max(esc)))
    print("  peak RSS: program %.1f MB, demo %.1f MB"
          % (results["program_peak_rss_kib"] / 1024, results["demo_peak_rss_kib"] / 1024))


if __name__ == "__main__":
    main()
