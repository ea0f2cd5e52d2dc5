#!/usr/bin/env python3
"""Draws the Curves and Hue/Saturation dialogs' pictures: the channel, mode, curve-operation
and eyedropper button icons, the curve window's cursors and its grid pattern. Run it in this
folder; the files it writes are kept in the repository."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell", "app", "res"))
from draw_resources import Canvas, save_icon, BLACK, WHITE, DARK, GREY  # noqa: E402

MAGENTA = (255, 0, 255)
RED = (220, 0, 0)
GREEN = (0, 170, 0)
BLUE = (0, 0, 220)


def swatch(colour):
    def draw(c):
        c.rect(3, 3, 12, 12, BLACK, colour)
    return draw


def master(c):
    c.rect(2, 3, 5, 12, BLACK, RED)
    c.rect(6, 3, 9, 12, BLACK, GREEN)
    c.rect(10, 3, 13, 12, BLACK, BLUE)


def frame(c):
    c.rect(1, 1, 14, 14, DARK)


def points(c):
    frame(c)
    c.line(2, 13, 6, 7, BLACK)
    c.line(6, 7, 13, 2, BLACK)
    for x, y in ((2, 13), (6, 7), (13, 2)):
        c.rect(x - 1, y - 1, x + 1, y + 1, BLACK, WHITE)


def freehand(c):
    frame(c)
    pts = [(2, 12), (4, 9), (5, 11), (7, 6), (9, 8), (11, 4), (13, 3)]
    for (a, b), (d, e) in zip(pts, pts[1:]):
        c.line(a, b, d, e, BLACK)


def smooth(c):
    frame(c)
    for x in range(2, 14):
        y = 8 - round(3 * __import__("math").sin((x - 2) / 11 * 6.28))
        c.put(x, y, BLACK)
        c.put(x, y + 1, BLACK)


def auto(c):
    frame(c)
    c.line(2, 13, 5, 13, BLACK)
    c.line(5, 13, 10, 2, BLACK)
    c.line(10, 2, 13, 2, BLACK)


def equalize(c):
    for x in range(2, 14, 2):
        c.line(x, 5, x, 13, DARK)
    c.line(2, 13, 13, 2, BLACK)


def histogram(c):
    for x, h in zip(range(2, 14), (2, 4, 7, 9, 11, 10, 8, 6, 5, 3, 2, 1)):
        c.line(x, 13, x, 13 - h, DARK)


def pipette(fill):
    def draw(c):
        c.line(2, 13, 9, 6, BLACK, 2)
        c.rect(9, 2, 13, 6, BLACK, fill)
        c.put(1, 14, BLACK)
    return draw


def cursor(draw, hot, name):
    c = Canvas(32, 32, MAGENTA)
    draw(c)
    save_icon(c, name, cursor_hot=hot)


def cross_point(c):
    c.line(16, 6, 16, 26, BLACK)
    c.line(6, 16, 26, 16, BLACK)
    c.rect(14, 14, 18, 18, BLACK, WHITE)


def end_point(c):
    c.line(16, 4, 16, 28, BLACK)
    c.line(12, 8, 16, 4, BLACK)
    c.line(20, 8, 16, 4, BLACK)
    c.line(12, 24, 16, 28, BLACK)
    c.line(20, 24, 16, 28, BLACK)
    c.rect(14, 14, 18, 18, BLACK, WHITE)


def drag(c):
    end_point(c)
    c.line(4, 16, 28, 16, BLACK)
    c.line(8, 12, 4, 16, BLACK)
    c.line(8, 20, 4, 16, BLACK)
    c.line(24, 12, 28, 16, BLACK)
    c.line(24, 20, 28, 16, BLACK)


def pencil(c):
    c.line(1, 30, 20, 11, BLACK, 2)
    c.line(20, 11, 26, 5, DARK, 3)
    c.put(0, 31, BLACK)


def main():
    icons = [(373, master), (372, swatch(RED)), (367, swatch(GREEN)), (371, swatch(BLUE)), (374, points),
             (375, freehand), (376, smooth), (377, auto), (378, equalize), (379, histogram),
             (387, pipette(BLACK)), (385, pipette(DARK)), (386, pipette(WHITE))]
    for n, draw in icons:
        c = Canvas(16, 16, MAGENTA)
        draw(c)
        save_icon(c, "icon%d.ico" % n)
    cursor(cross_point, (16, 16), "cur380.cur")
    cursor(end_point, (16, 16), "cur381.cur")
    cursor(drag, (16, 16), "cur382.cur")
    cursor(pencil, (1, 30), "cur383.cur")
    grid = Canvas(8, 8, GREY)
    for y in range(8):
        for x in range(8):
            if (x + y) % 2 == 0:
                grid.put(x, y, DARK)
    grid.save_bmp("curvegrid.bmp")


if __name__ == "__main__":
    main()
