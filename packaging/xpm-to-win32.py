#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Turns one of our XPM pictures into what a Windows resource file takes.

Usage: packaging/xpm-to-win32.py icon   PICTURE.xpm OUTPUT.ico
       packaging/xpm-to-win32.py bitmap PICTURE.xpm OUTPUT.bmp

icon:   a .ico holding one image, 16 colours from the standard palette that
        every display shows alike, "None" pixels transparent through the mask.
        Every colour of the picture must be one of the sixteen.
bitmap: a .bmp at 4 bits a pixel with the picture's own palette (at most 16
        colours, no transparency).

The build runs it; only the standard library is used.
"""

import re
import struct
import sys

# The sixteen colours of the standard palette, in their usual order.
STANDARD_PALETTE = (
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
)


class PictureError(Exception):
    pass


def read_xpm(path):
    """Returns (width, height, rows of colours), a colour being 0xRRGGBB or
    None for a transparent pixel."""
    with open(path, encoding="ascii") as source:
        text = source.read()
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    strings = re.findall(r'"((?:[^"\\]|\\.)*)"', text)
    if not strings:
        raise PictureError(f"{path}: no XPM data")
    values = strings[0].split()
    if len(values) < 4:
        raise PictureError(f"{path}: the first line needs width, height, colours, characters")
    width, height, colours, per_pixel = (int(value) for value in values[:4])
    if len(strings) < 1 + colours + height:
        raise PictureError(f"{path}: {len(strings)} lines, {1 + colours + height} expected")
    table = {}
    for line in strings[1:1 + colours]:
        key, spec = line[:per_pixel], line[per_pixel:].split()
        if "c" not in spec or spec.index("c") + 1 >= len(spec):
            raise PictureError(f"{path}: colour {key!r} has no 'c' value")
        value = spec[spec.index("c") + 1]
        if value.lower() == "none":
            table[key] = None
        elif re.fullmatch(r"#[0-9A-Fa-f]{6}", value):
            table[key] = int(value[1:], 16)
        else:
            raise PictureError(f"{path}: colour {value!r} is not #RRGGBB or None")
    rows = []
    for number, line in enumerate(strings[1 + colours:1 + colours + height]):
        if len(line) != width * per_pixel:
            raise PictureError(f"{path}: row {number} is not {width} pixels wide")
        keys = [line[at:at + per_pixel] for at in range(0, len(line), per_pixel)]
        unknown = [key for key in keys if key not in table]
        if unknown:
            raise PictureError(f"{path}: row {number} uses the unknown colour {unknown[0]!r}")
        rows.append([table[key] for key in keys])
    return width, height, rows


def palette_bytes(palette):
    """RGBQUADs: blue, green, red, zero."""
    return b"".join(struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0)
                    for c in palette)


def four_bit_rows(rows, index_of):
    """The pixels as 4-bit indexes, bottom row first, each row padded to
    four bytes."""
    out = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for left in range(0, len(row), 2):
            high = index_of(row[left])
            low = index_of(row[left + 1]) if left + 1 < len(row) else 0
            line.append(high << 4 | low)
        line.extend(b"\0" * (-len(line) % 4))
        out += line
    return bytes(out)


def mask_rows(rows):
    """The AND mask, one bit a pixel, set where the picture is transparent;
    bottom row first, each row padded to four bytes."""
    out = bytearray()
    for row in reversed(rows):
        line = bytearray((len(row) + 7) // 8)
        for left, colour in enumerate(row):
            if colour is None:
                line[left // 8] |= 0x80 >> (left % 8)
        line.extend(b"\0" * (-len(line) % 4))
        out += line
    return bytes(out)


def info_header(width, height, image_size, colours):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_size, 0, 0,
                       colours, 0)


def make_icon(width, height, rows):
    if width > 256 or height > 256:
        raise PictureError("an icon is at most 256 pixels a side")
    missing = sorted({c for row in rows for c in row if c is not None}
                     - set(STANDARD_PALETTE))
    if missing:
        raise PictureError("colours outside the 16-colour palette: "
                           + ", ".join(f"#{c:06X}" for c in missing))
    # A transparent pixel is black under a set mask bit: the screen shows through.
    pixels = four_bit_rows(rows, lambda c: 0 if c is None else STANDARD_PALETTE.index(c))
    mask = mask_rows(rows)
    # The image's height counts the colour rows and the mask rows together.
    image = (info_header(width, 2 * height, len(pixels) + len(mask), 16)
             + palette_bytes(STANDARD_PALETTE) + pixels + mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 16, 0, 1, 4, len(image),
                        len(directory) + 16)
    return directory + entry + image


def make_bitmap(width, height, rows):
    if any(c is None for row in rows for c in row):
        raise PictureError("a bitmap has no transparent pixels")
    palette = sorted({c for row in rows for c in row})
    if len(palette) > 16:
        raise PictureError(f"{len(palette)} colours: a 4-bit bitmap holds 16")
    pixels = four_bit_rows(rows, palette.index)
    palette = palette + [0] * (16 - len(palette))
    offset = 14 + 40 + 4 * len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return (header + info_header(width, height, len(pixels), len(palette))
            + palette_bytes(palette) + pixels)


def main(arguments):
    if len(arguments) != 3 or arguments[0] not in ("icon", "bitmap"):
        print("\n".join(__doc__.strip().splitlines()[2:4]), file=sys.stderr)
        return 2
    kind, source, target = arguments
    try:
        width, height, rows = read_xpm(source)
        data = (make_icon if kind == "icon" else make_bitmap)(width, height, rows)
    except (OSError, ValueError, PictureError) as error:
        print(f"xpm-to-win32: {error}", file=sys.stderr)
        return 1
    with open(target, "wb") as output:
        output.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
