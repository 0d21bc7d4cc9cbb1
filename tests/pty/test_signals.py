"""Signals on the real program: a terminal that stops taking output does not
make it deaf, a signal during the exit sweep still names the exit status,
and a write refused by the file-size limit or a pipe without a reader
(SIGXFSZ, SIGPIPE) is a failed save, not the end of the program."""

import fcntl
import os
import shutil
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402
import programwalk as pw  # noqa: E402


F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)


def in_write(pid, path=None):
    """True while the program's main thread waits inside write() (to the
    file `path`, when given; else to its terminal)."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            call = f.read().split()
    except OSError:  # not allowed to look: the kernel's wait channel
        with open("/proc/%d/wchan" % pid) as f:
            return f.read() in (("wait_woken", "n_tty_write") if path is None else ("pipe_write",))
    if not call or call[0] != "1":
        return False
    try:
        return path is None or os.readlink("/proc/%d/fd/%d" % (pid, int(call[1], 16))) == path
    except (OSError, ValueError, IndexError):
        return False


def ends_within(pid, timeout):
    """True when the program has ended within `timeout` (its terminal not
    read meanwhile); it is left for the harness to collect."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            with open("/proc/%d/stat" % pid) as f:
                if f.read().rsplit(")", 1)[1].split()[0] in "ZX":
                    return True
        except OSError:
            return True
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)


class Signals(unittest.TestCase):
    def start(self, **kwargs):
        d = h.data_dir(skills=h.TINY_SKILLS, careers=h.TINY_CAREERS)
        self.addCleanup(shutil.rmtree, d, True)
        t = h.Term([h.PROGRAM], cwd=d, **kwargs)
        self.addCleanup(t.close)
        t.wait_for("Basic Statistics")
        t.pump(0.1)
        return t

    def test_a_second_signal_ends_the_program_held_by_a_stalled_terminal(self):
        # Sent from elsewhere, or typed: the keyboard still works when the
        # screen does not.
        for how, status in (("kill", 128 + signal.SIGTERM), ("Ctrl-C", 128 + signal.SIGINT)):
            with self.subTest(how):
                t = self.start()
                self.hold_in_a_write(t)
                for n in range(2):
                    if how == "kill":
                        t.child.kill(signal.SIGTERM)
                    else:
                        t.send("\x03")  # the program leaves the output queue alone (NOFLSH)
                    if n == 0:
                        self.assertFalse(ends_within(t.child.pid, 0.3), "one signal is noted; the draw still waits")
                self.assertTrue(ends_within(t.child.pid, 1.0), "the second ends it within a second, unread")
                # Reading again: what the terminal had taken of the drawing,
                # then the bytes that give it back (the drawing it had not
                # taken is dropped to make room for them).
                self.assertEqual(t.wait_exit(), status)
                h.usable_terminal_checks(self, t)

    def hold_in_a_write(self, t):
        """Nobody reads the terminal any more: the help page and the screen
        drawn again, over and over, fill the pseudo-terminal's buffers
        (about 17 KB) until a draw waits in write()."""
        pid = t.child.pid

        def held():
            if not in_write(pid):
                return False
            time.sleep(0.1)
            return in_write(pid)
        for _ in range(100):
            if held():
                return
            t.send("hx")
            time.sleep(0.05)
        self.fail("the program is not held in a write")

    def test_sigterm_during_the_exit_sweep_exits_143(self):
        t = self.start()
        t.send("\x1b")  # Esc: the exit screen and its sweep of two thirds of a second
        t.wait_for("For Assistance and/or Snide Remarks:")
        t.child.kill(signal.SIGTERM)
        self.assertEqual(t.wait_exit(), 128 + signal.SIGTERM)
        h.usable_terminal_checks(self, t)

    def walk_to_the_file_name(self, argv=None):
        """The real program on the example data, at its "File Name: " prompt."""
        w = pw.Walk(self, argv=argv)
        w.accept_attributes()
        w.choose_career(2)
        w.press("enter")  # no skill yet: accept with every point unspent
        w.t.wait_for("these points?  (Y/N)")
        w.type("Y")
        w.t.wait_for("Character's Name:")
        w.type("Jo\r")
        w.t.wait_for("File Name:")
        return w

    def check_failed_save_and_a_second_try(self, w, name, cause, files):
        t = w.t
        t.wait_for("Try another file name.")
        self.assertEqual(t.row_text(15).rstrip(), " " * 14 + "Saving " + name)
        self.assertEqual(t.row_text(17).rstrip(), " " * 14 + cause)
        self.assertEqual(t.row_text(18).rstrip(), " " * 14 + "The character has not been saved. Try another file name.")
        self.assertEqual(t.row_text(19).rstrip(), "")
        self.assertEqual(t.row_text(20).rstrip(), " " * 14 + "File Name:")
        self.assertEqual(sorted(os.listdir(w.dir)), files, "no temporary file is left")
        # A device is no regular file: neither the limit nor the pipe stops it.
        w.type("/dev/null\r")
        self.assertEqual(t.wait_exit(10), 0)
        h.usable_terminal_checks(self, t)

    def test_a_save_past_the_file_size_limit_reports_disk_full_and_asks_again(self):
        w = self.walk_to_the_file_name(["/bin/sh", "-c", 'ulimit -f 0 && exec "$0"', h.PROGRAM])
        w.type("jo.txt\r")
        self.check_failed_save_and_a_second_try(w, "jo.txt", "Disk full", ["careers.dat", "skills.dat"])

    def test_a_save_into_a_pipe_whose_reader_went_away_reports_a_device_error(self):
        w = self.walk_to_the_file_name()
        fifo = os.path.join(w.dir, "pipe.txt")
        os.mkfifo(fifo)
        # Our end reads and writes, so the program's open does not wait for
        # a reader; the pipe is full, so its write waits until our end goes.
        ours = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
        fcntl.fcntl(ours, F_SETPIPE_SZ, 4096)
        try:
            while True:
                os.write(ours, b"x" * 4096)
        except BlockingIOError:
            pass
        w.type("pipe.txt\r")
        deadline = time.monotonic() + 10
        while not in_write(w.t.child.pid, fifo):
            self.assertLess(time.monotonic(), deadline, "the program writes into the pipe")
            w.t.pump(0.02)
        os.close(ours)
        self.check_failed_save_and_a_second_try(w, "pipe.txt", "Device I/O error",
                                                ["careers.dat", "pipe.txt", "skills.dat"])


if __name__ == "__main__":
    h.main()
