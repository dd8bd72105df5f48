"""The drawing surface of the pictures' scripts (*/art/draw.py): rows of palette indices or
colours, top-down, with the few shapes they all draw."""


class Canvas:
    def __init__(self, width, height, fill=0):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def set(self, x, y, value):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = value

    def rect(self, x0, y0, x1, y1, value):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, value)

    def frame(self, x0, y0, x1, y1, value):
        for x in range(x0, x1 + 1):
            self.set(x, y0, value)
            self.set(x, y1, value)
        for y in range(y0, y1 + 1):
            self.set(x0, y, value)
            self.set(x1, y, value)

    def glyph(self, rows, x0, y0, value, scale=1):
        """Rows of "#" and "." with each "#" a scale x scale square."""
        for dy, row in enumerate(rows):
            for dx, c in enumerate(row):
                if c == "#":
                    self.rect(x0 + dx * scale, y0 + dy * scale, x0 + dx * scale + scale - 1,
                              y0 + dy * scale + scale - 1, value)
