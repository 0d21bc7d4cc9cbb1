"""Runs a program in a pseudo-terminal and reads its screen as a person sees
it: cell by cell, with the colours and blinking of the PC palette.

pyte 0.8.0 is the terminal emulator. It drops blinking and reports bright
colours as bold, so `Screen` records both itself; it also teaches pyte the
few things ncurses uses that it lacks (repeat, scroll up/down, the
alternate screen, erasing rows it has not drawn yet).
"""

import atexit
import os
import signal
import subprocess
import tempfile
import time
import unittest

import pexpect
import pyte
from pyte import graphics

BUILD_DIR = os.environ.get(
    "ASHCOMB_BUILD_DIR",
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build"))
PROGRAM = os.path.join(BUILD_DIR, "ashcomb")
DEMO = os.path.join(BUILD_DIR, "glyph_demo")

# curses colour numbers <-> PC palette numbers (blue/red and cyan/brown swap)
PYTE_COLOUR = {"black": 0, "red": 1, "green": 2, "brown": 3, "blue": 4,
               "magenta": 5, "cyan": 6, "white": 7}
CURSES_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]

# The program's code page 437 glyphs for codes 0-31 and 127; codes 128-255
# are those of Python's cp437 codec.
LOW_GLYPHS = (" \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640"
              "\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191"
              "\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")


def glyph(code):
    if code < 32:
        return LOW_GLYPHS[code]
    if code == 127:
        return "\u2302"
    return bytes([code]).decode("cp437")


class Cell:
    def __init__(self, text, fg, bg, blink):
        self.text, self.fg, self.bg, self.blink = text, fg, bg, blink

    def __repr__(self):
        return "Cell(%r, %d on %d%s)" % (self.text, self.fg, self.bg, ", blink" if self.blink else "")


class Screen(pyte.Screen):
    """pyte's screen, keeping blink in the strikethrough field and bright
    (SGR 90-97) in the italics field of its cells; the program uses neither."""

    def __init__(self, columns, lines):
        self.last_drawn = " "
        self.saved_buffer = None
        self.alternate = False
        super().__init__(columns, lines)

    def select_graphic_rendition(self, *attrs):
        mapped = []
        attrs = list(attrs)
        i = 0
        while i < len(attrs):
            a = attrs[i]
            if a == 38 and i + 2 < len(attrs) and attrs[i + 1] == 5 and attrs[i + 2] < 16:
                n = attrs[i + 2]                # 256-colour form of colours 0-15
                a = 30 + n if n < 8 else 90 + n - 8
                i += 2
            if a == 5:
                mapped.append(9)                # blink -> strikethrough
            elif a == 25:
                mapped.append(29)
            elif 30 <= a <= 37 or a == 39:
                mapped += [a, 23]               # a normal colour: not bright
            elif 90 <= a <= 97:
                mapped += [a - 60, 3]           # bright -> colour + italics
            elif 100 <= a <= 107:
                mapped.append(a - 60)
            else:
                mapped.append(a)
            i += 1
        super().select_graphic_rendition(*mapped)

    def draw(self, data):
        super().draw(data)
        if data:
            self.last_drawn = data[-1]

    def repeat_last(self, count=1):
        self.draw(self.last_drawn * max(count or 1, 1))

    def scroll_up(self, count=1):
        top, bottom = self.margins or pyte.screens.Margins(0, self.lines - 1)
        for _ in range(max(count or 1, 1)):
            for y in range(top, bottom):
                self.buffer[y] = self.buffer[y + 1]
            self.buffer.pop(bottom, None)
        self.dirty.update(range(self.lines))

    def scroll_down(self, count=1):
        top, bottom = self.margins or pyte.screens.Margins(0, self.lines - 1)
        for _ in range(max(count or 1, 1)):
            for y in range(bottom, top, -1):
                self.buffer[y] = self.buffer[y - 1]
            self.buffer.pop(top, None)
        self.dirty.update(range(self.lines))

    def erase_in_display(self, how=0, private=False):
        # Stock pyte only erases cells it has drawn before; a terminal with
        # back colour erase fills every cell with the current colours.
        if how == 0:
            rows = range(self.cursor.y + 1, self.lines)
        elif how == 1:
            rows = range(self.cursor.y)
        else:
            rows = range(self.lines)
        for y in rows:
            line = self.buffer[y]
            for x in range(self.columns):
                line[x] = self.cursor.attrs
        self.dirty.update(rows)
        if how in (0, 1):
            self.erase_in_line(how)

    def _alternate(self, modes, on):
        if not any(m in (47, 1047, 1049) for m in modes):
            return False
        if on and not self.alternate:
            self.saved_buffer = {y: dict(line) for y, line in self.buffer.items()}
            self.saved_cursor = (self.cursor.x, self.cursor.y)
            self.alternate = True
            self.buffer.clear()
        elif not on and self.alternate:
            self.buffer.clear()
            for y, line in self.saved_buffer.items():
                self.buffer[y].update(line)
            self.cursor.x, self.cursor.y = self.saved_cursor
            self.alternate = False
        self.dirty.update(range(self.lines))
        return True

    def set_mode(self, *modes, **kwargs):
        if kwargs.get("private"):
            self._alternate(modes, True)
            self.private_modes = getattr(self, "private_modes", set()) | set(modes)
        super().set_mode(*modes, **kwargs)

    def reset_mode(self, *modes, **kwargs):
        if kwargs.get("private"):
            self._alternate(modes, False)
            self.private_modes = getattr(self, "private_modes", set()) - set(modes)
        super().reset_mode(*modes, **kwargs)

    # -- reading (rows and columns from 1) --

    def cell(self, row, col):
        ch = self.buffer[row - 1][col - 1]
        fg = 7 if ch.fg == "default" else CURSES_TO_PC[PYTE_COLOUR[ch.fg]]
        bg = 0 if ch.bg == "default" else CURSES_TO_PC[PYTE_COLOUR[ch.bg]]
        if ch.bold or ch.italics:
            fg += 8
        return Cell(ch.data, fg, bg, bool(ch.strikethrough))

    def row_text(self, row):
        return "".join(self.buffer[row - 1][x].data for x in range(self.columns))

    def text(self):
        return "\n".join(self.row_text(r).rstrip() for r in range(1, self.lines + 1))


class Stream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, b="repeat_last", S="scroll_up", T="scroll_down")


_null_alsa_config = None


def _remove_file(path):
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass


def null_alsa_config():
    """An ALSA configuration whose default device plays into nothing, so the
    tests never sound a real speaker."""
    global _null_alsa_config
    if _null_alsa_config is None:
        fd, path = tempfile.mkstemp(prefix="ashcomb-alsa-", suffix=".conf")
        with os.fdopen(fd, "w") as f:
            f.write("</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n")
        atexit.register(_remove_file, path)  # the tests leave nothing behind
        _null_alsa_config = path
    return _null_alsa_config


def child_env(term, lang="C.UTF-8", extra=None, alsa_config=None):
    env = {k: v for k, v in os.environ.items()
           if k not in ("LINES", "COLUMNS", "LC_ALL", "LC_CTYPE", "TMUX")}
    if term is None:
        env.pop("TERM", None)
    else:
        env["TERM"] = term
    env["LANG"] = lang
    env["ALSA_CONFIG_PATH"] = alsa_config or null_alsa_config()
    env.update(extra or {})
    return env


_key_cache = {}


def terminfo_key(term, cap):
    """The bytes the terminal described by `term` sends for key `cap`."""
    if (term, cap) not in _key_cache:
        out = subprocess.run(["tput", "-T", term, cap], capture_output=True, check=True).stdout
        _key_cache[(term, cap)] = out
    return _key_cache[(term, cap)]


class Term:
    def __init__(self, argv, rows=24, cols=80, term="xterm-256color", lang="C.UTF-8",
                 cwd=None, env=None, ignore_sighup=False, alsa_config=None):
        self.term = term
        self.rows, self.cols = rows, cols
        self.screen = Screen(cols, rows)
        self.stream = Stream(self.screen)
        self.raw = bytearray()
        self.eof = False
        def preexec():
            import resource
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # no core files from crash tests
            # Python ignores these two and the program would inherit that;
            # a shell starts it with their default actions.
            for sig in (signal.SIGPIPE, signal.SIGXFSZ):
                signal.signal(sig, signal.SIG_DFL)
            if ignore_sighup:
                signal.signal(signal.SIGHUP, signal.SIG_IGN)
        self.child = pexpect.spawn(argv[0], list(argv[1:]), env=child_env(term, lang, env, alsa_config),
                                   dimensions=(rows, cols), cwd=cwd, preexec_fn=preexec)
        self.child.delaybeforesend = None  # pexpect waits 50 ms before each send otherwise

    # -- output --

    def pump(self, timeout=0.05):
        """Reads what the program has written until `timeout` passes with
        nothing new; returns False at the end of its output."""
        while not self.eof:
            try:
                data = self.child.read_nonblocking(65536, timeout=timeout)
            except pexpect.TIMEOUT:
                return True
            except pexpect.EOF:
                self.eof = True
                return False
            self.raw += data
            self.stream.feed(data)
        return False

    def wait_for(self, condition, timeout=5.0):
        """Waits until `condition` (a text on the screen, or a function of
        the screen) holds."""
        if isinstance(condition, str):
            text = condition
            condition = lambda s: text in s.text()
            what = repr(text)
        else:
            what = getattr(condition, "__name__", "condition")
        deadline = time.monotonic() + timeout
        while True:
            if condition(self.screen):
                return
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; the screen shows:\n%s" % (what, self.screen.text()))
            if not self.pump(0.02) and not condition(self.screen):
                raise AssertionError("the program ended while waiting for %s; the screen shows:\n%s"
                                     % (what, self.screen.text()))

    def wait_exit(self, timeout=5.0):
        """Waits for the program to end; returns its exit status (or
        -signal)."""
        deadline = time.monotonic() + timeout
        while not self.eof and time.monotonic() < deadline:
            self.pump(0.05)
        while self.child.isalive() and time.monotonic() < deadline:
            time.sleep(0.01)
        if self.child.isalive():
            self.child.kill(signal.SIGKILL)
            raise AssertionError("the program did not end; the screen shows:\n" + self.screen.text())
        self.child.wait() if self.child.exitstatus is None and self.child.signalstatus is None else None
        if self.child.signalstatus is not None:
            return -self.child.signalstatus
        return self.child.exitstatus

    # -- input --

    def send(self, data):
        if isinstance(data, str):
            data = data.encode("utf-8")
        self.child.send(data)

    def key(self, cap):
        self.send(terminfo_key(self.term, cap))

    def resize(self, rows, cols):
        self.rows, self.cols = rows, cols
        self.screen.resize(rows, cols)
        self.child.setwinsize(rows, cols)

    # -- the terminal after the program --

    def tty_modes(self):
        """The line discipline's modes of the pty (readable while our side
        is open, also after the program ended)."""
        import termios
        return termios.tcgetattr(self.child.child_fd)

    def hang_up(self, timeout=5.0):
        """Closes our side of the pty, as when the terminal window is shut;
        returns the program's exit status (or -signal)."""
        pid = self.child.pid
        # Through pexpect's own file object, or it closes the number again
        # later, when another pty may have it.
        self.child.ptyproc.fileobj.close()
        self.child.ptyproc.closed = True
        self.child.ptyproc.fd = -1
        self.child.child_fd = -1
        self.child.closed = True
        self.eof = True
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                if os.WIFSIGNALED(status):
                    return -os.WTERMSIG(status)
                return os.WEXITSTATUS(status)
            time.sleep(0.01)
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        raise AssertionError("the program did not end after the terminal went away")

    def close(self):
        try:
            self.child.close(force=True)
        except Exception:
            pass

    # -- reading --

    def cell(self, row, col):
        return self.screen.cell(row, col)

    def row_text(self, row):
        return self.screen.row_text(row)


def usable_terminal_checks(test, term):
    """Asserts that the terminal was given back as the shell needs it."""
    import termios
    iflag, oflag, cflag, lflag = term.tty_modes()[:4]
    test.assertTrue(lflag & termios.ECHO, "echo is back")
    test.assertTrue(lflag & termios.ICANON, "line editing is back")
    test.assertTrue(lflag & termios.ISIG, "Ctrl-C works again")
    test.assertTrue(iflag & termios.ICRNL, "Enter ends a line again")
    test.assertTrue(oflag & termios.OPOST, "output processing is back")
    s = term.screen
    test.assertFalse(s.alternate, "the normal screen is back")
    test.assertIn(pyte.modes.DECTCEM, s.mode, "the cursor is visible")
    test.assertNotIn(1, getattr(s, "private_modes", set()), "the cursor keys are in normal mode")
    attrs = s.cursor.attrs
    test.assertEqual((attrs.fg, attrs.bg, attrs.bold, attrs.strikethrough), ("default", "default", False, False),
                     "colours and attributes are reset")


def data_dir(skills=None, careers=None):
    """A temporary folder, with the given data files when asked."""
    d = tempfile.mkdtemp(prefix="ashcomb-pty-")
    if skills is not None:
        with open(os.path.join(d, "skills.dat"), "wb") as f:
            f.write(skills)
    if careers is not None:
        with open(os.path.join(d, "careers.dat"), "wb") as f:
            f.write(careers)
    return d


TINY_SKILLS = b"M1   Test skill              STR      1 1 1                  \r\n"
TINY_CAREERS = b"".join(line + b"\r\n" for line in [
    b"Tester", b"Mechanical: 5", b"Combat: 4", b"Specialty: 3", b"Education: 2",
    b"General: 1", b"Language: 0", b"Spare: 6"])


def main():
    unittest.main(verbosity=2)
