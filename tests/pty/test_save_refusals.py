"""Names the save refuses on a machine shared with others, on the real
program: each is reported below the "Saving " line, the file name is asked
again, nothing is written where the name led, and the next name saves."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402
import programwalk as pw  # noqa: E402

NOBODY = 65534


def as_nobody(action):
    """Runs `action` in a child process that has become the user nobody;
    False when that is not possible here."""
    pid = os.fork()
    if pid == 0:
        try:
            os.setgroups([])
            os.setgid(NOBODY)
            os.setuid(NOBODY)
            action()
            os._exit(0)
        except BaseException:
            os._exit(1)
    _, status = os.waitpid(pid, 0)
    return os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0


class SaveRefusals(unittest.TestCase):
    def refused(self, w, name, cause):
        w.type(name + "\r")

        def reported(screen):
            rows = [row.strip() for row in screen.text().split("\n")]
            ats = [i for i, row in enumerate(rows) if row == "Saving " + name]
            return ats and rows[ats[-1] + 3:ats[-1] + 6] == [
                "The character has not been saved. Try another file name.", "", "File Name:"]
        w.t.wait_for(reported)
        rows = [row.strip() for row in w.t.screen.text().split("\n")]
        at = max(i for i, row in enumerate(rows) if row == "Saving " + name)
        self.assertEqual(rows[at + 2], cause, name)

    def saved(self, w, name):
        w.type(name + "\r")
        self.assertEqual(w.t.wait_exit(10), 0)
        self.assertTrue(os.path.isfile(os.path.join(w.dir, name)))

    def test_a_link_planted_by_another_user_in_a_shared_folder(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to play the second user")
        # A folder like /tmp: sticky, and anyone may write it.
        shared = tempfile.mkdtemp(prefix="ashcomb-shared-")
        self.addCleanup(shutil.rmtree, shared, True)
        os.chmod(shared, 0o1777)
        w = pw.Walk(self)
        precious = os.path.join(w.dir, "precious.txt")
        with open(precious, "w") as f:
            f.write("keep me")
        planted = os.path.join(shared, "sheet.txt")
        if not as_nobody(lambda: os.symlink(precious, planted)):
            self.skipTest("cannot become the user nobody here")
        w.to_file_name()
        self.refused(w, planted, "Permission denied")
        with open(precious) as f:
            self.assertEqual(f.read(), "keep me")
        self.assertEqual(os.listdir(shared), ["sheet.txt"])
        self.saved(w, "jo.txt")

    def test_the_data_files_and_devices(self):
        w = pw.Walk(self)
        with open(os.path.join(w.dir, "skills.dat"), "rb") as f:
            skills = f.read()
        w.to_file_name()
        self.refused(w, "skills.dat", "Bad file name")
        self.refused(w, "./careers.dat", "Bad file name")
        self.refused(w, "/dev/null", "Path/File access error")
        self.saved(w, "jo.txt")
        with open(os.path.join(w.dir, "skills.dat"), "rb") as f:
            self.assertEqual(f.read(), skills)
        self.assertEqual(sorted(os.listdir(w.dir)), ["careers.dat", "jo.txt", "skills.dat"])


if __name__ == "__main__":
    h.main()
