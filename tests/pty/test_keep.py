"""A character killed with SIGKILL on each screen is continued at the next
start in its folder: the real program is killed on the attribute screen in
the middle of adding points, on the Attribute Chart, the career list, the
"Other" distribution, the skill screen after purchases and with the
optional rule switched, in the skill list, and at the name and file
prompts; started again, it offers the character, and C brings back the same
screen, cell by cell. The sheet at the end is byte for byte the one an
uninterrupted run with the same keys writes, and no kept file is left."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402
import programwalk as pw  # noqa: E402
import keptwalk as kw  # noqa: E402


class KilledOnEachScreen(unittest.TestCase):
    def test_a_fixed_career_killed_on_every_screen(self):
        kept = kw.KeptFolder(self)
        w = pw.Walk(self, env=kept.env)
        again = lambda: kw.kill_and_continue(self, kept, w)  # noqa: E731

        w.press("right", "right", "down", "right")  # the attribute screen, points half added
        w.wait_for_grid()
        again()
        w.press("up")
        w.t.wait_for(lambda s: w.marker_row() == 10)
        w.raise_to_target()
        w.press("enter")
        w.t.wait_for("Attribute Chart")
        w.t.wait_for("Hit any key to continue")
        again()
        go = lambda typed, shown: (w.type(typed), w.t.wait_for(shown))  # noqa: E731
        go("x", "Choose a Career:")
        again()
        go("2", "Hit any key to continue")
        go("x", "(Esc) = Exit Program")
        w.press("text:M", "text:2", "enter", "up", "right", "right", "text:o", "text:y", "text:M", "text:3", "enter")
        w.t.wait_for(lambda s: s.row_text(4).startswith("M3   Joinery"))
        w.press("up", "right")  # Joinery to 1: the optional rule allows it below Carpentry's 2
        w.wait_for_grid()
        again()
        go("v", "Enter a skill category:")
        go("1", "Hit any key to continue")
        again()
        go("x", "Enter a skill category:")
        go("0", "(Esc) = Exit Program")
        w.press("enter")
        w.t.wait_for("these points?  (Y/N)")
        go("y", "Character's Name:")
        w.type("Ada")
        w.wait_for_grid()
        again()
        w.type(" Quill\r")
        w.t.wait_for("File Name:")
        w.type("ada")
        w.wait_for_grid()
        again()
        w.type(".txt\r")
        self.assertEqual(w.t.wait_exit(10), 0)
        h.usable_terminal_checks(self, w.t)
        self.assertEqual(kw.sheet(w, "ada.txt"), kw.uninterrupted_sheet(w, "ada.txt"))
        self.assertEqual(kept.names(), [])
        self.assertEqual(kept.names(".lock"), [])

    def test_the_other_career_killed_in_its_distribution(self):
        kept = kw.KeptFolder(self)
        w = pw.Walk(self, env=kept.env)
        w.raise_to_target()
        w.accept_attributes()
        w.t.wait_for("Choose a Career:")
        w.type("6")
        w.t.wait_for("Do you want to play by these constraints?")
        w.type("y")
        w.t.wait_for("(Enter) = Accept Skill Points")
        w.press("right", "right", "down", "right", "down")
        w.wait_for_grid()
        kw.kill_and_continue(self, kept, w)
        w.press("right", "enter")
        w.t.wait_for("(Esc) = Exit Program")
        w.press("enter")
        w.t.wait_for("these points?  (Y/N)")
        w.type("yBo\rbo.txt\r")
        self.assertEqual(w.t.wait_exit(10), 0)
        self.assertEqual(kw.sheet(w, "bo.txt"), kw.uninterrupted_sheet(w, "bo.txt"))
        self.assertEqual(kept.names(), [])


if __name__ == "__main__":
    h.main()
