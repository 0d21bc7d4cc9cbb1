"""Signals on the real program: a terminal that stops taking output does not
make it deaf (the first termination signal ends it), a signal during the
exit sweep still names the exit status, and a write refused by the
file-size limit or a pipe whose reader went away (SIGXFSZ, SIGPIPE) is a
failed save, not the end of the program; nor does a pipe that no one reads
hold the program."""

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


def holds_open(pid, path):
    """True while the program has the file `path` open."""
    try:
        fds = os.listdir("/proc/%d/fd" % pid)
    except OSError:
        return False
    for fd in fds:
        try:
            if os.readlink("/proc/%d/fd/%s" % (pid, fd)) == path:
                return True
        except OSError:
            pass
    return False


class Signals(unittest.TestCase):
    def start(self, **kwargs):
        d = h.data_dir(skills=h.TINY_SKILLS, careers=h.TINY_CAREERS)
        self.addCleanup(shutil.rmtree, d, True)
        t = h.Term([h.PROGRAM], cwd=d, **kwargs)
        self.addCleanup(t.close)
        t.wait_for("Basic Statistics")
        t.pump(0.1)
        return t

    @unittest.skipIf(h.built_with_thread_sanitizer(), "ThreadSanitizer holds the signal until the write returns")
    def test_the_first_signal_ends_the_program_held_by_a_stalled_terminal(self):
        # Sent from elsewhere, or typed: the keyboard still works when the
        # screen does not.
        for how, status in (("kill", 128 + signal.SIGTERM), ("Ctrl-C", 128 + signal.SIGINT)):
            with self.subTest(how):
                t = self.start()
                h.hold_in_a_write(self, t, "hx")
                if how == "kill":
                    t.child.kill(signal.SIGTERM)
                else:
                    t.send("\x03")  # the program leaves the output queue alone (NOFLSH)
                self.assertTrue(h.ends_within(t.child.pid, 1.0), "it ends within a second, unread")
                # Reading again: what the terminal had taken of the drawing,
                # then the bytes that give it back (the drawing it had not
                # taken is dropped to make room for them).
                self.assertEqual(t.wait_exit(), status)
                h.usable_terminal_checks(self, t)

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
        w.to_file_name()
        return w

    def check_failed_save_and_a_second_try(self, w, name, cause, files, second):
        """The report of the failed save, then a save under the name
        `second` (a function that makes it ready and returns it) ends the
        run."""
        t = w.t
        t.wait_for("Try another file name.")
        self.assertEqual(t.row_text(15).rstrip(), " " * 14 + "Saving " + name)
        self.assertEqual(t.row_text(17).rstrip(), " " * 14 + cause)
        self.assertEqual(t.row_text(18).rstrip(), " " * 14 + "The character has not been saved. Try another file name.")
        self.assertEqual(t.row_text(19).rstrip(), "")
        self.assertEqual(t.row_text(20).rstrip(), " " * 14 + "File Name:")
        self.assertEqual(sorted(os.listdir(w.dir)), files, "no temporary file is left")
        w.type(second() + "\r")
        self.assertEqual(t.wait_exit(10), 0)
        h.usable_terminal_checks(self, t)

    def read_pipe(self, w):
        """A named pipe with a reader: the limit on the size of files does
        not stop a write into it."""
        fifo = os.path.join(w.dir, "reader.txt")
        os.mkfifo(fifo)
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        return "reader.txt"

    def test_a_save_past_the_file_size_limit_reports_disk_full_and_asks_again(self):
        w = self.walk_to_the_file_name(["/bin/sh", "-c", 'ulimit -f 0 && exec "$0"', h.PROGRAM])
        w.type("jo.txt\r")
        self.check_failed_save_and_a_second_try(w, "jo.txt", "Disk full", ["careers.dat", "skills.dat"],
                                                lambda: self.read_pipe(w))

    def test_a_save_into_a_pipe_whose_reader_went_away_reports_a_device_error(self):
        w = self.walk_to_the_file_name()
        fifo = os.path.join(w.dir, "pipe.txt")
        os.mkfifo(fifo)
        # Our end reads and writes, so the program's open finds a reader;
        # the pipe is full, so its write waits for room until our end goes.
        ours = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
        fcntl.fcntl(ours, F_SETPIPE_SZ, 4096)
        try:
            while True:
                os.write(ours, b"x" * 4096)
        except BlockingIOError:
            pass
        w.type("pipe.txt\r")
        deadline = time.monotonic() + 10
        while not holds_open(w.t.child.pid, fifo):
            self.assertLess(time.monotonic(), deadline, "the program opens the pipe")
            w.t.pump(0.02)
        os.close(ours)
        self.check_failed_save_and_a_second_try(w, "pipe.txt", "Device I/O error",
                                                ["careers.dat", "pipe.txt", "skills.dat"], lambda: "jo.txt")

    def test_a_save_into_a_pipe_without_a_reader_asks_again_and_a_signal_ends_it(self):
        # The program does not wait for a reader that may never come: it
        # reports at once, and a SIGTERM then ends the run at once, keeping
        # the character.
        w = self.walk_to_the_file_name()
        os.mkfifo(os.path.join(w.dir, "pipe.txt"))
        w.type("pipe.txt\r")
        w.t.wait_for("Try another file name.", timeout=2)
        self.assertEqual(w.t.row_text(17).rstrip(), " " * 14 + "Device I/O error")
        w.t.child.kill(signal.SIGTERM)
        self.assertTrue(h.ends_within(w.t.child.pid, 1.0))
        self.assertEqual(w.t.wait_exit(), 128 + signal.SIGTERM)
        self.assertEqual(len([n for n in os.listdir(w.dir) if n.startswith("ashcomb-rescue-")]), 1)

if __name__ == "__main__":
    h.main()
