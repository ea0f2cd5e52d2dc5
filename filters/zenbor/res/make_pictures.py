# Writes the art module's pictures into this folder: the four texture tiles (24-bit grey),
# the seven brush bitmaps (32 x 32, 8-bit grey, white paints), the preview's two panning
# cursors and the module icon.   python3 make_pictures.py
import math
import struct

HERE = __import__('os').path.dirname(__file__) or '.'


class Lcg:
    def __init__(self, seed):
        self.s = seed

    def __call__(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return self.s / 0x7FFFFFFF


def bmp(path, w, h, rows, bits):
    # rows: top-down lists of grey levels; stored bottom-up as a BMP file.
    stride = (w * bits // 8 + 3) // 4 * 4
    palette = b''.join(struct.pack('BBBB', i, i, i, 0) for i in range(256)) if bits == 8 else b''
    data = b''
    for y in range(h - 1, -1, -1):
        if bits == 8:
            r = bytes(max(0, min(255, int(v))) for v in rows[y])
        else:
            r = b''.join(bytes([max(0, min(255, int(v)))] * 3) for v in rows[y])
        data += r + b'\0' * (stride - len(r))
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 0, len(data), 2835, 2835, 256 if bits == 8 else 0, 0)
    offset = 14 + len(info) + len(palette)
    head = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    open(f'{HERE}/{path}', 'wb').write(head + info + palette + data)


def grid(w, h, fn):
    return [[fn(x, y) for x in range(w)] for y in range(h)]


# ---- texture tiles: heights that wrap around at the tile's edges ------------------------

def mosaic(x, y):
    # Small square stones with a grout line on one side of each.
    if x == 7 or y == 7:
        return 70
    return 190 + 12 * math.cos(math.pi * (x - 3) / 7) * math.cos(math.pi * (y - 3) / 7)


def canvas(x, y):
    # Woven threads: warp and weft passing over and under each other every 10 texels.
    u = math.sin(2 * math.pi * x / 10)
    v = math.sin(2 * math.pi * y / 10)
    over = 1 if ((x // 5) + (y // 5)) % 2 == 0 else -1
    return 128 + 45 * (abs(u) - abs(v)) * over + 20 * math.cos(2 * math.pi * (x + y) / 20)


def old_tile():
    w, h = 27, 33
    rnd = Lcg(7)
    noise = [[rnd() for _ in range(w)] for _ in range(h)]
    # Smoothed noise for a worn surface, with a few cracks.
    out = []
    for y in range(h):
        row = []
        for x in range(w):
            s = sum(noise[(y + dy) % h][(x + dx) % w] for dy in (-1, 0, 1) for dx in (-1, 0, 1)) / 9
            row.append(90 + 90 * s)
        out.append(row)
    # Cracks: random walks that keep a general direction and wrap around the tile.
    for (x0, y0, heading, n) in ((2, 3, 0.6, 26), (20, 5, 2.2, 22), (9, 24, -0.3, 16)):
        x, y = float(x0), float(y0)
        for _ in range(n):
            out[int(round(y)) % h][int(round(x)) % w] = 45 + 20 * rnd()
            heading += (rnd() - 0.5) * 1.2
            x += math.cos(heading)
            y += math.sin(heading)
    return out


def padd(x, y):
    # Quilted padding: cushions between stitched seams.
    cx = math.sin(math.pi * (x % 25) / 25)
    cy = math.sin(math.pi * (y % 37) / 37)
    seam = 0.25 if x % 25 == 0 or y % 37 == 0 else 1
    return 50 + 170 * (cx * cy) ** 0.7 * seam


bmp('mosaic.bmp', 8, 8, grid(8, 8, mosaic), 24)
bmp('canvas.bmp', 20, 20, grid(20, 20, canvas), 24)
bmp('old.bmp', 27, 33, old_tile(), 24)
bmp('padd.bmp', 50, 37, grid(50, 37, padd), 24)

# ---- brushes: white paints, black keeps the image ---------------------------------------

def disc(x, y, cx, cy, r, soft=2.0):
    d = math.hypot(x - cx, y - cy)
    return 255 * max(0.0, min(1.0, (r - d) / soft + 0.5))


def thick(x, y):
    rnd = Lcg(1000 + x)
    streak = 0.75 + 0.25 * rnd()
    return disc(x, y * 1.3 - 4.8, 15.5, 15.5, 13) * streak


def finger(x, y):
    # A long smudge with a rounded tip.
    d = abs(x - 15.5) * 1.9 + max(0.0, 6 - y) * 2.2 + max(0.0, y - 27) * 3
    return 255 * max(0.0, min(1.0, (14 - d) / 4))


def radiant(x, y):
    a = math.atan2(y - 15.5, x - 15.5)
    r = math.hypot(x - 15.5, y - 15.5)
    ray = max(0.0, math.cos(a * 8)) ** 3
    return 255 * max(0.0, min(1.0, (15 - r) / 3)) * (0.35 + 0.65 * ray)


def five(x, y):
    spots = [(15.5, 15.5)] + [(15.5 + 10 * math.cos(a), 15.5 + 10 * math.sin(a))
                              for a in (0.8, 0.8 + math.pi / 2, 0.8 + math.pi, 0.8 + 3 * math.pi / 2)]
    return max(disc(x, y, cx, cy, 4.5, 1.5) for cx, cy in spots)


RANDOM_DOTS = []
_r = Lcg(31)
while len(RANDOM_DOTS) < 40:
    px, py = 2 + 28 * _r(), 2 + 28 * _r()
    if math.hypot(px - 15.5, py - 15.5) < 14:
        RANDOM_DOTS.append((px, py, 1 + 2 * _r()))


def random_dots(x, y):
    return max(disc(x, y, cx, cy, r, 1.0) for cx, cy, r in RANDOM_DOTS)


def wave(x, y):
    c = 15.5 + 6 * math.sin(2 * math.pi * x / 16)
    return 255 * max(0.0, min(1.0, (5 - abs(y - c)) / 2)) * max(0.0, min(1.0, (15.5 - abs(x - 15.5)) / 2))


def star(x, y):
    a = math.atan2(y - 15.5, x - 15.5)
    r = math.hypot(x - 15.5, y - 15.5)
    # Radius of a five-pointed star at angle a.
    k = (a + math.pi / 2) % (2 * math.pi / 5) - math.pi / 5
    edge = 6 + 9 * (1 - abs(k) / (math.pi / 5)) ** 2
    return 255 * max(0.0, min(1.0, (edge - r) / 1.5))


for name, fn in (('thick', thick), ('finger', finger), ('radiant', radiant), ('five', five),
                 ('random', random_dots), ('wave', wave), ('star', star)):
    bmp(f'brush_{name}.bmp', 32, 32, grid(32, 32, fn), 8)

# ---- cursors and icon -------------------------------------------------------------------

def icon_entry(w, h, colour, mask):
    # colour: top-down rows of (r, g, b); 24-bit XOR image and 1-bit AND mask, bottom-up.
    head = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 24, 0, 0, 0, 0, 0, 0)
    stride = (w * 3 + 3) // 4 * 4
    xor = b''
    for y in range(h - 1, -1, -1):
        r = b''.join(struct.pack('BBB', b, g, rr) for (rr, g, b) in colour[y])
        xor += r + b'\0' * (stride - len(r))
    mstride = (w + 31) // 32 * 4
    andm = b''
    for y in range(h - 1, -1, -1):
        bits = bytearray(mstride)
        for x in range(w):
            if mask[y][x]:
                bits[x // 8] |= 0x80 >> (x % 8)
        andm += bytes(bits)
    return head + xor + andm


def write_group(path, images, cursor_hotspot=None):
    kind = 2 if cursor_hotspot else 1
    out = struct.pack('<HHH', 0, kind, len(images))
    data = b''
    offset = 6 + 16 * len(images)
    for (w, h, colour, mask) in images:
        e = icon_entry(w, h, colour, mask)
        a, b = cursor_hotspot if cursor_hotspot else (1, 24)
        out += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, a, b, len(e), offset + len(data))
        data += e
    open(f'{HERE}/{path}', 'wb').write(out + data)


def hand(closed):
    # A palm with four fingers (shorter when closed), black outline, white inside.
    n = 32
    inside = [[False] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            palm = 8 <= x <= 23 and 14 <= y <= 27 and math.hypot(max(0, abs(x - 15.5) - 5), max(0, y - 22)) < 4
            fingers = False
            for i, fx in enumerate((9, 13, 17, 21)):
                top = (10 if closed else 4) + (2 if i in (0, 3) else 0)
                if abs(x - fx) <= 1.5 and top <= y <= 16:
                    fingers = True
            thumb = not closed and 4 <= x <= 9 and 16 <= y <= 21 and (x - 4) + (21 - y) <= 8
            inside[y][x] = palm or fingers or thumb
    colour = [[(0, 0, 0)] * n for _ in range(n)]
    mask = [[1] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            near = any(inside[yy][xx] for yy in range(max(0, y - 1), min(n, y + 2))
                       for xx in range(max(0, x - 1), min(n, x + 2)))
            if inside[y][x]:
                colour[y][x] = (255, 255, 255)
                mask[y][x] = 0
            elif near:
                mask[y][x] = 0
    return (n, n, colour, mask)


def module_icon(n):
    colour = [[(0, 0, 0)] * n for _ in range(n)]
    mask = [[1] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            u, v = x / (n - 1), y / (n - 1)
            # A palette with three daubs of paint.
            if math.hypot(u - 0.5, (v - 0.5) * 1.25) < 0.48:
                colour[y][x] = (196, 150, 96)
                mask[y][x] = 0
                for (cu, cv, c) in ((0.32, 0.38, (220, 40, 40)), (0.55, 0.28, (40, 90, 220)),
                                    (0.7, 0.55, (250, 210, 40))):
                    if math.hypot(u - cu, v - cv) < 0.11:
                        colour[y][x] = c
                if math.hypot(u - 0.38, v - 0.66) < 0.09:
                    mask[y][x] = 1  # the thumb hole
    return (n, n, colour, mask)


write_group('pan_open.cur', [hand(False)], (16, 16))
write_group('pan_closed.cur', [hand(True)], (16, 16))
write_group('module.ico', [module_icon(32), module_icon(16)])
