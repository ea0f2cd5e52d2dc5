# Writes the module's pictures (icons and cursors) into this folder: python3 make_pictures.py
import struct, math, sys

def bmp_entry(w, h, pixels, mask):
    # pixels: rows top-down of (r,g,b); 24-bit XOR bitmap + 1-bit AND mask, bottom-up.
    hdr = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 24, 0, 0, 0, 0, 0, 0)
    row = (w * 3 + 3) // 4 * 4
    xor = b''
    for y in range(h - 1, -1, -1):
        r = b''.join(struct.pack('BBB', b, g, rr) for (rr, g, b) in pixels[y])
        xor += r + b'\0' * (row - len(r))
    mrow = (w + 31) // 32 * 4
    andm = b''
    for y in range(h - 1, -1, -1):
        bits = 0
        bs = bytearray(mrow)
        for x in range(w):
            if mask[y][x]:
                bs[x // 8] |= 0x80 >> (x % 8)
        andm += bytes(bs)
    return hdr + xor + andm

def write_ico(path, images, kind=1, hotspots=None):
    out = struct.pack('<HHH', 0, kind, len(images))
    data = b''
    offset = 6 + 16 * len(images)
    for i, (w, h, pixels, mask) in enumerate(images):
        e = bmp_entry(w, h, pixels, mask)
        if kind == 1:
            p1, p2 = 1, 24
        else:
            p1, p2 = hotspots[i]
        out += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, p1, p2, len(e), offset + len(data))
        data += e
    open(path, 'wb').write(out + data)

def module_icon(n):
    px = [[(0, 0, 0)] * n for _ in range(n)]
    mask = [[1] * n for _ in range(n)]
    c = (n - 1) / 2
    for y in range(n):
        for x in range(n):
            dx, dy = x - c, y - c
            r = math.hypot(dx, dy)
            if r <= n / 2 - 0.5:
                a = math.atan2(dy, dx) + r / n * 4
                v = 0.5 + 0.5 * math.sin(a * 3)
                px[y][x] = (int(40 + 200 * v), int(90 + 100 * (1 - v)), 230)
                mask[y][x] = 0
    return (n, n, px, mask)

def dial_cursor():
    n = 32
    px = [[(0, 0, 0)] * n for _ in range(n)]
    mask = [[1] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            d = math.hypot(x - 15.5, y - 15.5)
            ring = 9 <= d <= 11
            cross = (abs(x - 15.5) < 1 and d < 15) or (abs(y - 15.5) < 1 and d < 15)
            if ring or cross:
                mask[y][x] = 0
                px[y][x] = (255, 255, 255) if ring else (0, 0, 0)
    return (n, n, px, mask)

write_ico('module.ico', [module_icon(32), module_icon(16)])
write_ico('module_small.ico', [module_icon(16)])
write_ico('dial.cur', [dial_cursor()], kind=2, hotspots=[(16, 16)])

def curl_icon(corner, vertical):
    # A page with one corner curled: the roll runs along the vertical or horizontal edge.
    n = 32
    px = [[(255, 255, 255)] * n for _ in range(n)]
    mask = [[1] * n for _ in range(n)]
    for y in range(2, 30):
        for x in range(4, 28):
            mask[y][x] = 0
            edge = x in (4, 27) or y in (2, 29)
            px[y][x] = (0, 0, 0) if edge else (255, 255, 255)
    right = corner in ('tr', 'br')
    bottom = corner in ('bl', 'br')
    for y in range(2, 30):
        for x in range(4, 28):
            fx = (27 - x) if right else (x - 4)
            fy = (29 - y) if bottom else (y - 2)
            # the curled part: long along the chosen edge, short across it
            a, b = (10, 20) if vertical else (20, 10)
            if fx * b + fy * a < a * b:
                shade = 160 + int(60 * (fx + fy) / (a + b))
                px[y][x] = (shade, shade, shade) if fx * b + fy * a < a * b - 12 else (40, 40, 40)
            elif fx * b + fy * a < a * b + 14:
                pass
    return (n, n, px, mask)

corners = [('tr', True), ('tr', False), ('br', False), ('tl', True), ('br', True), ('tl', False), ('bl', False), ('bl', True)]
for i, (c, v) in enumerate(corners):
    write_ico('curl%d.ico' % i, [curl_icon(c, v)])
