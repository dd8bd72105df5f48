#!/usr/bin/env python3
"""Draws the installer's pictures and writes them next to this script:

    banner.bmp      the band across the top of every wizard page (153)
    usb_banner.bmp  the band of the USB wait dialog (154)
    usb_plug.bmp    the printer and its cable in the USB wait dialog (149)
    setup.ico       the application's icon (128)
    usb.ico, parallel.ico, network.ico   the connection page's pictures (150, 151, 152)

    python3 draw.py
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "art"))
import bmp  # noqa: E402
import canvas  # noqa: E402
from font5x7 import GLYPHS  # noqa: E402

# One palette for every picture: index -> colour.
PALETTE = [
    (255, 255, 255), (0, 0, 0), (0, 48, 128), (40, 96, 176), (96, 150, 210), (200, 220, 240),
    (128, 128, 128), (192, 192, 192), (255, 200, 0), (0, 128, 0), (212, 208, 200), (64, 64, 64),
    (160, 0, 0), (230, 230, 230), (255, 255, 255), (0, 0, 0),
]
WHITE, BLACK, NAVY, BLUE, SKY, PALE, GREY, SILVER, GOLD, GREEN, FACE, DARK, RED, LIGHT = range(14)


class Canvas(canvas.Canvas):
    def __init__(self, width, height, fill=WHITE):
        super().__init__(width, height, fill)

    def text(self, words, x, y, value, scale=1):
        for c in words:
            self.glyph(GLYPHS[c], x, y, value, scale)
            x += 6 * scale


def printer(c, x, y, scale=1):
    """A small laser printer seen from the front, its top-left corner at x, y."""
    s = scale
    c.rect(x + 2 * s, y, x + 21 * s, y + 3 * s, SILVER)         # paper tray
    c.rect(x + 5 * s, y - 3 * s, x + 18 * s, y, WHITE)          # a sheet
    c.frame(x + 5 * s, y - 3 * s, x + 18 * s, y, GREY)
    c.rect(x, y + 4 * s, x + 23 * s, y + 14 * s, LIGHT)         # body
    c.frame(x, y + 4 * s, x + 23 * s, y + 14 * s, DARK)
    c.rect(x + 3 * s, y + 11 * s, x + 20 * s, y + 12 * s, DARK)  # output slot
    c.rect(x + 18 * s, y + 6 * s, x + 20 * s, y + 7 * s, GREEN)  # power light


def banner(width, height, title):
    c = Canvas(width, height, WHITE)
    for y in range(height):
        for x in range(width):
            # a band that fades from navy on the left into white
            t = x / width
            c.pixels[y][x] = NAVY if t < 0.18 else BLUE if t < 0.26 else SKY if t < 0.32 else PALE if t < 0.38 else WHITE
    c.rect(0, height - 2, width - 1, height - 1, GOLD)
    printer(c, 14, (height - 15 * 2) // 2 + 4, 2)
    c.text(title, int(width * 0.42), (height - 14) // 2, NAVY, 2)
    return c


def usb_plug():
    c = Canvas(96, 64, FACE)
    printer(c, 8, 20, 2)
    # the cable from the printer's back to a plug on the right
    for x in range(56, 80):
        c.rect(x, 40, x, 41, DARK)
    c.rect(80, 36, 89, 45, GREY)
    c.frame(80, 36, 89, 45, DARK)
    c.rect(89, 38, 93, 43, SILVER)
    return c


def icon(kind):
    c = Canvas(32, 32, None)
    if kind == "setup":
        c.rect(4, 6, 27, 27, NAVY)
        c.rect(6, 8, 25, 25, BLUE)
        printer(c, 5, 12)
    elif kind == "usb":
        printer(c, 0, 8)
        c.rect(24, 18, 29, 19, DARK)
        c.rect(26, 14, 31, 23, GREY)
    elif kind == "parallel":
        printer(c, 0, 8)
        c.rect(24, 18, 26, 19, DARK)
        c.rect(26, 13, 31, 24, NAVY)
        for y in range(14, 24, 2):
            c.set(28, y, GOLD)
            c.set(30, y, GOLD)
    else:  # network: a printer and a computer on one line
        printer(c, 0, 4)
        c.rect(20, 20, 31, 28, GREY)
        c.rect(21, 21, 30, 26, SKY)
        c.rect(11, 29, 31, 29, GREEN)
        c.rect(11, 19, 11, 29, GREEN)
    return c


def bmp_bytes(canvas):
    return bmp.bmp_file(canvas.pixels, 8, PALETTE, pixels_per_metre=3780)


def ico_bytes(canvas):
    return bmp.ico_file(canvas.pixels, PALETTE)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    write("banner.bmp", bmp_bytes(banner(566, 72, "HADREL RV4400")))
    write("usb_banner.bmp", bmp_bytes(banner(384, 56, "USB")))
    write("usb_plug.bmp", bmp_bytes(usb_plug()))
    for kind in ("setup", "usb", "parallel", "network"):
        write(kind + ".ico", ico_bytes(icon(kind)))


if __name__ == "__main__":
    main()
