"""The same look in every terminal: blinking where the terminal cannot blink
(the program blinks the cells itself, at the PC's rate and phase), the PC's
exact colours where the terminal offers 24-bit colour, no background left
behind where there is no alternate screen, and Alt asked for as an Esc
prefix from xterm, set back on the way out."""

import os
import re
import shutil
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402
import programwalk as pw  # noqa: E402
from test_glyphs import expected_cell  # noqa: E402

PERIOD = 0.457     # the PC's blink: 16 frames shown, 16 hidden, at 70 Hz
BLINK_CELL = (11, 17 + 12)  # the demo's light red blinking on black: the missing prerequisite's colours
ALT_ON = b"\x1b[?1036s\x1b[?1036h"
ALT_RESTORE = b"\x1b[?1036r"


def demo(test, rows=24, **kwargs):
    t = h.Term([h.DEMO], rows=rows, **kwargs)
    test.addCleanup(t.close)
    t.wait_for("Glyph and colour demo")
    t.wait_for(lambda s: s.cell(24, 80).text != " ")
    t.pump(0.05)
    return t


def blink_changes(t, seconds):
    """(time.monotonic(), text) each time the blinking cell changes."""
    changes = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        t.pump(0.002)
        text = t.cell(*BLINK_CELL).text
        if not changes or changes[-1][1] != text:
            changes.append((time.monotonic(), text))
    return changes[1:]


# The demo's blinking cells.
BLINKING = {(r, c) for r in range(11, 19) for c in range(17, 33)}


def cells_written(data, cursor):
    """The cells (row, col) that `data`, sent with the cursor at `cursor`
    (y, x from 0), writes."""
    s = h.Screen(80, 24)
    for y in range(24):
        for x in range(80):
            s.buffer[y][x] = s.buffer[y][x]._replace(data="\x00")
    s.cursor.y, s.cursor.x = cursor
    h.Stream(s).feed(data)
    return {(y + 1, x + 1) for y in range(24) for x in range(80) if s.buffer[y][x].data != "\x00"}


def differences(screen, rows, blink_shown):
    """Cells that differ from the demo's grid, the blinking ones as the
    program blinks them (all shown or all hidden, without SGR blink)."""
    found = []
    for r in range(1, rows + 1):
        for c in range(1, 81):
            text, fg, bg, blink = expected_cell(r, c, rows)
            if blink and not blink_shown:
                text = " "
            cell = screen.cell(r, c)
            if (cell.text, cell.fg, cell.bg, cell.blink) != (text, fg, bg, False):
                found.append("row %d col %d: %r" % (r, c, cell))
    return found


class ProgramBlinks(unittest.TestCase):
    """Where the terminal shows blinking text steady, the program blinks it."""

    def check_blinking(self, t):
        changes = blink_changes(t, 1.6)
        self.assertGreaterEqual(len(changes), 5, changes)
        self.assertLessEqual(len(changes), 8, changes)
        for when, text in changes:
            # Seen shortly after the change, which the clock modulo the
            # period places: shown from 0, hidden from half the period.
            start = 0.0 if text != " " else PERIOD / 2
            late = (when - start) % PERIOD
            self.assertLess(late, 0.1, "changed to %r %.3f s after its time" % (text, late))
        # Everything blinks together, nothing else changes, and no cell asks
        # the terminal to blink.
        for _ in range(2):
            shown = t.cell(*BLINK_CELL).text != " "
            self.assertEqual(differences(t.screen, 24, shown), [])
            t.wait_for(lambda s, shown=shown: (s.cell(*BLINK_CELL).text != " ") != shown, 1)
            t.pump(0.01)
        # Only the blinking cells are sent again.
        t.wait_for(lambda s: s.cell(*BLINK_CELL).text != " ", 1)
        t.pump(0.01)
        before, at = len(t.raw), (t.screen.cursor.y, t.screen.cursor.x)
        t.wait_for(lambda s: s.cell(*BLINK_CELL).text == " ", 1)
        t.wait_for(lambda s: s.cell(*BLINK_CELL).text != " ", 1)
        t.pump(0.01)
        written = cells_written(bytes(t.raw[before:]), at)
        self.assertTrue(written, "the blinking cells are sent")
        self.assertEqual(sorted(written - BLINKING), [])

    def test_kitty_by_its_terminal_type(self):
        self.check_blinking(demo(self, term="xterm-kitty"))

    def test_kitty_by_its_answer(self):
        self.check_blinking(demo(self, secondary=b"1;4000;26"))

    def test_rxvt_unicode_and_alacritty(self):
        for kwargs in ({"term": "rxvt-unicode-256color"}, {"secondary": b"0;1700;1"},
                       {"env": {"ALACRITTY_WINDOW_ID": "1"}}):
            with self.subTest(**kwargs):
                self.check_blinking(demo(self, **kwargs))

    def test_forced_by_the_user(self):
        self.check_blinking(demo(self, env={"ASHCOMB_BLINK": "program"}))

    def test_in_24_bit_colour_too(self):
        t = demo(self, term="xterm-kitty", env={"COLORTERM": "truecolor"})
        changes = blink_changes(t, 1.0)
        self.assertGreaterEqual(len(changes), 3, changes)
        self.assertEqual(t.cell(*BLINK_CELL).rgb_fg, "ff5555")

    def test_nothing_is_sent_while_nothing_blinks(self):
        d = h.data_dir(skills=h.TINY_SKILLS, careers=h.TINY_CAREERS)
        self.addCleanup(shutil.rmtree, d, True)
        t = h.Term([h.PROGRAM], term="xterm-kitty", cwd=d)
        self.addCleanup(t.close)
        t.wait_for("Basic Statistics")
        t.pump(0.1)
        before = len(t.raw)
        time.sleep(0.6)
        t.pump(0.01)
        self.assertEqual(len(t.raw), before)


class TerminalBlinks(unittest.TestCase):
    """Where the terminal blinks, it is asked to (SGR 5) and nothing is
    redrawn."""

    def test_sgr_blink_kept(self):
        for kwargs in ({}, {"term": "xterm-kitty", "env": {"ASHCOMB_BLINK": "terminal"}}, {"term": "linux"}):
            with self.subTest(**kwargs):
                t = demo(self, **kwargs)
                self.assertTrue(t.cell(*BLINK_CELL).blink)
                before = len(t.raw)
                self.assertEqual(blink_changes(t, 0.6), [])
                self.assertEqual(len(t.raw), before, "nothing is sent while waiting")


class PcColours(unittest.TestCase):
    def check_rgb(self, t, rows=24):
        mismatches = []
        for r in range(1, rows + 1):
            for c in range(1, 81):
                cell = t.cell(r, c)
                want = expected_cell(r, c, rows)
                if (cell.text, cell.fg, cell.bg, cell.blink) != want or cell.rgb_fg is None or cell.rgb_bg is None:
                    mismatches.append("row %d col %d: %r %s %s, expected %r"
                                      % (r, c, cell, cell.rgb_fg, cell.rgb_bg, want))
        self.assertEqual(mismatches, [])

    def test_exact_rgb_where_the_terminal_offers_24_bit_colour(self):
        for env in ({"COLORTERM": "truecolor"}, {"COLORTERM": "24bit"}, {"ASHCOMB_COLOURS": "pc"}):
            for rows in (24, 25):
                with self.subTest(env=env, rows=rows):
                    t = demo(self, rows=rows, env=env)
                    self.check_rgb(t, rows)
                    # black, brown, light grey, light red, the blink colour
                    self.assertEqual((t.cell(11, 1).rgb_fg, t.cell(11, 1).rgb_bg), ("000000", "000000"))
                    self.assertEqual(t.cell(11, 7).rgb_fg, "aa5500")
                    self.assertEqual(t.cell(17, 8).rgb_bg, "aa5500")
                    self.assertEqual(t.cell(2, 1).rgb_fg, "aaaaaa")
                    self.assertEqual(t.cell(11, 13).rgb_fg, "ff5555")
                    blink = t.cell(*BLINK_CELL)
                    self.assertEqual((blink.rgb_fg, blink.rgb_bg, blink.blink), ("ff5555", "000000", True))
                    self.assertNotIn(b"\x1b[31m", t.raw)
                    t.send("\x18")
                    self.assertEqual(t.wait_exit(), 0)
                    h.usable_terminal_checks(self, t)

    def test_terminal_palette_otherwise(self):
        for kwargs in ({}, {"env": {"COLORTERM": "truecolor", "ASHCOMB_COLOURS": "terminal"}},
                       {"term": "screen", "env": {"COLORTERM": "truecolor"}}):
            with self.subTest(**kwargs):
                t = demo(self, **kwargs)
                self.assertEqual((t.cell(11, 7).fg, t.cell(11, 7).rgb_fg), (6, None))
                self.assertNotIn(b"38;2;", t.raw)

    def test_blanks_erased_only_where_the_erase_fills_the_background(self):
        # xterm's description has bce: runs of blanks are erased (ECH) in
        # the PC's colours; tmux's has not: every blank is written out.
        for term, env, erases in (("xterm-256color", {"COLORTERM": "truecolor"}, True),
                                  ("tmux-256color", {"ASHCOMB_COLOURS": "pc"}, False)):
            with self.subTest(term=term):
                t = demo(self, term=term, env=env)
                self.check_rgb(t)
                self.assertEqual(re.search(rb"\x1b\[\d*X", bytes(t.raw)) is not None, erases)

    def test_line_drawing_without_unicode(self):
        t = demo(self, lang="C", env={"COLORTERM": "truecolor"})
        self.assertTrue(all(b < 0x80 for b in t.raw), "only ASCII bytes are written")
        self.assertIn(b"\x1b(0", t.raw)
        self.assertEqual(t.cell(2 + 130 // 32, 1 + 130 % 32).text, "e")  # é
        self.assertEqual(t.cell(11, 7).rgb_fg, "aa5500")

    def test_the_skill_screen_in_24_bit_colour(self):
        # The program's own grid, cell by cell, the missing prerequisite's
        # light red blinking.
        w = pw.Walk(self, env={"COLORTERM": "truecolor"})
        w.to_skill_screen(2)
        for line in pw.example_lines("skills.dat"):
            if line[50:54].strip() and line[0] in "CEGMS" and line[59:60] != "y":
                break
        w.type(line[0])
        w.type(line[1:5].strip())
        w.press("enter")
        w.t.wait_for(lambda s: s.row_text(3).startswith(line[:29]))
        w.wait_for_grid()
        cell = w.t.cell(3, 1)
        self.assertEqual((cell.rgb_fg, cell.rgb_bg, cell.blink), ("ff5555", "000000", True))


class NoAlternateScreen(unittest.TestCase):
    def setUp(self):
        self.dir = h.data_dir(skills=h.TINY_SKILLS, careers=h.TINY_CAREERS)
        self.addCleanup(shutil.rmtree, self.dir, True)

    def run_to_exit(self, term, **kwargs):
        t = h.Term([h.PROGRAM], term=term, cwd=self.dir, **kwargs)
        self.addCleanup(t.close)
        t.wait_for("Basic Statistics")
        t.send("\x1b")
        self.assertEqual(t.wait_exit(), 0)
        h.usable_terminal_checks(self, t)
        return t

    def test_the_exit_screen_in_the_terminals_colours(self):
        # The linux console has no alternate screen; GNU screen has one only
        # where its user turned it on, so the program does without.
        gnu_screen = {"alternate_screen": False}
        for term, kwargs in (("linux", {}), ("screen", gnu_screen),
                             ("screen-256color", dict(gnu_screen, env={"STY": "1.pts-0.host"})),
                             ("xterm-256color", dict(gnu_screen, secondary=b"83;40900;0")),
                             ("linux", {"env": {"COLORTERM": "truecolor"}})):
            with self.subTest(term=term, **kwargs):
                t = self.run_to_exit(term, **kwargs)
                kept = ["row %d col %d: %r" % (r, c, t.cell(r, c)) for r in range(1, 25) for c in range(1, 81)
                        if not t.cell(r, c).default_bg or t.screen.buffer[r - 1][c - 1].fg != "default"]
                self.assertEqual(kept, [])
                text = t.screen.text()
                self.assertIn("For Assistance and/or Snide Remarks:", text)

    def test_the_exit_text_stays_where_the_exit_screen_showed_it(self):
        t = self.run_to_exit("linux")
        on_linux = [t.row_text(r).rstrip() for r in range(1, 25)]
        t = self.run_to_exit("xterm-256color")
        self.assertEqual(on_linux, [t.row_text(r).rstrip() for r in range(1, 25)])

    def test_a_signal_leaves_no_background_either(self):
        t = h.Term([h.PROGRAM], term="linux", cwd=self.dir)
        self.addCleanup(t.close)
        t.wait_for("Basic Statistics")
        t.child.kill(signal.SIGTERM)
        self.assertEqual(t.wait_exit(), 128 + signal.SIGTERM)
        h.usable_terminal_checks(self, t)
        self.assertTrue(all(t.cell(r, c).default_bg for r in range(1, 25) for c in range(1, 81)))


class ExitOnTheNormalScreen(unittest.TestCase):
    """After the alternate screen is left, the exit text continues below the
    shell's command line in every colour mode: the same bytes follow the
    alternate screen's end in 16 and in 24-bit colour."""

    def setUp(self):
        self.dir = h.data_dir(skills=h.TINY_SKILLS, careers=h.TINY_CAREERS)
        self.addCleanup(shutil.rmtree, self.dir, True)

    def after_exit(self, env):
        t = h.Term([h.PROGRAM], cwd=self.dir, env=env)
        self.addCleanup(t.close)
        t.stream.feed(b"$ cd games\r\n$ ashcomb\r\n")  # what the shell showed before
        t.wait_for("Basic Statistics")
        t.send("\x1b")
        self.assertEqual(t.wait_exit(), 0)
        h.usable_terminal_checks(self, t)
        raw = bytes(t.raw)
        return t, raw[raw.rindex(b"\x1b[?1049l"):]

    def test_the_exit_text_follows_the_command_line(self):
        t16, after16 = self.after_exit({})
        for env in ({"COLORTERM": "truecolor"}, {"ASHCOMB_COLOURS": "pc"}):
            with self.subTest(env=env):
                t24, after24 = self.after_exit(env)
                self.assertIn(b"38;2;", t24.raw)
                self.assertEqual(after24, after16)
                rows = [t24.row_text(r).rstrip() for r in range(1, 25)]
                self.assertEqual(rows[:2], ["$ cd games", "$ ashcomb"])
                self.assertEqual(rows, [t16.row_text(r).rstrip() for r in range(1, 25)])
                self.assertTrue(any("For Assistance and/or Snide Remarks:" in row for row in rows[2:12]), rows)


class FirstScreenBytes(unittest.TestCase):
    def test_24_bit_colour_costs_little_more_than_16(self):
        # The first screen and a full redraw, in the PC's colours and in the
        # terminal's.
        d = h.data_dir(skills=h.TINY_SKILLS, careers=h.TINY_CAREERS)
        self.addCleanup(shutil.rmtree, d, True)
        sizes = {}
        for name, env in (("16", {}), ("24-bit", {"COLORTERM": "truecolor"})):
            t = h.Term([h.PROGRAM], cwd=d, env=env)
            self.addCleanup(t.close)
            t.wait_for("Basic Statistics")
            t.pump(0.3)
            sizes[name] = len(t.raw)
            # A larger window: the whole screen drawn anew.
            t.resize(25, 80)
            t.pump(0.3)
            sizes[name + " redrawn"] = len(t.raw) - sizes[name]
            self.assertIn("Basic Statistics", t.screen.text())
            t.send("\x1b")
            self.assertEqual(t.wait_exit(), 0)
        self.assertLessEqual(sizes["24-bit"], 1.5 * sizes["16"] + 400, sizes)
        self.assertGreater(sizes["16 redrawn"], 500, sizes)
        self.assertLessEqual(sizes["24-bit redrawn"], 1.5 * sizes["16 redrawn"] + 400, sizes)


class AltAsEscPrefix(unittest.TestCase):
    def test_asked_of_xterm_only(self):
        for term, secondary, asked in (("xterm-256color", None, True), ("xterm", None, True),
                                       ("linux", None, False), ("tmux-256color", None, False),
                                       ("xterm-kitty", None, False), ("xterm-256color", b"0;1700;1", False),
                                       ("rxvt-unicode-256color", b"41;379;0", True)):
            with self.subTest(term=term, secondary=secondary):
                t = demo(self, term=term, secondary=secondary)
                self.assertEqual(ALT_ON in t.raw, asked)
                if asked:
                    self.assertIn(1036, t.screen.private_modes)
                    # before the first screen is drawn
                    self.assertLess(t.raw.index(ALT_ON), t.raw.index(b"Glyph and colour demo"))
                t.send("\x18")
                self.assertEqual(t.wait_exit(), 0)
                self.assertEqual(ALT_RESTORE in t.raw, asked)
                h.usable_terminal_checks(self, t)

    def test_set_back_by_a_crash(self):
        # The other ways out are checked by every test of them
        # (ptyharness.usable_terminal_checks).
        t = h.Term([h.DEMO, "--crash-on-key"])
        t.wait_for("Glyph and colour demo")
        self.assertIn(1036, t.screen.private_modes)
        t.send("x")
        self.assertEqual(t.wait_exit(), -signal.SIGSEGV)
        self.assertLess(t.raw.rindex(ALT_ON), t.raw.rindex(ALT_RESTORE))
        h.usable_terminal_checks(self, t)

    def test_alt_letters_do_not_type_and_accented_letters_do(self):
        w = pw.Walk(self)
        t = w.t
        w.to_skill_screen()
        w.press("enter")
        t.wait_for("these points?  (Y/N)")
        w.type("Y")
        t.wait_for("Character's Name:")
        t.send("\x1bq")        # Alt+Q as xterm sends it with mode 1036
        t.send("\u00f1o")      # a real ñ key, and o
        t.wait_for(lambda s: "Character's Name: \u00f1o" in s.text())
        w.type("\r")
        t.wait_for("File Name:")
        t.send("\x1b")
        t.child.kill(signal.SIGINT)
        t.wait_exit()
        h.usable_terminal_checks(self, t)


class Answers(unittest.TestCase):
    def test_a_terminal_that_never_answers_gets_its_screen_all_the_same(self):
        started = time.monotonic()
        t = h.Term([h.DEMO], answers=False)
        self.addCleanup(t.close)
        t.wait_for(lambda s: s.cell(24, 80).text == "\u25a0")
        self.assertLess(time.monotonic() - started, 2.0)
        # Answers that come late are no keys.
        t.send(b"\x1b[>1;4000;26c\x1b[?62;22c")
        t.send("k")
        t.wait_for("Keys 1 Last 107 0 ")
        t.send("\x18")
        self.assertEqual(t.wait_exit(), 0)

    def test_keys_typed_while_the_terminal_answers_are_kept(self):
        t = h.Term([h.DEMO], answers=False)
        self.addCleanup(t.close)
        t.wait_for(lambda s: h.SECONDARY_REQUESTS[0] in t.raw)
        t.child.send(b"ab\x1b[>1;4000;26c\x1bOAc\x1b[?6c")  # a, b, the answer, Up, c, the primary answer
        t.wait_for("Keys 4 Last 99 0 ")
        self.assertIn("99/0 72/1 98/0 97/0", t.row_text(21))


if __name__ == "__main__":
    h.main()
