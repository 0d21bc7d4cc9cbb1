"""Every glyph and colour pair as the grid holds them, read back from the
terminal cell by cell, for several terminal types and sizes."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402

HEX = "0123456789ABCDEF"


def expected_cell(row, col, rows):
    """The demo's grid: (text, fg, bg, blink) of one cell."""
    if row == 1 and col <= 21:
        return ("Glyph and colour demo"[col - 1], 14, 0, False)
    if 2 <= row <= 9 and col <= 32:
        return (h.glyph((row - 2) * 32 + col - 1), 7, 0, False)
    if 11 <= row <= 18 and col <= 32:
        fg = col - 1
        return (HEX[fg % 16], fg % 16, row - 11, fg >= 16)
    if row == 24 and col == 80:
        return ("\u25a0", 14, 1, False)
    if row == 25 and col <= 6:
        return ("Row 25"[col - 1], 7, 0, False)
    if row == 25 and col == 80:
        return ("\u2588", 12, 2, False)
    return (" ", 7, 0, False)


class Glyphs(unittest.TestCase):
    def check_screen(self, term, rows, screen):
        mismatches = []
        for r in range(1, rows + 1):
            for c in range(1, 81):
                cell = screen.cell(r, c)
                got = (cell.text, cell.fg, cell.bg, cell.blink)
                want = expected_cell(r, c, rows)
                if got != want:
                    mismatches.append("row %d col %d: %r, expected %r" % (r, c, got, want))
        self.assertEqual(mismatches, [], "%s at 80 x %d" % (term, rows))

    def run_demo(self, term, rows, lang="C.UTF-8"):
        t = h.Term([h.DEMO], rows=rows, term=term, lang=lang)
        try:
            t.wait_for("Glyph and colour demo")
            t.wait_for(lambda s: s.cell(rows, 80).text != " ")
            t.pump(0.1)
            return t
        except BaseException:
            t.close()
            raise

    def test_every_glyph_and_colour_pair(self):
        for term in ("xterm-256color", "xterm", "screen", "tmux-256color", "linux"):
            for rows in (24, 25):
                with self.subTest(term=term, rows=rows):
                    t = self.run_demo(term, rows)
                    self.check_screen(term, rows, t.screen)
                    t.send("\x18")
                    self.assertEqual(t.wait_exit(), 0)

    def test_no_mouse_capture_and_no_bracketed_paste(self):
        t = self.run_demo("xterm-256color", 24)
        for mode in (b"1000", b"1002", b"1003", b"1006", b"2004"):
            self.assertNotIn(b"\x1b[?" + mode + b"h", t.raw)
        t.close()

    def test_bright_colours_use_colours_8_to_15_or_bold(self):
        # 16 or more colours: SGR 90-97 and never bold; 8 colours: bold.
        t = self.run_demo("xterm-256color", 24)
        self.assertIn(b"\x1b[93m", t.raw)  # yellow, the title
        self.assertNotIn(b"\x1b[1m", t.raw)
        t.close()
        t = self.run_demo("screen", 24)
        self.assertNotIn(b"\x1b[93m", t.raw)
        self.assertIn(b"\x1b[1m", t.raw.replace(b"\x1b[0;1", b"\x1b[1"))
        t.close()

    def test_the_window_size_counts_not_lines_and_columns(self):
        t = h.Term([h.DEMO], rows=25, env={"LINES": "10", "COLUMNS": "40"})
        t.wait_for(lambda s: s.cell(25, 80).text == "\u2588")
        t.pump(0.1)
        self.check_screen("xterm-256color", 25, t.screen)
        t.close()

    def test_a_larger_window_shows_the_grid_at_the_top_left(self):
        t = h.Term([h.DEMO], rows=30, cols=100)
        t.wait_for(lambda s: s.cell(25, 80).text == "\u2588")
        t.pump(0.1)
        self.check_screen("xterm-256color", 25, t.screen)
        self.assertEqual(t.row_text(26).strip() + t.row_text(1)[80:].strip(), "")
        t.close()

    def test_no_unicode_locale_gives_line_drawing_and_ascii(self):
        t = self.run_demo("xterm-256color", 24, lang="C")
        self.assertTrue(all(b < 0x80 for b in t.raw), "only ASCII bytes are written")
        row = lambda code: 2 + code // 32
        col = lambda code: 1 + code % 32
        # Line drawing goes through the terminal's graphics set (ESC ( 0).
        self.assertIn(b"\x1b(0", t.raw)
        self.assertEqual(t.cell(row(65), col(65)).text, "A")
        self.assertEqual(t.cell(row(130), col(130)).text, "e")  # é
        self.assertEqual(t.cell(row(171), col(171)).text, "2")  # ½
        t.close()

    def test_unknown_terminal_type_falls_back_and_says_so(self):
        d = tempfile.mkdtemp(prefix="ashcomb-pty-")
        err = os.path.join(d, "stderr")
        t = h.Term(["/bin/sh", "-c", 'exec "$0" 2>"$1"', h.DEMO, err], term="no-such-terminal")
        t.wait_for("Glyph and colour demo")
        t.wait_for(lambda s: s.cell(24, 80).text == "\u25a0")
        t.pump(0.1)
        self.check_screen("no-such-terminal", 24, t.screen)
        t.send("\x18")
        self.assertEqual(t.wait_exit(), 0)
        with open(err) as f:
            message = f.read()
        self.assertIn("'no-such-terminal' is not known", message)
        self.assertIn("xterm-256color", message)
        shutil.rmtree(d)

    def test_a_terminal_without_cursor_addressing_is_refused(self):
        t = h.Term([h.DEMO], term="dumb")
        self.assertEqual(t.wait_exit(), 2)
        self.assertIn(b"cannot place the cursor", bytes(t.raw))

    @unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
    def test_inside_tmux(self):
        # A real tmux, read back through its own screen capture with the
        # attributes; tmux passes blinking on.
        sock = "ashcomb-test-%d" % os.getpid()
        # tmux leaves its socket behind when the server ends: keep it in a
        # folder of the test's own, removed afterwards.
        sockets = tempfile.mkdtemp(prefix="ashcomb-tmux-")
        env = h.child_env("xterm-256color", extra={"TMUX_TMPDIR": sockets})
        tmux = ["tmux", "-L", sock, "-f", "/dev/null"]
        try:
            subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", h.DEMO],
                           env=env, check=True)
            deadline = time.monotonic() + 5
            screen = None
            while time.monotonic() < deadline:
                out = subprocess.run(tmux + ["capture-pane", "-p", "-e", "-N"], env=env,
                                     capture_output=True).stdout
                screen = h.Screen(80, 25)
                stream = h.Stream(screen)
                if out.endswith(b"\n"):
                    out = out[:-1]  # the last line end would scroll
                stream.feed(out.replace(b"\n", b"\r\n"))
                if screen.cell(25, 80).text == "\u2588":
                    break
                time.sleep(0.05)
            self.check_screen("tmux", 25, screen)
            subprocess.run(tmux + ["send-keys", "C-x"], env=env)
        finally:
            subprocess.run(tmux + ["kill-server"], env=env, capture_output=True)
            shutil.rmtree(sockets, ignore_errors=True)


if __name__ == "__main__":
    h.main()
