#!/usr/bin/env python3
"""Draws the Levels dialog's pickers' cursors (black, grey and white point); its channel
and picker buttons show the icons the Curves dialog's buttons show.
Run it in this folder; the files it writes are kept in the repository."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell", "app", "res"))
from draw_resources import Canvas, save_icon, BLACK, WHITE  # noqa: E402

MAGENTA = (255, 0, 255)
MID = (128, 128, 128)


def pipette(c, tip, size):
    s = size / 32
    c.line(int(3 * s), int(28 * s), int(18 * s), int(13 * s), BLACK, width=2 if size > 16 else 1)
    c.rect(int(17 * s), int(6 * s), int(26 * s), int(15 * s), BLACK, fill=tip)
    c.put(int(2 * s), int(29 * s), BLACK)


def main():
    for name, tip in (("levels_black", BLACK), ("levels_grey", MID), ("levels_white", WHITE)):
        cur = Canvas(32, 32, MAGENTA)
        pipette(cur, tip, 32)
        save_icon(cur, name + ".cur", cursor_hot=(2, 29))


if __name__ == "__main__":
    main()
