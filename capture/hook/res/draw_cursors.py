#!/usr/bin/env python3
"""Draws hestra's two 32x32 monochrome cursors: a cross with a dotted square for dragging
an area (104) and a cross inside a window outline for picking a window (105). Run it in
this folder; the files it writes are kept in the repository."""
import struct

SIZE = 32


def cursor(pixels, hotspot):
    """pixels: dict (x, y) -> 'b' black or 'w' white; everything else transparent."""
    xor_rows, and_rows = [], []
    for y in range(SIZE - 1, -1, -1):  # bottom-up
        xr = ar = 0
        for x in range(SIZE):
            bit = 1 << (31 - x)
            p = pixels.get((x, y))
            if p is None:
                ar |= bit  # transparent: screen kept
            elif p == 'w':
                xr |= bit
        xor_rows.append(struct.pack('>I', xr))
        and_rows.append(struct.pack('>I', ar))
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    table = struct.pack('<BBBBBBBB', 0, 0, 0, 0, 255, 255, 255, 0)
    image = header + table + b''.join(xor_rows) + b''.join(and_rows)
    directory = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return directory + entry + image


def cross(pixels, cx, cy, arm):
    for d in range(-arm, arm + 1):
        for (x, y) in ((cx + d, cy), (cx, cy + d)):
            pixels[(x, y)] = 'b'
    # a white outline keeps the cross visible on dark screens
    for d in range(-arm - 1, arm + 2):
        for (x, y) in ((cx + d, cy - 1), (cx + d, cy + 1), (cx - 1, cy + d), (cx + 1, cy + d)):
            pixels.setdefault((x, y), 'w')


def area():
    px = {}
    cross(px, 8, 8, 7)
    for i in range(12, 30):
        if i % 2 == 0:
            for (x, y) in ((i, 12), (i, 29), (12, i), (29, i)):
                px[(x, y)] = 'b'
    return cursor(px, (8, 8))


def window():
    px = {}
    for x in range(10, 31):
        for y in (10, 30):
            px[(x, y)] = 'b'
        for y in range(11, 14):
            px[(x, y)] = 'b'  # title bar
    for y in range(10, 31):
        for x in (10, 30):
            px[(x, y)] = 'b'
    cross(px, 8, 8, 7)
    return cursor(px, (8, 8))


with open('area.cur', 'wb') as f:
    f.write(area())
with open('window.cur', 'wb') as f:
    f.write(window())
