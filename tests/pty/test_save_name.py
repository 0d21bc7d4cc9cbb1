"""A file name typed in a UTF-8 terminal is the name on disk: "café.txt"
typed at the file-name prompt creates café.txt, while the sheet itself
stays in code page 437 (é in the character's name is the byte 130)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402
import programwalk as pw  # noqa: E402


class SaveName(unittest.TestCase):
    def test_cafe_txt_is_the_name_on_disk(self):
        w = pw.Walk(self)
        t = w.t
        w.to_skill_screen()
        w.press("enter")  # no skills: nothing unmet, points left
        t.wait_for("these points?  (Y/N)")
        w.type("Y")
        t.wait_for("Character's Name:")
        w.type("Zoé\r")
        t.wait_for("File Name:")
        w.type("café.txt\r")
        self.assertEqual(t.wait_exit(10), 0)
        names = set(os.listdir(w.dir)) - {"skills.dat", "careers.dat"}
        self.assertEqual(names, {"café.txt"})
        with open(os.path.join(w.dir, "café.txt"), "rb") as f:
            sheet = f.read()
        self.assertEqual(sheet.split(b"\r\n")[1], b"Character: Zo\x82")


if __name__ == "__main__":
    h.main()
