#!/usr/bin/env python3
"""Draws the text tool's pictures: the Bold, Italic and Underline buttons' icons, the
text cursor and the cursor that moves the text. Run it in this folder; the files it
writes are kept in the repository."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell", "app", "res"))
from draw_resources import Canvas, save_icon, BLACK  # noqa: E402

MAGENTA = (255, 0, 255)


def bold(c):
    for dx in (0, 1, 2):
        c.line(5 + dx, 3, 5 + dx, 12, BLACK)
    c.line(5, 3, 9, 3, BLACK, width=2)
    c.line(5, 7, 9, 7, BLACK, width=2)
    c.line(5, 12, 10, 12, BLACK, width=2)
    c.line(10, 4, 10, 6, BLACK, width=2)
    c.line(11, 8, 11, 11, BLACK, width=2)


def italic(c):
    c.line(9, 3, 6, 12, BLACK)
    c.line(7, 3, 11, 3, BLACK)
    c.line(4, 12, 8, 12, BLACK)


def underline(c):
    c.line(5, 3, 5, 10, BLACK)
    c.line(10, 3, 10, 10, BLACK)
    c.line(5, 10, 10, 10, BLACK)
    c.line(3, 13, 12, 13, BLACK)


def ibeam(c):
    c.line(16, 8, 16, 24, BLACK)
    c.line(13, 7, 19, 7, BLACK)
    c.line(13, 25, 19, 25, BLACK)


def move(c):
    c.line(16, 4, 16, 28, BLACK)
    c.line(4, 16, 28, 16, BLACK)
    c.line(16, 4, 13, 7, BLACK)
    c.line(16, 4, 19, 7, BLACK)
    c.line(16, 28, 13, 25, BLACK)
    c.line(16, 28, 19, 25, BLACK)
    c.line(4, 16, 7, 13, BLACK)
    c.line(4, 16, 7, 19, BLACK)
    c.line(28, 16, 25, 13, BLACK)
    c.line(28, 16, 25, 19, BLACK)


def main():
    for name, draw in (("text_bold.ico", bold), ("text_italic.ico", italic), ("text_underline.ico", underline)):
        c = Canvas(16, 16, MAGENTA)
        draw(c)
        save_icon(c, name)
    c = Canvas(32, 32, MAGENTA)
    ibeam(c)
    save_icon(c, "text.cur", cursor_hot=(16, 16))
    c = Canvas(32, 32, MAGENTA)
    move(c)
    save_icon(c, "text_move.cur", cursor_hot=(16, 16))


if __name__ == "__main__":
    main()
