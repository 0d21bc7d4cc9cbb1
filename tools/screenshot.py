#!/usr/bin/python3
"""Pictures of the program for the README, taken from a real terminal.

Runs build/ashcomb in tmux (80 x 25) on a copy of examples/, types its way to
the attribute screen and to a skill screen with a few skills (one of them
blinking for want of its prerequisite), captures each screen with its colours
(`tmux capture-pane -e`) and draws the cells into a PNG in the PC text
palette: letters in DejaVu Sans Mono, the box-drawing lines drawn cell by
cell so that they join, as terminals draw them, and the arrows drawn across
their cells, as the PC's own font has them. A screen with blinking cells
becomes an animated PNG of the two phases of the blink.

    tools/screenshot.py [--build DIR] [--out DIR]

Writes DIR/attribute-screen.png and DIR/skill-screen.png (default docs/).
Needs tmux, python3-pil and fonts-dejavu-core (Debian packages).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
ROWS, COLS = 25, 80
CELL_W, CELL_H, FONT_SIZE = 10, 20, 16
MARGIN = 8

# The PC text palette, by the terminal's (ANSI) colour numbers 0-15.
PALETTE = [(0x00, 0x00, 0x00), (0xAA, 0x00, 0x00), (0x00, 0xAA, 0x00), (0xAA, 0x55, 0x00),
           (0x00, 0x00, 0xAA), (0xAA, 0x00, 0xAA), (0x00, 0xAA, 0xAA), (0xAA, 0xAA, 0xAA),
           (0x55, 0x55, 0x55), (0xFF, 0x55, 0x55), (0x55, 0xFF, 0x55), (0xFF, 0xFF, 0x55),
           (0x55, 0x55, 0xFF), (0xFF, 0x55, 0xFF), (0x55, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF)]
DEFAULT_FG, DEFAULT_BG = 7, 0

# Light box-drawing characters: which arms (up, down, left, right) they have.
BOX = {"\u2500": "lr", "\u2502": "ud", "\u253c": "udlr", "\u2534": "ulr", "\u252c": "dlr",
       "\u251c": "udr", "\u2524": "udl", "\u250c": "dr", "\u2510": "dl", "\u2514": "ur",
       "\u2518": "ul"}
# Arrows: which ends carry a head.
ARROWS = {"\u2190": "l", "\u2192": "r", "\u2194": "lr", "\u2191": "u", "\u2193": "d", "\u2195": "ud"}
BLINK_MS = 530


class Cell:
    __slots__ = ("text", "fg", "bg", "bold", "blink", "reverse")

    def __init__(self, text=" ", fg=DEFAULT_FG, bg=DEFAULT_BG, bold=False, blink=False, reverse=False):
        self.text, self.fg, self.bg, self.bold, self.blink, self.reverse = text, fg, bg, bold, blink, reverse


def colour_256(n):
    """Colours above 15 of the 256-colour palette, as the nearest of the 16."""
    if n < 16:
        return n
    if n >= 232:
        level = 8 + (n - 232) * 10
        rgb = (level, level, level)
    else:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        rgb = (steps[n // 36], steps[n // 6 % 6], steps[n % 6])
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(PALETTE[i], rgb)))


def apply_sgr(params, pen):
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            pen.update(fg=DEFAULT_FG, bg=DEFAULT_BG, bold=False, blink=False, reverse=False)
        elif c == 1:
            pen["bold"] = True
        elif c == 22:
            pen["bold"] = False
        elif c == 5:
            pen["blink"] = True
        elif c == 25:
            pen["blink"] = False
        elif c == 7:
            pen["reverse"] = True
        elif c == 27:
            pen["reverse"] = False
        elif 30 <= c <= 37:
            pen["fg"] = c - 30
        elif c == 39:
            pen["fg"] = DEFAULT_FG
        elif 40 <= c <= 47:
            pen["bg"] = c - 40
        elif c == 49:
            pen["bg"] = DEFAULT_BG
        elif 90 <= c <= 97:
            pen["fg"] = c - 90 + 8
        elif 100 <= c <= 107:
            pen["bg"] = c - 100 + 8
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            pen["fg" if c == 38 else "bg"] = colour_256(codes[i + 2])
            i += 2
        i += 1


def parse_capture(text):
    """The cells of `tmux capture-pane -e -p -N` output."""
    screen = [[Cell() for _ in range(COLS)] for _ in range(ROWS)]
    pen = dict(fg=DEFAULT_FG, bg=DEFAULT_BG, bold=False, blink=False, reverse=False)
    for r, line in enumerate(text.split("\n")[:ROWS]):
        c = 0
        for m in re.finditer(r"\x1b\[([0-9;]*)m|\x1b[^\[]|(.)", line):
            if m.group(2) is None:
                if m.group(0).endswith("m"):
                    apply_sgr(m.group(1), pen)
                continue
            if c < COLS:
                screen[r][c] = Cell(m.group(2), **pen)
            c += 1
    return screen


def draw_lines(draw, x, y, arms, colour):
    """A light box-drawing character: its arms from the middle of the cell
    to the middle of each side, so that neighbours join."""
    mx, my = x + CELL_W // 2, y + CELL_H // 2
    ends = {"l": (x, my), "r": (x + CELL_W - 1, my), "u": (mx, y), "d": (mx, y + CELL_H - 1)}
    for arm in arms:
        draw.line([(mx, my), ends[arm]], fill=colour)


def draw_arrow(draw, x, y, heads, colour):
    """An arrow across the cell (as the PC's own font draws them, from side
    to side), with a head at each end named."""
    mx, my = x + CELL_W // 2, y + CELL_H // 2
    if heads in ("l", "r", "lr"):
        left, right = x + 1, x + CELL_W - 2
        draw.line([(left, my), (right, my)], fill=colour)
        if "l" in heads:
            draw.polygon([(left, my), (left + 3, my - 3), (left + 3, my + 3)], fill=colour)
        if "r" in heads:
            draw.polygon([(right, my), (right - 3, my - 3), (right - 3, my + 3)], fill=colour)
    else:
        top, bottom = y + 3, y + CELL_H - 4
        draw.line([(mx, top), (mx, bottom)], fill=colour)
        if "u" in heads:
            draw.polygon([(mx, top), (mx - 3, top + 3), (mx + 3, top + 3)], fill=colour)
        if "d" in heads:
            draw.polygon([(mx, bottom), (mx - 3, bottom - 3), (mx + 3, bottom - 3)], fill=colour)


def render_frame(screen, blink_on):
    font = ImageFont.truetype(FONT, FONT_SIZE)
    width, height = COLS * CELL_W + 2 * MARGIN, ROWS * CELL_H + 2 * MARGIN
    image = Image.new("RGB", (width, height), PALETTE[0])
    draw = ImageDraw.Draw(image)
    ascent, _ = font.getmetrics()
    baseline = (CELL_H + ascent - font.getbbox("M")[1]) // 2  # centres capitals in the cell
    for r, row in enumerate(screen):
        for c, cell in enumerate(row):
            fg, bg = cell.fg, cell.bg
            if cell.bold and fg < 8:
                fg += 8  # bright, as on the PC
            if cell.reverse:
                fg, bg = bg, fg
            x, y = MARGIN + c * CELL_W, MARGIN + r * CELL_H
            draw.rectangle([x, y, x + CELL_W - 1, y + CELL_H - 1], fill=PALETTE[bg])
            if cell.text == " " or (cell.blink and not blink_on):
                continue
            if cell.text in BOX:
                draw_lines(draw, x, y, BOX[cell.text], PALETTE[fg])
            elif cell.text in ARROWS:
                draw_arrow(draw, x, y, ARROWS[cell.text], PALETTE[fg])
            else:
                draw.text((x, y + baseline), cell.text, font=font, fill=PALETTE[fg], anchor="ls")
    return image


def render(screen, path):
    """A PNG of the screen; with blinking cells, an animated PNG of the two
    phases of the blink."""
    shown = render_frame(screen, True)
    if any(cell.blink and cell.text != " " for row in screen for cell in row):
        hidden = render_frame(screen, False)
        shown.save(path, save_all=True, append_images=[hidden], duration=[BLINK_MS, BLINK_MS],
                   loop=0, optimize=True)
    else:
        shown.save(path, optimize=True)


class Tmux:
    def __init__(self, program, folder):
        self.socket = "ashcomb-shot-%d" % os.getpid()
        conf = os.path.join(folder, "tmux.conf")
        with open(conf, "w") as f:
            f.write("set -g status off\nset -sg escape-time 25\n")
        alsa = os.path.join(folder, "asound.conf")
        with open(alsa, "w") as f:
            f.write("</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n")
        self.base = ["tmux", "-L", self.socket, "-f", conf]
        # The socket goes in the folder too (tmux leaves it behind).
        # The characters the program keeps go in the folder too, not in the
        # state folder of whoever makes the pictures.
        env = dict(os.environ, LANG="C.UTF-8", ALSA_CONFIG_PATH=alsa, TMUX_TMPDIR=folder, XDG_STATE_HOME=folder)
        env.pop("TMUX", None)
        self.env = env
        subprocess.run(self.base + ["new-session", "-d", "-x", str(COLS), "-y", str(ROWS), "-c", folder,
                                    program], env=env, check=True)

    def text(self):
        return subprocess.run(self.base + ["capture-pane", "-p"], env=self.env,
                              capture_output=True, text=True).stdout

    def capture(self):
        return subprocess.run(self.base + ["capture-pane", "-e", "-p", "-N"], env=self.env,
                              capture_output=True, text=True).stdout

    def wait_for(self, what, timeout=10.0):
        deadline = time.monotonic() + timeout
        while True:
            screen = self.text()
            if (what(screen) if callable(what) else what in screen):
                time.sleep(0.1)  # let the rest of the screen arrive
                return screen
            if time.monotonic() > deadline:
                sys.exit("screenshot: timed out waiting for %r; the screen shows:\n%s" % (what, screen))
            time.sleep(0.05)

    def keys(self, *keys):
        subprocess.run(self.base + ["send-keys"] + list(keys), env=self.env, check=True)

    def type(self, text):
        subprocess.run(self.base + ["send-keys", "-l", text], env=self.env, check=True)

    def close(self):
        subprocess.run(self.base + ["kill-server"], env=self.env, capture_output=True)


def ratings(screen):
    rows = screen.split("\n")
    return [int(rows[r][28:32]) for r in range(9, 14)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"))
    args = parser.parse_args()
    program = os.path.abspath(os.path.join(args.build, "ashcomb"))
    os.makedirs(args.out, exist_ok=True)

    folder = tempfile.mkdtemp(prefix="ashcomb-shot-")
    for name in ("skills.dat", "careers.dat"):
        shutil.copy(os.path.join(ROOT, "examples", name), folder)
    tmux = Tmux(program, folder)
    try:
        # The attribute screen, a few points added to the first attribute
        # that can take them, the marker on it.
        screen = tmux.wait_for("(Enter) = Accept Current Ratings")
        current = ratings(screen)
        for i in range(5):
            if current[i] < 66 and sum(current) < 271:
                tmux.keys(*["Right"] * 4)
                current[i] += 4
                break
            tmux.keys("Down")
        tmux.wait_for(lambda s: ratings(s) == current)
        render(parse_capture(tmux.capture()), os.path.join(args.out, "attribute-screen.png"))

        # Up to 275 (or as far as the limit of 70 allows), then on.
        tmux.keys(*["Up"] * 5)
        for i in range(5):
            room = min(70 - current[i], 275 - sum(current))
            if room > 0:
                tmux.keys(*["Right"] * room)
                current[i] += room
            tmux.keys("Down")
        tmux.wait_for(lambda s: ratings(s) == current)
        tmux.keys("Enter")
        if sum(current) < 275:
            tmux.wait_for("(Y/N)")
            tmux.type("y")
        tmux.wait_for("Hit any key to continue")
        tmux.type("x")
        tmux.wait_for("Choose a Career:")
        tmux.type("2")
        tmux.wait_for("Hit any key to continue")
        tmux.type("x")
        tmux.wait_for("(M)echanical =")

        # A few skills: Carpentry to level 2, Joinery (which needs it) to 1,
        # Smithing, Letters to 1, Haggling, Disguise without the Stealth it
        # needs (it blinks), and a language with its detail.
        def level_shown(code, level):
            return lambda s: any(row.startswith(code.ljust(5)) and row[31] == str(level)
                                 for row in s.split("\n"))

        def add(code, rights=0):
            tmux.type(code)
            tmux.keys("Enter")
            tmux.wait_for(level_shown(code, 0))
            if rights:
                # the new slot is the last one so far, just above the entry bar
                tmux.keys("Up", *["Right"] * rights)
                tmux.wait_for(level_shown(code, rights))

        add("M2", 2)
        add("M3", 1)
        add("M7")
        add("E1", 1)
        add("G1")
        add("S5")
        tmux.type("L")  # a language: added at once, then its detail
        tmux.wait_for("Specify skill further.")
        tmux.type("Old Ashcomb")
        tmux.keys("Enter")
        tmux.wait_for("Language: Old Ashcomb")
        render(parse_capture(tmux.capture()), os.path.join(args.out, "skill-screen.png"))
    finally:
        tmux.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
