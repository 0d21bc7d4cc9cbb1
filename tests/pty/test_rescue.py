"""A hang-up or a terminate on the skill screen keeps the character: the
real program writes it as a sheet to one new file in its folder and, once
the terminal is given back, names that file on standard error; also when
the terminal takes no output, and when a second signal comes while the
sheet is being written."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402
import programwalk as pw  # noqa: E402

FSYNC = 74  # the system call's number on x86-64


class Rescue(unittest.TestCase):
    def on_the_skill_screen(self):
        """The program with one skill chosen, its stderr going to a file."""
        errors = tempfile.mkdtemp(prefix="ashcomb-stderr-")
        self.addCleanup(shutil.rmtree, errors, True)
        self.stderr_file = os.path.join(errors, "stderr")
        w = pw.Walk(self, stderr_file=self.stderr_file)
        w.to_skill_screen(2)
        w.type("M")
        w.type("2")
        w.press("enter")
        w.t.wait_for(lambda s: s.row_text(3).startswith("M2   Carpentry"))
        return w

    def check_the_rescue(self, w):
        """One new file, the rescue sheet, named on stderr; nothing else left."""
        new = sorted(set(os.listdir(w.dir)) - {"skills.dat", "careers.dat"})
        self.assertEqual(len(new), 1, new)
        self.assertRegex(new[0], r"^ashcomb-rescue-\d{8}-\d{6}\.txt$")
        path = os.path.join(os.path.realpath(w.dir), new[0])
        with open(path, "rb") as f:
            lines = f.read().decode("cp437").split("\r\n")
        self.assertEqual(lines[:3], ["", "Character: ", "Occupation Type: Millwright"])
        self.assertTrue(any(line.startswith("M2   Carpentry") for line in lines), lines)
        with open(self.stderr_file) as f:
            told = f.read()
        self.assertEqual(told, "ashcomb: the run was cut off; the character so far is kept in %s\n" % path)

    def test_hang_up_or_terminate_on_the_skill_screen_keeps_the_character(self):
        for sig in (signal.SIGHUP, signal.SIGTERM):
            with self.subTest(signal=sig.name):
                w = self.on_the_skill_screen()
                w.t.child.kill(sig)
                self.assertEqual(w.t.wait_exit(), 128 + sig)
                h.usable_terminal_checks(self, w.t)
                self.check_the_rescue(w)

    @unittest.skipIf(h.built_with_thread_sanitizer(), "ThreadSanitizer holds the signal until the write returns")
    def test_a_terminal_that_takes_no_output_still_gets_the_character_kept(self):
        w = self.on_the_skill_screen()
        h.hold_in_a_write(self, w.t, "hxx")  # the skill help's two pages and back
        w.t.child.kill(signal.SIGTERM)
        self.assertTrue(h.ends_within(w.t.child.pid, 1.0), "it ends within a second, unread")
        self.check_the_rescue(w)
        self.assertEqual(w.t.wait_exit(), 128 + signal.SIGTERM)
        h.usable_terminal_checks(self, w.t)

    @unittest.skipUnless(shutil.which("strace"), "strace slows the sheet's sync")
    def test_a_second_signal_waits_for_the_rescue(self):
        for second in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(second=second.name):
                w = self.on_the_skill_screen()
                pid = w.t.child.pid
                # The sheet's first sync takes a second and a half.
                tracer = subprocess.Popen(["strace", "-p", str(pid), "-o", "/dev/null", "-e", "trace=fsync",
                                           "-e", "inject=fsync:delay_enter=1500000:when=1"],
                                          stderr=subprocess.PIPE, text=True)
                self.addCleanup(self.stop, tracer)
                self.assertIn("attached", tracer.stderr.readline())
                w.t.child.kill(signal.SIGTERM)
                deadline = time.monotonic() + 5
                while not self.in_fsync(pid):
                    self.assertLess(time.monotonic(), deadline, "the rescue syncs its sheet")
                    time.sleep(0.01)
                w.t.child.kill(second)
                # Let go: the sync goes on, and the second signal comes
                # before the sheet has its name. (LeakSanitizer cannot run
                # at the exit of a program still traced.)
                tracer.send_signal(signal.SIGINT)
                tracer.wait(5)
                self.assertEqual(w.t.wait_exit(10), 128 + signal.SIGTERM)
                h.usable_terminal_checks(self, w.t)
                self.check_the_rescue(w)

    @staticmethod
    def stop(tracer):
        tracer.wait(10)  # it ends with the program
        tracer.stderr.close()

    @staticmethod
    def in_fsync(pid):
        try:
            with open("/proc/%d/syscall" % pid) as f:
                return re.match(r"%d\b" % FSYNC, f.read()) is not None
        except OSError:
            return False


if __name__ == "__main__":
    h.main()
