"""Every key arrives as its KeyEvent, under each terminal type, whatever
sequence the terminal sends for it."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402

TERMS = ("xterm-256color", "xterm", "screen", "tmux-256color", "linux")

# terminfo key -> (keyCode, extended)
NAMED_KEYS = {
    "kcuu1": (72, 1), "kcud1": (80, 1), "kcub1": (75, 1), "kcuf1": (77, 1),
    "khome": (71, 1), "kend": (79, 1), "kpp": (73, 1), "knp": (81, 1),
    "kich1": (82, 1), "kdch1": (83, 1), "kbs": (8, 0),
}
for n in range(1, 11):
    NAMED_KEYS["kf%d" % n] = (58 + n, 1)
NAMED_KEYS["kf11"] = (133, 1)
NAMED_KEYS["kf12"] = (134, 1)

# Typed characters -> keyCode (all ordinary)
TYPED = [("\r", 13), ("\x1b", 27), ("\t", 9), ("a", 97), ("H", 72), ("h", 104), ("K", 75),
         ("M", 77), ("P", 80), ("7", 55), (" ", 32), ("~", 126), ("\x01", 1),
         ("\u00e9", 130), ("\u00bd", 171), ("\u00dc", 154), ("\u00df", 225)]

# Sequences of other terminals than the one TERM names: one of each kind
# (cursor keys in both modes, with Shift and Ctrl; the VT220 keys; F1-F12
# as xterm, rxvt and the Linux console send them, with Shift and Ctrl; the
# keypad in application mode; Alt with letters and digits).
ALIASES = [("\x1b[1~", (71, 1)), ("\x1bOH", (71, 1)), ("\x1b[H", (71, 1)), ("\x1b[4~", (79, 1)),
           ("\x1bOF", (79, 1)), ("\x1b[A", (72, 1)), ("\x1bOB", (80, 1)), ("\x1b[11~", (59, 1)),
           ("\x1b[[A", (59, 1)), ("\x1bOP", (59, 1)), ("\x1b[[E", (63, 1)), ("\x1b[7~", (71, 1)),
           ("\x1b[8~", (79, 1)), ("\x1bq", (16, 1)), ("\x1bx", (45, 1)), ("\x1b2", (121, 1)),
           ("\x1bA", (30, 1)), ("\x1b0", (129, 1)), ("\x1b[1;2A", (72, 1)), ("\x1b[1;5H", (119, 1)),
           ("\x1b[5;5~", (132, 1)), ("\x1b[6;5~", (118, 1)), ("\x1b[2;5~", (146, 1)),
           ("\x1b[3;5~", (147, 1)), ("\x1b[Z", (15, 1)), ("\x1b[E", (76, 1)), ("\x1bOE", (76, 1)),
           ("\x1b[12~", (60, 1)), ("\x1bOS", (62, 1)), ("\x1b[[C", (61, 1)), ("\x1b[1;2P", (84, 1)),
           ("\x1b[1;5P", (94, 1)), ("\x1b[15;5~", (98, 1)), ("\x1b[23;2~", (135, 1)),
           ("\x1bOM", (13, 0)), ("\x1bOj", (42, 0)), ("\x1bOX", (61, 0))]

# What comes with an Esc is one key press: Alt with a key, a key with
# modifiers, or nothing (reports and marks). Only an Esc alone is Esc.
# None: no key at all.
WITH_ESC = [("\x1b.", (52, 1)), ("\x1b;", (39, 1)), ("\x1b-", (130, 1)), ("\x1b/", (53, 1)),
            ("\x1b\x01", None), ("\x1b\r", (28, 1)), ("\x1b\x7f", (14, 1)), ("\x1b\t", (165, 1)),
            ("\x1b ", (32, 0)), ("\x1b\x1b", (1, 1)), ("\x1b[I", None), ("\x1b[O", None),
            ("\x1b[200~", None), ("\x1b[201~", None), ("\x1b[57361u", None), ("\x1b[1;3A", (152, 1)),
            ("\x1b[24;2~", (136, 1)), ("\x1b[M !!", None), ("\x1b[MCMA", None), ("\x1b[M\x7f!!", None),
            ("\x1b[<0;3;4M", None),
            # However long, a sequence is one; control strings run to their end.
            ("\x1b[" + ";".join(str(n) for n in range(40)) + "A", None),
            ("\x1b[<0;" + "9" * 40 + ";" + "7" * 40 + "M", None),
            ("\x1b]0;a window title 123\x07", None), ("\x1b]11;rgb:0000/0000/0000\x1b\\", None),
            ("\x1bP1$r0;1m\x1b\\", None), ("\x1b_Gi=31;OK\x1b\\", None), ("\x1b^a note 12\x1b\\", None),
            ("\x1bXsos text 12\x1b\\", None), ("\u0098sos 12\u009c", None),
            # The C1 characters for CSI and OSC, as UTF-8 sends them.
            ("\u009b1;5A", (141, 1)), ("\u009b" + "1;" * 30 + "1A", None), ("\u009d0;title 12\u009c", None),
            ("\x1b\x1b[A", (152, 1)), ("\x1b[1;5A", (141, 1)), ("\x1b[3;3~", (163, 1))]
# The Linux console sends Esc Tab for Shift-Tab.
OWN_SEQUENCES = {"linux": {"\x1b\t": (15, 1)}}


class KeyDemo:
    def __init__(self, term, tones=False, lang="C.UTF-8", env=None):
        argv = [h.DEMO] if tones else [h.DEMO, "--no-tones"]
        self.t = h.Term(argv, term=term, lang=lang, env=env)
        self.t.wait_for("Glyph and colour demo")  # keys only once the screen is up
        self.count = 0

    def expect(self, event, send):
        send()
        self.count += 1
        self.t.wait_for("Keys %d Last %d %d " % (self.count, event[0], event[1]), 3)

    def expect_nothing(self, send):
        """`send` gives no key: the next key comes next."""
        send()
        self.t.pump(0.1)
        self.expect((ord("z"), 0), lambda: self.t.send("z"))

    def finish(self, test):
        self.t.send("\x18")
        test.assertEqual(self.t.wait_exit(), 0)


class Keys(unittest.TestCase):
    def test_named_keys_under_each_terminal(self):
        for term in TERMS:
            with self.subTest(term=term):
                d = KeyDemo(term)
                for cap, event in NAMED_KEYS.items():
                    with self.subTest(key=cap):
                        d.expect(event, lambda: d.t.key(cap))
                d.finish(self)

    def test_typed_characters(self):
        d = KeyDemo("xterm-256color")
        for text, code in TYPED:
            with self.subTest(char=repr(text)):
                d.expect((code, 0), lambda: d.t.send(text))
        # A character the code page lacks comes as the press of scan code 0.
        for text in ("\u20ac", "\u65e5"):
            d.expect((0, 1), lambda: d.t.send(text))
        d.finish(self)

    def test_a_bad_byte_loses_only_itself(self):
        # It comes as the press of scan code 0, and what came with it follows.
        cases = (("C.UTF-8", b"a\xffb\xe6\x97c\xc3", ["97/0", "0/1", "98/0", "0/1", "0/1", "99/0", "0/1"]),
                 ("C", "caf\u00e9.t\r".encode(), ["99/0", "97/0", "102/0", "0/1", "0/1", "46/0", "116/0", "13/0"]))
        for lang, burst, keys in cases:
            with self.subTest(lang=lang):
                d = KeyDemo("xterm-256color", lang=lang)
                d.t.send(burst)
                d.t.wait_for("Keys %d Last %s %s " % ((len(keys),) + tuple(keys[-1].split("/"))))
                self.assertEqual(d.t.row_text(21).split()[:len(keys)], keys[::-1])
                d.finish(self)

    def test_latin1_letters_are_the_code_pages(self):
        lang, env = h.latin1_locale()
        d = KeyDemo("xterm-256color", lang=lang, env=env)
        for byte, event in ((b"\xe9", (130, 0)), (b"\xdf", (225, 0)), (b"\xc3", (0, 1)), (b"\x9b1;5A", (141, 1))):
            with self.subTest(byte=byte):
                d.expect(event, lambda: d.t.send(byte))
        d.finish(self)

    def test_sequences_of_other_terminals(self):
        for term in TERMS:
            with self.subTest(term=term):
                d = KeyDemo(term)
                for seq, event in ALIASES:
                    with self.subTest(seq=repr(seq)):
                        d.expect(event, lambda: d.t.send(seq))
                d.finish(self)

    def test_what_comes_with_an_escape_is_one_key(self):
        for term in TERMS:
            with self.subTest(term=term):
                d = KeyDemo(term)
                for seq, event in WITH_ESC + [("\x1bOx", (ord("8"), 0))]:
                    event = OWN_SEQUENCES.get(term, {}).get(seq, event)
                    with self.subTest(seq=repr(seq)):
                        if event is None:
                            d.expect_nothing(lambda: d.t.send(seq))
                        else:
                            d.expect(event, lambda: d.t.send(seq))
                            d.t.pump(0.05)
                d.finish(self)

    def test_a_lone_escape_acts_without_the_long_default_wait(self):
        d = KeyDemo("xterm-256color")
        start = time.monotonic()
        d.expect((27, 0), lambda: d.t.send("\x1b"))
        # curses waits a second by default; the program waits 25 ms.
        self.assertLess(time.monotonic() - start, 0.5)
        # A letter typed after it is a key of its own, not Alt with the letter.
        d.expect((ord("q"), 0), lambda: d.t.send("q"))
        d.finish(self)

    def test_can_ends_a_control_string_and_the_next_key_is_kept(self):
        # As a terminal abandons the string there; the keys after come in
        # order. (SUB is Ctrl-Z, which the terminal's line discipline takes
        # for a suspend: the decoder's own tests have it.)
        d = KeyDemo("xterm-256color")
        d.t.send(b"\x1b]0;title\x18a\x1bP1$r\x18b\x1bXsos\x18c\x1b_G\x18\x1b[A\xc2\x98x\x18d")
        d.t.wait_for("Keys 5 Last 100 0 ")
        self.assertEqual(d.t.row_text(21).split()[:5], ["100/0", "72/1", "99/0", "98/0", "97/0"])
        d.finish(self)

    def test_keys_typed_at_once_come_in_order(self):
        d = KeyDemo("xterm-256color", tones=True)
        up = h.terminfo_key("xterm-256color", "kcuu1")
        d.t.send(b"ab\r" + up + b"c")
        d.count = 5
        d.t.wait_for("Keys 5 Last 99 0 ")
        self.assertEqual(d.t.row_text(21).split()[:5], ["99/0", "72/1", "13/0", "98/0", "97/0"])
        d.finish(self)

    def test_a_paste_of_ten_thousand_characters_loses_none(self):
        d = KeyDemo("xterm-256color")
        text = "".join(chr(33 + (i * 7) % 94) for i in range(10000))
        total, hashed = 0, 0
        for ch in text:
            total = (total + ord(ch)) % 2**32
            hashed = (hashed * 31 + ord(ch)) % 2**32
        for i in range(0, len(text), 1000):
            d.t.send(text[i:i + 1000])
            d.t.pump(0.0)
        d.t.wait_for("Keys 10000 Last %d 0 Sum %d Hash %d" % (ord(text[-1]), total, hashed), 20)
        d.finish(self)


if __name__ == "__main__":
    h.main()
