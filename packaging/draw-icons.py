#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws Fettarola's icon, a file cut into three slices, as PNG at each size.

Usage: packaging/draw-icons.py [OUTPUT_FOLDER]   (default: resources/icons)

The same drawing as resources/fettarola.xpm: three white slices, each moved
right from the one above, with a coloured band (blue, green, red), grey text
lines, a dark outline, a shadow, and a dotted yellow cut between them; the
first slice has a folded corner. Every size is drawn on its own pixel grid,
each edge rounded to a whole pixel, so no size is a blurred copy of another.
Needs Pillow (Debian: python3-pil).
"""

import pathlib
import sys

from PIL import Image, ImageDraw

SIZES = (16, 32, 48, 64, 128, 256)

OUTLINE = (26, 26, 26, 255)
PAPER = (255, 255, 255, 255)
TEXT = (176, 176, 176, 255)
FOLD = (200, 200, 200, 255)
SHADOW = (0, 0, 0, 96)
CUT = (232, 176, 0, 255)
BANDS = ((31, 95, 208, 255), (46, 139, 46, 255), (216, 48, 48, 255))

# The drawing on a 32-unit square, as the XPM has it: each slice's left and
# top edge, its size, and the text lines' lengths (in units from the band).
SLICE_LEFT = (3, 6, 9)
SLICE_TOP = (1, 11, 21)
SLICE_WIDTH = 20
SLICE_HEIGHT = 9
# The cuts run along the shadows under the first two slices.
CUT_ROWS = (10.5, 20.5)
# At 16 px each slice gets five whole rows: outline, paper, one text line,
# paper, outline.
SMALL_SLICE_TOP = (0, 10, 20)
SMALL_SLICE_HEIGHT = 10
SMALL_CUT_ROWS = (10, 20)
FOLD_SIZE = 4
TEXT_LINES = ((12, 12, 8), (13, 10, 8), (13, 11, 8))


class Grid:
    """Maps design units to whole pixels for one size."""

    def __init__(self, size):
        self.scale = size / 32
        # Outlines thin enough at 256 px, never under one pixel at 16.
        self.line = max(1, round(self.scale * 0.75))

    def __call__(self, units):
        return round(units * self.scale)


def box(draw, left, top, right, bottom, colour):
    """Fills the pixels from left to right-1 and top to bottom-1."""
    if right > left and bottom > top:
        draw.rectangle((left, top, right - 1, bottom - 1), fill=colour)


def draw_cuts(draw, grid, size):
    # A dotted line right across the picture: it shows beside the slices.
    dot = max(1, grid(1))
    for row in SMALL_CUT_ROWS if size < 32 else CUT_ROWS:
        top = grid(row) - dot // 2
        for left in range(0, size, 2 * dot):
            box(draw, left, top, left + dot, top + dot, CUT)


def draw_slice(draw, grid, index, size):
    line = grid.line
    small = size < 32
    left = grid(SLICE_LEFT[index])
    top = grid((SMALL_SLICE_TOP if small else SLICE_TOP)[index])
    right = left + grid(SLICE_WIDTH)
    bottom = top + grid(SMALL_SLICE_HEIGHT if small else SLICE_HEIGHT)
    fold = grid(FOLD_SIZE) if index == 0 and size >= 32 else 0

    # Shadow, then the outline as a filled shape, then the paper inside it.
    box(draw, left + line, bottom, right + line, bottom + line, SHADOW)
    box(draw, right, top + line + fold, right + line, bottom, SHADOW)
    outer = [(left, top), (right - fold - 1, top), (right - 1, top + fold),
             (right - 1, bottom - 1), (left, bottom - 1)]
    draw.polygon(outer, fill=OUTLINE)
    inner = [(left + line, top + line), (right - fold - 1 - line, top + line),
             (right - 1 - line, top + fold + line), (right - 1 - line, bottom - 1 - line),
             (left + line, bottom - 1 - line)]
    if fold:
        # Straightens the inner edge of the cut so it stays as thick as
        # the others.
        inner[1] = (right - fold - 1 - line // 2 - line, top + line)
        inner[2] = (right - 1 - line, top + fold + line // 2 + line)
    draw.polygon(inner, fill=PAPER)
    if fold:
        corner = right - fold - 1
        flap = [(corner, top), (corner, top + fold), (right - 1, top + fold)]
        draw.polygon(flap, fill=FOLD, outline=OUTLINE, width=line)

    band_right = left + line + max(1, grid(2))
    box(draw, left + line, top + line, band_right, bottom - line, BANDS[index])

    # Text lines: three where there is room, one at 16 px.
    inner_top, inner_bottom = top + line, bottom - line
    text_left = band_right + max(1, grid(1))
    text_right_limit = right - line - max(1, grid(1))
    lengths = TEXT_LINES[index]
    rows = (4.5,) if small else (2.5, 4.5, 6.5)
    thickness = max(1, grid(1))
    for number, row in enumerate(rows):
        y = top + grid(row) - thickness // 2
        if y < inner_top + 1 or y + thickness > inner_bottom - 1:
            continue
        length = lengths[0] if small else lengths[number]
        text_right = min(text_left + grid(length), text_right_limit)
        if number == 0 and fold:
            text_right = min(text_right, right - fold - line - grid(1))
        box(draw, text_left, y, text_right, y + thickness, TEXT)


def draw_icon(size):
    picture = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    grid = Grid(size)
    draw_cuts(draw, grid, size)
    for index in range(3):
        draw_slice(draw, grid, index, size)
    return picture


def main():
    top = pathlib.Path(__file__).resolve().parent.parent
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else top / "resources" / "icons"
    folder.mkdir(parents=True, exist_ok=True)
    for size in SIZES:
        path = folder / f"fettarola-{size}.png"
        draw_icon(size).save(path, optimize=True)
        print(path)


if __name__ == "__main__":
    main()
