#!/usr/bin/env python3
"""Draws the web preparation dialogs' pictures: the four pane buttons (zoom in, zoom out,
actual size, centre), the colour-pick button's icon and cursor and the panes' hand cursor.
Run it in this folder; the files it writes are kept in the repository."""
from draw_resources import Canvas, save_icon, BLACK, WHITE, NAVY, GREY

MAGENTA = (255, 0, 255)


def lens(c, sign):
    c.ellipse(2, 2, 10, 10, BLACK, fill=WHITE)
    c.line(9, 9, 13, 13, BLACK, width=2)
    c.line(4, 6, 8, 6, NAVY)
    if sign == "+":
        c.line(6, 4, 6, 8, NAVY)


def actual(c):
    c.rect(2, 2, 13, 12, BLACK, fill=WHITE)
    c.line(6, 4, 6, 10, NAVY)
    c.line(5, 5, 6, 4, NAVY)
    c.line(9, 4, 9, 10, NAVY)
    c.line(8, 5, 9, 4, NAVY)


def centre(c):
    c.rect(1, 1, 14, 13, BLACK, fill=WHITE)
    c.rect(5, 4, 10, 9, NAVY, fill=NAVY)


def pipette(c):
    c.line(3, 28, 18, 13, BLACK, width=2)
    c.rect(17, 6, 26, 15, BLACK, fill=NAVY)
    c.put(2, 29, BLACK)


def hand(c):
    c.rect(10, 8, 22, 24, BLACK, fill=WHITE)
    for x in (10, 13, 16, 19):
        c.rect(x, 3, x + 3, 10, BLACK, fill=WHITE)


def main():
    for name, draw in (("web_zoomin.bmp", lambda c: lens(c, "+")), ("web_zoomout.bmp", lambda c: lens(c, "-")),
                       ("web_actual.bmp", actual), ("web_centre.bmp", centre)):
        c = Canvas(16, 15, GREY)
        draw(c)
        c.save_bmp(name)
    ic = Canvas(32, 32, MAGENTA)
    pipette(ic)
    save_icon(ic, "web_pick.ico")
    cur = Canvas(32, 32, MAGENTA)
    pipette(cur)
    save_icon(cur, "web_pick.cur", cursor_hot=(2, 29))
    cur = Canvas(32, 32, MAGENTA)
    hand(cur)
    save_icon(cur, "web_hand.cur", cursor_hot=(16, 16))


if __name__ == "__main__":
    main()
