// The N-up sheet a job should print, built from its single pages: pages in a grid or one
// after the other along the raster, with the border lines around the pages that are there.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <rvjob/page_bitmap.h>

namespace sheetmodel {

// A bitmap of the raster's size, 1 = black.
struct Sheet {
  long width = 0, height = 0;
  std::vector<unsigned char> px;  // one byte a pixel, row after row
  Sheet(long w, long h) : width(w), height(h), px(static_cast<size_t>(w) * h, 0) {}
  void Set(long x, long y, bool v) {
    if (x >= 0 && y >= 0 && x < width && y < height) px[static_cast<size_t>(y) * width + x] = v;
  }
  void Or(long x, long y) { Set(x, y, true); }
  bool At(long x, long y) const { return x < width && y < height && px[static_cast<size_t>(y) * width + x]; }
};

// The job's page geometry as the sheet model needs it.
struct Geometry {
  long W, H;          // page pixels
  bool vertical;      // rasters are pages turned clockwise
  bool portrait;
  long cw, ch;        // a page's raster: width and lines
  long period;        // dash period in pixels
  std::function<bool(int page, long x, long y)> black;  // the single pages as drawn
};

inline bool Dash(const Geometry& g, long i, int style) { return style == 1 || i % g.period < g.period / 2; }

// Page `page` of the job (from 0) as a raster at (x0, y0), turned by 180 degrees if asked.
inline void PlacePage(Sheet& s, const Geometry& g, int page, long x0, long y0, bool turned) {
  for (long j = 0; j < g.ch; ++j)
    for (long k = 0; k < g.cw; ++k) {
      long jj = turned ? g.ch - 1 - j : j, kk = turned ? g.cw - 1 - k : k;
      const bool black = g.vertical ? g.black(page, jj, g.H - 1 - kk) : g.black(page, kk, jj);
      s.Set(x0 + k, y0 + j, black);
    }
}

// Pages in a grid of cells of the page raster's size: cell[r][c] is the page's slot on the
// sheet or -1. Lines on the top row of each cell row over cells there or just above, on the
// sheet's last row under the cells of the last row, and down the other rows at the left of
// every cell there or just left of it and at the right end of a last cell there.
inline void GridSheet(Sheet& s, const Geometry& g, const std::vector<std::vector<int>>& cell, int firstPage, int style) {
  const long rows = static_cast<long>(cell.size()), cols = static_cast<long>(cell[0].size());
  for (long r = 0; r < rows; ++r)
    for (long c = 0; c < cols; ++c)
      if (cell[r][c] >= 0) PlacePage(s, g, firstPage + cell[r][c], c * g.cw, r * g.ch, false);
  if (!style) return;
  auto present = [&](long r, long c) { return r >= 0 && c >= 0 && cell[r][c] >= 0; };
  const long bottom = rows * g.ch - 1;
  for (long r = 0; r < rows; ++r)
    for (long y = r * g.ch; y < (r + 1) * g.ch; ++y) {
      if (y == r * g.ch) {
        for (long c = 0; c < cols; ++c)
          if (present(r, c) || present(r - 1, c))
            for (long x = c * g.cw; x < (c + 1) * g.cw; ++x) s.Set(x, y, Dash(g, x, style));
      } else if (y == bottom) {
        for (long c = 0; c < cols; ++c)
          if (present(r, c))
            for (long x = c * g.cw; x < (c + 1) * g.cw; ++x) s.Set(x, y, Dash(g, x, style));
      } else if (Dash(g, y, style)) {
        for (long c = 0; c < cols; ++c)
          if (present(r, c) || present(r, c - 1)) s.Or(c * g.cw, y);
        if (present(r, cols - 1)) s.Or(cols * g.cw - 1, y);
      }
    }
}

// Two pages one after the other along the raster, first and second from 0 or -1. The box of
// a page spans the whole stride; streamed sheets draw the line between the pages as the first
// page's bottom, composed ones as the second page's top.
inline void SequenceSheet(Sheet& s, const Geometry& g, int first, int second, int firstPage, int style, bool streamed) {
  const int order[2] = {first, second};
  const long stride = (g.cw + 31) / 32 * 32;
  for (int p = 0; p < 2; ++p) {
    if (order[p] < 0) continue;
    const long y0 = p * g.ch;
    PlacePage(s, g, firstPage + order[p], 0, y0, false);
    if (!style) continue;
    for (long y = y0; y < y0 + g.ch; ++y)
      if (Dash(g, y, style)) {
        s.Or(0, y);
        s.Or(stride - 1, y);
      }
    const bool top = streamed ? p == 0 : true;
    const bool bottom = streamed || p == 1 || second < 0;
    for (long x = 0; x < stride; ++x) {
      if (top) s.Set(x, y0, Dash(g, x, style));
      if (bottom) s.Set(x, y0 + g.ch - 1, Dash(g, x, style));
    }
  }
}

inline long Differences(const rvjob::PageBitmap& raster, const Sheet& expected) {
  long wrong = 0;
  EXPECT_GE(static_cast<long>(raster.width), expected.width);
  EXPECT_EQ(static_cast<long>(raster.height), expected.height);
  for (uint32_t y = 0; y < raster.height; ++y)
    for (uint32_t x = 0; x < raster.width; ++x) {
      const bool actual = (raster.Row(y)[x / 8] >> (7 - x % 8)) & 1;
      const bool want = expected.At(x, y);
      if (actual != want && ++wrong <= 3) ADD_FAILURE() << "sheet pixel (" << x << ", " << y << ") is " << actual;
    }
  return wrong;
}

// The slot on the sheet of logical cell (c, r) for a page order.
inline int SlotAt(unsigned order, long c, long r, long cols, long rows) {
  switch (order) {
    case 2: return static_cast<int>(c * rows + r);
    case 3: return static_cast<int>(r * cols + (cols - 1 - c));
    case 4: return static_cast<int>((cols - 1 - c) * rows + r);
    default: return static_cast<int>(r * cols + c);
  }
}

}  // namespace sheetmodel
