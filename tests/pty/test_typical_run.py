"""The typical run on the real program, from start-up to the saved sheet:
ratings raised to 275, career 2, Carpentry bought to level 2, the character
accepted with points unspent, named and saved. The program ends with status
0, the exit screen stays on the terminal, and the sheet on disk holds the
ratings and the skill the screens showed, byte for byte."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402
import programwalk as pw  # noqa: E402

NAME = "Ada Quill"
FILE = "ada.txt"
ATTRIBUTES = ["STR", "REF", "INT", "WIL", "CON", "MOV", "DEX"]


def placed(length, *items):
    """A line of `length` blanks with each (text, last column) written so
    that it ends in that column."""
    line = [" "] * length
    for text, last in items:
        line[last - len(text):last] = text
    return "".join(line)


def attribute_line(name, rating):
    # name in column 1; rating, half and quarter each a number (sign
    # position, digits, a blank) from columns 15, 29 and 43
    return (name.ljust(14) + pw.number(rating).ljust(14) + pw.number(pw.half_up(rating)).ljust(14)
            + pw.number(pw.quarter_up(rating)))


class TypicalRun(unittest.TestCase):
    def test_from_start_up_to_the_sheet_on_disk(self):
        w = pw.Walk(self)
        t = w.t

        w.raise_to_target()
        shown = [c for c, _ in w.ratings()]
        chart = w.accept_attributes()
        ratings = shown + [-(-(shown[0] + shown[1]) // 2), -(-(shown[1] + shown[2]) // 2)]
        for name, rating in zip(ATTRIBUTES, ratings):
            self.assertEqual(chart[name], [rating, pw.half_up(rating), pw.quarter_up(rating)], name)

        w.choose_career(2)
        career_name, budget = pw.career(2)
        w.type("M")
        w.type("2")
        w.press("enter")
        t.wait_for(lambda s: s.row_text(3).startswith("M2   Carpentry"))
        w.press("up", "right", "right")
        t.wait_for(lambda s: s.row_text(3)[31] == "2")
        record = pw.skill_record("M2")
        points = sum(pw.level_cost(record, k) for k in range(3))
        left = sum(budget) - points
        t.wait_for(lambda s: s.row_text(21)[60:].rstrip() == "Total =" + pw.number(left).rstrip())

        w.press("enter")
        t.wait_for("You still have" + pw.number(left) + "skill-points which have not")
        t.wait_for("these points?  (Y/N)")
        w.type("Y")
        t.wait_for("Character's Name:")
        w.type(NAME + "\r")
        t.wait_for("File Name:")
        w.type(FILE + "\r")

        self.assertEqual(t.wait_exit(10), 0)
        h.usable_terminal_checks(self, t)
        self.assertIn("For Assistance and/or Snide Remarks:", t.screen.text())
        # Below the exit screen: the one line that names the file written.
        saved = "Character sheet saved to " + os.path.join(os.path.realpath(w.dir), FILE)
        text = t.screen.text()
        self.assertIn(saved, text)
        self.assertLess(text.index("For Assistance and/or Snide Remarks:"), text.index(saved))

        with open(os.path.join(w.dir, FILE), "rb") as f:
            sheet = f.read()
        self.assertTrue(sheet.endswith(b"\r\n"))
        self.assertNotIn(b"\n", sheet.replace(b"\r\n", b""), "every line ends in CR LF")
        self.assertNotIn(b"\r", sheet.replace(b"\r\n", b""))
        lines = sheet.decode("cp437").split("\r\n")[:-1]

        self.assertEqual(lines[:8], ["", "Character: " + NAME, "Occupation Type: " + career_name,
                                     "", "", "Attribute Chart", "",
                                     "Attribute     Rating        Hlf           Qtr"])
        self.assertEqual(career_name, "Millwright")
        self.assertEqual(lines[8], "-" * 45)
        self.assertEqual(lines[9:14], [attribute_line(n, r) for n, r in zip(ATTRIBUTES[:5], ratings[:5])])
        self.assertEqual(lines[14], "-" * 45)
        self.assertEqual(lines[15:17], [attribute_line(n, r) for n, r in zip(ATTRIBUTES[5:], ratings[5:])])
        self.assertEqual(lines[17:21], ["", "", "Skill Chart", ""])
        heading = "#    Skill                    Lvl   Pts   Att   Ful   Hlf   Qtr"
        self.assertEqual(len(heading), 63)
        self.assertEqual(lines[21], heading)
        self.assertEqual(lines[22], "-" * 63)

        # Carpentry: REF and half INT, the larger is the base; 5 per level.
        ref, intelligence = ratings[1], ratings[2]
        base = max(ref, pw.half_up(intelligence))
        field = record[30:34] if ref >= pw.half_up(intelligence) else record[35:39]
        self.assertEqual(record[30:39], "REF  hINT")
        self.assertNotEqual(record[60], "e", "5 per level")
        level = 2
        ful, hlf, qtr = (base + level * 5, pw.half_up(base) + level * 5, pw.quarter_up(base) + level * 5)
        self.assertLess(ful, 100)
        expected = placed(64, ("M2   Carpentry", 14), (str(level), 32), (str(points), 38), (field, 46),
                          (str(ful), 51), (str(hlf), 57), (str(qtr), 63))
        self.assertEqual(lines[23], expected)
        self.assertEqual(lines[24:], [""])


if __name__ == "__main__":
    h.main()
