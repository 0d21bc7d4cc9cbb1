#!/usr/bin/python3
"""Measures the terminal side of ashcomb through a pseudo-terminal (80 x 24,
TERM=xterm-256color, silent speaker):

  - CPU time used while the program waits 3 s for a key (at its start-up
    report, and on the attribute screen where the program would blink
    blinking cells itself, with nothing blinking)
  - bytes written for a one-row change and for a full-screen redraw, in the
    terminal's sixteen colours and in the PC's own 24-bit colours; the real
    program's first screen and a full redraw of it in both
  - the time to the first full screen while the terminal is asked what it
    is: answering at once, not answering, with a megabyte typed during the
    wait, and with an answer that never ends
  - while the program blinks 128 cells itself (TERM=xterm-kitty): wake-ups,
    bytes and CPU per second
  - key-to-screen latency (an ordinary key, and a lone Esc)
  - peak resident memory
  - the data check (`ashcomb --check`) on the example's real records
    repeated to 256 KB, 512 KB, 1 MB and 2 MB (run alone with --check)
  - the cost of keeping the character in progress after every key: the
    real program's key-to-screen latency while it keeps, the bytes written
    per key, the CPU time per key of the thread that writes the record and
    of the main thread that builds it, and the time from a key to its
    record on the disk

Not a test: it prints figures. Run after building:
    /usr/bin/python3 tools/bench.py [build-dir] [--check]
"""

import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "pty"))
CHECK_ONLY = "--check" in sys.argv[1:]
ARGS = [a for a in sys.argv[1:] if a != "--check"]
if ARGS:
    os.environ["ASHCOMB_BUILD_DIR"] = os.path.abspath(ARGS[0])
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


def wakeups(pid):
    """Context switches of all the process's threads so far: each time one
    of them slept and woke."""
    total = 0
    task_dir = "/proc/%d/task" % pid
    for tid in os.listdir(task_dir):
        try:
            with open(os.path.join(task_dir, tid, "status")) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def over(t, seconds):
    """CPU seconds, wake-ups and bytes written by the program in the next
    `seconds`, reading its output all along."""
    pid = t.child.pid
    cpu, woke, sent = cpu_seconds(pid), wakeups(pid), len(t.raw)
    t0 = time.monotonic()
    while time.monotonic() - t0 < seconds:
        t.pump(0.01)
    elapsed = time.monotonic() - t0
    return ((cpu_seconds(pid) - cpu) / elapsed, (wakeups(pid) - woke) / elapsed, (len(t.raw) - sent) / elapsed)


def thread_cpu_seconds(pid, name=None):
    """CPU time of the process's threads called `name`, or of its main
    thread."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                if (f.read().strip() != name) if name else int(tid) != pid:
                    continue
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                total += int(f.read().split()[0]) / 1e9
        except (OSError, ValueError, IndexError):
            pass
    return total


def keeping_run(keep, presses=40):
    """The real program on the example data, in free choice on the
    attribute screen, STR raised and lowered by one at each key; with
    keep False its state folder is refused, so it keeps nothing. Returns
    (key-to-screen latencies, key-to-disk latencies, record bytes, main
    thread CPU, writer thread CPU)."""
    home = tempfile.mkdtemp(prefix="ashcomb-bench-state-")
    data = tempfile.mkdtemp(prefix="ashcomb-bench-")
    try:
        for name in ("skills.dat", "careers.dat"):
            shutil.copy(os.path.join(HERE, "..", "examples", name), data)
        if not keep:
            os.mkdir(os.path.join(home, "elsewhere"))
            os.symlink("elsewhere", os.path.join(home, "ashcomb"))
        t = h.Term([h.PROGRAM], cwd=data, env={"XDG_STATE_HOME": home})
        if not keep:
            t.wait_for("Hit any key to continue")
            t.send("x")
        t.wait_for("(Enter) = Accept Current Ratings")
        t.send("c")
        t.wait_for("rules?  (Y/N)")
        t.send("y")
        t.wait_for("(C)hoose = Y")
        t.pump(0.2)
        folder = os.path.join(home, "ashcomb")

        def record():
            names = [n for n in os.listdir(folder) if n.endswith(".kept")] if keep else []
            return os.stat(os.path.join(folder, names[0])) if names else None

        rating = int(t.row_text(10)[28:32])
        main_before = thread_cpu_seconds(t.child.pid)
        writer_before = thread_cpu_seconds(t.child.pid, "ashcomb-keep")
        screen, disk, sizes = [], [], []
        for i in range(presses):
            up = i % 2 == 0
            want = "%4d " % (rating + 1 if up else rating)
            before = record()
            start = time.monotonic()
            t.key("kcuf1" if up else "kcub1")
            shown = None
            while shown is None:
                t.pump(0.0005)
                if t.row_text(10)[27:32] == want:
                    shown = time.monotonic() - start
                if time.monotonic() - start > 5:
                    raise SystemExit("no answer from the program")
            if keep:
                while True:
                    now = record()
                    if now is not None and (before is None or now.st_ino != before.st_ino):
                        disk.append(time.monotonic() - start)
                        sizes.append(now.st_size)
                        break
                    if time.monotonic() - start > 5:
                        raise SystemExit("the record was not written")
                    time.sleep(0.0002)
            screen.append(shown)
            t.pump(0.02)
        cpu_main = thread_cpu_seconds(t.child.pid) - main_before
        cpu_writer = thread_cpu_seconds(t.child.pid, "ashcomb-keep") - writer_before
        t.send("\x1b")
        t.wait_exit()
        return screen, disk, sizes, cpu_main, cpu_writer
    finally:
        shutil.rmtree(home, True)
        shutil.rmtree(data, True)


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


def idle(results):
    """The real program waiting at its start-up report, and on the
    attribute screen of a terminal where it blinks by itself."""
    d = h.data_dir()
    try:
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
    finally:
        shutil.rmtree(d, ignore_errors=True)
    d = h.data_dir(skills=h.TINY_SKILLS, careers=h.TINY_CAREERS)
    try:
        t = h.Term([h.PROGRAM], cwd=d, term="xterm-kitty")
        t.wait_for("Basic Statistics")
        t.pump(0.2)
        results["idle_screen"] = over(t, 3)
        t.send("\x1b")
        t.wait_exit()
    finally:
        shutil.rmtree(d, ignore_errors=True)


def output(results, key, env):
    """Bytes of the demo's bench keys (and latencies) with `env`."""
    t = h.Term([h.DEMO, "--bench"], env=env)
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
    results[key] = {"first": first_screen, "rows": rows, "full": full, "latencies": latencies, "esc": esc,
                    "rss": peak_rss_kib(t.child.pid)}
    t.send("\x18")
    t.wait_exit()


def program_screens(results):
    """Bytes of the real program's first screen (the attribute screen) and
    of a full redraw of it (the window made one row taller), in 16 and in
    24-bit colour."""
    d = h.data_dir(skills=h.TINY_SKILLS, careers=h.TINY_CAREERS)
    try:
        for key, env in (("sixteen", {}), ("rgb", {"COLORTERM": "truecolor"})):
            t = h.Term([h.PROGRAM], cwd=d, env=env)
            t.wait_for("Basic Statistics")
            t.pump(0.3)
            first = len(t.raw)
            t.resize(25, 80)
            t.pump(0.3)
            results["program_" + key] = (first, len(t.raw) - first)
            t.send("\x1b")
            t.wait_exit()
    finally:
        shutil.rmtree(d, ignore_errors=True)


def query_floods(results):
    """Seconds from the start of the demo to its first full screen (best of
    3): the terminal answering at once; not answering; a megabyte typed
    while the program waits for the answer (the answer after it); an answer
    that runs on for a megabyte. And the seconds after the first screen
    until the last of the megabyte's keys has been read."""
    import threading
    flood = 1 << 20
    typed = b"a" + "\u0085".encode() * (flood // 2) + b"b\x1b[?62;22c"  # no key but a and b
    endless = b"\x1b[>" + b"1;" * (flood // 2)
    full = lambda s: s.cell(24, 80).text == "\u25a0"  # noqa: E731
    for key, answers, data in (("answering", True, None), ("silent", False, None),
                               ("typed", False, typed), ("endless", False, endless)):
        best, read = None, None
        for _ in range(3):
            started = time.monotonic()
            t = h.Term([h.DEMO], answers=answers)
            writer = None
            if data is not None:
                t.wait_for(lambda s: h.SECONDARY_REQUESTS[0] in t.raw)
                writer = threading.Thread(target=os.write, args=(t.child.child_fd, data), daemon=True)
                writer.start()
            t.wait_for(full, timeout=120)
            took = time.monotonic() - started
            best = took if best is None else min(best, took)
            if key == "typed":
                shown = time.monotonic()
                t.wait_for("Keys 2 Last 98 0 ", timeout=120)
                after = time.monotonic() - shown
                read = after if read is None else min(read, after)
            if writer is not None:
                writer.join(120)
            t.send("\x18")
            t.wait_exit(30)
            t.close()
        results["query_" + key] = best
        if read is not None:
            results["query_typed_read"] = read


def blinking(results):
    """The demo's 128 blinking cells, blinked by the program itself."""
    for key, env in (("blink", {}), ("blink_rgb", {"COLORTERM": "truecolor"})):
        t = h.Term([h.DEMO], term="xterm-kitty", env=env)
        t.wait_for(lambda s: s.cell(24, 80).text == "\u25a0")
        t.pump(0.05)
        results[key] = over(t, 5)
        t.send("\x18")
        t.wait_exit()


def main():
    results = {}
    idle(results)
    output(results, "sixteen", {})
    output(results, "rgb", {"COLORTERM": "truecolor"})
    blinking(results)
    program_screens(results)
    query_floods(results)
    # Keeping the character in progress: the same keys with and without.
    presses = 100
    kept_screen, kept_disk, kept_sizes, kept_main, kept_writer = keeping_run(True, presses)
    plain_screen, _, _, plain_main, _ = keeping_run(False, presses)

    print("ashcomb terminal benchmark (80 x 24, TERM=xterm-256color)")
    print("  idle CPU while waiting 3 s for a key: %.4f %% of a core (%.1f microseconds)"
          % (results["idle_cpu_percent"], results["idle_cpu_percent"] * 3e4))
    cpu, woke, sent = results["idle_screen"]
    print("  waiting 3 s on the attribute screen (TERM=xterm-kitty, nothing blinking): %.4f %% of a core, "
          "%.1f wake-ups/s, %.0f bytes/s" % (100 * cpu, woke, sent))
    for key, name in (("sixteen", "the terminal's 16 colours"), ("rgb", "the PC's 24-bit colours (COLORTERM=truecolor)")):
        r = results[key]
        print("  %s:" % name)
        print("    first screen of the demo (terminal set-up, 256 glyphs, 256 colour pairs): %d bytes" % r["first"])
        for size, cells in r["rows"][1:2]:
            print("    one-row change (%d cells of new text): %d bytes (%.2f bytes per changed cell)"
                  % (cells, size, size / cells))
        print("    full-screen redraw (%d cells changed, 4 colours): %d bytes"
              % (statistics.median(c for _, c in r["full"]), statistics.median(s for s, _ in r["full"])))
    print("  the real program's first screen (the attribute screen) / a full redraw of it: "
          "%d / %d bytes in 16 colours, %d / %d bytes in 24-bit colour"
          % (results["program_sixteen"] + results["program_rgb"]))
    print("  start to the first full screen (the demo, best of 3): the terminal answering %.0f ms, "
          "not answering %.0f ms, a megabyte typed during the wait %.0f ms (its keys all read %.2f s later), "
          "an answer that runs on for a megabyte %.0f ms"
          % (1000 * results["query_answering"], 1000 * results["query_silent"], 1000 * results["query_typed"],
             results["query_typed_read"], 1000 * results["query_endless"]))
    for key, name in (("blink", "16 colours"), ("blink_rgb", "24-bit colours")):
        cpu, woke, sent = results[key]
        print("  the program blinking 128 cells itself (TERM=xterm-kitty, %s): %.1f wake-ups/s, %.0f bytes/s, "
              "%.3f %% of a core" % (name, woke, sent, 100 * cpu))
    r = results["sixteen"]
    print("  key to screen: median %.1f ms, max %.1f ms (ordinary key, 40 presses)"
          % (1000 * statistics.median(r["latencies"]), 1000 * max(r["latencies"])))
    print("  lone Esc to screen: median %.1f ms, max %.1f ms (10 presses)"
          % (1000 * statistics.median(r["esc"]), 1000 * max(r["esc"])))
    print("  the real program, key to screen while it keeps its character: median %.1f ms, max %.1f ms"
          " (%d keys; keeping nothing: median %.1f ms)"
          % (1000 * statistics.median(kept_screen), 1000 * max(kept_screen), presses,
             1000 * statistics.median(plain_screen)))
    print("  keeping, per key: %d bytes written (the whole record, through a temporary file), "
          "%.0f microseconds of the writing thread's CPU, %.0f microseconds more of the main thread's;"
          " key to the record on the disk: median %.1f ms, max %.1f ms"
          % (statistics.median(kept_sizes), 1e6 * kept_writer / presses, 1e6 * (kept_main - plain_main) / presses,
             1000 * statistics.median(kept_disk), 1000 * max(kept_disk)))
    print("  peak RSS: program %.1f MB, demo %.1f MB"
          % (results["program_peak_rss_kib"] / 1024, r["rss"] / 1024))


def data_check_figures():
    """Wall time of `ashcomb --check` (best of 5) on skills.dat and on
    careers.dat made of the example's own records repeated to four sizes,
    the other file the example's; and how the time grows from 512 KB to
    2 MB (1.0 is linear)."""
    import subprocess
    examples = os.path.join(HERE, "..", "examples")
    with open(os.path.join(examples, "skills.dat"), "rb") as f:
        skills = f.read()
    with open(os.path.join(examples, "careers.dat"), "rb") as f:
        careers = f.read()
    sizes = [256 * 1024, 512 * 1024, 1024 * 1024, 2048 * 1024]
    print("ashcomb --check on real records repeated (best of 5 runs, wall time)")
    for name, records in (("skills.dat", skills), ("careers.dat", careers)):
        times = []
        for size in sizes:
            big = records * (size // len(records) + 1)
            big = big[:big.rfind(b"\r\n", 0, size) + 2]
            with tempfile.TemporaryDirectory() as d:
                for file, text in (("skills.dat", skills), ("careers.dat", careers)):
                    with open(os.path.join(d, file), "wb") as f:
                        f.write(big if file == name else text)
                best = None
                for _ in range(5):
                    t0 = time.perf_counter()
                    subprocess.run([h.PROGRAM, "--check"], cwd=d, stdout=subprocess.DEVNULL, check=False)
                    t = time.perf_counter() - t0
                    best = t if best is None else min(best, t)
                times.append(best)
        print("  %s: %s; 2 MB / (4 x 512 KB) = %.2f"
              % (name, ", ".join("%d KB %.3f s" % (s // 1024, t) for s, t in zip(sizes, times)),
                 times[3] / (4 * times[1])))


if __name__ == "__main__":
    if CHECK_ONLY:
        data_check_figures()
    else:
        main()
        data_check_figures()
