#!/usr/bin/env python3
"""Draws the uninstaller's icon, a printer with a red cross, as uninstall.ico next to this
script, with the drawing helpers of rv442rc's pictures.

    python3 draw.py
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "resources", "art"))

import draw as art  # noqa: E402

RED = 9


def icon_printer_removed():
    canvas = art.Canvas(32, 32, None)
    canvas.rect(9, 3, 22, 12, art.WHITE)  # the paper behind
    canvas.frame(9, 3, 22, 12, art.BLACK)
    canvas.rect(4, 11, 28, 23, art.SILVER)  # the body
    canvas.frame(4, 11, 28, 23, art.BLACK)
    canvas.rect(6, 14, 26, 14, art.GREY)
    canvas.rect(24, 16, 25, 17, art.GREEN)  # the lamp
    canvas.rect(8, 20, 24, 27, art.WHITE)  # the sheet coming out
    canvas.frame(8, 20, 24, 27, art.BLACK)
    for k in range(12):  # the cross over the lower right
        for t in (0, 1):
            canvas.set(18 + k + t, 18 + k, RED)
            canvas.set(29 - k + t, 18 + k, RED)
    return canvas


def main():
    with open(os.path.join(HERE, "uninstall.ico"), "wb") as f:
        f.write(art.ico_bytes(icon_printer_removed()))


if __name__ == "__main__":
    main()
