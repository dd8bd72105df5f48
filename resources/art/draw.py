#!/usr/bin/env python3
"""Draws rv442rc's pictures and writes them as .bmp and .ico files next to this script.

    python3 draw.py                  # rewrite the pictures
    python3 draw.py --preview DIR    # also write enlarged PNG previews into DIR

The collate pictures are drawn white on black over a mask that is black wherever the picture
is, so that painting the mask with AND and then the picture with XOR leaves the background
showing around the stacks.
"""

import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "art"))

import bmp  # noqa: E402
from canvas import Canvas  # noqa: E402

# The 16 colours of the standard Windows palette.
PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, SILVER, GREY, BLUE, WHITE, GREEN, TEAL, YELLOW, OLIVE = 0, 4, 7, 8, 12, 15, 2, 6, 11, 3

# 5 x 7 digits for the page numbers.
DIGITS = {
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": [".###.", "#...#", "....#", "..##.", "....#", "#...#", ".###."],
}
# The letter of the orientation icons, 9 x 11.
LETTER_A = [
    "...###...", "...###...", "..##.##..", "..##.##..", ".##...##.", ".##...##.",
    ".#######.", "##.....##", "##.....##", "##.....##", "##.....##",
]


# ---------------------------------------------------------------------------------------
# Collate pictures: stacks of fanned sheets, each with its page number in the corner.

SHEET_W, SHEET_H = 22, 30  # one sheet, border included
FAN_X, FAN_Y = 9, 3        # offset of each sheet from the one behind it


def draw_sheet(picture, mask, x, y, number):
    """One sheet, drawn over whatever lies behind it."""
    x1, y1 = x + SHEET_W - 1, y + SHEET_H - 1
    picture.rect(x, y, x1, y1, WHITE)
    picture.frame(x, y, x1, y1, BLACK)
    # A folded corner and a few lines of text make it read as a printed page.
    for k in range(4):
        picture.set(x1 - 4 + k, y + 1 + k, BLACK)
    picture.glyph(DIGITS[number], x + 2, y + 3, NAVY)
    for line_y in range(y + 13, y1 - 2, 3):
        picture.rect(x + 3, line_y, x1 - 4 if line_y % 2 else x1 - 7, line_y, GREY)
    mask.rect(x, y, x1, y1, BLACK)


def draw_stacks(width, height, stacks):
    """stacks: a list of page-number strings, each one stack from back to front."""
    picture = Canvas(width, height, BLACK)
    mask = Canvas(width, height, WHITE)
    widths = [SHEET_W + FAN_X * (len(s) - 1) for s in stacks]
    heights = [SHEET_H + FAN_Y * (len(s) - 1) for s in stacks]
    gap = (width - sum(widths)) // (len(stacks) + 1)
    x = (width - sum(widths) - gap * (len(stacks) - 1)) // 2
    for stack, w, h in zip(stacks, widths, heights):
        y = (height - h) // 2
        for i, number in enumerate(stack):
            draw_sheet(picture, mask, x + FAN_X * i, y + FAN_Y * i, number)
        x += w + gap
    return picture, mask


# ---------------------------------------------------------------------------------------
# The greyscale photograph: hills under a hazy sky with the sun, with film grain.

def draw_photo(width, height):
    rng = random.Random(4000)
    # Smooth value noise for the texture of the hills and clouds.
    grid = [[rng.random() for _ in range(64)] for _ in range(64)]

    def noise(x, y):
        gx, gy = x / 8.0, y / 8.0
        ix, iy = int(gx), int(gy)
        fx, fy = gx - ix, gy - iy
        ix, iy = ix % 63, iy % 63
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = grid[iy][ix] * (1 - fx) + grid[iy][ix + 1] * fx
        b = grid[iy + 1][ix] * (1 - fx) + grid[iy + 1][ix + 1] * fx
        return a * (1 - fy) + b * fy

    sun_x, sun_y, sun_r = 188, 52, 17
    ridges = [
        (lambda x: 112 + 14 * math.sin(x / 37.0) + 6 * math.sin(x / 11.0 + 1), 150),
        (lambda x: 134 + 10 * math.sin(x / 23.0 + 2) + 4 * math.sin(x / 7.0), 105),
        (lambda x: 158 + 8 * math.sin(x / 29.0 + 4) + 3 * math.sin(x / 5.0 + 3), 60),
    ]
    canvas = Canvas(width, height, 0)
    for y in range(height):
        for x in range(width):
            d = math.hypot(x - sun_x, y - sun_y)
            value = 200 - 70 * y / height + 40 * noise(x, y * 2) - 20
            value += 55 * math.exp(-d / 30.0)
            if d < sun_r:
                value = 250
            for ridge, shade in ridges:
                top = ridge(x)
                if y >= top:
                    value = shade + 45 * noise(x * 1.5, y * 1.5) - 20 + (y - top) * 0.25
            # A lone tree on the near hill.
            if abs(x - 60) <= 1 and 140 <= y <= 162:
                value = 25
            if math.hypot((x - 60) * 0.9, y - 136) < 10 + 3 * noise(x * 3, y * 3):
                value = 30 + 20 * noise(x * 4, y * 4)
            value += rng.gauss(0, 4)
            canvas.pixels[y][x] = max(0, min(255, int(value)))
    return canvas


# ---------------------------------------------------------------------------------------
# Icons, 32 x 32 in 16 colours. Each is a sheet on a transparent ground; `None` is
# transparent.

def icon_sheet(w, h, rotated=False):
    canvas = Canvas(32, 32, None)
    x0, y0 = (32 - w) // 2, (32 - h) // 2
    x1, y1 = x0 + w - 1, y0 + h - 1
    canvas.rect(x0 + 2, y0 + 2, x1 + 1, y1 + 1, GREY)  # shadow
    canvas.rect(x0, y0, x1, y1, WHITE)
    canvas.frame(x0, y0, x1, y1, BLACK)
    return canvas, (x0, y0, x1, y1)


def icon_cross(size_index):
    # Eight paper sizes, from a postcard to a large sheet, all portrait.
    sizes = [(10, 14), (12, 17), (14, 19), (15, 21), (17, 23), (18, 25), (20, 27), (22, 29)]
    w, h = sizes[size_index]
    canvas, (x0, y0, x1, y1) = icon_sheet(w, h)
    cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
    for k in range(-2, 3):
        canvas.set(cx + k, cy, BLACK)
        canvas.set(cx, cy + k, BLACK)
    return canvas


def icon_picture():
    canvas, (x0, y0, x1, y1) = icon_sheet(22, 29)
    # A small landscape: sky, sun, hill.
    canvas.rect(x0 + 3, y0 + 4, x1 - 3, y0 + 17, TEAL)
    canvas.rect(x1 - 8, y0 + 6, x1 - 6, y0 + 8, YELLOW)
    for x in range(x0 + 3, x1 - 2):
        top = y0 + 12 + int(3 * math.sin((x - x0) / 3.0))
        canvas.rect(x, top, x, y0 + 17, GREEN)
    canvas.frame(x0 + 3, y0 + 4, x1 - 3, y0 + 17, BLACK)
    for y in (y0 + 21, y0 + 24):
        canvas.rect(x0 + 3, y, x1 - 3, y, GREY)
    return canvas


def icon_letter(turned):
    if turned:
        canvas, (x0, y0, x1, y1) = icon_sheet(29, 22)
        # The letter turned a quarter clockwise, as on a landscape sheet.
        rows = ["".join(LETTER_A[len(LETTER_A) - 1 - r][c] for r in range(len(LETTER_A)))
                for c in range(len(LETTER_A[0]))]
    else:
        canvas, (x0, y0, x1, y1) = icon_sheet(22, 29)
        rows = LETTER_A
    gw, gh = len(rows[0]), len(rows)
    gx = (x0 + x1 + 1 - gw * 2) // 2
    gy = (y0 + y1 + 1 - gh * 2) // 2
    for dy, row in enumerate(rows):
        for dx, c in enumerate(row):
            if c == "#":
                canvas.rect(gx + 2 * dx, gy + 2 * dy, gx + 2 * dx + 1, gy + 2 * dy + 1, BLUE)
    return canvas


# ---------------------------------------------------------------------------------------
# File formats.

def bmp_bytes(canvas, bits, palette):
    return bmp.bmp_file(canvas.pixels, bits, palette, pixels_per_metre=3780)


def ico_bytes(canvas):
    return bmp.ico_file(canvas.pixels, PALETTE16)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main(argv):
    preview = argv[argv.index("--preview") + 1] if "--preview" in argv else None
    pictures = {}

    collated, collated_mask = draw_stacks(103, 38, ["123", "123"])
    collated_rev, _ = draw_stacks(103, 38, ["321", "321"])
    uncollated, uncollated_mask = draw_stacks(111, 39, ["11", "22", "33"])
    uncollated_rev, _ = draw_stacks(111, 39, ["33", "22", "11"])
    for name, canvas in [("collated.bmp", collated), ("collated_reverse.bmp", collated_rev),
                         ("collated_mask.bmp", collated_mask), ("uncollated.bmp", uncollated),
                         ("uncollated_reverse.bmp", uncollated_rev), ("uncollated_mask.bmp", uncollated_mask)]:
        write(name, bmp_bytes(canvas, 4, PALETTE16))
        pictures[name] = [[PALETTE16[v] for v in row] for row in canvas.pixels]

    photo = draw_photo(255, 190)
    write("photo.bmp", bmp_bytes(photo, 8, [(g, g, g) for g in range(256)]))
    pictures["photo.bmp"] = [[(v, v, v) for v in row] for row in photo.pixels]

    icons = [icon_cross(i) for i in range(8)] + [icon_picture(), icon_letter(False), icon_letter(True)]
    for i, canvas in enumerate(icons, 1):
        write("sheet%02d.ico" % i, ico_bytes(canvas))
        pictures["sheet%02d.ico" % i] = [[(212, 208, 200) if v is None else PALETTE16[v] for v in row]
                                         for row in canvas.pixels]

    if preview:
        for name, rows in pictures.items():
            bmp.write_png_preview(os.path.join(preview, name.replace(".", "_") + ".png"), rows,
                                  2 if name == "photo.bmp" else 4)


if __name__ == "__main__":
    main(sys.argv[1:])
