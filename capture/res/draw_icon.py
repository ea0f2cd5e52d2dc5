#!/usr/bin/env python3
"""Draws olvex's icon (128): a camera over a screen, 32x32 and 16x16, 24-bit with a mask.
Run it in this folder; the file it writes is kept in the repository."""
import struct


def picture(size):
    s = size / 32.0
    px = {}

    def rect(x0, y0, x1, y1, colour):
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                px[(x, y)] = colour

    rect(1, 3, 31, 24, (0, 0, 0))          # screen frame
    rect(3, 5, 29, 22, (0, 96, 192))       # screen
    rect(12, 24, 20, 27, (96, 96, 96))     # stand
    rect(7, 27, 25, 29, (96, 96, 96))
    rect(9, 9, 23, 19, (32, 32, 32))       # camera body
    rect(11, 7, 16, 9, (32, 32, 32))
    rect(13, 11, 19, 17, (200, 200, 200))  # lens
    rect(15, 13, 17, 15, (0, 0, 0))
    return px


def image(size):
    px = picture(size)
    rows = []
    for y in range(size - 1, -1, -1):
        row = b''
        for x in range(size):
            r, g, b = px.get((x, y), (0, 0, 0))
            row += bytes((b, g, r))
        rows.append(row)
    mask_stride = ((size + 31) // 32) * 4
    masks = []
    for y in range(size - 1, -1, -1):
        bits = bytearray(mask_stride)
        for x in range(size):
            if (x, y) not in px:
                bits[x // 8] |= 0x80 >> (x % 8)
        masks.append(bytes(bits))
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 24, 0, 0, 0, 0, 0, 0)
    return header + b''.join(rows) + b''.join(masks)


images = [image(32), image(16)]
out = struct.pack('<HHH', 0, 1, len(images))
offset = 6 + 16 * len(images)
for size, data in zip((32, 16), images):
    out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 24, len(data), offset)
    offset += len(data)
out += b''.join(images)
with open('olvex.ico', 'wb') as f:
    f.write(out)
