"""Runs a program in a pseudo-terminal and reads its screen as a person sees
it: cell by cell, with the colours and blinking of the PC palette.

pyte 0.8.0 is the terminal emulator. It drops blinking and reports bright
colours as bold, so `Screen` records both itself; it also teaches pyte the
few things ncurses uses that it lacks (repeat, scroll up/down, the
alternate screen, erasing rows it has not drawn yet, saving and restoring
private modes). 24-bit colours are read back as the PC colour of that exact
RGB value. `Term` answers the device attributes requests as a terminal
does: the primary one always, the secondary one with what a test gives.
"""

import atexit
import os
import shutil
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
# The PC's sixteen colours as pyte spells a 24-bit colour.
PC_RGB = ["000000", "0000aa", "00aa00", "00aaaa", "aa0000", "aa00aa", "aa5500", "aaaaaa",
          "555555", "5555ff", "55ff55", "55ffff", "ff5555", "ff55ff", "ffff55", "ffffff"]

def built_with_thread_sanitizer():
    """ThreadSanitizer defers a signal that comes while a thread is held in
    a write until the write returns: a test of a signal ending such a write
    cannot run under it."""
    try:
        with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as f:
            return any(line.strip() == "ASHCOMB_SANITIZE:STRING=thread" for line in f)
    except OSError:
        return False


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
    """A cell: its text, its PC colours (fg 0-15, bg 0-7; -1 for a 24-bit
    colour that is none of the PC's) and blink. rgb_fg and rgb_bg are the
    24-bit colours as sent ("aa5500"), or None for numbered colours;
    default_bg says the background is the terminal's default one."""

    def __init__(self, text, fg, bg, blink, rgb_fg=None, rgb_bg=None, default_bg=False):
        self.text, self.fg, self.bg, self.blink = text, fg, bg, blink
        self.rgb_fg, self.rgb_bg, self.default_bg = rgb_fg, rgb_bg, default_bg

    def __repr__(self):
        return "Cell(%r, %d on %d%s)" % (self.text, self.fg, self.bg, ", blink" if self.blink else "")


class Screen(pyte.Screen):
    """pyte's screen, keeping blink in the strikethrough field and bright
    (SGR 90-97) in the italics field of its cells; the program uses neither."""

    def __init__(self, columns, lines, alternate_screen=True):
        self.last_drawn = " "
        self.saved_buffer = None
        self.alternate = False
        self.alternate_screen = alternate_screen  # False: as GNU screen with altscreen off
        self.private_modes = set()
        self.saved_modes = {}
        super().__init__(columns, lines)

    def select_graphic_rendition(self, *attrs):
        mapped = []
        attrs = list(attrs)
        i = 0
        while i < len(attrs):
            a = attrs[i]
            if a in (38, 48) and i + 4 < len(attrs) and attrs[i + 1] == 2:
                mapped += attrs[i:i + 5]        # 24-bit: pyte keeps it as "rrggbb"
                i += 5
                continue
            if a in (38, 48) and i + 2 < len(attrs) and attrs[i + 1] == 5:
                n = attrs[i + 2]                # 256-colour form of colours 0-15
                i += 2
                if a == 48 and n < 8:
                    a = 40 + n
                elif a == 38 and n < 16:
                    a = 30 + n if n < 8 else 90 + n - 8
                else:
                    mapped += [a, 5, n]
                    i += 1
                    continue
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
        if not any(m in (47, 1047, 1049) for m in modes) or not self.alternate_screen:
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
            self.private_modes |= set(modes)
        super().set_mode(*modes, **kwargs)

    def reset_mode(self, *modes, **kwargs):
        if kwargs.get("private"):
            self._alternate(modes, False)
            self.private_modes -= set(modes)
        super().reset_mode(*modes, **kwargs)

    def save_modes(self, *modes, private=False):
        """CSI ? Pm s (XTSAVE); without the ? nothing the program sends."""
        if private:
            self.saved_modes.update((m, m in self.private_modes) for m in modes)

    def set_margins(self, *args, private=False):
        """CSI ? Pm r is XTRESTORE; stock pyte would stop parsing at it."""
        if not private:
            return super().set_margins(*args)
        for m in args:
            if m in self.saved_modes:
                (self.set_mode if self.saved_modes.pop(m) else self.reset_mode)(m, private=True)

    def report_device_attributes(self, *args, **kwargs):
        pass  # answered by Term, which tells the primary request from the secondary

    # -- reading (rows and columns from 1) --

    def cell(self, row, col):
        ch = self.buffer[row - 1][col - 1]
        rgb_fg = ch.fg if ch.fg not in PYTE_COLOUR and ch.fg != "default" else None
        rgb_bg = ch.bg if ch.bg not in PYTE_COLOUR and ch.bg != "default" else None
        if rgb_fg is not None:
            fg = PC_RGB.index(rgb_fg) if rgb_fg in PC_RGB else -1
        else:
            fg = 7 if ch.fg == "default" else CURSES_TO_PC[PYTE_COLOUR[ch.fg]]
            if ch.bold or ch.italics:
                fg += 8
        if rgb_bg is not None:
            bg = PC_RGB.index(rgb_bg) if rgb_bg in PC_RGB[:8] else -1
        else:
            bg = 0 if ch.bg == "default" else CURSES_TO_PC[PYTE_COLOUR[ch.bg]]
        return Cell(ch.data, fg, bg, bool(ch.strikethrough), rgb_fg, rgb_bg, ch.bg == "default")

    def row_text(self, row):
        return "".join(self.buffer[row - 1][x].data for x in range(self.columns))

    def text(self):
        return "\n".join(self.row_text(r).rstrip() for r in range(1, self.lines + 1))


class Stream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, b="repeat_last", S="scroll_up", T="scroll_down", s="save_modes")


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


_state_home = None


def state_home():
    """A folder of the tests' own for the characters the program keeps
    ($XDG_STATE_HOME), so that no test writes into the state folder of
    whoever runs them; removed when the tests end."""
    global _state_home
    if _state_home is None:
        import shutil
        _state_home = tempfile.mkdtemp(prefix="ashcomb-state-")
        atexit.register(shutil.rmtree, _state_home, True)
    return _state_home


_latin1_locale = None


def latin1_locale():
    """(LANG, environment) of a Latin-1 locale made for the tests (only C,
    C.utf8 and POSIX are installed)."""
    global _latin1_locale
    if _latin1_locale is None:
        d = tempfile.mkdtemp(prefix="ashcomb-locale-")
        atexit.register(shutil.rmtree, d, True)
        subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1", os.path.join(d, "en_US.ISO-8859-1")],
                       check=True, capture_output=True)
        _latin1_locale = ("en_US.ISO-8859-1", {"LOCPATH": d})
    return _latin1_locale


# What the caller's terminal says of itself, or of the user's choices, is not
# the test's terminal: each test sets these itself.
NOT_INHERITED = ("LINES", "COLUMNS", "LC_ALL", "LC_CTYPE", "TMUX", "STY", "COLORTERM", "KITTY_WINDOW_ID",
                 "ALACRITTY_WINDOW_ID", "ALACRITTY_LOG", "ALACRITTY_SOCKET", "ASHCOMB_BLINK", "ASHCOMB_COLOURS")


def child_env(term, lang="C.UTF-8", extra=None, alsa_config=None):
    env = {k: v for k, v in os.environ.items() if k not in NOT_INHERITED}
    env["XDG_STATE_HOME"] = state_home()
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


# The device attributes requests and the primary answer Term gives (a VT220
# with colour, as xterm answers).
PRIMARY_REQUESTS = (b"\x1b[c", b"\x1b[0c")
SECONDARY_REQUESTS = (b"\x1b[>c", b"\x1b[>0c")
PRIMARY_ANSWER = b"\x1b[?62;22c"


class Term:
    """The program in a pseudo-terminal. `secondary` is the answer to the
    secondary device attributes request (b"1;4000;26" as kitty answers),
    None for none; with answers=False no request is answered; with
    alternate_screen=False the alternate screen is never used (GNU screen's
    default)."""

    def __init__(self, argv, rows=24, cols=80, term="xterm-256color", lang="C.UTF-8",
                 cwd=None, env=None, ignore_sighup=False, alsa_config=None, secondary=None, answers=True,
                 alternate_screen=True):
        self.term = term
        self.rows, self.cols = rows, cols
        self.screen = Screen(cols, rows, alternate_screen)
        self.stream = Stream(self.screen)
        self.raw = bytearray()
        self.eof = False
        self.secondary, self.answers = secondary, answers
        self.scanned = 0  # how much of raw was looked at for requests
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
        nothing new (or, while something the program blinks itself is on
        the screen, for two seconds at most); returns False at the end of
        its output."""
        deadline = time.monotonic() + max(2.0, 10 * timeout)
        while not self.eof and time.monotonic() < deadline:
            try:
                data = self.child.read_nonblocking(65536, timeout=timeout)
            except pexpect.TIMEOUT:
                return True
            except pexpect.EOF:
                self.eof = True
                return False
            self.raw += data
            self.stream.feed(data)
            self.answer_requests()
        return not self.eof

    def answer_requests(self):
        start = max(0, self.scanned - 4)  # a request split between two reads
        found = []
        for requests, answer in ((PRIMARY_REQUESTS, PRIMARY_ANSWER),
                                 (SECONDARY_REQUESTS, self.secondary and b"\x1b[>" + self.secondary + b"c")):
            for req in requests:
                at = self.raw.find(req, start)
                while at >= 0:
                    if at + len(req) > self.scanned:
                        found.append((at, answer))
                    at = self.raw.find(req, at + 1)
        self.scanned = len(self.raw)
        for _, answer in sorted(found):
            if answer and self.answers and not self.eof:
                try:
                    self.child.send(answer)
                except OSError:
                    pass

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
    test.assertNotIn(1, s.private_modes, "the cursor keys are in normal mode")
    test.assertNotIn(1036, s.private_modes, "Alt is as the terminal had it")
    attrs = s.cursor.attrs
    test.assertEqual((attrs.fg, attrs.bg, attrs.bold, attrs.strikethrough), ("default", "default", False, False),
                     "colours and attributes are reset")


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


def hold_in_a_write(test, t, keys):
    """Nobody reads the terminal any more: `keys` (a help page and back),
    sent over and over, draw screen after screen until the pseudo-terminal's
    buffers (about 17 KB) are full and a draw waits in write()."""
    pid = t.child.pid

    def held():
        if not in_write(pid):
            return False
        time.sleep(0.1)
        return in_write(pid)
    for _ in range(100):
        if held():
            return
        t.send(keys)
        time.sleep(0.05)
    test.fail("the program is not held in a write")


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
