"""A hang-up or a terminate on the skill screen keeps the character: the
real program writes it as a sheet to one new file in its folder and, once
the terminal is given back, names that file on standard error."""

import os
import shutil
import signal
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402
import programwalk as pw  # noqa: E402


class Rescue(unittest.TestCase):
    def test_hang_up_or_terminate_on_the_skill_screen_keeps_the_character(self):
        for sig in (signal.SIGHUP, signal.SIGTERM):
            with self.subTest(signal=sig.name):
                errors = tempfile.mkdtemp(prefix="ashcomb-stderr-")
                self.addCleanup(shutil.rmtree, errors, True)
                stderr_file = os.path.join(errors, "stderr")
                w = pw.Walk(self, stderr_file=stderr_file)
                t = w.t
                w.to_skill_screen(2)
                w.type("M")
                w.type("2")
                w.press("enter")
                t.wait_for(lambda s: s.row_text(3).startswith("M2   Carpentry"))

                t.child.kill(sig)
                self.assertEqual(t.wait_exit(), 128 + sig)
                h.usable_terminal_checks(self, t)

                new = sorted(set(os.listdir(w.dir)) - {"skills.dat", "careers.dat"})
                self.assertEqual(len(new), 1, new)
                self.assertRegex(new[0], r"^ashcomb-rescue-\d{8}-\d{6}\.txt$")
                path = os.path.join(os.path.realpath(w.dir), new[0])
                with open(path, "rb") as f:
                    lines = f.read().decode("cp437").split("\r\n")
                self.assertEqual(lines[:3], ["", "Character: ", "Occupation Type: Millwright"])
                self.assertTrue(any(line.startswith("M2   Carpentry") for line in lines), lines)
                with open(stderr_file) as f:
                    told = f.read()
                self.assertEqual(told, "ashcomb: the run was cut off; the character so far is kept in %s\n" % path)


if __name__ == "__main__":
    h.main()
