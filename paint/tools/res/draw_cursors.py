#!/usr/bin/env python3
"""Draws the tools' cursors: a cross-hair whose centre is the hot spot, with the tool's
toolbar picture below and right of it, so that every tool can be told by its pointer; the
cursors that move a picture or a selection are a four-way arrow with a small picture.
The files are 16-colour 32 x 32 cursors. Run it in this folder; the files it writes are
kept in the repository."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell", "app", "res"))
import draw_resources as dr  # noqa: E402

CLEAR = (255, 0, 255)
# The 16 colours of the cursors' colour table.
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def nearest(c):
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(PALETTE[i], c)))


def save_cursor(c, path, hot):
    """A 4-bit cursor file: colour image and AND mask (CLEAR pixels transparent)."""
    w, h = c.w, c.h
    xor = bytearray()
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        nibbles = [0 if p == CLEAR else nearest(p) for p in c.px[y]]
        xor += bytes((nibbles[x] << 4) | nibbles[x + 1] for x in range(0, w, 2))
        bits = bytearray(w // 8)
        for x, p in enumerate(c.px[y]):
            if p == CLEAR:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = info + table + xor + mask
    head = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", w, h, 0, 0, hot[0], hot[1], len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(head + entry + image)


def outlined(c, pts):
    """Black pixels `pts` with a white rim so they show on any image."""
    for x, y in pts:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if 0 <= x + dx < c.w and 0 <= y + dy < c.h and c.px[y + dy][x + dx] == CLEAR:
                    c.px[y + dy][x + dx] = dr.WHITE
    for x, y in pts:
        c.px[y][x] = dr.BLACK


def rim(c, x0, y0):
    """A white rim round the picture drawn from (x0, y0) on."""
    drawn = [(x, y) for y in range(y0, c.h) for x in range(x0, c.w) if c.px[y][x] != CLEAR]
    for x, y in drawn:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if 0 <= x + dx < c.w and 0 <= y + dy < c.h and c.px[y + dy][x + dx] == CLEAR:
                    c.px[y + dy][x + dx] = dr.WHITE


CROSS = (8, 8)


def cross_hair(c):
    cx, cy = CROSS
    pts = [(cx, y) for y in range(cy - 7, cy + 8) if abs(y - cy) > 1]
    pts += [(x, cy) for x in range(cx - 7, cx + 8) if abs(x - cx) > 1]
    outlined(c, pts + [(cx, cy)])


def four_way(c):
    pts = [(15, y) for y in range(2, 29)] + [(x, 15) for x in range(2, 29)]
    for i in range(1, 4):
        pts += [(15 - i, 2 + i), (15 + i, 2 + i), (15 - i, 28 - i), (15 + i, 28 - i),
                (2 + i, 15 - i), (2 + i, 15 + i), (28 - i, 15 - i), (28 - i, 15 + i)]
    outlined(c, pts)


def tool_cursor(glyph):
    c = dr.Canvas(32, 32, CLEAR)
    c.at(16, 1)
    c.oy = 16
    glyph(c)
    rim(c, 16, 16)
    cross_hair(c)
    return c, CROSS


def move_cursor(glyph):
    c = dr.Canvas(32, 32, CLEAR)
    four_way(c)
    c.at(20, 0.75)
    c.oy = 20
    glyph(c)
    rim(c, 20, 20)
    return c, (15, 15)


# File name, how it is drawn and the toolbar picture it shows.
CURSORS = [
    ("brush.cur", tool_cursor, dr.g_brush), ("line.cur", tool_cursor, dr.g_line),
    ("curve.cur", tool_cursor, dr.g_curve), ("rect.cur", tool_cursor, dr.g_rect),
    ("ellipse.cur", tool_cursor, dr.g_ell), ("polygon.cur", tool_cursor, dr.g_poly),
    ("clone.cur", tool_cursor, dr.g_clone), ("air.cur", tool_cursor, dr.g_air),
    ("eraser.cur", tool_cursor, dr.g_eraser), ("water.cur", tool_cursor, dr.g_water),
    ("sharpen.cur", tool_cursor, dr.g_sharp), ("smooth.cur", tool_cursor, dr.g_smooth),
    ("pen.cur", tool_cursor, dr.g_pen), ("fill.cur", tool_cursor, dr.g_fill),
    ("select_rect.cur", tool_cursor, dr.g_sel_rect), ("select_ellipse.cur", tool_cursor, dr.g_sel_ell),
    ("lasso.cur", tool_cursor, dr.g_lasso), ("wand.cur", tool_cursor, dr.g_wand),
    ("zoom.cur", tool_cursor, dr.g_zoom),
    ("place.cur", move_cursor, dr.g_move_frag), ("mover.cur", move_cursor, dr.g_sel_rect),
]


def main():
    for name, kind, glyph in CURSORS:
        c, hot = kind(glyph)
        save_cursor(c, name, hot)


if __name__ == "__main__":
    main()
