"""Walks the real program through its screens on a copy of the example data,
the way a person would, and replays the same keys on the program's own
in-memory grid (grid_replay) to compare the terminal with it cell by cell."""

import os
import shutil
import subprocess
import tempfile

import ptyharness as h

SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
EXAMPLES = os.path.join(SOURCE_DIR, "examples")
REPLAY = os.path.join(h.BUILD_DIR, "grid_replay")

TARGET_TOTAL = 275
RATING_LIMIT = 70

# replay key name -> terminfo capability
ARROWS = {"up": "kcuu1", "down": "kcud1", "left": "kcub1", "right": "kcuf1"}


def half_up(x):
    return -(-x // 2)


def quarter_up(x):
    return -(-x // 4)


def number(n):
    """The console's number format: a sign position, the digits, a blank."""
    return ("-" if n < 0 else " ") + str(abs(n)) + " "


def example_lines(name):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read().decode("cp437").split("\r\n")


def skill_record(code):
    """The line of examples/skills.dat with this reference code."""
    for line in example_lines("skills.dat"):
        if line[:5] == code.ljust(5):
            return line
    raise KeyError(code)


def career(number_from_1):
    """(name, [the seven category values]) of a career in examples/careers.dat."""
    lines = example_lines("careers.dat")
    start = (number_from_1 - 1) * 8
    name = lines[start]
    return name, [int(item.split(":")[1]) for item in lines[start + 1:start + 8]]


def level_cost(record, level):
    """What one level of a (non-language) skill costs: column 41 for level 0,
    43 for levels 1 to 3, 45-46 for levels 4 and 5; a blank costs 0."""
    field = record[40] if level == 0 else record[42] if level <= 3 else record[44:46]
    field = field.strip()
    return int(field) if field.isdigit() else 0


class Walk:
    def __init__(self, test, rows=24, term="xterm-256color", stderr_file=None, argv=None, lang="C.UTF-8",
                 env=None):
        """stderr_file: where the program's standard error goes (else the
        terminal); argv: how the program is started, when not directly;
        lang and env: its locale and more of its environment."""
        self.dir = tempfile.mkdtemp(prefix="ashcomb-walk-")
        for name in ("skills.dat", "careers.dat"):
            shutil.copy(os.path.join(EXAMPLES, name), self.dir)
        test.addCleanup(shutil.rmtree, self.dir, True)
        argv = argv or [h.PROGRAM]
        if stderr_file is not None:
            argv = ["/bin/sh", "-c", 'exec "$@" 2>"$0"', stderr_file] + argv
        self.t = h.Term(argv, rows=rows, term=term, cwd=self.dir, lang=lang, env=env)
        test.addCleanup(self.t.close)
        self.test = test
        self.keys = []  # what was pressed, in grid_replay's names
        self.t.wait_for("(Enter) = Accept Current Ratings")
        self.t.wait_for(lambda s: all(s.row_text(r)[28:32].strip().isdigit() and
                                      s.row_text(r)[42:46].strip().isdigit() for r in range(10, 15)))
        self.rolls = [rating[1] for rating in self.ratings()]

    # -- pressing keys (and remembering them for the replay) --

    def press(self, *keys):
        for key in keys:
            if key in ARROWS:
                self.t.key(ARROWS[key])
            elif key == "enter":
                self.t.send("\r")
            elif key == "esc":
                self.t.send("\x1b")
            elif key.startswith("text:"):
                self.t.send(key[5:])
            else:
                raise ValueError(key)
            self.keys.append(key)

    def type(self, text):
        self.press("text:" + text)

    # -- reading the attribute screen --

    def ratings(self):
        """(current, original) of the five attributes as shown."""
        return [(int(self.t.row_text(r)[28:32]), int(self.t.row_text(r)[42:46])) for r in range(10, 15)]

    def marker_row(self):
        rows = [r for r in range(10, 15) if self.t.row_text(r)[9:11] == "\u2500\u2192"]
        return rows[0] if len(rows) == 1 else None

    def raise_to_target(self):
        """Adds points with Right, attribute by attribute, until the five
        total 275 or none can rise further (the typical run's first step);
        leaves the marker where the last raise was made."""
        current = [c for c, _ in self.ratings()]
        for i in range(5):
            room = min(RATING_LIMIT - current[i], TARGET_TOTAL - sum(current))
            if room > 0:
                self.press(*["right"] * room)
                current[i] += room
                want = number(current[i])
                self.t.wait_for(lambda s, i=i, want=want: s.row_text(10 + i)[28:28 + len(want)] == want, 15)
            if sum(current) >= TARGET_TOTAL or i == 4:
                break
            self.press("down")
            self.t.wait_for(lambda s, i=i: self.marker_row() == 11 + i)
        return current

    def accept_attributes(self):
        """Enter (and "y" when points are left), the Attribute Chart, a key."""
        total = sum(c for c, _ in self.ratings())
        self.press("enter")
        if total < TARGET_TOTAL:
            self.t.wait_for("first distributing these points?  (Y/N)")
            self.type("y")
        self.t.wait_for("Attribute Chart")
        self.t.wait_for("Hit any key to continue")
        chart = {self.t.row_text(r)[14:17]: [int(self.t.row_text(r)[a:b]) for a, b in ((28, 32), (42, 46), (56, 60))]
                 for r in list(range(10, 15)) + [16, 17]}
        self.type("x")
        return chart

    def choose_career(self, n):
        self.t.wait_for("Choose a Career:")
        self.type(str(n))
        name, _ = career(n)
        self.t.wait_for("Skill Points for " + name)
        self.t.wait_for("Hit any key to continue")
        self.type("x")
        self.t.wait_for("(Esc) = Exit Program")
        self.t.wait_for(lambda s: s.cell(3, 1).bg == 4)  # the entry bar (background 12 shows as 4, red)

    def to_skill_screen(self, n=2):
        self.raise_to_target()
        chart = self.accept_attributes()
        self.choose_career(n)
        return chart

    def to_file_name(self):
        """On to the "File Name: " prompt: the attributes as rolled, career
        2, no skill (every point left unspent) and the character's name Jo."""
        self.accept_attributes()
        self.choose_career(2)
        self.press("enter")
        self.t.wait_for("these points?  (Y/N)")
        self.type("Y")
        self.t.wait_for("Character's Name:")
        self.type("Jo\r")
        self.t.wait_for("File Name:")

    # -- the program's own grid --

    def replay(self):
        """The grid the program holds after the same keys, as rows of
        (text, fg, bg, blink), from 1."""
        rolls = ",".join(str(r) for r in self.rolls)
        out = subprocess.run([REPLAY, rolls] + self.keys, cwd=self.dir, capture_output=True,
                             check=True, timeout=30).stdout.decode().split("\n")
        grid = [None]
        for line in out[:25]:
            row = [None]
            for c in range(80):
                cell = line[c * 5:c * 5 + 5]
                row.append((h.glyph(int(cell[0:2], 16)), int(cell[2], 16), int(cell[3], 16), cell[4] == "1"))
            grid.append(row)
        return grid

    def differences(self, grid, rows=None, cols=range(1, 81)):
        """Cells where the terminal differs from the grid."""
        rows = rows or range(1, self.t.rows + 1)
        found = []
        for r in rows:
            for c in cols:
                cell = self.t.cell(r, c)
                got = (cell.text, cell.fg, cell.bg, cell.blink)
                if got != grid[r][c]:
                    found.append("row %d col %d: %r, the grid holds %r" % (r, c, got, grid[r][c]))
        return found

    def wait_for_grid(self, rows=None, timeout=10.0):
        """Waits until the terminal shows what the program's grid holds
        after the keys pressed so far; fails with the differences."""
        grid = self.replay()
        try:
            self.t.wait_for(lambda s: not self.differences(grid, rows), timeout)
        except AssertionError:
            diffs = self.differences(grid, rows)
            raise AssertionError("%d cells differ from the grid, first:\n%s" % (len(diffs), "\n".join(diffs[:20])))
        return grid
