#!/usr/bin/env python3
# Writes the two pictures of the Buttonize border types (24-bit): a grey button with a flat
# bevel (the band at full strength) and one with a soft bevel (fading towards the middle),
# lit from the upper left.
import struct

W, H, BAND = 48, 20, 6

def write_bmp(name, pix):
    stride = (W * 3 + 3) & ~3
    rows = b''
    for y in range(H - 1, -1, -1):
        row = b''.join(bytes((v, v, v)) for v in pix[y * W:(y + 1) * W])
        rows += row + b'\0' * (stride - W * 3)
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    head = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(rows), 0, 0, 14 + 40)
    with open(name, 'wb') as f:
        f.write(head + info + rows)

def button(soft):
    pix = []
    for y in range(H):
        for x in range(W):
            d = min(x, y, W - 1 - x, H - 1 - y)
            v = 160
            if d < BAND:
                lit = 1 if min(x, y) == d else -1
                strength = (BAND - d) / BAND if soft else 1.0
                v += int(lit * 60 * strength)
            pix.append(max(0, min(255, v)))
    return pix

write_bmp('btnflat.bmp', button(False))
write_bmp('btnsoft.bmp', button(True))
