#!/usr/bin/env python3
"""Draws the three paper-source pictures of the Paper page (250 x 160, 8-bit) next to this
script, with sources.rc, the script fragment that names them.

    python3 sources.py                  # rewrite the pictures and sources.rc
    python3 sources.py --preview DIR    # also write enlarged PNG previews into DIR

Each shows the printer from the front: the manual feed tray (707) or the lower paper
cassette (709) highlighted, or the printer alone (714, automatic choice). The pictures are
drawn onto the page with SRCAND, so white is what lets the page show through.
"""

import os
import sys

from draw import Canvas, bmp_bytes, write_preview, WHITE, BLACK, GREY, LIGHT

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 250, 160
BODY, DARK, PAPER, MARK = (176, 176, 176), (96, 96, 96), (240, 240, 240), (255, 160, 0)


def printer(c):
    # Body with the output tray on top, the front panel and the cassette below.
    c.rect(50, 40, 200, 130, BODY)
    c.frame(50, 40, 200, 130, BLACK)
    c.rect(70, 30, 180, 40, LIGHT)
    c.frame(70, 30, 180, 40, BLACK)
    c.rect(85, 24, 165, 30, PAPER)
    c.frame(85, 24, 165, 30, DARK)
    c.rect(165, 50, 190, 60, DARK)
    c.rect(170, 53, 174, 57, (0, 200, 0))
    c.rect(60, 112, 190, 126, LIGHT)
    c.frame(60, 112, 190, 126, BLACK)
    c.rect(110, 117, 140, 120, DARK)
    # The manual feed slot in the front, folded shut.
    c.rect(60, 68, 190, 74, DARK)
    c.rect(60, 132, 200, 136, GREY)


def manual_tray(c):
    printer(c)
    # The tray opened out of the front with a sheet on it, highlighted.
    c.rect(60, 68, 190, 74, MARK)
    for i in range(0, 30):
        c.rect(60 - i, 74 + i // 2, 190 + i // 3, 74 + i // 2, MARK)
    c.rect(50, 76, 185, 80, PAPER)
    for i in range(0, 30):
        c.set(60 - i, 74 + i // 2, BLACK)
        c.set(190 + i // 3, 74 + i // 2, BLACK)
    c.rect(30, 89, 200, 89, BLACK)


def main_tray(c):
    printer(c)
    # The cassette pulled out a little, highlighted, with its paper stack.
    c.rect(56, 110, 200, 128, MARK)
    c.frame(56, 110, 200, 128, BLACK)
    c.rect(64, 114, 192, 118, PAPER)
    c.rect(110, 121, 140, 124, DARK)


def pictures():
    out = []
    for ident, draw in ((707, manual_tray), (709, main_tray), (714, printer)):
        c = Canvas(W, H, WHITE)
        draw(c)
        out.append((ident, c))
    return out


def main(argv):
    preview = argv[argv.index("--preview") + 1] if "--preview" in argv else None
    script = ["// The paper-source pictures, written by art/sources.py.", ""]
    for ident, canvas in pictures():
        name = "source_%d.bmp" % ident
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(bmp_bytes(canvas, 8))
        script.append('%d BITMAP "art/%s"' % (ident, name))
        if preview:
            write_preview(preview, name, canvas, 2)
    with open(os.path.join(HERE, "sources.rc"), "w") as f:
        f.write("\n".join(script) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
