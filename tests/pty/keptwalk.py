"""Kept characters on the real program: a state folder of the test's own
($XDG_STATE_HOME), the kept files in it, and a walk (programwalk) killed with
SIGKILL and started again in its folder to continue the character; the
sheet at the end is compared with the one the program's in-memory console
writes for the same keys without a break (grid_replay)."""

import os
import shutil
import signal
import subprocess
import tempfile
import time

import pyte

import ptyharness as h
import programwalk as pw

OFFER = "C or Enter: continue it"
PLAY_ON = "Esc: stop   any other key: play on without keeping the character"


def snapshot(t):
    """What the terminal shows: every cell with its colours, and the cursor
    when it is shown."""
    s = t.screen
    cells = [[(c.text, c.fg, c.bg, c.blink) for c in (s.cell(r, col) for col in range(1, 81))]
             for r in range(1, t.rows + 1)]
    cursor = (s.cursor.y, s.cursor.x) if pyte.modes.DECTCEM in s.mode else None
    return cells, cursor


def differences(before, after):
    found = []
    for r, (row_b, row_a) in enumerate(zip(before[0], after[0]), 1):
        for c, (b, a) in enumerate(zip(row_b, row_a), 1):
            if b != a:
                found.append("row %d col %d: %r, before %r" % (r, c, a, b))
    if before[1] != after[1]:
        found.append("cursor %r, before %r" % (after[1], before[1]))
    return found


class KeptFolder:
    """A state folder of the test's own, removed after the test."""

    def __init__(self, test):
        self.test = test
        self.home = tempfile.mkdtemp(prefix="ashcomb-state-")
        test.addCleanup(shutil.rmtree, self.home, True)
        self.folder = os.path.join(self.home, "ashcomb")
        self.env = {"XDG_STATE_HOME": self.home}

    def names(self, suffix=".kept"):
        if not os.path.isdir(self.folder):
            return []
        return sorted(n for n in os.listdir(self.folder) if n.endswith(suffix))

    def contents(self):
        found = {}
        for name in self.names():
            try:
                with open(os.path.join(self.folder, name), "rb") as f:
                    found[name] = f.read()
            except FileNotFoundError:
                pass
        return found

    def settle(self, timeout=5.0):
        """Waits until the kept files stay the same for a quarter of a
        second: the record of the last key is on the disk."""
        deadline = time.monotonic() + timeout
        last, same = None, 0
        while time.monotonic() < deadline:
            now = self.contents()
            same = same + 1 if now == last else 0
            if same >= 5 and now:
                return now
            last = now
            time.sleep(0.05)
        raise AssertionError("the kept files did not settle: %r" % sorted(last or {}))

    def start(self, folder, argv=None):
        t = h.Term(argv or [h.PROGRAM], cwd=folder, env=self.env)
        self.test.addCleanup(t.close)
        return t


def kill_and_continue(test, kept, w):
    """Kills the walk's program with SIGKILL once its last key is kept,
    starts it again in its folder, answers the offer with C and checks that
    the same screen comes back; the walk goes on in the new program."""
    kept.settle()
    before = snapshot(w.t)
    w.t.child.kill(signal.SIGKILL)
    test.assertEqual(w.t.wait_exit(), -signal.SIGKILL)
    t = kept.start(w.dir)
    t.wait_for(OFFER)
    t.send("c")
    try:
        t.wait_for(lambda s: not differences(before, snapshot(t)), 10)
    except AssertionError:
        diffs = differences(before, snapshot(t))
        raise AssertionError("%d differences after continuing, first:\n%s" % (len(diffs), "\n".join(diffs[:20])))
    w.t = t
    w.wait_for_grid()  # and it is what the program means to show after every key so far


def uninterrupted_sheet(w, name):
    """The sheet the in-memory program writes for the walk's keys from the
    same rolls, without a break."""
    d = tempfile.mkdtemp(prefix="ashcomb-replay-")
    try:
        for data in ("skills.dat", "careers.dat"):
            shutil.copy(os.path.join(w.dir, data), d)
        rolls = ",".join(str(r) for r in w.rolls)
        subprocess.run([pw.REPLAY, rolls] + w.keys, cwd=d, capture_output=True, check=True, timeout=30)
        with open(os.path.join(d, name), "rb") as f:
            return f.read()
    finally:
        shutil.rmtree(d, True)


def sheet(w, name):
    with open(os.path.join(w.dir, name), "rb") as f:
        return f.read()
