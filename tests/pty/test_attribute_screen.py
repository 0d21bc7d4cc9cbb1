"""The attribute screen of the real program as a person sees it at 80 x 24
under xterm-256color: placed, coloured and changed by the arrow keys exactly
as the program's own grid holds it."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402
import programwalk as pw  # noqa: E402

YELLOW, LIGHT_GREEN, LIGHT_RED = 14, 10, 12
RULE = "\u2500"
NAMES = ["STR", "REF", "INT", "WIL", "CON"]


class AttributeScreen(unittest.TestCase):
    def setUp(self):
        self.w = pw.Walk(self)
        self.t = self.w.t

    def text_at(self, row, first, last):
        return self.t.row_text(row)[first - 1:last]

    def assert_colour(self, row, first, last, fg, bg=0):
        for c in range(first, last + 1):
            cell = self.t.cell(row, c)
            self.assertEqual((cell.fg, cell.bg, cell.blink), (fg, bg, False), "row %d col %d" % (row, c))

    def assert_numbers(self, ratings):
        for i, (current, original) in enumerate(ratings):
            self.assertEqual(self.text_at(10 + i, 29, 32), pw.number(current), NAMES[i])
            self.assertEqual(self.text_at(10 + i, 43, 46), pw.number(original), NAMES[i])
        used = sum(c for c, _ in ratings)
        self.assertEqual(self.text_at(16, 29, 47).rstrip(), pw.number(used) + "Points Used")
        left = max(pw.TARGET_TOTAL - used, 0)
        self.assertEqual(self.text_at(17, 29, 47).rstrip(), pw.number(left) + "Points Left")

    def assert_marker(self, row):
        self.assertEqual(self.w.marker_row(), row)
        self.assertEqual(self.text_at(row, 1, 11), " " * 9 + RULE + "\u2192")
        self.assert_colour(row, 10, 11, LIGHT_RED)
        for other in set(range(10, 15)) - {row}:
            self.assertEqual(self.text_at(other, 1, 11), " " * 11)

    def test_the_screen_as_drawn(self):
        self.w.wait_for_grid()  # every cell of rows 1-24, text and colours

        title = "Ashcomb Character Generator v1.1"
        self.assertEqual(self.text_at(1, 15, 14 + len(title)), title)
        self.assertEqual(self.text_at(1, 1, 14), " " * 14)
        self.assert_colour(1, 15, 14 + len(title), YELLOW)

        self.assertEqual(self.text_at(5, 15, 30), "Basic Statistics")
        self.assert_colour(5, 15, 30, LIGHT_GREEN)
        self.assertEqual(self.text_at(7, 29, 35) + self.text_at(7, 43, 50), "Current" + "Original")
        self.assertEqual(self.text_at(8, 15, 48).split(), ["Attribute", "Rating", "Rating"])

        self.assertEqual(self.text_at(9, 14, 51), " " + RULE * 36 + " ")
        self.assert_colour(9, 15, 50, LIGHT_GREEN)

        for i, name in enumerate(NAMES):
            self.assertEqual(self.text_at(10 + i, 15, 17), name)
            self.assert_colour(10 + i, 15, 17, LIGHT_GREEN)
        rolls = self.w.ratings()
        self.assertEqual([c for c, _ in rolls], [o for _, o in rolls], "unraised: current is the roll")
        for c, _ in rolls:
            self.assertTrue(20 <= c <= 79)
        self.assert_numbers(rolls)
        self.assertEqual(self.text_at(15, 28, 34), " " + RULE * 5 + " ")

        self.assert_marker(10)

        legend = self.t.row_text(20)
        self.assertEqual(legend[14:16], "\u2190\u2192")
        self.assertEqual(legend[16:29], " = -/+ Points")
        self.assertEqual(legend[33], "\u2195")
        self.assertEqual(legend[45:57], "(C)hoose = N")  # the flag in column 57
        self.assertEqual(legend[57:].strip(), "")
        self.assert_colour(20, 15, 57, YELLOW)
        self.assertEqual(self.text_at(21, 15, 52), "(H)elp    (R)oll again    (Esc) = Exit")
        self.assertEqual(self.text_at(22, 15, 46), "(Enter) = Accept Current Ratings")
        self.assert_colour(22, 15, 46, YELLOW)

    def test_arrow_keys_move_the_marker_and_change_the_ratings(self):
        w = self.w
        w.wait_for_grid()
        ratings = [list(r) for r in w.ratings()]

        w.press("down")                       # onto REF
        w.wait_for_grid()
        self.assert_marker(11)

        w.press("up", "up")                   # back to STR, and no further
        w.press("down", "down")               # INT
        w.wait_for_grid()
        self.assert_marker(12)

        # Right on INT: one point more, unless INT is at 70 or the total at 275.
        w.press("right")
        i = 2
        if ratings[i][0] < pw.RATING_LIMIT and sum(r[0] for r in ratings) < pw.TARGET_TOTAL:
            ratings[i][0] += 1
        w.wait_for_grid()
        self.assert_numbers(ratings)
        self.assert_marker(12)

        # Left twice: back to the roll, and not below it. Down afterwards, so
        # that the screen shows the second Left has been read.
        w.press("left", "left", "down")
        ratings[i][0] = ratings[i][1]
        w.wait_for_grid()
        self.assert_numbers(ratings)
        self.assert_marker(13)

        w.press("esc")
        self.assertEqual(self.t.wait_exit(), 0)
        h.usable_terminal_checks(self, self.t)


if __name__ == "__main__":
    h.main()
