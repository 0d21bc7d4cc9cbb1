"""A sound device that stops taking sound, as a frozen sound server does:
ALSA's file plugin writing into a FIFO that is open but never read. The
program goes on silently — the screens come, keys work — and a termination
signal still ends it at once with the terminal given back."""

import fcntl
import os
import shutil
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402

HELP_TEXT = "This program helps you generate stats and skills for Ashcomb"


class StalledSound(unittest.TestCase):
    def setUp(self):
        self.dir = h.data_dir(skills=h.TINY_SKILLS, careers=h.TINY_CAREERS)
        fifo = os.path.join(self.dir, "sound.fifo")
        os.mkfifo(fifo)
        # Open for reading, so the plugin's open succeeds, and never read; at
        # its smallest the pipe is full early in the start-up sweep.
        self.reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        fcntl.fcntl(self.reader, fcntl.F_SETPIPE_SZ, 4096)
        self.conf = os.path.join(self.dir, "asound.conf")
        with open(self.conf, "w") as f:
            f.write('</usr/share/alsa/alsa.conf>\n'
                    'pcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' % fifo)

    def tearDown(self):
        os.close(self.reader)
        shutil.rmtree(self.dir, ignore_errors=True)

    def start(self):
        t = h.Term([h.PROGRAM], cwd=self.dir, alsa_config=self.conf)
        self.addCleanup(t.close)
        return t

    def ends_at_once_on_sigterm(self, t):
        t.pump()
        sent = time.monotonic()
        t.child.kill(signal.SIGTERM)
        self.assertEqual(t.wait_exit(5), 128 + signal.SIGTERM)
        self.assertLess(time.monotonic() - sent, 1.0, "SIGTERM ended the program within a second")
        h.usable_terminal_checks(self, t)

    def test_keys_work_and_sigterm_ends_the_program(self):
        t = self.start()
        t.wait_for("Basic Statistics", timeout=5)
        for _ in range(3):  # each key's click meets the stalled device too
            t.send("h")
            t.wait_for(HELP_TEXT)
            t.send(" ")
            t.wait_for(lambda s: HELP_TEXT not in s.text() and "Basic Statistics" in s.text())
        self.ends_at_once_on_sigterm(t)

    def test_sigterm_while_a_tone_waits_for_the_stalled_device(self):
        # The start-up sweep is still waiting for the device to take a tone.
        t = self.start()
        t.pump(0.1)
        self.ends_at_once_on_sigterm(t)


if __name__ == "__main__":
    h.main()
