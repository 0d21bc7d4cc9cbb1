#!/usr/bin/python3
"""Draws the web page's icons (for the home screen, the task bar and the
browser's tab): the code page's ☻ in the PC's yellow, framed by a double
line, on the PC's blue, in DejaVu Sans Mono, the screen's font. The mark
stays inside the circle a phone may cut the icon to (a "maskable" icon).
    /usr/bin/python3 tools/web-icons.py FONT OUT-DIR
writes OUT-DIR/icon-192.png and OUT-DIR/icon-512.png.
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

BLUE, GREY, YELLOW = "#0000aa", "#aaaaaa", "#ffff55"


def draw(font_path, size):
    scale = 4  # drawn large, then scaled down: smooth edges
    n = size * scale
    image = Image.new("RGB", (n, n), BLUE)
    pen = ImageDraw.Draw(image)
    # The frame's corners are 0.4 of the side from the middle at most: the
    # circle a maskable icon keeps.
    half, line = 0.28 * n, 0.018 * n
    middle = n / 2
    for inset in (0, 2 * line):
        a, b = middle - half + inset, middle + half - inset
        pen.rectangle([a, a, b, b], outline=GREY, width=round(line))
    face = ImageFont.truetype(font_path, round(0.52 * n))
    pen.text((middle, middle), "\u263b", font=face, fill=YELLOW, anchor="mm")
    # Three colours and their blends: a palette of 32 is plenty.
    return image.resize((size, size), Image.LANCZOS).quantize(colors=32)


def main():
    font_path, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for size in (192, 512):
        draw(font_path, size).save(os.path.join(out, "icon-%d.png" % size), optimize=True)


if __name__ == "__main__":
    main()
