#!/usr/bin/env python3
"""Draws dravel's bitmaps, icons and cursor (toolbar strips for both button sizes, the
splash picture, the edge-hiding menu pictures, the option-list pictures). Run it in this
folder; the files it writes are kept in the repository."""
import math
import os
import random
import struct

GREY = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
DARK = (128, 128, 128)
NAVY = (0, 0, 128)
RED = (200, 0, 0)
BLUE = (0, 64, 200)
GREEN = (0, 140, 0)
YELLOW = (240, 220, 0)
BROWN = (140, 80, 20)


class Canvas:
    def __init__(self, w, h, bg=GREY):
        self.w, self.h = w, h
        self.px = [[bg] * w for _ in range(h)]
        self.ox, self.oy, self.s = 0, 0, 1.0

    def at(self, ox, s):
        self.ox, self.s = ox, s

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def tx(self, x, y):
        return int(round(self.ox + x * self.s)), int(round(self.oy + y * self.s))

    def rect(self, x0, y0, x1, y1, c, fill=None):
        a, b = self.tx(x0, y0)
        e, f = self.tx(x1, y1)
        for y in range(b, f + 1):
            for x in range(a, e + 1):
                edge = x in (a, e) or y in (b, f)
                if edge:
                    self.put(x, y, c)
                elif fill:
                    self.put(x, y, fill)

    def line(self, x0, y0, x1, y1, c, width=1):
        a, b = self.tx(x0, y0)
        e, f = self.tx(x1, y1)
        n = max(abs(e - a), abs(f - b), 1)
        for i in range(n + 1):
            x = a + (e - a) * i / n
            y = b + (f - b) * i / n
            for dx in range(width):
                for dy in range(width):
                    self.put(int(round(x)) + dx, int(round(y)) + dy, c)

    def ellipse(self, x0, y0, x1, y1, c, fill=None):
        a, b = self.tx(x0, y0)
        e, f = self.tx(x1, y1)
        cx, cy, rx, ry = (a + e) / 2, (b + f) / 2, max((e - a) / 2, 0.5), max((f - b) / 2, 0.5)
        for y in range(b, f + 1):
            for x in range(a, e + 1):
                d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
                if d <= 1.0:
                    inner = ((x - cx) / max(rx - 1, 0.5)) ** 2 + ((y - cy) / max(ry - 1, 0.5)) ** 2
                    if inner > 1.0:
                        self.put(x, y, c)
                    elif fill:
                        self.put(x, y, fill)

    def dots(self, pts, c):
        for x, y in pts:
            a, b = self.tx(x, y)
            self.put(a, b, c)

    def save_bmp(self, path):
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for r, g, b in self.px[y]:
                line += bytes((b, g, r))
            line += b"\0" * (row - len(line))
            data += line
        head = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(head + info + data)


def dib_for_icon(c, hot=None):
    """32x32 4-bit-free: a 24-bit icon image with an AND mask (grey background transparent)."""
    w, h = c.w, c.h
    row = (w * 3 + 3) & ~3
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for p in c.px[y]:
            line += bytes((p[2], p[1], p[0])) if p != (255, 0, 255) else b"\0\0\0"
        xor += line + b"\0" * (row - len(line))
    mrow = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        bits = bytearray(mrow)
        for x, p in enumerate(c.px[y]):
            if p == (255, 0, 255):
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return info + xor + mask


def save_icon(c, path, cursor_hot=None):
    img = dib_for_icon(c)
    kind = 2 if cursor_hot else 1
    head = struct.pack("<HHH", 0, kind, 1)
    a, b = (cursor_hot if cursor_hot else (1, 24))
    entry = struct.pack("<BBBBHHII", c.w, c.h, 0, 0, a, b, len(img), 6 + 16)
    with open(path, "wb") as f:
        f.write(head + entry + img)


# ---- toolbar glyphs, drawn on a 16 x 15 grid ------------------------------------------

def g_new(c):
    c.rect(3, 1, 12, 14, BLACK, WHITE); c.line(9, 1, 12, 4, BLACK)

def g_open(c):
    c.rect(1, 5, 13, 13, BLACK, YELLOW); c.line(1, 5, 4, 2, BLACK); c.line(4, 2, 8, 2, BLACK)

def g_save(c):
    c.rect(2, 1, 13, 13, BLACK, NAVY); c.rect(4, 1, 11, 6, BLACK, WHITE); c.rect(5, 9, 10, 13, BLACK, DARK)

def g_print(c):
    c.rect(4, 1, 11, 6, BLACK, WHITE); c.rect(1, 6, 14, 11, BLACK, DARK); c.rect(4, 10, 11, 14, BLACK, WHITE)

def g_copy(c):
    c.rect(1, 1, 8, 9, BLACK, WHITE); c.rect(6, 5, 13, 13, BLACK, WHITE)

def g_paste_new(c):
    c.rect(2, 2, 11, 13, BLACK, BROWN); c.rect(6, 6, 14, 14, BLACK, WHITE); c.line(8, 10, 12, 10, RED); c.line(10, 8, 10, 12, RED)

def g_paste_sel(c):
    c.rect(2, 2, 11, 13, BLACK, BROWN); c.rect(6, 6, 14, 14, BLUE, WHITE)
    c.dots([(x, 6) for x in range(6, 15, 2)] + [(x, 14) for x in range(6, 15, 2)], BLACK)

def g_undo(c):
    c.line(4, 5, 11, 5, NAVY, 2); c.line(11, 5, 12, 10, NAVY, 2); c.line(2, 5, 5, 2, NAVY, 2); c.line(2, 5, 5, 8, NAVY, 2)

def g_redo(c):
    c.line(4, 5, 11, 5, NAVY, 2); c.line(4, 5, 3, 10, NAVY, 2); c.line(13, 5, 10, 2, NAVY, 2); c.line(13, 5, 10, 8, NAVY, 2)

def g_zoom(c):
    c.ellipse(1, 1, 9, 9, BLACK, WHITE); c.line(8, 8, 13, 13, BROWN, 2)

def g_fit(c):
    c.rect(1, 1, 14, 13, BLACK, WHITE); c.line(3, 7, 12, 7, BLUE); c.line(3, 7, 5, 5, BLUE); c.line(3, 7, 5, 9, BLUE); c.line(12, 7, 10, 5, BLUE); c.line(12, 7, 10, 9, BLUE)

def g_actual(c):
    c.rect(1, 1, 14, 13, BLACK, WHITE); c.line(5, 4, 5, 11, BLACK); c.line(10, 4, 10, 11, BLACK); c.dots([(7, 6), (7, 9)], BLACK)

def g_help(c):
    c.line(1, 1, 1, 11, BLACK); c.line(1, 1, 8, 8, BLACK); c.line(1, 11, 8, 8, BLACK)
    c.ellipse(9, 2, 14, 7, BLUE); c.dots([(11, 9), (11, 11)], BLUE)

def g_sel_rect(c):
    c.dots([(x, 2) for x in range(1, 15, 2)] + [(x, 12) for x in range(1, 15, 2)] + [(1, y) for y in range(2, 13, 2)] + [(14, y) for y in range(2, 13, 2)], BLACK)

def g_sel_ell(c):
    pts = [(7.5 + 6.5 * math.cos(a / 10), 7 + 5.5 * math.sin(a / 10)) for a in range(0, 63, 2)]
    c.dots(pts, BLACK)

def g_lasso(c):
    pts = [(7 + 6 * math.cos(a / 10) * (1 + 0.2 * math.sin(a / 3)), 6 + 4 * math.sin(a / 10)) for a in range(0, 63, 2)]
    c.dots(pts, BLACK); c.line(6, 10, 5, 14, BROWN)

def g_smart(c):
    g_lasso(c); c.dots([(12, 12), (13, 13), (11, 13)], RED)

def g_wand(c):
    c.line(2, 13, 10, 5, BLACK, 2); c.dots([(12, 1), (12, 5), (10, 3), (14, 3), (13, 2), (11, 4)], YELLOW)

def g_move_sel(c):
    g_sel_rect(c); c.line(7, 4, 7, 10, RED); c.line(4, 7, 10, 7, RED)

def g_free_sel(c):
    g_sel_rect(c); c.line(3, 10, 12, 4, BLUE)

def g_invert(c):
    c.rect(1, 1, 14, 13, BLACK, BLACK); c.rect(5, 4, 10, 10, BLACK, WHITE)

def g_move_frag(c):
    c.rect(1, 1, 8, 8, BLACK, BLUE); c.line(8, 8, 14, 14, BLACK); c.line(14, 14, 10, 14, BLACK); c.line(14, 14, 14, 10, BLACK)

def g_edge(n):
    def g(c):
        c.rect(1, 1, 14, 13, BLACK, WHITE)
        for i in range(n + 1):
            shade = 40 + i * 180 // max(n, 1)
            c.rect(3 + i, 3 + i, 12 - i, 11 - i, (shade, shade, shade), None)
        c.rect(3 + n, 3 + n, 12 - n, 11 - n, BLACK, BLACK) if n < 3 else None
    return g

def g_picker(c):
    c.line(2, 13, 9, 6, BLACK, 2); c.rect(9, 1, 13, 5, BLACK, BLACK)

def g_eraser(c):
    c.rect(2, 6, 13, 11, BLACK, (255, 160, 160)); c.rect(2, 6, 6, 11, BLACK, WHITE)

def g_pen(c):
    c.line(2, 13, 12, 3, BLACK); c.line(3, 13, 13, 3, YELLOW); c.dots([(1, 14)], BLACK)

def g_brush(c):
    c.line(5, 9, 13, 1, BROWN, 2); c.ellipse(1, 9, 6, 14, RED, RED)

def g_clone(c):
    c.rect(1, 1, 7, 7, BLACK, GREEN); c.rect(8, 7, 14, 13, BLACK, GREEN); c.line(5, 9, 3, 12, BLACK)

def g_water(c):
    c.ellipse(4, 3, 11, 13, BLUE, (120, 170, 255)); c.line(7, 0, 4, 7, BLUE)

def g_air(c):
    c.rect(6, 4, 12, 13, BLACK, DARK); c.line(8, 4, 8, 1, BLACK)
    c.dots([(2, 2), (3, 4), (1, 5), (4, 1), (2, 7), (4, 6)], RED)

def g_fill(c):
    c.rect(3, 4, 10, 12, BLACK, WHITE); c.line(3, 4, 7, 0, BLACK); c.line(10, 6, 13, 12, BLUE, 2)

def g_line(c):
    c.line(2, 13, 13, 2, BLACK, 2)

def g_curve(c):
    pts = [(1 + t, 8 - 6 * math.sin(t / 4)) for t in [i / 2 for i in range(28)]]
    c.dots(pts, BLACK)

def g_text(c):
    c.line(7, 2, 3, 13, BLACK, 2); c.line(7, 2, 11, 13, BLACK, 2); c.line(5, 9, 9, 9, BLACK)

def g_rect(c):
    c.rect(2, 3, 13, 12, BLACK)

def g_ell(c):
    c.ellipse(1, 3, 14, 12, BLACK)

def g_poly(c):
    c.line(2, 12, 7, 2, BLACK); c.line(7, 2, 13, 7, BLACK); c.line(13, 7, 10, 13, BLACK); c.line(10, 13, 2, 12, BLACK)

def g_sharp(c):
    c.line(7, 1, 2, 13, BLACK); c.line(7, 1, 12, 13, BLACK); c.line(2, 13, 12, 13, BLACK)

def g_smooth(c):
    c.ellipse(2, 4, 13, 12, DARK, (220, 220, 220))


MAIN = [("ID_FILE_NEW", g_new), ("ID_FILE_OPEN", g_open), ("ID_FILE_SAVE", g_save), ("ID_FILE_PRINT", g_print), 0,
        ("ID_EDIT_COPY", g_copy), ("ID_PASTE_AS_NEW", g_paste_new), ("ID_PASTE_IN_SELECTION", g_paste_sel), 0,
        ("ID_EDIT_UNDO", g_undo), ("ID_REDO", g_redo), 0,
        ("ID_FREE_ZOOM", g_zoom), ("ID_CORRECT_SIZE", g_fit), ("ID_ACTUAL_SIZE", g_actual), 0,
        ("ID_CONTEXT_HELP_MODE", g_help)]
SELECTOR = [("ID_SELECT_RECT", g_sel_rect), ("ID_SELECT_ELLIPSE", g_sel_ell), ("ID_SELECT_LASSO", g_lasso),
            ("ID_SELECT_SMART", g_smart), ("ID_SELECT_WAND", g_wand), ("ID_MOVE_SELECTION", g_move_sel),
            ("ID_FREE_SELECTIONS", g_free_sel), ("ID_INVERT_SELECTION", g_invert), ("ID_MOVE_FRAGMENT", g_move_frag), 0,
            ("ID_EDGE_HIDING", g_edge(0)), ("ID_EDGE_IMAGE_5", g_edge(1)), ("ID_EDGE_IMAGE_10", g_edge(2)),
            ("ID_EDGE_IMAGE_20", g_edge(3))]
TOOLS = [("ID_TOOL_PICKER", g_picker), ("ID_TOOL_ERASER", g_eraser), ("ID_TOOL_PEN", g_pen), ("ID_TOOL_BRUSH", g_brush),
         ("ID_TOOL_CLONE", g_clone), ("ID_TOOL_WATER", g_water), ("ID_TOOL_AIR", g_air), ("ID_TOOL_FILL", g_fill),
         ("ID_TOOL_LINE", g_line), ("ID_TOOL_CURVE", g_curve), ("ID_TOOL_TEXT", g_text), ("ID_TOOL_RECT", g_rect),
         ("ID_TOOL_ELLIPSE", g_ell), ("ID_TOOL_POLYGON", g_poly), ("ID_TOOL_SHARPEN", g_sharp),
         ("ID_TOOL_SMOOTH", g_smooth)]


def strip(items, name, w, h):
    glyphs = [i for i in items if i]
    c = Canvas(w * len(glyphs), h)
    for n, (_, fn) in enumerate(glyphs):
        c.at(n * w + (w - 16 * w / 16) / 2, w / 16.0)
        c.oy = 0
        fn(c)
    c.save_bmp(name)


# Toolbar resources by their name in dravel_res.h and the number of their bitmap file.
TOOLBAR_NAMES = {128: "IDR_TB_MAIN_SMALL", 186: "IDR_TB_MAIN_LARGE", 132: "IDR_TB_SELECTOR_SMALL",
                 187: "IDR_TB_SELECTOR_LARGE", 184: "IDR_TB_TOOLS_SMALL", 185: "IDR_TB_TOOLS_LARGE"}


def toolbar_text(rid, items, w, h):
    ids = [i[0] if i else "0" for i in items]
    name = TOOLBAR_NAMES[rid]
    return "%s QDTOOLBAR\nBEGIN\n    1, %d, %d, %d, %s\nEND\n%s BITMAP \"res/tb%d.bmp\"\n" % (
        name, w, h, len(ids), ", ".join(ids), name, rid)


# ---- tiny 5 x 7 font for the splash picture --------------------------------------------
FONT = {
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "a": ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
    "z": ["00000", "00000", "11111", "00010", "00100", "01000", "11111"],
    "u": ["00000", "00000", "10001", "10001", "10001", "10011", "01101"],
    "d": ["00001", "00001", "01101", "10011", "10001", "10001", "01111"],
    "v": ["00000", "00000", "10001", "10001", "10001", "01010", "00100"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    " ": ["00000"] * 7,
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "o": ["00000", "00000", "01110", "10001", "10001", "10001", "01110"],
    "r": ["00000", "00000", "10110", "11001", "10000", "10000", "10000"],
    "e": ["00000", "00000", "01110", "10001", "11111", "10000", "01110"],
    "l": ["01100", "00100", "00100", "00100", "00100", "00100", "01110"],
    "c": ["00000", "00000", "01110", "10000", "10000", "10001", "01110"],
    "t": ["01000", "01000", "11100", "01000", "01000", "01001", "00110"],
    "i": ["00100", "00000", "01100", "00100", "00100", "00100", "01110"],
    "n": ["00000", "00000", "10110", "11001", "10001", "10001", "10001"],
    ":": ["00000", "01100", "01100", "00000", "01100", "01100", "00000"],
}


def text(c, s, x, y, scale, colour):
    for ch in s:
        glyph = FONT.get(ch, FONT[" "])
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit == "1":
                    for dy in range(scale):
                        for dx in range(scale):
                            c.put(x + gx * scale + dx, y + gy * scale + dy, colour)
        x += 6 * scale


def splash():
    c = Canvas(400, 240)
    for y in range(240):
        for x in range(400):
            c.px[y][x] = (20 + y // 4, 40 + y // 3, 120 + y // 3)
    random.seed(7)
    for i in range(14):
        cx, cy, r = random.randint(0, 400), random.randint(120, 240), random.randint(10, 40)
        col = random.choice([RED, YELLOW, GREEN, (255, 128, 0), (200, 0, 200)])
        c.at(0, 1); c.ellipse(cx - r, cy - r, cx + r, cy + r, col, col)
    c.at(0, 1)
    c.line(300, 30, 370, 120, BROWN, 4); c.ellipse(285, 15, 315, 45, RED, RED)
    text(c, "QN Vazuduv", 24, 40, 5, WHITE)
    text(c, "v.2.0", 24, 90, 3, YELLOW)
    text(c, "Corvane Collection", 24, 200, 2, WHITE)
    c.save_bmp("splash.bmp")


def misc():
    b = Canvas(32, 32, WHITE)  # the Tip of the Day picture: a light bulb
    b.at(0, 1); b.ellipse(8, 2, 24, 20, BLACK, YELLOW); b.rect(12, 20, 20, 28, BLACK, DARK); b.save_bmp("tipbulb.bmp")
    for n in range(4):  # edge hiding pictures, normal and selected
        for sel in (0, 1):
            c = Canvas(64, 24, (0, 0, 128) if sel else WHITE)
            c.at(0, 1)
            for i in range(n * 3 + 1):
                shade = 255 - min(255, (i + 1) * 255 // (n * 3 + 1))
                c.rect(20 + i, 4 + i, 44 - i, 20 - i, (shade, shade, shade))
            c.rect(20 + n * 3, 4 + n * 3, 44 - n * 3, 20 - n * 3, BLACK, BLACK)
            c.save_bmp("edge%d%s.bmp" % (n, "s" if sel else ""))
    # icons: program, document, three interface levels; the palette cursor
    mag = (255, 0, 255)
    app = Canvas(32, 32, mag); app.at(0, 1)
    app.rect(3, 5, 28, 26, BLACK, WHITE); app.ellipse(6, 14, 16, 24, RED, RED); app.line(12, 18, 26, 4, BROWN, 3)
    save_icon(app, "dravel.ico")
    doc = Canvas(32, 32, mag); doc.at(0, 1)
    doc.rect(6, 2, 25, 29, BLACK, WHITE); doc.ellipse(9, 14, 22, 26, BLUE, (120, 170, 255))
    save_icon(doc, "document.ico")
    for lvl in range(3):
        ic = Canvas(32, 32, mag); ic.at(0, 1)
        ic.rect(2, 2, 29, 29, BLACK, [YELLOW, (120, 200, 120), (160, 160, 255)][lvl])
        for k in range(lvl + 1):
            ic.line(6 + k * 7, 24, 10 + k * 7, 8, BROWN, 3)
        save_icon(ic, "level%d.ico" % lvl)
    cur = Canvas(32, 32, mag); cur.at(0, 1)
    cur.line(2, 14, 12, 4, BLACK, 2); cur.rect(0, 14, 3, 17, BLACK, WHITE); cur.rect(11, 0, 16, 5, BLACK, BLACK)
    save_icon(cur, "picker.cur", cursor_hot=(1, 16))


# The list pictures of brush types 0 to 15 and papers 0 to 14, and the bitmaps of the dab
# shapes (types 6 to 15) and paper textures (papers 1 to 14) they are drawn from.
BRUSH_TYPE_PICTURES = [248, 249, 250, 251, 252, 253, 280, 281, 246, 242, 243, 245, 247, 244, 241, 322]
PAPER_PICTURES = [0, 254, 257, 261, 260, 255, 265, 256, 258, 259, 262, 266, 267, 263, 264]
SHAPE_BITMAPS = [279, 278, 218, 212, 213, 214, 215, 217, 216, 321]
PAPER_BITMAPS = [0, 193, 202, 201, 200, 199, 189, 190, 191, 192, 188, 196, 195, 194, 197]
TOOLS_RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "res")
SMALL_H = 12   # the height of a list item in the panes' font


def read_grey_bmp(path):
    """The first palette channel of an 8-bit BMP as rows of 0..255, top row first."""
    with open(path, "rb") as f:
        d = f.read()
    off = struct.unpack("<I", d[10:14])[0]
    w, h = struct.unpack("<ii", d[18:26])
    pal = d[54:off]
    row = (w + 3) & ~3
    return [[pal[4 * d[off + y * row + x]] for x in range(w)] for y in range(h - 1, -1, -1)]


def brush_type_picture(c, k):
    ink = BLACK
    if k >= 6:
        shape = read_grey_bmp(os.path.join(TOOLS_RES, "shape%d.bmp" % SHAPE_BITMAPS[k - 6]))
        sh, sw = len(shape), len(shape[0])
        side = SMALL_H - 2
        for y in range(side):
            for x in range(side):
                v = max(shape[(y * sh + j) // side][(x * sw + i) // side] for j in range(2) for i in range(2))
                g = 255 - v
                c.put(3 + x, 1 + y, (g, g, g))
        return
    m = SMALL_H - 2
    if k == 0:
        c.rect(3, 1, 3 + m - 1, m, ink, ink)
    elif k == 1:
        c.ellipse(3, 1, 3 + m - 1, m, ink, ink)
    elif k == 2:
        c.rect(1, 3, 14, m - 2, ink, ink)
    elif k == 3:
        c.ellipse(1, 2, 14, m - 1, ink, ink)
    elif k == 4:
        c.line(3, m, 3 + m - 1, 1, ink, 2)
    else:
        c.line(3, 1, 3 + m - 1, m, ink, 2)


def paper_picture(c, k):
    paper = read_grey_bmp(os.path.join(TOOLS_RES, "paper%d.bmp" % PAPER_BITMAPS[k]))
    lo = min(min(r) for r in paper)
    hi = max(max(r) for r in paper)
    ph, pw = len(paper), len(paper[0])
    for y in range(SMALL_H):
        for x in range(16):
            box = [paper[j][i] for j in range(y * ph // SMALL_H, (y + 1) * ph // SMALL_H)
                   for i in range(x * pw // 16, (x + 1) * pw // 16)]
            v = sum(box) // len(box)
            g = 90 + (v - lo) * 165 // max(hi - lo, 1)
            c.put(x, y, (g, g, g))


def option_pictures():
    """Pictures of the option lists: sizes, brush types, papers, presets, density, fill."""
    random.seed(3)
    def save(n, w, h, fn):
        c = Canvas(w, h, WHITE); c.at(0, 1); fn(c); c.save_bmp("opt%d.bmp" % n)
    sizes = {283: 2, 282: 4, 284: 7, 285: 10, 286: 13, 287: 15}
    for n, r in sizes.items():
        save(n, 32, 32, lambda c, r=r: c.ellipse(16 - r, 16 - r, 16 + r, 16 + r, BLACK, BLACK))
    # Brush types and papers: small pictures (as tall as a list item) of the dab shapes and
    # the paper textures the brushes use.
    for k, n in enumerate(BRUSH_TYPE_PICTURES):
        save(n, 16, SMALL_H, lambda c, k=k: brush_type_picture(c, k))
    for k, n in enumerate(PAPER_PICTURES):
        if n:
            save(n, 16, SMALL_H, lambda c, k=k: paper_picture(c, k))
    for k, n in enumerate([288, 289, 290, 291, 292, 293]):
        save(n, 32, 32, lambda c, k=k: c.line(4, 26, 28, 6, [BLACK, RED, BLUE, GREEN, BROWN, DARK][k], k + 1))
    for k, n in enumerate([316, 308, 309, 311, 312, 313, 310, 315]):
        def ppaper(c, k=k):
            for y in range(32):
                for x in range(32):
                    v = 170 + ((x * (k + 2) ^ y * (k + 1)) % 9) * 9
                    c.put(x, y, (min(v, 255), min(v, 255), min(v, 255)))
        save(n, 32, 32, ppaper)
    save(317, 16, SMALL_H, lambda c: (c.rect(1, 1, 14, SMALL_H - 2, BLACK, (150, 190, 255)),
                                      c.line(4, SMALL_H - 4, 11, 3, BROWN, 2)))
    for k, n in enumerate([294, 295, 296]):
        def dens(c, k=k):
            for i in range(20 + k * 60):
                c.put(random.randint(2, 29), random.randint(2, 29), BLACK)
        save(n, 32, 32, dens)
    save(297, 32, 32, lambda c: (c.rect(3, 3, 28, 28, BLACK, WHITE), c.ellipse(8, 8, 22, 22, BLUE, BLUE)))
    save(298, 32, 32, lambda c: c.rect(3, 3, 28, 28, BLACK, BLUE))
    for k, n in enumerate([304, 299, 300, 301, 302, 303]):
        def tol(c, k=k):
            for x in range(32):
                shade = 255 - x * 8 if x < 4 * (k + 1) else 255
                c.line(x, 4, x, 27, (max(shade, 0), max(shade, 0), 255))
        save(n, 32, 32, tol)
    for k, n in enumerate([305, 306, 307]):
        save(n, 32, 32, lambda c, k=k: (c.line(10, 4, 4, 26, BLACK, 2), c.line(10, 4, 16, 26, BLACK, 2),
                                        c.line(20 + k, 10, 28, 26, DARK, k + 1)))
    save(323, 32, 32, lambda c: c.ellipse(4, 4, 27, 27, BLUE, (150, 190, 255)))
    save(324, 32, 32, lambda c: c.ellipse(4, 8, 27, 23, GREEN, (150, 230, 150)))


def main():
    rc = []
    for rid, items, w, h in [(128, MAIN, 16, 15), (186, MAIN, 24, 22), (132, SELECTOR, 16, 15),
                             (187, SELECTOR, 24, 22), (184, TOOLS, 16, 15)]:
        strip(items, "tb%d.bmp" % rid, w, h)
        rc.append(toolbar_text(rid, items, w, h))
    large_tools = TOOLS[:4] + [0] + TOOLS[4:]
    strip(large_tools, "tb185.bmp", 24, 22)
    rc.append(toolbar_text(185, large_tools, 24, 22))
    with open("toolbars.rc2", "w") as f:
        f.write("// Toolbars of the main frame (written by draw_resources.py).\n" + "".join(rc))
    splash()
    misc()
    option_pictures()
    ids = sorted(int(f[3:-4]) for f in os.listdir(".") if f.startswith("opt") and f.endswith(".bmp"))
    with open("options.rc2", "w") as f:
        f.write("// Pictures of the option lists (written by draw_resources.py).\n")
        f.writelines('%d BITMAP "res/opt%d.bmp"\n' % (i, i) for i in ids)


if __name__ == "__main__":
    main()
