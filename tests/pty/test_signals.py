"""Signals on the real program: a terminal that stops taking output does not
make it deaf, a signal during the exit sweep still names the exit status,
and a write refused by a broken pipe or the file-size limit is a failed
save, not the end of the program."""

import os
import shutil
import signal
import sys
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyharness as h  # noqa: E402
import programwalk as pw  # noqa: E402


def in_write(pid):
    """True while the program's main thread waits inside write()."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            return f.read().split()[0] == "1"
    except (OSError, IndexError):
        with open("/proc/%d/wchan" % pid) as f:
            return f.read() in ("wait_woken", "n_tty_write")


def wait_for_end(pid, timeout):
    """The exit status (or -signal) once the program has ended, without
    reading its terminal; None if it is still running after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return -os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status)
        if time.monotonic() > deadline:
            return None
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
        t = self.start()
        pid = t.child.pid
        # Nobody reads the terminal any more: the help page and the screen
        # drawn again, over and over, fill the pseudo-terminal's buffers
        # (about 17 KB) until a draw waits in write().
        for _ in range(100):
            if in_write(pid):
                break
            t.send("hx")
            time.sleep(0.05)
        self.assertTrue(in_write(pid), "the program is held in a write")
        t.child.kill(signal.SIGTERM)
        self.assertIsNone(wait_for_end(pid, 0.3), "one signal is noted; the draw still waits")
        t.child.kill(signal.SIGTERM)
        self.assertEqual(wait_for_end(pid, 1.0), 128 + signal.SIGTERM,
                         "the second signal ends it within a second, the terminal still unread")
        iflag, oflag, _, lflag = t.tty_modes()[:4]
        for flag, what in ((lflag & termios.ECHO, "echo"), (lflag & termios.ICANON, "line editing"),
                           (lflag & termios.ISIG, "Ctrl-C"), (iflag & termios.ICRNL, "Enter ends a line"),
                           (oflag & termios.OPOST, "output processing")):
            self.assertTrue(flag, what + " is back")

    def test_sigterm_during_the_exit_sweep_exits_143(self):
        t = self.start()
        t.send("\x1b")  # Esc: the exit screen and its sweep of two thirds of a second
        t.wait_for("For Assistance and/or Snide Remarks:")
        t.child.kill(signal.SIGTERM)
        self.assertEqual(t.wait_exit(), 128 + signal.SIGTERM)
        h.usable_terminal_checks(self, t)

    def test_broken_pipe_and_file_size_signals_do_not_end_the_program(self):
        t = self.start()
        for sig in (signal.SIGPIPE, signal.SIGXFSZ):
            t.child.kill(sig)
        t.pump(0.2)
        self.assertTrue(t.child.isalive())
        self.assertTrue(t.screen.alternate, "still on the full screen")
        t.send("\x1b")
        self.assertEqual(t.wait_exit(), 0)
        h.usable_terminal_checks(self, t)

    def test_a_save_past_the_file_size_limit_reports_disk_full_and_asks_again(self):
        w = pw.Walk(self, argv=["/bin/sh", "-c", 'ulimit -f 0 && exec "$0"', h.PROGRAM])
        t = w.t
        w.accept_attributes()
        w.choose_career(2)
        w.press("enter")  # no skill yet: accept with every point unspent
        t.wait_for("these points?  (Y/N)")
        w.type("Y")
        t.wait_for("Character's Name:")
        w.type("Jo\r")
        t.wait_for("File Name:")
        w.type("jo.txt\r")
        t.wait_for("Try another file name.")
        self.assertEqual(t.row_text(15).rstrip(), " " * 14 + "Saving jo.txt")
        self.assertEqual(t.row_text(17).rstrip(), " " * 14 + "Disk full")
        self.assertEqual(t.row_text(18).rstrip(), " " * 14 + "The character has not been saved. Try another file name.")
        self.assertEqual(t.row_text(19).rstrip(), "")
        self.assertEqual(t.row_text(20).rstrip(), " " * 14 + "File Name:")
        self.assertEqual(sorted(os.listdir(w.dir)), ["careers.dat", "skills.dat"], "no temporary file is left")
        # A device is no regular file: the limit does not stop it.
        w.type("/dev/null\r")
        self.assertEqual(t.wait_exit(10), 0)
        h.usable_terminal_checks(self, t)


if __name__ == "__main__":
    h.main()
