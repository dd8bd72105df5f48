// Hatched, patterned and halftoned areas printed the whole road (GDI, the driver, the
// spooler, the port file, decoded by the printer stand-in) on a machine whose memory makes
// the page several bands: each area keeps its pattern's period across the band seams and
// its darkness.
#include <gtest/gtest.h>
#include <win/windows.h>

#include <functional>

#include "gdi_print_fixture.h"

namespace {

enum class Fill { Grey, Hatch, Pattern, Image };

struct Area {
  Fill fill;
  int top, bottom;  // per cent of the page height; the areas span 5% to 95% of its width
};

const Area kAreas[] = {{Fill::Grey, 3, 25}, {Fill::Hatch, 27, 49}, {Fill::Pattern, 51, 73}, {Fill::Image, 75, 97}};

// An application's 8 x 8 brush, black where its bits are 0: 18 black pixels of 64.
const BYTE kPatternRows[8] = {0x81, 0xFF, 0xE7, 0xC3, 0xFF, 0x7E, 0xFF, 0x0F};
constexpr double kPatternDarkness = 18.0 / 64;
constexpr double kDiagCrossDarkness = 16.0 / 64;

RECT AreaRect(const Area& a, int width, int height) {
  return RECT{width * 5 / 100, height * a.top / 100, width * 95 / 100, height * a.bottom / 100};
}

void DrawAreas(HDC dc, int width, int height) {
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  for (const Area& a : kAreas) {
    const RECT r = AreaRect(a, width, height);
    switch (a.fill) {
      case Fill::Grey:
      case Fill::Hatch: {
        HBRUSH brush = a.fill == Fill::Grey ? CreateSolidBrush(RGB(96, 96, 96)) : CreateHatchBrush(HS_DIAGCROSS, 0);
        HGDIOBJ old = SelectObject(dc, brush);
        // A null pen leaves the right and bottom edges out: one more pixel each way.
        Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
        SelectObject(dc, old);
        DeleteObject(brush);
        break;
      }
      case Fill::Pattern: {
        BYTE bits[8 * 2];
        for (int y = 0; y < 8; ++y) bits[2 * y] = kPatternRows[y], bits[2 * y + 1] = 0;
        HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
        HBRUSH brush = CreatePatternBrush(bm);
        HGDIOBJ old = SelectObject(dc, brush);
        PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
        SelectObject(dc, old);
        DeleteObject(brush);
        DeleteObject(bm);
        break;
      }
      case Fill::Image: {
        const int w = 16, h = 16;
        std::vector<BYTE> px(static_cast<size_t>(w) * h * 3, 160);
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        SetStretchBltMode(dc, HALFTONE);
        StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, w, h, px.data(), &bi,
                      DIB_RGB_COLORS, SRCCOPY);
        break;
      }
    }
  }
  SelectObject(dc, oldPen);
}

using PrintedAreasTest = drvtest::GdiPrintTest;

TEST_F(PrintedAreasTest, AreasKeepTheirPatternAcrossBands) {
  struct Case {
    const char* what;
    short dpi, orientation;
    uint64_t memory;
    int cell;     // the halftone cell
    int pattern;  // the period of the application's brush as the driver realises it
  };
  const Case cases[] = {
      {"300 dpi portrait, bands across", 300, DMORIENT_PORTRAIT, 16ull << 20, 6, 8},
      {"300 dpi landscape, bands down", 300, DMORIENT_LANDSCAPE, 16ull << 20, 6, 8},
      {"600 dpi landscape", 600, DMORIENT_LANDSCAPE, 64ull << 20, 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPhysicalMemory(c.memory);
    const DRIVER_DEVMODE dm = drvtest::Devmode(c.dpi, c.orientation);
    const drvtest::GdiPage page = PrintPage(dm, DrawAreas);
    ASSERT_FALSE(page.raster.bits.empty());
    const int W = page.width, H = page.height;
    auto black = [&](int x, int y) { return page.Black(x, y) ? 1 : 0; };

    for (const Area& a : kAreas) {
      const RECT r = AreaRect(a, W, H);
      const int period = a.fill == Fill::Hatch ? 8 : a.fill == Fill::Pattern ? c.pattern : c.cell;
      // Inside the area, away from its edges: every pixel repeats one period right and down.
      const int x0 = r.left + 4, y0 = r.top + 4, x1 = r.right - 4 - period, y1 = r.bottom - 4 - period;
      long broken = 0, dark = 0, pixels = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const int b = black(x, y);
          broken += b != black(x + period, y) || b != black(x, y + period);
          dark += b;
          ++pixels;
        }
      EXPECT_EQ(broken, 0) << "area " << static_cast<int>(a.fill);
      const double darkness = double(dark) / pixels;
      switch (a.fill) {
        case Fill::Grey: EXPECT_NEAR(darkness, 1 - 96 / 255.0, 0.12); break;
        case Fill::Hatch: EXPECT_NEAR(darkness, kDiagCrossDarkness, 0.01); break;
        case Fill::Pattern: EXPECT_NEAR(darkness, kPatternDarkness, 0.01); break;
        case Fill::Image: EXPECT_NEAR(darkness, 1 - 160 / 255.0, 0.12); break;
      }
    }
  }
}

}  // namespace
