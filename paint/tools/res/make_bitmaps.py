#!/usr/bin/env python3
# Writes the brush shape and paper texture bitmaps of the painting tools (8-bit, grey
# palette): shapes hold 255 where the brush paints, papers hold 255 where it paints nothing.
import math
import random
import struct

def write_bmp(name, w, h, pix):
    stride = (w + 3) & ~3
    rows = b''.join(bytes(pix[y * w:(y + 1) * w]) + b'\0' * (stride - w) for y in range(h))
    palette = b''.join(bytes((i, i, i, 0)) for i in range(256))
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    head = struct.pack('<2sIHHI', b'BM', 14 + 40 + 1024 + len(rows), 0, 0, 14 + 40 + 1024)
    with open(name, 'wb') as f:
        f.write(head + info + palette + rows)

def clamp(v):
    return max(0, min(255, int(v)))

def field(w, h, fn):
    return [clamp(fn(x, y)) for y in range(h) for x in range(w)]

rnd = random.Random(7)
noise = [[rnd.random() for _ in range(256)] for _ in range(256)]

def smooth_noise(x, y, scale):
    fx, fy = x / scale, y / scale
    x0, y0 = int(fx), int(fy)
    tx, ty = fx - x0, fy - y0
    def n(i, j):
        return noise[j % 256][i % 256]
    a = n(x0, y0) * (1 - tx) + n(x0 + 1, y0) * tx
    b = n(x0, y0 + 1) * (1 - tx) + n(x0 + 1, y0 + 1) * tx
    return a * (1 - ty) + b * ty

def r(x, y, c=15.5):
    return math.hypot(x - c, y - c)

shapes = {
    279: lambda x, y: (255 if r(x, y) < 14 else 0) * (0.5 + 0.5 * noise[y][x]),            # Charcoal
    278: lambda x, y: 255 - r(x, y) * 12 if r(x, y) < 13 else (200 if r(x, y) < 15 else 0),  # Water color
    218: lambda x, y: 255 if r(x, y) < 15 and (x % 4) else 0,                                # Thick
    212: lambda x, y: 255 if ((x - 15.5) / 7) ** 2 + ((y - 15.5) / 15) ** 2 < 1 else 0,      # Finger
    213: lambda x, y: 255 - r(x, y) * 16,                                                    # Radiant
    214: lambda x, y: 255 if r(x, y) < 15 and noise[0][x] > 0.4 else 0,                      # Dry brush
    215: lambda x, y: 255 if noise[y + 40][x] > 0.8 else 0,                                  # Random
    217: lambda x, y: 255 if r(x, y) < 6 + 9 * abs(math.cos(2.5 * math.atan2(y - 15.5, x - 15.5))) else 0,  # Star
    216: lambda x, y: 255 if abs(y - 15.5 - 8 * math.sin(x / 5.0)) < 5 else 0,              # Wave
    321: lambda x, y: (255 if r(x, y) < 15 else 0) * (0.7 + 0.3 * noise[80][x]),            # Oil
}
for rid, fn in shapes.items():
    write_bmp('shape%d.bmp' % rid, 32, 32, field(32, 32, fn))

papers = {
    193: (64, 32, lambda x, y: 255 if (y % 16 == 0) or ((x + (y // 16) * 16) % 32 == 0) else 40),  # Bricks
    202: (128, 128, lambda x, y: 255 if abs(smooth_noise(x, y, 16) - 0.5) < 0.03 else 20),         # Cracks
    201: (32, 32, lambda x, y: 60 + 120 * abs(math.sin(x / 5.1) * math.sin(y / 5.1))),            # Padding
    200: (64, 64, lambda x, y: 255 if x % 16 == 0 or y % 16 == 0 else 70 * noise[y // 16][x // 16]),  # Mosaic
    199: (16, 16, lambda x, y: 40 + 120 * ((x + y) % 4 == 0) + 60 * (x % 2)),                     # Canvas
    189: (32, 32, lambda x, y: 128 + 100 * math.sin(x / 2.5) * math.cos(y / 2.5)),                # 3D
    190: (128, 128, lambda x, y: 220 if abs(smooth_noise(x, y, 8) - 0.5) < 0.04 else 30),          # Crackles
    191: (16, 16, lambda x, y: 255 if x % 8 == 0 or y % 8 == 0 else 0),                           # Lattice
    192: (128, 128, lambda x, y: 120 + 100 * math.sin(x / 9.0 + 6 * smooth_noise(x, y, 32))),     # Marble
    188: (64, 64, lambda x, y: 60 * noise[y][x + 100]),                                           # Paper
    196: (128, 128, lambda x, y: 30 + 120 * smooth_noise(x, y, 24)),                              # Parchment
    195: (128, 128, lambda x, y: 200 if smooth_noise(x, y, 12) < 0.25 else 40 * noise[y][x]),     # Stones
    194: (64, 64, lambda x, y: 150 * smooth_noise(x, y, 4)),                                      # Stucco
    197: (128, 128, lambda x, y: 100 + 90 * math.sin(y / 3.0 + 4 * smooth_noise(x, y, 40))),      # Wood
}
for rid, (w, h, fn) in papers.items():
    write_bmp('paper%d.bmp' % rid, w, h, field(w, h, fn))

# The stroke tools' cursor: a cross with a gap round its hot spot (monochrome, 32 x 32).
def write_cursor(name, hot):
    xor = [[0] * 32 for _ in range(32)]
    mask = [[1] * 32 for _ in range(32)]   # 1: transparent
    for i in range(32):
        for (x, y) in ((i, hot[1]), (hot[0], i)):
            if 3 <= abs((x - hot[0]) + (y - hot[1])) <= 10:
                mask[y][x] = 0
                xor[y][x] = 0
    def pack(rows):
        out = b''
        for row in reversed(rows):
            bits = 0
            for b in row:
                bits = (bits << 1) | b
            out += struct.pack('>I', bits)
        return out
    info = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 1, 0, 0, 0, 0, 2, 0)
    body = info + bytes((0, 0, 0, 0, 255, 255, 255, 0)) + pack(xor) + pack(mask)
    head = struct.pack('<HHH', 0, 2, 1) + struct.pack('<BBBBHHII', 32, 32, 0, 0, hot[0], hot[1], len(body), 22)
    with open(name, 'wb') as f:
        f.write(head + body)

write_cursor('brush.cur', (15, 15))

# The pane's apply (a tick) and delete (a cross) buttons, 24 bits on the button face.
def write_bmp24(name, w, h, fn):
    stride = (w * 3 + 3) & ~3
    rows = b''
    for y in range(h - 1, -1, -1):
        row = b''.join(bytes(fn(x, y)[::-1]) for x in range(w))
        rows += row + b'\0' * (stride - len(row))
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    head = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(rows), 0, 0, 14 + 40)
    with open(name, 'wb') as f:
        f.write(head + info + rows)

face = (192, 192, 192)
def tick(x, y):
    on = (x < 6 and abs(y - (x + 5)) <= 1) or (x >= 5 and abs(y - (15 - x)) <= 1)
    return (0, 128, 0) if on and 2 <= x <= 13 else face
def cross(x, y):
    on = (abs(x - y) <= 1 or abs(x + y - 13) <= 1) and 2 <= x <= 11 and 2 <= y <= 11
    return (192, 0, 0) if on else face
write_bmp24('apply.bmp', 14, 14, tick)
write_bmp24('delete.bmp', 14, 14, cross)
