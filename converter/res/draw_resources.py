#!/usr/bin/env python3
"""Draws quillet's icon and its twelve cursors. Run it in this folder; the files it writes
are kept in the repository.

Cursors 142, 132, 135 ... 141 are the progress sequence of a run: an arrow beside a page
that fills from empty to full in nine steps. 131, 133 and 134 are the arrow beside a page
being read, a page being written and a stop mark."""
import struct

NONE = None
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (192, 192, 192)
DARK = (128, 128, 128)
NAVY = (0, 0, 128)
BLUE = (40, 90, 220)
GREEN = (0, 150, 60)
RED = (210, 30, 30)
YELLOW = (250, 220, 40)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[NONE] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, edge, fill=NONE):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if x in (x0, x1) or y in (y0, y1):
                    self.put(x, y, edge)
                elif fill is not NONE:
                    self.put(x, y, fill)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def arrow(self):
        # The standard pointer shape, outlined in black, hot spot at (0, 0).
        rows = ["X",
                "XX",
                "X.X",
                "X..X",
                "X...X",
                "X....X",
                "X.....X",
                "X......X",
                "X.......X",
                "X........X",
                "X.....XXXXX",
                "X..X..X",
                "X.X X..X",
                "XX  X..X",
                "X    X..X",
                "     X..X",
                "      XX"]
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                if ch == "X":
                    self.put(x, y, BLACK)
                elif ch == ".":
                    self.put(x, y, WHITE)

    def page(self, x0, y0, filled_eighths=None, colour=GREEN):
        """A page 14 x 18 at (x0, y0); with filled_eighths a progress fill from the bottom."""
        self.rect(x0, y0, x0 + 13, y0 + 17, BLACK, WHITE)
        self.line(x0 + 9, y0, x0 + 13, y0 + 4, BLACK)
        for y in range(y0 + 1, y0 + 4):
            for x in range(x0 + 10 + (y - y0 - 1), x0 + 13):
                self.put(x, y, NONE)
        if filled_eighths is None:
            return
        inner = 16
        top = y0 + 17 - round(inner * filled_eighths / 8)
        for y in range(top, y0 + 17):
            for x in range(x0 + 1, x0 + 13):
                if self.px[y][x] == WHITE:
                    self.put(x, y, colour)


def dib(c):
    """The icon image: a 24-bit picture over a mask (transparent where nothing is drawn)."""
    head = struct.pack("<IiiHHIIiiII", 40, c.w, c.h * 2, 1, 24, 0, 0, 0, 0, 0, 0)
    stride = (c.w * 3 + 3) & ~3
    pixels = b""
    for y in reversed(range(c.h)):
        row = b""
        for x in range(c.w):
            p = c.px[y][x]
            row += bytes((p[2], p[1], p[0])) if p is not NONE else b"\0\0\0"
        pixels += row + b"\0" * (stride - len(row))
    mstride = ((c.w + 31) // 32) * 4
    mask = b""
    for y in reversed(range(c.h)):
        bits = bytearray(mstride)
        for x in range(c.w):
            if c.px[y][x] is NONE:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return head + pixels + mask


def save(images, path, hot=None):
    """An .ico (hot None) or a .cur with the hot spot given."""
    kind = 2 if hot else 1
    data = [dib(c) for c in images]
    out = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    for c, d in zip(images, data):
        a, b = hot if hot else (1, 24)
        out += struct.pack("<BBBBHHII", c.w, c.h, 0, 0, a, b, len(d), offset)
        offset += len(d)
    with open(path, "wb") as f:
        f.write(out + b"".join(data))


def icon(size):
    c = Canvas(size, size)
    s = size / 32
    def sc(v):
        return round(v * s)
    # Two pages: the source behind, the converted one in front with a palette strip.
    c.rect(sc(2), sc(2), sc(19), sc(25), BLACK, WHITE)
    for k, col in enumerate([RED, YELLOW, GREEN, BLUE]):
        for y in range(sc(5), sc(22)):
            for x in range(sc(4 + k * 3.5), sc(7 + k * 3.5)):
                c.put(x, y, col)
    c.rect(sc(12), sc(8), sc(29), sc(30), BLACK, WHITE)
    for k, col in enumerate([RED, YELLOW, GREEN, BLUE]):
        c.rect(sc(15), sc(11 + k * 4.5), sc(18), sc(14 + k * 4.5), BLACK, col)
        c.line(sc(20), sc(12.5 + k * 4.5), sc(26), sc(12.5 + k * 4.5), DARK)
    return c


def cursor(extra):
    c = Canvas(32, 32)
    extra(c)
    c.arrow()
    return c


def main():
    save([icon(32), icon(16)], "quillet.ico")
    for step, number in enumerate([142, 132, 135, 136, 137, 138, 139, 140, 141]):
        save([cursor(lambda c, s=step: c.page(14, 12, s))], "cur%d.cur" % number, hot=(0, 0))

    def reading(c):
        c.page(14, 12)
        for k in range(4):
            c.line(16, 17 + k * 3, 24, 17 + k * 3, NAVY)

    def writing(c):
        c.page(14, 12)
        c.line(16, 17, 24, 17, NAVY)
        c.line(16, 20, 20, 20, NAVY)
        c.line(20, 27, 29, 18, RED)
        c.line(21, 27, 30, 18, RED)

    def stop(c):
        for y in range(14, 30):
            for x in range(14, 30):
                if (x - 21.5) ** 2 + (y - 21.5) ** 2 <= 64:
                    c.put(x, y, RED)
        c.line(17, 21, 26, 21, WHITE)
        c.line(17, 22, 26, 22, WHITE)

    save([cursor(reading)], "cur131.cur", hot=(0, 0))
    save([cursor(writing)], "cur133.cur", hot=(0, 0))
    save([cursor(stop)], "cur134.cur", hot=(0, 0))


if __name__ == "__main__":
    main()
