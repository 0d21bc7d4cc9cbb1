"""A file name typed in the terminal is the name on disk, spelled in the
locale's encoding: "café.txt" typed in a UTF-8 terminal creates café.txt,
typed in a Latin-1 terminal the Latin-1 name, while the sheet itself stays
in code page 437 (é in the character's name is the byte 130). A name with a
character the code page lacks is refused, never saved without it."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402
import programwalk as pw  # noqa: E402


class SaveName(unittest.TestCase):
    def walk_to_the_character_name(self, **kwargs):
        w = pw.Walk(self, **kwargs)
        w.accept_attributes()
        w.choose_career(2)
        w.press("enter")  # no skills: nothing unmet, points left
        w.t.wait_for("these points?  (Y/N)")
        w.type("Y")
        w.t.wait_for("Character's Name:")
        return w

    def sheet_of(self, w, name):
        self.assertEqual(set(os.listdir(w.dir)) - {"skills.dat", "careers.dat"}, {name})
        with open(os.path.join(w.dir, name), "rb") as f:
            return f.read().split(b"\r\n")

    def test_cafe_txt_is_the_name_on_disk(self):
        w = self.walk_to_the_character_name()
        w.type("Zoé\r")
        w.t.wait_for("File Name:")
        w.type("café.txt\r")
        self.assertEqual(w.t.wait_exit(10), 0)
        self.assertEqual(self.sheet_of(w, "café.txt")[1], b"Character: Zo\x82")

    def test_in_a_latin1_terminal_too(self):
        lang, env = h.latin1_locale()
        w = self.walk_to_the_character_name(lang=lang, env=env)
        w.t.send("Zo\xe9\r".encode("latin-1"))
        w.t.wait_for("File Name:")
        w.t.send("caf\xe9.txt\r".encode("latin-1"))
        self.assertEqual(w.t.wait_exit(10), 0)
        self.assertEqual(self.sheet_of(w, os.fsdecode(b"caf\xe9.txt"))[1], b"Character: Zo\x82")

    def test_a_character_the_code_page_lacks_is_refused_in_a_file_name(self):
        for lang, env, typed in (("C.UTF-8", None, "日本.txt\r".encode()), h.latin1_locale() + ("\xc3.txt\r".encode("latin-1"),)):
            with self.subTest(lang=lang):
                w = self.walk_to_the_character_name(lang=lang, env=env)
                w.t.send("日本\r".encode() if env is None else "Jo\xc3\r".encode("latin-1"))
                w.t.wait_for("File Name:")
                w.t.send(typed)
                w.t.wait_for("Bad file name")
                w.t.wait_for("Try another file name.")
                w.type("ok.txt\r")
                self.assertEqual(w.t.wait_exit(10), 0)
                self.assertEqual(self.sheet_of(w, "ok.txt")[1], b"Character: ??" if env is None else b"Character: Jo?")


if __name__ == "__main__":
    h.main()
