"""Names of folders and items of data files are anyone's bytes: the real
program writes them on the terminal with their control characters made
visible (as \\x1b), so a crafted folder name can neither set the window's
title nor clear what the program wrote."""

import os
import shutil
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402
import programwalk as pw  # noqa: E402

# A window title, a cleared screen and the cursor sent home.
CRAFTED = "\x1b]0;owned\x07\x1b[2J\x1b[H"
SHOWN = "\\x1b]0;owned\\x07\\x1b[2J\\x1b[H"


class OutsideText(unittest.TestCase):
    def assert_nothing_obeyed(self, t):
        self.assertNotIn(b"owned\x07", bytes(t.raw))
        self.assertEqual(t.screen.title, "", "the window's title is unchanged")

    def test_the_start_up_report_shows_a_crafted_folder_name(self):
        d = h.data_dir(careers=h.TINY_CAREERS)  # skills.dat is missing
        self.addCleanup(shutil.rmtree, d, True)
        folder = os.path.join(d, CRAFTED)
        os.mkdir(folder)
        t = h.Term([h.PROGRAM], cwd=folder)
        self.addCleanup(t.close)
        t.wait_for("Hit any key to return to system")
        text = t.screen.text().replace("\n", "")  # the long line runs on
        self.assertIn("File not found(opening skills.dat for reading)", text)
        self.assertIn("For details, run ashcomb --check in %s/%sHit any key" % (os.path.realpath(d), SHOWN), text)
        t.send("x")
        self.assertEqual(t.wait_exit(), 1)
        self.assert_nothing_obeyed(t)

    def test_the_saved_sheet_and_the_rescue_are_named_visibly(self):
        # The file name typed leads through a link into the crafted folder;
        # the program names the file by its real path.
        w = pw.Walk(self)
        os.mkdir(os.path.join(w.dir, CRAFTED))
        os.symlink(CRAFTED, os.path.join(w.dir, "in"))
        w.to_file_name()
        w.type("in/jo.txt\r")
        self.assertEqual(w.t.wait_exit(10), 0)
        self.assertTrue(os.path.isfile(os.path.join(w.dir, CRAFTED, "jo.txt")))
        self.assertIn("Character sheet saved to %s/%s/jo.txt" % (os.path.realpath(w.dir), SHOWN),
                      w.t.screen.text().replace("\n", ""))
        self.assertIn("For Assistance and/or Snide Remarks:", w.t.screen.text(), "the exit screen stays")
        self.assert_nothing_obeyed(w.t)

        # A run cut off in the crafted folder keeps the character there.
        w = pw.Walk(self, argv=["/bin/sh", "-c", 'mkdir "$1" && cp *.dat "$1" && cd "$1" && exec "$0"',
                                h.PROGRAM, CRAFTED])
        w.to_skill_screen()
        w.t.child.kill(signal.SIGTERM)
        self.assertEqual(w.t.wait_exit(), 128 + signal.SIGTERM)
        kept = [n for n in os.listdir(os.path.join(w.dir, CRAFTED)) if n.startswith("ashcomb-rescue-")]
        self.assertEqual(len(kept), 1)
        self.assertIn("the character so far is kept in %s/%s/%s" % (os.path.realpath(w.dir), SHOWN, kept[0]),
                      w.t.screen.text().replace("\n", ""))
        self.assert_nothing_obeyed(w.t)

    def test_the_checker_quotes_a_crafted_item_visibly(self):
        # An item without its colon is quoted in the finding.
        careers = h.TINY_CAREERS.replace(b"Combat: 4", b"Combat" + CRAFTED.encode() + b" 4")
        d = h.data_dir(skills=h.TINY_SKILLS, careers=careers)
        self.addCleanup(shutil.rmtree, d, True)
        t = h.Term([h.PROGRAM, "--check"], cwd=d)
        self.addCleanup(t.close)
        self.assertEqual(t.wait_exit(), 1)
        self.assertIn("the item 'Combat%s 4'" % SHOWN, t.screen.text().replace("\n", ""))
        self.assert_nothing_obeyed(t)


if __name__ == "__main__":
    h.main()
