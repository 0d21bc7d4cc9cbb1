"""Every way out of the real program gives the terminal back usable, with
the exit status it documents; the last screen stays readable."""

import os
import shutil
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402

REPORT = ["File not found", "Hit any key to return to system"]


class WaysOut(unittest.TestCase):
    def setUp(self):
        self.dirs = []

    def tearDown(self):
        for d in self.dirs:
            shutil.rmtree(d, ignore_errors=True)

    def folder(self, **files):
        d = h.data_dir(**files)
        self.dirs.append(d)
        return d

    def at_fatal_report(self, term="xterm-256color", **kwargs):
        t = h.Term([h.PROGRAM], cwd=self.folder(), term=term, **kwargs)
        for text in REPORT:
            t.wait_for(text)
        self.assertFalse(t.screen.alternate, "the report is on the terminal's normal screen")
        return t

    def test_missing_data_file_reports_waits_for_a_key_and_leaves_the_report(self):
        t = self.at_fatal_report()
        t.send("x")
        self.assertEqual(t.wait_exit(), 1)
        h.usable_terminal_checks(self, t)
        text = t.screen.text()
        for line in REPORT:
            self.assertIn(line, text, "the report stays on the normal screen")
        self.assertLess(text.index(REPORT[0]), text.index(REPORT[1]))

    def test_start_up_report_stays_below_what_the_terminal_showed(self):
        # careers.dat is missing; skills.dat is read first and is fine.
        d = self.folder(skills=h.TINY_SKILLS)
        t = h.Term(["/bin/sh", "-c", 'echo "$ before the program"; exec "$0"', h.PROGRAM], cwd=d)
        report = ["$ before the program", "File not found", "(opening careers.dat for reading)",
                  "For details, run ashcomb --check in " + os.path.realpath(d),
                  "Hit any key to return to system"]
        t.wait_for(report[-1])
        self.assertFalse(t.screen.alternate, "the full screen was never entered")
        self.assertNotIn(b"\x1b[?1049h", bytes(t.raw))
        self.assertEqual([t.screen.row_text(r).rstrip() for r in range(1, 6)], report)
        t.send("x")
        self.assertEqual(t.wait_exit(), 1)
        h.usable_terminal_checks(self, t)
        # Nothing cleared, nothing written again, the key not echoed.
        self.assertEqual(t.screen.text().rstrip(), "\n".join(report))
        self.assertEqual(bytes(t.raw).count(b"File not found"), 1)

    def test_no_sound_device_stays_silent_on_the_screen(self):
        # alsa-lib complains on stderr when the device does not open ("ALSA
        # lib confmisc.c ... Cannot get card index"); none of it may reach
        # the terminal.
        conf = os.path.join(self.folder(), "asound.conf")
        with open(conf, "w") as f:
            f.write('</usr/share/alsa/alsa.conf>\npcm.!default "hw:nosuchcard"\n')
        t = self.at_fatal_report(alsa_config=conf)
        t.send("x")
        self.assertEqual(t.wait_exit(), 1)
        self.assertNotIn(b"ALSA", bytes(t.raw))
        self.assertNotIn(b"snd_", bytes(t.raw))

    def test_normal_end_leaves_the_exit_screen(self):
        t = h.Term([h.PROGRAM], cwd=self.folder(skills=h.TINY_SKILLS, careers=h.TINY_CAREERS))
        t.wait_for("Basic Statistics")
        t.send("\x1b")  # Esc on the attribute screen leaves through the exit screen
        self.assertEqual(t.wait_exit(), 0)
        h.usable_terminal_checks(self, t)
        self.assertIn("For Assistance and/or Snide Remarks:", t.screen.text())

    def test_termination_signals_restore_and_exit_128_plus_n(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGINT):
            with self.subTest(signal=sig.name):
                t = self.at_fatal_report()
                t.child.kill(sig)
                self.assertEqual(t.wait_exit(), 128 + sig)
                h.usable_terminal_checks(self, t)

    def test_ctrl_c_and_ctrl_backslash_from_the_keyboard(self):
        for key, sig in (("\x03", signal.SIGINT), ("\x1c", signal.SIGQUIT)):
            with self.subTest(signal=sig.name):
                t = self.at_fatal_report()
                t.send(key)
                self.assertEqual(t.wait_exit(), 128 + sig)
                h.usable_terminal_checks(self, t)

    def test_terminal_going_away_ends_the_program(self):
        # With SIGHUP ignored (as under nohup) the end of input itself ends it.
        t = self.at_fatal_report(ignore_sighup=True)
        self.assertEqual(t.hang_up(), 3)
        # Without: the hang-up signal.
        t = self.at_fatal_report()
        self.assertEqual(t.hang_up(), 128 + signal.SIGHUP)

    def test_a_crash_restores_the_terminal_and_dies_of_its_signal(self):
        t = h.Term([h.DEMO, "--crash-on-key"])
        t.wait_for("Glyph and colour demo")
        t.send("x")
        self.assertEqual(t.wait_exit(), -signal.SIGSEGV)
        h.usable_terminal_checks(self, t)

    def test_not_a_terminal_exits_2_with_one_line(self):
        d = self.folder()
        for stdin, stdout in ((subprocess.DEVNULL, subprocess.PIPE), (subprocess.PIPE, subprocess.PIPE)):
            r = subprocess.run([h.PROGRAM], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, cwd=d,
                               env=h.child_env("xterm-256color"), timeout=10)
            self.assertEqual(r.returncode, 2)
            self.assertEqual(r.stdout, b"")
            self.assertEqual(len(r.stderr.decode().splitlines()), 1, r.stderr)
            self.assertIn("not a terminal", r.stderr.decode())
        # A terminal for input but output redirected to a file.
        out = os.path.join(d, "out")
        t = h.Term(["/bin/sh", "-c", 'exec "$0" >"$1"', h.PROGRAM, out], cwd=d)
        self.assertEqual(t.wait_exit(), 2)
        self.assertIn("standard output is not a terminal", t.screen.text())
        self.assertEqual(os.path.getsize(out), 0)


if __name__ == "__main__":
    h.main()
