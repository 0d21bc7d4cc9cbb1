"""The real program and its sound device, through ALSA's file plugin: a
device that stops taking sound, as a frozen sound server does (a FIFO that
is open but never read), or that never opens (a FIFO nobody opens for
reading), holds up neither the keys nor a termination signal; and the
signals of the terminal go to the program's main thread alone, never to the
audio thread or to what the sound plugin starts."""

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


class SoundDeviceThatNeverOpens(unittest.TestCase):
    """The plugin's open waits in the kernel for a reader that never comes."""

    def setUp(self):
        self.dir = h.data_dir(skills=h.TINY_SKILLS, careers=h.TINY_CAREERS)
        self.addCleanup(shutil.rmtree, self.dir, True)
        os.mkfifo(os.path.join(self.dir, "sound.fifo"))
        self.conf = os.path.join(self.dir, "asound.conf")
        with open(self.conf, "w") as f:
            f.write('</usr/share/alsa/alsa.conf>\n'
                    'pcm.!default { type file slave.pcm "null" file "%s/sound.fifo" format "raw" }\n' % self.dir)

    def start(self):
        t = h.Term([h.PROGRAM], cwd=self.dir, alsa_config=self.conf)
        self.addCleanup(t.close)
        return t

    def test_the_program_goes_on_silently(self):
        t = self.start()
        t.wait_for("Basic Statistics", timeout=5)
        t.send("h")
        t.wait_for(HELP_TEXT)
        t.send(" ")
        t.wait_for(lambda s: HELP_TEXT not in s.text() and "Basic Statistics" in s.text())
        t.send("\x1b")
        self.assertEqual(t.wait_exit(10), 0)
        h.usable_terminal_checks(self, t)

    def test_sigterm_while_the_device_opens_ends_the_program_within_a_second(self):
        t = self.start()
        t.pump(0.2)
        sent = time.monotonic()
        t.child.kill(signal.SIGTERM)
        self.assertEqual(t.wait_exit(5), 128 + signal.SIGTERM)
        self.assertLess(time.monotonic() - sent, 1.0, "SIGTERM ended the program within a second")


def blocked_signals(status_file):
    with open(status_file) as f:
        for line in f:
            if line.startswith("SigBlk:"):
                mask = int(line.split()[1], 16)
                return {sig for sig in signal.Signals if mask & (1 << (sig - 1))}
    raise AssertionError("no SigBlk in " + status_file)


class SignalsGoToTheMainThread(unittest.TestCase):
    def test_the_audio_thread_and_the_plugins_command_block_them(self):
        d = h.data_dir(skills=h.TINY_SKILLS, careers=h.TINY_CAREERS)
        self.addCleanup(shutil.rmtree, d, True)
        conf = os.path.join(d, "asound.conf")
        # The plugin's pipe mode: it starts a command of its own when the
        # device opens.
        with open(conf, "w") as f:
            f.write('</usr/share/alsa/alsa.conf>\n'
                    'pcm.!default { type file slave.pcm "null" file "|exec cat >%s/out.raw" format "raw" }\n' % d)
        t = h.Term([h.PROGRAM], cwd=d, alsa_config=conf)
        self.addCleanup(t.close)
        t.wait_for("Basic Statistics", timeout=5)
        pid = t.child.pid
        ours = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGWINCH}
        self.assertFalse(ours & blocked_signals("/proc/%d/task/%d/status" % (pid, pid)), "the main thread")
        threads = [tid for tid in os.listdir("/proc/%d/task" % pid) if tid != str(pid)]
        commands = [p for p in os.listdir("/proc") if p.isdigit() and self.parent(p) == pid]
        self.assertTrue(threads, "the audio thread runs")
        self.assertTrue(commands, "the plugin's command runs")
        for status in (["/proc/%d/task/%s/status" % (pid, tid) for tid in threads] +
                       ["/proc/%s/status" % p for p in commands]):
            self.assertEqual(ours & blocked_signals(status), ours, status)
        t.send("\x1b")
        self.assertEqual(t.wait_exit(10), 0)

    @staticmethod
    def parent(process):
        try:
            with open("/proc/%s/stat" % process) as f:
                return int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            return None


if __name__ == "__main__":
    h.main()
