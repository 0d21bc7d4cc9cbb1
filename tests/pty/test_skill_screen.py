"""The skill screen of the real program as a person sees it at 80 x 24: a
slot bought up to level 2, the grid lines, the legend's points, and a skill
whose prerequisite is missing blinking, checked against the program's own
grid."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402
import programwalk as pw  # noqa: E402

LIGHT_CYAN, LIGHT_RED, BLACK = 11, 12, 0
RED = 4  # background 12 (light red) shows as 4: the backgrounds are 0-7
CAREER = 2

# What terminals send with an Esc that is not the Esc key: Alt with
# punctuation, Enter, Backspace, Tab, Space, Esc and Ctrl-A; focus reports,
# bracketed paste marks, a kitty keyboard key, Alt-Up, Shift-F12, the
# keypad's 8 and a mouse report.
NOT_ESC = ["\x1b.", "\x1b;", "\x1b-", "\x1b/", "\x1b\x01", "\x1b\r", "\x1b\x7f", "\x1b\t", "\x1b ",
           "\x1b\x1b", "\x1b[I", "\x1b[O", "\x1b[200~", "\x1b[201~", "\x1b[57361u", "\x1b[1;3A",
           "\x1b[24;2~", "\x1bOx", "\x1b[M !!", "\x1b[MCMA"]


def slot_row(record, level, points):
    """A slot's 37 columns: code, name, level digit in column 32, the last
    digit of the points in column 36."""
    row = list(record[:5] + record[5:29] + " " * 8)
    row[31] = str(level)
    row[36 - len(str(points)):36] = str(points)
    return "".join(row)


def unmet_record():
    """The first ordinary skill of the examples with a prerequisite code in
    columns 51-54: on a character without skills, it is not met."""
    for line in pw.example_lines("skills.dat"):
        if line[50:54].strip() and line[0] in "CEGMS" and line[59:60] != "y":
            return line
    raise AssertionError("examples/skills.dat has no skill with a prerequisite")


class SkillScreen(unittest.TestCase):
    def setUp(self):
        self.w = pw.Walk(self)
        self.t = self.w.t
        self.w.to_skill_screen(CAREER)
        self.budget = pw.career(CAREER)[1]

    def legend_figure(self, row, col, label):
        text = self.t.row_text(row)[col - 1:]
        self.assertTrue(text.startswith(label), text)
        return text[len(label):].split()[0]

    def assert_colour(self, row, first, last, fg, bg, blink=False):
        for c in range(first, last + 1):
            cell = self.t.cell(row, c)
            self.assertEqual((cell.fg, cell.bg, cell.blink), (fg, bg, blink), "row %d col %d %r" % (row, c, cell))

    def add(self, code):
        self.w.type(code[0])
        self.w.type(code[1:])
        self.w.press("enter")

    def test_a_slot_raised_to_level_2(self):
        w, t = self.w, self.t
        w.wait_for_grid()
        self.assertEqual(self.legend_figure(21, 21, "(M)echanical ="), str(self.budget[0]))

        self.add("M2")
        t.wait_for(lambda s: s.row_text(3).startswith("M2   Carpentry"))
        w.press("up", "right", "right")
        t.wait_for(lambda s: s.row_text(3)[31] == "2")
        w.wait_for_grid()

        record = pw.skill_record("M2")
        points = sum(pw.level_cost(record, k) for k in range(3))
        row = t.row_text(3)
        self.assertEqual(row[:37], slot_row(record, 2, points))
        self.assertEqual(row[:14], "M2   Carpentry")
        self.assertEqual((row[31], row[35]), ("2", str(points)[-1]))  # columns 32 and 36
        self.assert_colour(3, 1, 37, BLACK, RED)                    # highlighted: 0 on 12
        self.assert_colour(3, 38, 38, 14, 0)

        self.assertEqual(t.cell(1, 39).text, "\u2502")
        self.assertEqual(t.cell(2, 39).text, "\u253c")
        self.assertEqual(t.cell(18, 39).text, "\u2534")
        for r in range(3, 18):
            self.assertEqual(t.cell(r, 39).text, "\u2502", "row %d" % r)
            self.assert_colour(r, 39, 39, LIGHT_CYAN, 0)
        for r in (2, 18):
            line = t.row_text(r)
            self.assertEqual(line[:38] + line[39:77], "\u2500" * 76)
            self.assertEqual(line[77:].strip(), "")
        self.assertEqual(t.row_text(1)[40:80].rstrip(), "#    Skill                    Lvl Pts")

        mechanical = self.budget[0] - points  # the career has enough; Spare pays nothing
        self.assertEqual(self.legend_figure(21, 21, "(M)echanical ="), str(mechanical))
        self.assertEqual(self.legend_figure(20, 61, "Spare ="), str(self.budget[6]))
        self.assertEqual(self.legend_figure(21, 61, "Total ="), str(sum(self.budget) - points))

    def test_a_missing_prerequisite_blinks(self):
        w, t = self.w, self.t
        record = unmet_record()
        code = record[:5].strip()
        self.add(code)
        t.wait_for(lambda s: s.row_text(3).startswith(record[:29]))
        w.wait_for_grid()
        cost = pw.level_cost(record, 0)
        self.assertEqual(t.row_text(3)[:37], slot_row(record, 0, cost))
        self.assert_colour(3, 1, 37, LIGHT_RED, 0, blink=True)       # 28 on 0
        self.assert_colour(4, 1, 37, BLACK, RED)                     # the entry bar, still

        w.press("up")                                                # under the cursor: 16 on 12
        t.wait_for(lambda s: s.cell(3, 1).bg == RED)
        w.wait_for_grid()
        self.assert_colour(3, 1, 37, BLACK, RED, blink=True)
        self.assert_colour(4, 1, 37, LIGHT_RED, 0)

        w.press("enter")  # refused: one skill lacks its prerequisite
        t.wait_for("It seems that 1 of your skills demands a")
        t.wait_for("prerequisite which has not been met.")
        w.wait_for_grid()

    def test_what_comes_with_an_escape_leaves_the_screen_as_it_was(self):
        w, t = self.w, self.t
        self.add("M2")
        t.wait_for(lambda s: s.row_text(3).startswith("M2   Carpentry"))
        w.press("up")  # the cursor bar on the slot: Enter, Esc or an arrow would show
        t.wait_for(lambda s: s.cell(3, 1).bg == RED)
        w.wait_for_grid()
        for seq in NOT_ESC:
            t.send(seq)
            t.pump(0.1)
        w.wait_for_grid()  # the grid after the keys before them: nothing changed
        w.press("down")    # and the screen still takes keys
        t.wait_for(lambda s: s.cell(4, 1).bg == RED)
        w.wait_for_grid()


if __name__ == "__main__":
    h.main()
