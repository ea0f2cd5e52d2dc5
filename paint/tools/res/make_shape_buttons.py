#!/usr/bin/env python3
# Writes the pictures of the level-1 shape style buttons (8-bit, grey palette): for the
# rectangle, the ellipse and the polygon, the outline alone, the outline round a grey fill
# and a black fill.
import struct

W, H = 24, 16

def write_bmp(name, pix):
    stride = (W + 3) & ~3
    rows = b''.join(bytes(pix[y * W:(y + 1) * W]) + b'\0' * (stride - W) for y in range(H))
    palette = b''.join(bytes((i, i, i, 0)) for i in range(256))
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    head = struct.pack('<2sIHHI', b'BM', 14 + 40 + 1024 + len(rows), 0, 0, 14 + 40 + 1024)
    with open(name, 'wb') as f:
        f.write(head + info + palette + rows)

def inside_rect(x, y):
    return 3 <= x <= 20 and 3 <= y <= 12

def inside_ellipse(x, y):
    return ((x - 11.5) / 9.0) ** 2 + ((y - 7.5) / 5.5) ** 2 <= 1.0

POLY = [(3, 12), (11, 2), (20, 7), (15, 13)]

def inside_poly(x, y):
    # Even-odd test at the pixel centre.
    px, py, c = x + 0.5, y + 0.5, False
    for i in range(len(POLY)):
        (x0, y0), (x1, y1) = POLY[i], POLY[(i + 1) % len(POLY)]
        if (y0 > py) != (y1 > py) and px < x0 + (py - y0) * (x1 - x0) / (y1 - y0):
            c = not c
    return c

def picture(inside, fill):
    pix = []
    for y in range(H):
        for x in range(W):
            edge = inside(x, y) and not all(inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if edge and fill != 0:
                pix.append(0)
            elif inside(x, y) and fill is not None:
                pix.append(fill)
            else:
                pix.append(192)
    return pix

# Button ids per shape: outlined, grey fill, black fill.
for shape, ids in ((inside_rect, (273, 271, 269)), (inside_ellipse, (272, 270, 268)), (inside_poly, (276, 274, 275))):
    for rid, fill in zip(ids, (None, 128, 0)):
        write_bmp('style%d.bmp' % rid, picture(shape, fill))
