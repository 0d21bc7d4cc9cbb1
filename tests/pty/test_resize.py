"""A window below 80 x 24 gets a message, and keys typed into it are
ignored; the screen comes back, redrawn from the grid, once the window is
large enough, and on every resize."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402
import programwalk as pw  # noqa: E402
from test_glyphs import expected_cell  # noqa: E402


def demo_is_shown(rows):
    def shown(s):
        return all((s.cell(r, c).text, s.cell(r, c).fg, s.cell(r, c).bg, s.cell(r, c).blink)
                   == expected_cell(r, c, rows)
                   for r in range(1, rows + 1) for c in range(1, 81) if r != 20 and r != 21)
    shown.__name__ = "the demo screen at 80 x %d" % rows
    return shown


class Resize(unittest.TestCase):
    def test_small_window_asks_for_more_room_and_ignores_keys(self):
        t = h.Term([h.DEMO, "--no-tones"], rows=20, cols=70)
        t.wait_for(lambda s: "at least 80 x 24" in s.text().replace("\n", " "))
        self.assertIn("70 x 20", t.screen.text())
        self.assertIn("Keys are ignored until the window is at least 80 x 24.",
                      t.screen.text().replace("\n", " "))
        t.send("a")  # typed while too small: dropped
        t.send(h.terminfo_key("xterm-256color", "kcuu1"))
        t.pump(0.2)
        self.assertNotIn("Glyph and colour demo", t.screen.text())
        t.resize(24, 80)
        t.wait_for(demo_is_shown(24))
        t.send("b")
        t.wait_for("Keys 1 Last 98 0 ")
        t.send("\x18")
        self.assertEqual(t.wait_exit(), 0)

    def test_a_tiny_window_gets_the_short_message_and_ctrl_c_still_ends(self):
        t = h.Term([h.DEMO, "--no-tones"], rows=3, cols=20)
        t.wait_for(lambda s: s.text().replace("\n", " ").split() ==
                   "Window 20 x 3, needs 80 x 24. Keys are ignored.".split())
        t.send("\x18")  # the demo's own way out is a key: ignored
        t.pump(0.2)
        self.assertTrue(t.child.isalive())
        t.send("\x03")  # Ctrl-C is a signal
        self.assertEqual(t.wait_exit(), 130)

    def test_keys_typed_into_a_small_window_change_nothing(self):
        # R, the arrows and Esc on the attribute screen of the real program
        w = pw.Walk(self)
        t = w.t
        w.wait_for_grid()
        t.resize(20, 70)
        t.wait_for(lambda s: "Keys are ignored" in s.text().replace("\n", " "))
        for key in ("R", "r", "\x1b"):
            t.send(key)
            t.pump(0.1)
        for cap in ("kcuf1", "kcud1", "kcuu1", "kcub1"):
            t.key(cap)
        t.pump(0.2)
        t.resize(24, 80)
        w.wait_for_grid()  # the screen of the rolls, as before
        self.assertEqual([r[1] for r in w.ratings()], w.rolls)
        w.press("down")    # and the screen takes keys again
        t.wait_for(lambda s: w.marker_row() == 11)
        w.wait_for_grid()

    def test_every_resize_redraws_from_the_grid(self):
        t = h.Term([h.DEMO, "--no-tones"], rows=24, cols=80)
        t.wait_for(demo_is_shown(24))
        t.send("b")
        t.wait_for("Keys 1 Last 98 0 ")
        for rows, cols in ((25, 80), (24, 79), (30, 100), (24, 80)):
            t.resize(rows, cols)
            if cols < 80:
                t.wait_for(lambda s: "at least 80 x 24" in s.text().replace("\n", " "))
            else:
                t.wait_for(demo_is_shown(min(rows, 25)))
                t.wait_for("Keys 1 Last 98 0 ")
        t.send("\x18")
        self.assertEqual(t.wait_exit(), 0)


if __name__ == "__main__":
    h.main()
