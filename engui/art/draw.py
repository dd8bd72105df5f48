#!/usr/bin/env python3
"""Draws rv442ui's own pictures and writes them as .bmp files next to this script, with
art.rc, the script fragment that names them.

    python3 draw.py                  # rewrite the pictures and art.rc
    python3 draw.py --preview DIR    # also write enlarged PNG previews into DIR

The page preview shows the sheet as it will print: one page (a big blue L in its top-left
corner over lines of text), or 2, 4 or 9 numbered small pages in the order the Layout page
chose, or a poster cut into four tiles by two green lines; each also mirrored (flipped left to
right), turned by 180 degrees, or both. Portrait sheets are 64 x 90 pixels, landscape 90 x 64.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "art"))

import bmp  # noqa: E402
import canvas  # noqa: E402
from font5x7 import GLYPHS  # noqa: E402

WHITE, BLACK, BLUE, GREY, LIGHT, GREEN, NAVY = (
    (255, 255, 255), (0, 0, 0), (0, 64, 200), (128, 128, 128), (200, 200, 200), (0, 160, 0), (0, 0, 128))


class Canvas(canvas.Canvas):
    def __init__(self, width, height, fill=WHITE):
        super().__init__(width, height, fill)

    def mirrored(self):
        out = Canvas(self.width, self.height)
        out.pixels = [list(reversed(row)) for row in self.pixels]
        return out

    def turned(self):
        out = Canvas(self.width, self.height)
        out.pixels = [list(reversed(row)) for row in reversed(self.pixels)]
        return out


def text_page(c, x0, y0, x1, y1):
    """One page in the box: the L mark in its top-left corner and lines of text below it."""
    w, h = x1 - x0 + 1, y1 - y0 + 1
    arm = max(2, min(w, h) // 8)
    lw, lh = max(arm + 2, w * 2 // 5), max(arm + 3, h * 2 // 5)
    lx, ly = x0 + max(2, w // 10), y0 + max(2, h // 12)
    c.rect(lx, ly, lx + arm - 1, ly + lh - 1, BLUE)
    c.rect(lx, ly + lh - arm, lx + lw - 1, ly + lh - 1, BLUE)
    step = 4 if h > 40 else 3
    for y in range(ly + lh + step, y1 - 2, step):
        c.rect(lx, y, x1 - max(2, w // 10), y, GREY)
    for y in range(ly, ly + lh - arm - 1, step):
        c.rect(lx + lw + 2, y, x1 - max(2, w // 10), y, GREY)


def one_page(width, height):
    c = Canvas(width, height)
    text_page(c, 0, 0, width - 1, height - 1)
    return c


def poster(width, height):
    c = one_page(width, height)
    c.rect(width // 2, 0, width // 2, height - 1, GREEN)
    c.rect(0, height // 2, width - 1, height // 2, GREEN)
    return c


def cell_order(columns, rows, order):
    """Cells in print order: 1 right then down, 2 down then right, 3 left then down, 4 down then left."""
    cells = []
    if order in (1, 3):
        for r in range(rows):
            cols = range(columns) if order == 1 else reversed(range(columns))
            cells += [(col, r) for col in cols]
    else:
        cols = range(columns) if order == 2 else reversed(range(columns))
        for col in cols:
            cells += [(col, r) for r in range(rows)]
    return cells


def gaps(size, n):
    """The blank lines between n cells along size pixels, the outer ones included. Three cells
    leave their gaps where the preview draws its 9-up dividers, half the size less and more a
    sixth of the bordered width, so that the cells' frames run along them."""
    step = (size - 2) // n
    inner = [k * step for k in range(1, n)]
    if n == 3:
        inner = [size // 2 - (size - 8) // 6, size // 2 + (size - 8) // 6]
    return [0] + inner + [n * step]


def n_up(width, height, columns, rows, order):
    """The sheet with numbered small pages; the first carries the L mark."""
    c = Canvas(width, height)
    xs, ys = gaps(width, columns), gaps(height, rows)
    for number, (col, r) in enumerate(cell_order(columns, rows, order), start=1):
        x0, y0 = xs[col] + 1, ys[r] + 1
        x1, y1 = xs[col + 1] - 1, ys[r + 1] - 1
        cw, ch = x1 - x0 + 2, y1 - y0 + 2
        c.frame(x0, y0, x1, y1, LIGHT)
        if number == 1:
            text_page(c, x0 + 1, y0 + 1, x1 - 1, y1 - 1)
        scale = 2 if min(cw, ch) >= 24 else 1
        gw, gh = 5 * scale, 7 * scale
        c.glyph(GLYPHS[str(number)], x0 + (cw - gw) // 2, y0 + (ch - gh) // 2 + (ch // 5 if number == 1 else 0), BLACK, scale)
    return c


def logo():
    c = Canvas(115, 16, NAVY)
    x = 6
    for letter in "HADREL":
        c.glyph(GLYPHS[letter], x, 1, WHITE, 2)
        x += 12
    c.rect(x + 4, 3, 113, 12, BLUE)
    c.glyph(GLYPHS["4"], x + 7, 4, WHITE)
    return c


P, L = (64, 90), (90, 64)

# (id, picture, bits): every picture as the preview's table names it; each picture's variants
# are (neither, mirrored M, turned R, both R and M).
def pictures():
    out = []

    def variants(ids, draw, size, bits=24):
        none, m, r, rm = ids
        base = draw(*size)
        out.extend([(none, base, bits), (m, base.mirrored(), bits), (r, base.turned(), bits),
                    (rm, base.mirrored().turned(), bits)])

    variants((1052, 1076, 540, 545), one_page, P)
    variants((1053, 1077, 513, 532), one_page, L)
    variants((1054, 1078, 558, 557), poster, P, 8)
    variants((1055, 1079, 533, 534), poster, L, 8)
    # 2 pages: a portrait document goes side by side on a landscape sheet (orders 1-2 left to
    # right, 3-4 right to left); a landscape document one above the other on a portrait sheet.
    variants((1050, 1074, 537, 538), lambda w, h: n_up(w, h, 2, 1, 1), L)
    variants((1051, 1075, 535, 536), lambda w, h: n_up(w, h, 2, 1, 3), L)
    variants((1037, 1061, 514, 515), lambda w, h: n_up(w, h, 1, 2, 1), P)
    table = {
        (P, 2): [(1046, 1070, 546, 547), (1047, 1071, 541, 542), (1048, 1072, 543, 544), (1049, 1073, 539, 548)],
        (P, 3): [(1042, 1066, 555, 549), (1043, 1067, 551, 552), (1044, 1068, 553, 554), (1045, 1069, 556, 550)],
        (L, 2): [(1038, 1062, 522, 523), (1039, 1063, 518, 519), (1040, 1064, 520, 521), (1041, 1065, 516, 517)],
        (L, 3): [(1034, 1058, 530, 531), (1033, 1057, 526, 527), (1035, 1059, 528, 529), (1036, 1060, 524, 525)],
    }
    for (size, n), orders in table.items():
        for order, ids in enumerate(orders, start=1):
            variants(ids, lambda w, h, n=n, order=order: n_up(w, h, n, n, order), size)
    out.append((1056, logo(), 24))
    return out


def bmp_bytes(canvas, bits):
    if bits == 24:
        return bmp.bmp_file(canvas.pixels, 24)
    # 8 bits: the picture's own colours in the order they first appear, the rest black.
    colours = []
    for row in canvas.pixels:
        for p in row:
            if p not in colours:
                colours.append(p)
    indices = [[colours.index(p) for p in row] for row in canvas.pixels]
    return bmp.bmp_file(indices, 8, colours + [(0, 0, 0)] * (256 - len(colours)))


def write_preview(preview, name, canvas, scale):
    bmp.write_png_preview(os.path.join(preview, name.replace(".bmp", ".png")), canvas.pixels, scale)


def main(argv):
    preview = argv[argv.index("--preview") + 1] if "--preview" in argv else None
    script = ["// The preview pictures and the logo, written by art/draw.py.", ""]
    for ident, canvas, bits in sorted(pictures(), key=lambda p: p[0]):
        name = "preview_%d.bmp" % ident if ident != 1056 else "logo.bmp"
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(bmp_bytes(canvas, bits))
        script.append('%d BITMAP "art/%s"' % (ident, name))
        if preview:
            write_preview(preview, name, canvas, 3)
    with open(os.path.join(HERE, "art.rc"), "w") as f:
        f.write("\n".join(script) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
