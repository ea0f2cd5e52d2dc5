#!/usr/bin/env python3
"""Draws the Levels dialog's pictures: the four channel buttons' icons (master, red, green,
blue), the three picker buttons' icons and their cursors (black, grey and white point).
Run it in this folder; the files it writes are kept in the repository."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell", "app", "res"))
from draw_resources import Canvas, save_icon, BLACK, WHITE, DARK  # noqa: E402

MAGENTA = (255, 0, 255)
MID = (128, 128, 128)


def channel(colour):
    c = Canvas(16, 16, MAGENTA)
    c.rect(2, 2, 13, 13, BLACK, fill=colour)
    return c


def master():
    c = Canvas(16, 16, MAGENTA)
    c.rect(2, 2, 13, 13, BLACK, fill=WHITE)
    for x in range(3, 13):
        for y in range(3, 13):
            c.put(x, y, (255 * (x - 3) // 9,) * 3)
    return c


def pipette(c, tip, size):
    s = size / 32
    c.line(int(3 * s), int(28 * s), int(18 * s), int(13 * s), BLACK, width=2 if size > 16 else 1)
    c.rect(int(17 * s), int(6 * s), int(26 * s), int(15 * s), BLACK, fill=tip)
    c.put(int(2 * s), int(29 * s), BLACK)


def main():
    for name, canvas in (("levels_master.ico", master()), ("levels_red.ico", channel((220, 0, 0))),
                         ("levels_green.ico", channel((0, 170, 0))), ("levels_blue.ico", channel((0, 60, 220)))):
        save_icon(canvas, name)
    for name, tip in (("levels_black", BLACK), ("levels_grey", MID), ("levels_white", WHITE)):
        ic = Canvas(16, 16, MAGENTA)
        pipette(ic, tip, 16)
        save_icon(ic, name + ".ico")
        cur = Canvas(32, 32, MAGENTA)
        pipette(cur, tip, 32)
        save_icon(cur, name + ".cur", cursor_hot=(2, 29))


if __name__ == "__main__":
    main()
