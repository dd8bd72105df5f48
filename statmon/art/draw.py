#!/usr/bin/env python3
"""Draws the status monitor's pictures and writes them as .bmp and .ico files next to this
script: the step pictures (250 x 160), the status icons (32 x 32), the skinned buttons in
their states, the three dialog backgrounds, the badge and the information page's banner.

    python3 draw.py                  # rewrite the pictures
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "art"))

import bmp  # noqa: E402

PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(16)

# 5 x 7 capitals, digits and a little punctuation.
FONT = {
    "A": "01110100011000111111100011000110001", "B": "11110100011000111110100011000111110",
    "C": "01110100011000010000100001000101110", "D": "11110100011000110001100011000111110",
    "E": "11111100001000011110100001000011111", "F": "11111100001000011110100001000010000",
    "G": "01110100011000010111100011000101111", "H": "10001100011000111111100011000110001",
    "I": "01110001000010000100001000010001110", "J": "00111000100001000010000101001001100",
    "K": "10001100101010011000101001001010001", "L": "10000100001000010000100001000011111",
    "M": "10001110111010110101100011000110001", "N": "10001100011100110101100111000110001",
    "O": "01110100011000110001100011000101110", "P": "11110100011000111110100001000010000",
    "Q": "01110100011000110001101011001001101", "R": "11110100011000111110101001001010001",
    "S": "01111100001000001110000010000111110", "T": "11111001000010000100001000010000100",
    "U": "10001100011000110001100011000101110", "V": "10001100011000110001100010101000100",
    "W": "10001100011000110101101011010101010", "X": "10001100010101000100010101000110001",
    "Y": "10001100010101000100001000010000100", "Z": "11111000010001000100010001000011111",
    "0": "01110100011001110101110011000101110", "1": "00100011000010000100001000010001110",
    "2": "01110100010000100010001000100011111", "3": "11111000100010000010000011000101110",
    "4": "00010001100101010010111110001000010", "5": "11111100001111000001000011000101110",
    "6": "00110010001000011110100011000101110", "7": "11111000010001000100010000100001000",
    "8": "01110100011000101110100011000101110", "9": "01110100011000101111000010001001100",
    " ": "00000000000000000000000000000000000", "-": "00000000000000011111000000000000000",
    ".": "00000000000000000000000000110001100", "?": "01110100010000100010001000000000100",
    "!": "00100001000010000100001000000000100", "_": "00000000000000000000000000000011111",
    "/": "00001000010001000100010001000010000",
}


class Canvas:
    def __init__(self, width, height, fill=WHITE):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def set(self, x, y, value):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = value

    def rect(self, x0, y0, x1, y1, value):
        for y in range(max(0, y0), min(self.height, y1 + 1)):
            row = self.pixels[y]
            for x in range(max(0, x0), min(self.width, x1 + 1)):
                row[x] = value

    def frame(self, x0, y0, x1, y1, value, width=1):
        for i in range(width):
            self.rect(x0 + i, y0 + i, x1 - i, y0 + i, value)
            self.rect(x0 + i, y1 - i, x1 - i, y1 - i, value)
            self.rect(x0 + i, y0 + i, x0 + i, y1 - i, value)
            self.rect(x1 - i, y0 + i, x1 - i, y1 - i, value)

    def disc(self, cx, cy, r, value):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, value)

    def text(self, x, y, text, value, scale=1):
        for ch in text.upper():
            rows = FONT.get(ch, FONT["?"])
            for i, bit in enumerate(rows):
                if bit == "1":
                    self.rect(x + (i % 5) * scale, y + (i // 5) * scale, x + (i % 5) * scale + scale - 1,
                              y + (i // 5) * scale + scale - 1, value)
            x += 6 * scale

    def centred_text(self, y, text, value, scale=1, x0=0, x1=None):
        x1 = self.width if x1 is None else x1
        width = len(text) * 6 * scale - scale
        self.text(x0 + (x1 - x0 - width) // 2, y, text, value, scale)

    def triangle(self, x0, y0, size, value, pointing):
        for i in range(size):
            h = size - i if pointing in ("right", "left") else i
            if pointing == "right":
                self.rect(x0 + i, y0 + i // 2, x0 + i, y0 + size - 1 - i // 2, value)
            elif pointing == "left":
                self.rect(x0 + size - 1 - i, y0 + i // 2, x0 + size - 1 - i, y0 + size - 1 - i // 2, value)
            _ = h


def write_bmp(name, canvas, bpp=4):
    palette = [(0, 0, 0), (255, 255, 255)] if bpp == 1 else PALETTE16
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bmp.bmp_file(canvas.pixels, bpp, palette))


def write_ico(name, canvas):
    """An opaque 16-colour icon: the AND mask is all clear."""
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bmp.ico_file(canvas.pixels, PALETTE16, colours_used=16))


# ---- Step pictures ---------------------------------------------------------------------------

STEPS = {
    350: ("SERVICE CALL", "service"), 352: ("INSERT MAIN TRAY", "tray_in"), 354: ("TAKE OUT PAPER", "jam"),
    356: ("SLEEP 1", "sleep"), 357: ("SLEEP 2", "sleep"), 358: ("SLEEP 3", "sleep"), 359: ("PAUSE", "pause"),
    360: ("WARM UP 1", "warm"), 361: ("WARM UP 2", "warm"), 362: ("WARM UP 3", "warm"), 363: ("", "idle"),
    364: ("PRINTING 1", "print"), 365: ("PRINTING 2", "print"), 366: ("PRINTING 3", "print"),
    367: ("COVER IS OPEN", "cover_open"), 368: ("CLOSE FRONT COVER", "cover_close"),
    372: ("PUT IN NEW CARTRIDGE", "cartridge_in"), 374: ("ADD PAPER TO MANUAL TRAY", "manual"),
    376: ("DRAW OUT MAIN TRAY", "tray_out"), 377: ("ADD PAPER TO MAIN TRAY", "tray_out"),
    378: ("RECOVER MAIN TRAY", "tray_in"), 383: ("TAKE OUT JAM AT EXIT", "jam"),
    385: ("TAKE OUT CARTRIDGE", "cartridge_out"), 386: ("TAKE OUT JAM AT REG", "jam"),
    387: ("OPEN FRONT COVER", "cover_open"), 390: ("TAKE OUT JAM MANUAL", "manual"),
    391: ("CLICK CONTINUE", "continue"), 392: ("TAKE OUT JAM IN TRAY", "tray_out"),
    393: ("PUT IN RIGHT PAPER", "tray_out"), 396: ("PUT IN CARTRIDGE", "cartridge_in"),
    397: ("PRINTING ODD PAGES", "print"), 398: ("TAKE OUT PRINTED PAPER", "duplex"),
    399: ("PUT PAPER BACK", "duplex"), 400: ("CLOSE INPUT TRAY", "tray_in"), 401: ("CHECK POWER AND CABLE", "cable"),
    402: ("RELOAD SUITABLE PAPER", "tray_out"), 403: ("JOB CANCELED", "cancel"),
    408: ("TAKE OUT MANUAL PAPER", "manual"), 409: ("TAKE OUT UNSUITABLE PAPER", "tray_out"),
}


def printer(c, x, y, cover_open=False, tray_out=False, body=SILVER):
    c.rect(x, y + 20, x + 130, y + 90, body)
    c.frame(x, y + 20, x + 130, y + 90, BLACK)
    c.rect(x + 10, y + 8, x + 120, y + 20, GREY)
    c.frame(x + 10, y + 8, x + 120, y + 20, BLACK)
    if cover_open:
        c.rect(x + 10, y + 60, x + 120, y + 66, GREY)
        c.rect(x - 30, y + 66, x + 10, y + 72, GREY)
        c.frame(x - 30, y + 66, x + 10, y + 72, BLACK)
    else:
        c.frame(x + 10, y + 30, x + 120, y + 60, BLACK)
    c.rect(x + 20, y + 78 + (20 if tray_out else 0), x + 110, y + 86 + (20 if tray_out else 0), WHITE)
    c.frame(x + 20, y + 76 + (20 if tray_out else 0), x + 110, y + 88 + (20 if tray_out else 0), BLACK)
    c.rect(x + 112, y + 24, x + 124, y + 30, LIME)


def step_picture(number, label, kind):
    c = Canvas(250, 160, WHITE)
    c.rect(0, 0, 249, 14, NAVY)
    c.text(4, 4, "STEP %d" % number, WHITE)
    printer(c, 60, 18, cover_open=kind in ("cover_open", "cartridge_in", "cartridge_out", "jam"),
            tray_out=kind in ("tray_out",), body=YELLOW if kind in ("warm", "sleep") else SILVER)
    if kind in ("cartridge_in", "cartridge_out"):
        c.rect(95, 56, 155, 70, BLACK)
        c.triangle(165 if kind == "cartridge_out" else 30, 56, 14, RED, "right" if kind == "cartridge_out" else "right")
    if kind == "jam":
        c.rect(110, 40, 150, 44, WHITE)
        c.frame(110, 40, 150, 44, RED)
    if kind in ("print", "duplex"):
        c.rect(100, 6, 150, 24, WHITE)
        c.frame(100, 6, 150, 24, BLACK)
    if kind == "manual":
        c.rect(190, 70, 230, 74, TEAL)
    if kind in ("service", "cancel", "cable"):
        c.disc(215, 40, 14, RED)
        c.text(213, 37, "!", WHITE)
    if kind == "continue":
        c.rect(170, 40, 230, 60, BLUE)
        c.text(176, 47, "GO", WHITE)
    if kind == "sleep":
        c.text(200, 24, "Z Z", BLUE, 2)
    c.rect(0, 136, 249, 159, TEAL if label else WHITE)
    if label:
        c.centred_text(141, label, WHITE, 2 if len(label) <= 20 else 1)
    return c


# ---- Icons -----------------------------------------------------------------------------------

ICONS = {
    451: (YELLOW, "B"), 452: (RED, "D"), 453: (BLUE, "2"), 455: (YELLOW, "M"), 457: (YELLOW, "T"),
    458: (YELLOW, "P"), 459: (RED, "J"), 460: (GREY, "P"), 461: (RED, "X"), 462: (GREEN, "R"),
    464: (RED, "S"), 465: (BLUE, "Z"), 466: (GREEN, "P"), 467: (YELLOW, "L"), 468: (YELLOW, "W"),
    469: (RED, "C"), 470: (RED, "!"),
}


def icon(colour, letter):
    c = Canvas(32, 32, WHITE)
    c.disc(15, 15, 14, colour)
    c.frame(0, 0, 31, 31, SILVER)
    c.text(9, 9, letter, BLACK if colour == YELLOW else WHITE, 3) if letter != "!" else c.text(13, 9, "!", WHITE, 2)
    return c


# ---- Buttons ---------------------------------------------------------------------------------

def button(width, height, label, state, shape=None):
    fill = {"normal": TEAL, "hover": AQUA, "pressed": NAVY, "disabled": SILVER}[state]
    ink = GREY if state == "disabled" else WHITE
    c = Canvas(width, height, WHITE)
    shift = 1 if state == "pressed" else 0
    c.rect(1, 1, width - 2, height - 2, fill)
    c.frame(0, 0, width - 1, height - 1, BLACK if state != "hover" else NAVY)
    if shape == "next":
        c.triangle(width // 2 - 5 + shift, height // 2 - 7 + shift, 14, ink, "right")
    elif shape == "prev":
        c.triangle(width // 2 - 9 + shift, height // 2 - 7 + shift, 14, ink, "left")
    elif shape == "stop":
        c.rect(width // 2 - 9 + shift, height // 2 - 6 + shift, width // 2 - 6 + shift, height // 2 + 6 + shift, ink)
        c.rect(width // 2 - 2 + shift, height // 2 - 6 + shift, width // 2 + 1 + shift, height // 2 + 6 + shift, ink)
        c.triangle(width // 2 + 4 + shift, height // 2 - 6 + shift, 12, ink, "right")
    else:
        scale = 2 if len(label) * 12 < width - 4 and height >= 20 else 1
        c.text((width - (len(label) * 6 * scale - scale)) // 2 + shift, (height - 7 * scale) // 2 + shift, label, ink,
               scale)
    return c


BUTTONS = [
    # normal, hover, pressed ids, size, label, shape
    ((154, 152, 153), (32, 33), "", "next"), ((157, 155, 156), (33, 33), "", "prev"),
    ((148, 146, 147), (32, 33), "", "stop"), ((139, 140, 141), (82, 34), "GO", None),
    ((133, 134, 135), (82, 34), "DEL", None), ((130, 131, 132), (32, 33), "I", None),
    ((136, 137, 138), (32, 33), "?", None), ((145, 144, None), (25, 22), "_", None),
    ((142, 143, None), (25, 22), "X", None), ((172, 170, 171), (82, 34), "OK", None),
    ((151, 149, 150), (83, 34), "YES", None), ((160, 158, 159), (83, 34), "NO", None),
]


# ---- Backgrounds -----------------------------------------------------------------------------

def general_background():
    c = Canvas(522, 460, WHITE)
    c.rect(0, 0, 521, 26, NAVY)
    c.text(8, 9, "HADREL RV4400 STATUS MONITOR", WHITE)
    c.frame(0, 0, 521, 459, NAVY, 2)
    c.rect(6, 32, 276, 412, SILVER)       # status, picture and instructions
    c.frame(6, 32, 276, 412, GREY)
    c.rect(284, 32, 515, 412, SILVER)     # information fields
    c.frame(284, 32, 515, 412, GREY)
    c.rect(286, 62, 513, 64, GREY)
    c.rect(286, 320, 513, 322, GREY)
    c.text(292, 300, "CARTRIDGE", NAVY)
    c.rect(0, 418, 521, 459, NAVY)
    return c


def small_background(width, height, title):
    c = Canvas(width, height, SILVER)
    c.rect(0, 0, width - 1, 20, NAVY)
    c.text(8, 7, title, WHITE)
    c.frame(0, 0, width - 1, height - 1, NAVY, 2)
    return c


def badge():
    c = Canvas(92, 16, NAVY)
    c.centred_text(5, "HADREL", WHITE)
    return c


def banner():
    c = Canvas(1329, 219, 1)
    c.rect(0, 0, 1328, 218, 0)
    c.rect(12, 12, 1316, 206, 1)
    c.rect(24, 24, 1304, 194, 0)
    c.centred_text(58, "HADREL RV4400", 1, 8)
    c.centred_text(150, "PRINTER INFORMATION PAGE", 1, 3)
    return c


def main():
    for number, (label, kind) in STEPS.items():
        write_bmp("step%d.bmp" % number, step_picture(number, label, kind))
    for number, (colour, letter) in ICONS.items():
        write_ico("status%d.ico" % number, icon(colour, letter))
    for ids, (w, h), label, shape in BUTTONS:
        for state, number in zip(("normal", "hover", "pressed"), ids):
            if number:
                write_bmp("button%d.bmp" % number, button(w, h, label, state, shape))
    write_bmp("button173.bmp", button(82, 34, "GO", "disabled"))
    write_bmp("general.bmp", general_background())
    write_bmp("about.bmp", small_background(343, 233, "ABOUT"))
    write_bmp("delete.bmp", small_background(343, 194, "DELETE JOB"))
    write_bmp("badge.bmp", badge())
    write_bmp("banner.bmp", banner(), 1)


if __name__ == "__main__":
    main()
