"""The speaker's sound as ALSA receives it: ALSA's file plugin captures what
the tone player plays; each tone is found by its frames and checked by its
zero crossings (order, durations, frequencies)."""

import array
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from fractions import Fraction

BUILD_DIR = os.environ.get(
    "ASHCOMB_BUILD_DIR",
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build"))
PLAYER = os.path.join(BUILD_DIR, "tone_player")

TICK = Fraction(10, 182)       # seconds per clock tick (1/18.2 s)
SHORT = Fraction(1, 10)        # 0.1 tick
FADE_MS = 1                    # the fade-out after the last tone of a run
SILENCE_RUN = 64               # zero frames that separate two runs

SWEEP = [hz for k in range(1, 61) for hz in (50 * k, 3100 - 50 * k)]
ENTER = [10000] + [200 * k for k in range(1, 11)]
# What the tone player plays: the sweep, a pause, Enter (its click and the
# rising run), a pause, the warning buzz; as (hertz, ticks).
PLAYED = [(hz, SHORT) for hz in SWEEP + ENTER] + [(100, 2)]


def runs_of_sound(samples):
    """The stretches between runs of at least SILENCE_RUN zero samples. A
    run starts at phase 0, on a zero sample, and its fade-out ends on one:
    both belong to it."""
    bounds, start, zeros = [], None, 0
    for i, x in enumerate(samples):
        if x == 0:
            zeros += 1
            if start is not None and zeros >= SILENCE_RUN:
                bounds.append((start, i - zeros + 1))
                start = None
        else:
            if start is None:
                start = i
            zeros = 0
    if start is not None:
        bounds.append((start, len(samples) - zeros))
    return [samples[max(a - 1, 0):min(b + 1, len(samples))] for a, b in bounds]


def crossings(segment):
    count, sign = 0, 0
    for x in segment:
        s = (x > 0) - (x < 0)
        if s and sign and s != sign:
            count += 1
        if s:
            sign = s
    return count


def tone_ends(durations, rate):
    """Where each tone of a run ends, in frames from the run's start: on the
    frame where the run's exact time ends, the fractions carried."""
    ends, seconds = [0], Fraction(0)
    for ticks in durations:
        seconds += ticks * TICK
        ends.append(math.floor(seconds * rate))
    return ends


def cut_into_tones(runs, expected, rate):
    """Cuts the runs of sound into the expected tones, [(hertz, ticks)] in
    order: each run holds the next whole number of them, then the fade-out.
    The pauses of the player end a run; a caller starved of the processor
    for longer than the device's buffer may end one more (cleanly: a
    fade-out, then the next tone from phase 0). Returns [(hertz, segment,
    whether the tone starts a run)]; AssertionError when a run fits no
    number of tones."""
    fade = rate * FADE_MS // 1000
    tones, position = [], 0
    for run in runs:
        durations = [ticks for _, ticks in expected[position:]]
        ends = tone_ends(durations, rate)
        count = next((n for n in range(1, len(durations) + 1) if ends[n] + fade == len(run)), None)
        if count is None:
            raise AssertionError("a run of %d frames is no whole number of the tones from tone %d"
                                 % (len(run), position + 1))
        for k in range(count):
            tones.append((expected[position + k][0], run[ends[k]:ends[k + 1]], k == 0))
        position += count
    if position != len(expected):
        raise AssertionError("%d of %d tones were heard" % (position, len(expected)))
    return tones


def check_tone(test, number, hertz, segment, rate):
    expected = 2 * hertz * len(segment) / rate
    got = crossings(segment)
    test.assertTrue(math.floor(expected) - 1 <= got <= math.ceil(expected),
                    "tone %d of %d Hz: %d zero crossings, expected about %.1f" % (number, hertz, got, expected))


def share_at(segment, hertz, rate):
    """The share of the segment's energy at `hertz`."""
    n = len(segment)
    w = 2 * math.pi * hertz / rate
    a = sum(x * math.cos(w * i) for i, x in enumerate(segment))
    b = sum(x * math.sin(w * i) for i, x in enumerate(segment))
    total = sum(x * x for x in segment)
    return 2 * (a * a + b * b) / n / total


class Capture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="ashcomb-sound-")
        raw = os.path.join(cls.dir, "out.raw")
        conf = os.path.join(cls.dir, "asound.conf")
        with open(conf, "w") as f:
            f.write('</usr/share/alsa/alsa.conf>\n'
                    'pcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' % raw)
        env = dict(os.environ, ALSA_CONFIG_PATH=conf)
        start = time.monotonic()
        r = subprocess.run([PLAYER], env=env, capture_output=True, timeout=30)
        cls.elapsed = time.monotonic() - start
        cls.stdout, cls.stderr, cls.status = r.stdout.decode(), r.stderr.decode(), r.returncode
        cls.samples = array.array("h")
        if os.path.exists(raw):
            with open(raw, "rb") as f:
                cls.samples.frombytes(f.read())
        if sys.byteorder != "little":
            cls.samples.byteswap()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def setUp(self):
        self.assertEqual(self.status, 0, self.stderr)
        self.assertTrue(self.stdout.startswith("device "), "the file device opened: " + self.stdout)
        self.rate = int(self.stdout.split()[1])
        self.runs = runs_of_sound(self.samples)
        self.tones = cut_into_tones(self.runs, PLAYED, self.rate)

    def check_tones(self, first, hertzes):
        for k, hertz in enumerate(hertzes):
            played, segment, _ = self.tones[first + k]
            self.assertEqual(played, hertz)
            check_tone(self, first + k + 1, hertz, segment, self.rate)

    def test_each_pause_ends_the_sound(self):
        # The sweep, the key's sounds and the buzz each start a run of
        # sound from silence, and every tone is heard in order.
        starts = [k for k, (_, _, first) in enumerate(self.tones) if first]
        for k in (0, len(SWEEP), len(SWEEP) + len(ENTER)):
            self.assertIn(k, starts)

    def test_sweep_has_120_tones_of_a_tenth_tick_in_order(self):
        self.check_tones(0, SWEEP)
        self.assertEqual(tone_ends([SHORT] * 120, self.rate)[-1], 31648)  # 0.659 s at 48 kHz

    def test_enter_is_the_click_then_the_rising_run(self):
        self.check_tones(len(SWEEP), ENTER)

    def test_warning_buzz_lasts_two_ticks(self):
        _, buzz, _ = self.tones[-1]
        self.assertEqual(len(buzz), tone_ends([2], self.rate)[-1])
        self.check_tones(len(self.tones) - 1, [100])

    def test_the_click_is_band_limited(self):
        # At 48 kHz a plain 10 kHz square wave folds its harmonics back into
        # the audible range; the click is its fundamental alone.
        _, click, _ = self.tones[len(SWEEP)]
        self.assertGreater(share_at(click, 10000, self.rate), 0.97)

    def test_sound_ends_softly_and_within_range(self):
        for run in self.runs:
            self.assertLess(abs(run[-1]), 200, "the fade-out ends near silence")
        self.assertLess(max(abs(x) for x in self.samples), 32767 * 0.4)

    def test_tones_take_their_time(self):
        # The file device does not pace itself; the speaker does, so the
        # sweep, the run and the buzz take about their length.
        self.assertGreater(self.elapsed, 0.659 + 0.066 + 0.110 + 0.6 - 0.1)


class SilentSpeaker(unittest.TestCase):
    def test_no_device_keeps_the_timing(self):
        d = tempfile.mkdtemp(prefix="ashcomb-sound-")
        conf = os.path.join(d, "asound.conf")
        with open(conf, "w") as f:
            f.write('</usr/share/alsa/alsa.conf>\npcm.!default "hw:nosuchcard"\n')
        start = time.monotonic()
        r = subprocess.run([PLAYER], env=dict(os.environ, ALSA_CONFIG_PATH=conf), capture_output=True,
                           timeout=30)
        elapsed = time.monotonic() - start
        shutil.rmtree(d, ignore_errors=True)
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"silent\n", b""))
        self.assertGreater(elapsed, 0.659 + 0.066 + 0.110 + 0.6 - 0.1)


class ProgramSweeps(unittest.TestCase):
    """The program itself: the start-up sweep, and the exit sweep heard to
    its end although the program ends right after starting its last tone;
    also when the program is stopped during the start-up sweep for longer
    than a tone may keep it waiting (Ctrl-Z, then fg): the device is not
    taken for stalled."""

    def test_both_sweeps_are_heard_whole(self):
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pty"))
        import ptyharness as h
        for stopped in (False, True):
            with self.subTest(stopped=stopped):
                d = h.data_dir(skills=h.TINY_SKILLS, careers=h.TINY_CAREERS)
                self.addCleanup(shutil.rmtree, d, True)
                raw = os.path.join(d, "out.raw")
                conf = os.path.join(d, "asound.conf")
                with open(conf, "w") as f:
                    f.write('</usr/share/alsa/alsa.conf>\n'
                            'pcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' % raw)
                t = h.Term([h.PROGRAM], cwd=d, alsa_config=conf)
                if stopped:
                    while not t.raw and t.pump(0.01):
                        pass  # the screen is cleared: the sweep begins
                    t.child.kill(signal.SIGSTOP)
                    time.sleep(1.0)
                    t.child.kill(signal.SIGCONT)
                t.wait_for("Basic Statistics", timeout=10)
                t.send("\x1b")  # Esc on the attribute screen: its click, then the exit screen
                self.assertEqual(t.wait_exit(10), 0)
                samples = array.array("h")
                with open(raw, "rb") as f:
                    samples.frombytes(f.read())
                # The tones may sound as one run or as several, as the waits
                # between them fall; in every case they follow one another in
                # this order.
                rate = 48000
                expected = SWEEP + [10000] + SWEEP
                tones = cut_into_tones(runs_of_sound(samples), [(hz, SHORT) for hz in expected], rate)
                for k, (hertz, segment, _) in enumerate(tones):
                    check_tone(self, k + 1, hertz, segment, rate)


if __name__ == "__main__":
    unittest.main(verbosity=2)
