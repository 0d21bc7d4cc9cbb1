"""Kept characters at the edges, on the real program: two programs at once
in one folder each keep their own; a character built on data files that
have changed since is named with the file and stays until the file is back;
a kept file that does not read back is set aside with a note, and a state
folder that is a link keeps nothing; Esc leaves nothing kept, a hang-up
leaves the character both as a rescue sheet and kept; --continue goes
straight on and --list-kept lists."""

import os
import re
import shutil
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402
import programwalk as pw  # noqa: E402
import keptwalk as kw  # noqa: E402


def walk_with_a_key(test, kept):
    """A program on the attribute screen with one rating raised, its record
    on the disk."""
    w = pw.Walk(test, env=kept.env)
    w.press("right")
    w.wait_for_grid()
    kept.settle()
    return w


class KeptCases(unittest.TestCase):
    def test_two_programs_at_once_each_keep_their_own(self):
        kept = kw.KeptFolder(self)
        first = walk_with_a_key(self, kept)
        mine = kept.settle()
        self.assertEqual(len(mine), 1)
        # The second program in the same folder is not offered the first's
        # character, which is open, and keeps its own.
        second = kept.start(first.dir)
        second.wait_for("(Enter) = Accept Current Ratings")
        self.assertNotIn(kw.OFFER, second.screen.text())
        second.key("kcud1")
        second.key("kcuf1")
        both = None
        for _ in range(100):
            both = kept.settle()
            if len(both) == 2:
                break
        self.assertEqual(len(both), 2)
        name = list(mine)[0]
        self.assertEqual(both[name], mine[name], "the second program wrote the first one's file")
        second.pump(0.3)
        before = kw.snapshot(second)
        for t in (first.t, second):
            t.child.kill(signal.SIGKILL)
            t.wait_exit()
        # The next start offers the newest, the second's, and says one more is kept.
        third = kept.start(first.dir)
        third.wait_for(kw.OFFER)
        self.assertIn("(1 more is kept here: ashcomb --list-kept)", third.screen.text())
        third.send("c")
        third.wait_for(lambda s: not kw.differences(before, kw.snapshot(third)), 10)
        third.send("\x1b")  # given up: its record goes, the first one's stays
        self.assertEqual(third.wait_exit(), 0)
        self.assertEqual(list(kept.contents()), [name])

    def test_changed_data_files_keep_the_character_until_they_are_back(self):
        kept = kw.KeptFolder(self)
        w = walk_with_a_key(self, kept)
        before = kw.snapshot(w.t)
        w.t.child.kill(signal.SIGKILL)
        w.t.wait_exit()
        skills = os.path.join(w.dir, "skills.dat")
        with open(skills, "rb") as f:
            original = f.read()
        with open(skills, "ab") as f:
            f.write(b"M10  Barrel Making            STR  INT  1/1/2              --\r\n")
        t = kept.start(w.dir)
        t.wait_for("was built on another skills.dat; it stays kept until that is back.")
        t.send("x")  # a new character; the kept one stays
        t.wait_for("(Enter) = Accept Current Ratings")
        t.send("\x1b")
        self.assertEqual(t.wait_exit(), 0)
        self.assertEqual(len(kept.names()), 1)
        with open(skills, "wb") as f:
            f.write(original)
        t = kept.start(w.dir)
        t.wait_for(kw.OFFER)
        t.send("\r")
        t.wait_for(lambda s: not kw.differences(before, kw.snapshot(t)), 10)

    def test_a_kept_file_that_does_not_read_back_is_set_aside(self):
        kept = kw.KeptFolder(self)
        w = walk_with_a_key(self, kept)
        w.t.child.kill(signal.SIGKILL)
        w.t.wait_exit()
        name = kept.names()[0]
        path = os.path.join(kept.folder, name)
        with open(path, "rb") as f:
            record = f.read()
        with open(path, "wb") as f:
            f.write(record[:len(record) // 2])  # as a disk that lost its end
        t = kept.start(w.dir)
        t.wait_for("Hit any key to continue")
        text = t.screen.text()
        self.assertIn("A kept character was set aside as %s.bad:" % path[:-5], text.replace("\n", ""))
        self.assertIn("  it is cut short.", text)
        t.send("x")
        t.wait_for("(Enter) = Accept Current Ratings")
        self.assertEqual(kept.names(), [])
        self.assertEqual(kept.names(".bad"), [name[:-5] + ".bad"])

    def test_a_state_folder_that_is_a_link_keeps_nothing(self):
        kept = kw.KeptFolder(self)
        target = os.path.join(kept.home, "elsewhere")
        os.mkdir(target, 0o700)
        os.symlink("elsewhere", kept.folder)
        d = h.data_dir(h.TINY_SKILLS, h.TINY_CAREERS)
        self.addCleanup(shutil.rmtree, d, True)
        t = kept.start(d)
        t.wait_for(kw.PLAY_ON)
        self.assertIn("Characters cannot be kept in this run:", t.screen.text())
        self.assertIn("the folder %s is a symbolic link." % kept.folder, t.screen.text().replace("\n", ""))
        t.send("x")
        t.wait_for("(Enter) = Accept Current Ratings")
        t.key("kcuf1")
        t.pump(0.3)
        self.assertEqual(os.listdir(target), [])

    def test_a_link_another_user_planted_is_told_and_the_player_stops_or_plays_on(self):
        # XDG_STATE_HOME in a shared sticky folder (as /tmp), where the
        # user nobody has planted a link under its name to a folder of
        # their own.
        kept = kw.KeptFolder(self)
        os.chmod(kept.home, 0o1777)
        theirs = os.path.join(kept.home, "theirs")
        state = os.path.join(kept.home, "state")
        as_nobody = dict(user=65534, group=65534, check=True)
        subprocess.run(["mkdir", "-m", "777", theirs], **as_nobody)
        subprocess.run(["ln", "-s", "theirs", state], **as_nobody)
        kept.env = {"XDG_STATE_HOME": state}
        folder = os.path.join(state, "ashcomb")
        d = h.data_dir(h.TINY_SKILLS, h.TINY_CAREERS)
        self.addCleanup(shutil.rmtree, d, True)
        errors = os.path.join(d, "stderr")
        t = kept.start(d, ["/bin/sh", "-c", 'exec "$0" 2>"$1"', h.PROGRAM, errors])
        t.wait_for(kw.PLAY_ON)
        text = t.screen.text().replace("\n", "")
        self.assertIn("Characters cannot be kept in this run:", text)
        # The note is wrapped at the screen's width wherever the folder's
        # name puts a blank: compared without white space.
        self.assertIn(re.sub(r"\s+", "", "the folder %s cannot be opened (Permission denied)." % folder),
                      re.sub(r"\s+", "", text))
        self.assertNotIn("(Enter) = Accept Current Ratings", text, "told before the full screen")
        t.send("\x1b")
        self.assertEqual(t.wait_exit(), 1)
        with open(errors) as f:
            self.assertEqual(f.read(), "ashcomb: stopped: characters cannot be kept in this run: the folder %s "
                             "cannot be opened (Permission denied)\n" % folder)

        t = kept.start(d)
        t.wait_for(kw.PLAY_ON)
        t.send("p")
        t.wait_for("(Enter) = Accept Current Ratings")
        t.key("kcuf1")
        t.pump(0.3)
        t.send("\x1b")
        self.assertEqual(t.wait_exit(), 0)
        self.assertEqual(os.listdir(theirs), [], "nothing went through their link")

    def test_esc_leaves_nothing_kept_and_a_hang_up_leaves_both(self):
        kept = kw.KeptFolder(self)
        w = walk_with_a_key(self, kept)
        w.press("esc")
        self.assertEqual(w.t.wait_exit(), 0)
        self.assertEqual(kept.names() + kept.names(".lock"), [])

        w = pw.Walk(self, env=kept.env)
        w.to_skill_screen(2)
        kept.settle()
        w.t.child.kill(signal.SIGHUP)
        self.assertEqual(w.t.wait_exit(), 128 + signal.SIGHUP)
        self.assertEqual(len([n for n in os.listdir(w.dir) if n.startswith("ashcomb-rescue-")]), 1)
        self.assertEqual(len(kept.names()), 1)
        t = kept.start(w.dir, [h.PROGRAM, "--continue"])  # straight on, no question
        t.wait_for("(Esc) = Exit Program")
        self.assertNotIn(kw.OFFER, t.screen.text())

    def test_continue_with_nothing_kept_and_the_list(self):
        kept = kw.KeptFolder(self)
        d = h.data_dir(h.TINY_SKILLS, h.TINY_CAREERS)
        self.addCleanup(shutil.rmtree, d, True)
        env = h.child_env("xterm-256color", extra=kept.env)
        r = subprocess.run([h.PROGRAM, "--list-kept"], capture_output=True, env=env, timeout=10)
        self.assertEqual((r.returncode, r.stdout.decode()),
                         (0, "Characters kept in %s:\nNo character is kept.\n" % kept.folder))
        errors = os.path.join(d, "stderr")
        t = kept.start(d, ["/bin/sh", "-c", 'exec "$0" --continue 2>"$1"', h.PROGRAM, errors])
        self.assertEqual(t.wait_exit(), 1)
        with open(errors) as f:
            self.assertEqual(f.read(), "ashcomb: no character begun in %s is kept\n" % os.path.realpath(d))

        w = walk_with_a_key(self, kept)
        r = subprocess.run([h.PROGRAM, "--list-kept"], capture_output=True, env=env, timeout=10)
        lines = r.stdout.decode().splitlines()
        self.assertEqual(len(lines), 2, lines)
        self.assertRegex(lines[1], r"^\d{4}-\d\d-\d\d \d\d:\d\d  no name yet, on the attribute screen, begun in "
                         + os.path.realpath(w.dir) + r" \(open in another program\)$")


if __name__ == "__main__":
    h.main()
