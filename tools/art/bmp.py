"""BMP and ICO files of the pictures the project draws in Python (*/art/draw.py), and their
enlarged PNG previews, written by the project's PNG writer through the rvpng program.

Pixels are rows top-down. For 1, 4 and 8 bits a pixel each is an index into the palette; for
24 bits each is an (r, g, b) tuple.
"""

import os
import shutil
import struct
import subprocess
import tempfile

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
INFO_HEADER = "<IiiHHIIiiII"  # BITMAPINFOHEADER


def dib_rows(pixels, bits):
    """The pixel array of a DIB: rows bottom-up, each padded to four bytes."""
    width = len(pixels[0]) if pixels else 0
    stride = (width * bits + 31) // 32 * 4
    rows = []
    for row in reversed(pixels):
        data = bytearray(stride)
        if bits == 24:
            for x, (r, g, b) in enumerate(row):
                data[3 * x:3 * x + 3] = bytes((b, g, r))
        elif bits == 8:
            data[:width] = bytes(row)
        else:
            for x, v in enumerate(row):
                bit = x * bits
                data[bit // 8] |= v << (8 - bits - bit % 8)
        rows.append(bytes(data))
    return b"".join(rows)


def palette_bytes(colours):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)


def bmp_file(pixels, bits, palette=(), pixels_per_metre=2835, colours_used=None):
    """A whole .bmp file. colours_used (biClrUsed) is the palette's length unless given."""
    height, width = len(pixels), len(pixels[0])
    data = dib_rows(pixels, bits)
    colours = palette_bytes(palette)
    info = struct.pack(INFO_HEADER, 40, width, height, 1, bits, 0, len(data), pixels_per_metre, pixels_per_metre,
                       len(palette) if colours_used is None else colours_used, 0)
    offset = 14 + len(info) + len(colours)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + colours + data


def ico_file(pixels, palette, colours_used=0):
    """A one-image 16-colour .ico file. A pixel of None is transparent: set in the AND mask,
    colour 0 in the picture."""
    height, width = len(pixels), len(pixels[0])
    picture = dib_rows([[0 if v is None else v for v in row] for row in pixels], 4)
    mask = dib_rows([[1 if v is None else 0 for v in row] for row in pixels], 1)
    info = struct.pack(INFO_HEADER, 40, width, height * 2, 1, 4, 0, len(picture) + len(mask), 0, 0, colours_used, 0)
    image = info + palette_bytes(palette) + picture + mask
    entry = struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(image), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + image


def rvpng_program():
    """The rvpng program: $RVPNG, else the build tree's, else the one on PATH."""
    named = os.environ.get("RVPNG")
    if named:
        return named
    built = os.path.join(TOP, "build", "bin", "rvpng")
    if os.access(built, os.X_OK):
        return built
    found = shutil.which("rvpng")
    if not found:
        raise SystemExit("rvpng not found: build it (cmake --build build --target rvpng_program), "
                         "put it on PATH or name it in RVPNG")
    return found


def write_png_preview(path, rgb_rows, scale):
    """Writes the (r, g, b) rows enlarged scale times as the PNG file path."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="rv-art-") as scratch:
        bmp = os.path.join(scratch, "preview.bmp")
        with open(bmp, "wb") as f:
            f.write(bmp_file(rgb_rows, 24))
        subprocess.run([rvpng_program(), "--scale", str(scale), bmp, path], check=True)
