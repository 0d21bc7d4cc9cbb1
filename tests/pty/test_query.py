"""The question the program asks the terminal at the start (what it is, by
the device attributes requests) is bounded by its deadline whatever the
terminal sends meanwhile: a megabyte typed or pasted during the wait, or an
answer that never ends, does not keep the first screen back, and every key
that came meanwhile reaches the program, in order."""

import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402

# The program waits 0.2 s for the answers; the bound only proves that the
# wait ends, with room for a loaded machine and a sanitizer build.
FIRST_SCREEN_WITHIN = 3.0
FLOOD = 1 << 20


def first_screen(s):
    return s.cell(24, 80).text == "\u25a0"


class QueryBounded(unittest.TestCase):
    def start_flooded(self, data):
        """The demo, with `data` sent (in one write, from another thread)
        as soon as the program has asked; the time from the question to its
        first full screen."""
        t = h.Term([h.DEMO], answers=False)
        self.addCleanup(t.close)
        t.wait_for(lambda s: h.SECONDARY_REQUESTS[0] in t.raw)
        asked = time.monotonic()

        def write():
            try:
                os.write(t.child.child_fd, data)  # one call: no gap the program could take for an end
            except OSError:
                pass
        writer = threading.Thread(target=write, daemon=True)
        writer.start()
        t.wait_for(first_screen, timeout=FIRST_SCREEN_WITHIN + 30)
        took = time.monotonic() - asked
        self.addCleanup(writer.join, 5)
        return t, took, writer

    def test_a_flood_of_typed_input_keeps_neither_the_screen_nor_the_keys_back(self):
        # a, a megabyte of characters that are no key (U+0085), then b and c.
        t, took, writer = self.start_flooded(b"a" + "\u0085".encode() * (FLOOD // 2) + b"bc")
        self.assertLess(took, FIRST_SCREEN_WITHIN)
        writer.join(60)
        t.wait_for("Keys 3 Last 99 0 ", timeout=60)
        self.assertTrue(t.row_text(21).startswith("99/0 98/0 97/0 "), t.row_text(21))
        t.send("\x18")
        self.assertEqual(t.wait_exit(), 0)

    def test_an_answer_that_never_ends_is_cut(self):
        # A key, then a secondary answer that runs on for a megabyte.
        t, took, writer = self.start_flooded(b"a\x1b[>" + b"1;" * (FLOOD // 2))
        self.assertLess(took, FIRST_SCREEN_WITHIN)
        writer.join(60)
        time.sleep(0.2)
        t.send("k")
        t.wait_for("Last 107 0 ", timeout=30)
        keys = t.row_text(21).split()
        # The answer's characters are no keys, unless the flood paused past
        # the escape delay somewhere (a loaded machine): then what came after
        # the pause was typed.
        if not {"49/0", "59/0"} & set(keys):
            self.assertEqual(keys[:2], ["107/0", "97/0"])
        t.send("\x18")
        self.assertEqual(t.wait_exit(), 0)

    def test_answers_split_by_keys_and_in_pieces(self):
        # The secondary answer in pieces, a key before it and a key between
        # the two answers: both answers are read, the keys kept in order.
        t = h.Term([h.DEMO], answers=False, term="xterm-256color")
        self.addCleanup(t.close)
        t.wait_for(lambda s: h.SECONDARY_REQUESTS[0] in t.raw)
        t.child.send(b"x\x1b[>1;40")
        time.sleep(0.01)
        t.child.send(b"00;26cy\x1b[?62c")
        t.wait_for(first_screen)
        t.wait_for("Keys 2 Last 121 0 ")
        self.assertTrue(t.row_text(21).startswith("121/0 120/0 "), t.row_text(21))
        # kitty, by its answer: the program blinks the blinking cells itself
        # and asks nothing of xterm's Alt mode.
        self.assertNotIn(b"\x1b[?1036h", t.raw)
        t.send("\x18")
        self.assertEqual(t.wait_exit(), 0)


if __name__ == "__main__":
    h.main()
