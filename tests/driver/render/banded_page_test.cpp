// The page the printer receives does not depend on how the driver cuts it into bands: one
// battery of GDI calls printed on a machine whose memory makes many bands and on one whose
// memory holds the page in one band, under turns, mirror and inversion, must arrive pixel for
// pixel the same. The battery puts what is drawn on the band edges the small machine uses:
// pattern and hatch fills, brush origins, strokes under clips, turned opaque text.
#include <gtest/gtest.h>
#include <win/windows.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gdi_print_fixture.h"
#include "rvpng/png_writer.h"

namespace {

constexpr uint64_t kOneBand = 512ull << 20;

// Where the small machine's bands begin, in the page coordinates GDI draws in: both the
// forward walk's edges and the turned walk's (which starts at the far end).
struct BandEdges {
  bool vertical = false;
  std::vector<LONG> edges;
};

void Brushed(HDC dc, HBRUSH brush, const RECT& r, POINT origin = {0, 0}) {
  SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
  FillRect(dc, &r, brush);
  SetBrushOrgEx(dc, 0, 0, nullptr);
}

HBRUSH PatternBrush(const BYTE (&rows)[8]) {
  BYTE bits[8 * 2] = {};
  for (int y = 0; y < 8; ++y) bits[2 * y] = rows[y];
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH brush = CreatePatternBrush(bm);
  DeleteObject(bm);
  return brush;
}

// The battery, drawn across the page (W x H) and at every band edge of the small machine.
void DrawBattery(HDC dc, LONG W, LONG H, const BandEdges& bands) {
  // Strips that cross every edge: a row of strips for bands of columns, a column for rows.
  auto strip = [&](int i) {
    const LONG at = 40 + i * 150;
    return bands.vertical ? RECT{0, at, W, at + 120} : RECT{at, 0, at + 120, H};
  };
  const BYTE checker[8] = {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F};
  const BYTE stripes[8] = {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};
  const BYTE uneven[8] = {0x81, 0xFF, 0xE7, 0xC3, 0xFF, 0x7E, 0xFF, 0x0F};
  HBRUSH check = PatternBrush(checker), stripe = PatternBrush(stripes), odd = PatternBrush(uneven);
  HBRUSH cross = CreateHatchBrush(HS_DIAGCROSS, 0), vertical = CreateHatchBrush(HS_VERTICAL, 0);
  Brushed(dc, check, strip(0));
  Brushed(dc, cross, strip(1));
  Brushed(dc, vertical, strip(2), POINT{5, 3});
  Brushed(dc, stripe, strip(3), POINT{5, 0});
  Brushed(dc, odd, strip(4), POINT{-13, 7});
  // A rectangle's interior is the engine's fill; PatBlt with PATINVERT the driver's XOR.
  HGDIOBJ oldBrush = SelectObject(dc, odd);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  SetBrushOrgEx(dc, 5, 0, nullptr);
  const RECT engine = strip(5);
  Rectangle(dc, engine.left, engine.top, engine.right + 1, engine.bottom + 1);
  SelectObject(dc, cross);
  const RECT inverted = strip(6);
  PatBlt(dc, inverted.left, inverted.top, inverted.right - inverted.left, inverted.bottom - inverted.top, PATINVERT);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  for (HBRUSH b : {check, stripe, odd, cross, vertical}) DeleteObject(b);

  // At each edge e: a frame from e whose clip starts before it and ends one pixel inside the
  // frame's right and bottom edges; and opaque text turned by 180 and 90 degrees whose origin
  // is a few pixels past e.
  HGDIOBJ hollow = SelectObject(dc, GetStockObject(NULL_BRUSH));
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(0, 0, 0));
  SetTextColor(dc, RGB(255, 255, 255));
  const LONG across = 1100;  // where the frames and texts sit on the other axis, past the strips
  auto at = [&](LONG along, LONG other) { return bands.vertical ? POINT{along, other} : POINT{other, along}; };
  for (LONG e : bands.edges) {
    SaveDC(dc);
    const POINT c0 = at(e - 60, across), c1 = at(e + 121, across + 201);
    IntersectClipRect(dc, c0.x, c0.y, c1.x, c1.y);
    const POINT p0 = at(e, across), p1 = at(e + 122, across + 202);
    Rectangle(dc, p0.x, p0.y, p1.x, p1.y);
    RestoreDC(dc, -1);
    int row = 0;
    for (LONG escapement : {1800, 900}) {
      LOGFONTW lf{};
      lf.lfHeight = -40;
      lf.lfEscapement = lf.lfOrientation = escapement;
      std::char_traits<char16_t>::copy(lf.lfFaceName, u"Arial", 6);
      HFONT font = CreateFontIndirectW(&lf);
      HGDIOBJ oldFont = SelectObject(dc, font);
      for (LONG inside : {4, 16, 30}) {
        const POINT o = at(e + inside, across + 300 + 180 * row++);
        TextOutW(dc, o.x, o.y, u"Edge", 4);
      }
      SelectObject(dc, oldFont);
      DeleteObject(font);
    }
  }
  SelectObject(dc, hollow);
}

class BandedPageTest : public drvtest::GdiPrintTest {
 protected:
  BandEdges EdgesOf(const DRIVER_DEVMODE& dm) {
    BandEdges b;
    drvtest::Device device;
    EXPECT_TRUE(Enable(&dm.dmPublic, &device));
    if (!device.surface) return b;
    const PDEV* pdev = device.pdev();
    b.vertical = (pdev->PageMode & PAGEMODE_VERT_BANDS) != 0;
    const LONG band = static_cast<LONG>(b.vertical ? pdev->bandW : pdev->bandH);
    const LONG extent = static_cast<LONG>(b.vertical ? pdev->PageGeometry.xPhys : pdev->PageGeometry.yPhys);
    std::set<LONG> edges;
    for (LONG k = 1; band > 0 && k * band < extent; ++k) edges.insert({k * band, extent - k * band});
    b.edges.assign(edges.begin(), edges.end());
    Disable(&device);
    return b;
  }

  rvjob::PageBitmap PrintBattery(const DRIVER_DEVMODE& dm, const BandEdges& bands) {
    return PrintPage(dm, [&](HDC dc, int W, int H) { DrawBattery(dc, W, H, bands); }).raster;
  }
};

// Writes the part of a raster around (x, y) as PNG under the build's test output, each pixel
// enlarged to 4 x 4.
void SaveCrop(const rvjob::PageBitmap& page, long x, long y, const std::string& name) {
  const char* b = std::getenv("RV_BUILD_DIR");
  const auto dir = std::filesystem::path(b ? b : testing::TempDir()) / "test-output" / "driver";
  std::filesystem::create_directories(dir);
  const long n = 96, zoom = 4, w = n * zoom, stride = w / 8;
  const long x0 = std::max(0L, std::min(x - n / 2, static_cast<long>(page.width) - n));
  const long y0 = std::max(0L, std::min(y - n / 2, static_cast<long>(page.height) - n));
  std::vector<uint8_t> rows(static_cast<size_t>(stride * w), 0);
  for (long j = 0; j < w; ++j)
    for (long i = 0; i < w; ++i) {
      const long px = x0 + i / zoom, py = y0 + j / zoom;
      if (px < static_cast<long>(page.width) && py < static_cast<long>(page.height) &&
          ((page.Row(static_cast<uint32_t>(py))[px / 8] >> (7 - px % 8)) & 1))
        rows[static_cast<size_t>(j * stride + i / 8)] |= static_cast<uint8_t>(0x80 >> (i % 8));
    }
  std::string error;
  EXPECT_TRUE(rvpng::Write((dir / name).string(),
                           rvpng::MonoImage{uint32_t(w), uint32_t(w), rows.data(), static_cast<size_t>(stride), true},
                           &error))
      << error;
}

struct BandCase {
  std::string what;
  short dpi, orientation, scale;
  uint64_t memory;
  bool rotate180, mirror, invert;
  DWORD pagesPerSheet = 1;
};

// With RV_BAND_SWEEP set (scripts/band_sweep.sh): every resolution, orientation, turn, mirror,
// inversion, scale and N-up on two small machines instead of the few cases CI runs.
std::vector<BandCase> BandCases() {
  if (!std::getenv("RV_BAND_SWEEP"))
    return {
        {"600 dpi at 37 %, turned", 600, DMORIENT_PORTRAIT, 37, 16ull << 20, true, false, false},
        {"600 dpi at 37 %, mirrored", 600, DMORIENT_PORTRAIT, 37, 16ull << 20, false, true, false},
        {"600 dpi, bands of 608 columns", 600, DMORIENT_PORTRAIT, 100, 16ull << 20, false, false, false},
        {"300 dpi landscape, turned and inverted", 300, DMORIENT_LANDSCAPE, 100, 4ull << 20, true, false, true},
        {"1200 dpi at 25 %, mirrored", 1200, DMORIENT_PORTRAIT, 25, 16ull << 20, false, true, false},
        {"1200 dpi, 4 up, mirrored", 1200, DMORIENT_PORTRAIT, 100, 64ull << 20, false, true, false, 4},
    };
  std::vector<BandCase> cases;
  for (short dpi : {300, 600, 1200})
    for (short orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE})
      for (short scale : {100, 37})
        for (DWORD up : {1u, 2u, 4u})
          for (uint64_t memory : {4ull << 20, 16ull << 20})
            for (int look = 0; look < 4; ++look) {
              const bool turned = look & 1, mirrored = look & 2, inverted = look == 3;
              const std::string what = std::to_string(dpi) + " dpi " +
                                       (orientation == DMORIENT_PORTRAIT ? "portrait" : "landscape") + " at " +
                                       std::to_string(scale) + " %, " + std::to_string(up) + " up, " +
                                       std::to_string(memory >> 20) + " MiB" + (turned ? ", turned" : "") +
                                       (mirrored ? ", mirrored" : "") + (inverted ? ", inverted" : "");
              cases.push_back({what, dpi, orientation, scale, memory, turned, mirrored, inverted, up});
            }
  return cases;
}

TEST_F(BandedPageTest, BandsPrintWhatOneBandPrints) {
  const std::vector<BandCase> cases = BandCases();
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.what);
    DRIVER_DEVMODE dm = drvtest::Devmode(c.dpi, c.orientation);
    dm.dmPublic.dmScale = c.scale;
    dm.dmPrivate.Rotate180 = c.rotate180;
    dm.dmPrivate.Mirror = c.mirror;
    dm.dmPrivate.Invert = c.invert;
    dm.dmPrivate.PagesPerSheet = c.pagesPerSheet;
    SetPhysicalMemory(c.memory);
    const BandEdges bands = EdgesOf(dm);
    if (bands.edges.empty()) continue;  // the small machine holds this page in one band too
    EXPECT_GE(bands.edges.size(), 2u);
    const rvjob::PageBitmap banded = PrintBattery(dm, bands);
    SetPhysicalMemory(kOneBand);
    EXPECT_TRUE(EdgesOf(dm).edges.empty()) << "the large machine still cuts the page";
    const rvjob::PageBitmap whole = PrintBattery(dm, bands);
    EXPECT_EQ(banded.width, whole.width);
    EXPECT_EQ(banded.height, whole.height);
    if (banded.width != whole.width || banded.height != whole.height) continue;

    long wrong = 0, firstX = -1, firstY = -1;
    for (uint32_t y = 0; y < whole.height; ++y)
      for (size_t i = 0; i < whole.rowBytes; ++i) {
        const uint8_t d = banded.Row(y)[i] ^ whole.Row(y)[i];
        if (!d) continue;
        if (firstX < 0) firstX = static_cast<long>(i * 8 + __builtin_clz(d) - 24), firstY = y;
        wrong += __builtin_popcount(d);
      }
    EXPECT_EQ(wrong, 0) << "first at raster pixel (" << firstX << ", " << firstY << ")";
    if (&c == &cases.front() && !std::getenv("RV_BAND_SWEEP")) {
      // The turned walk's first band ends at page column e, which leaves as raster line
      // W - e; the checker strip is raster columns 40 to 159.
      const long line = static_cast<long>(whole.height) - bands.edges.front();
      SaveCrop(banded, 100, line, "banded_page_seam_bands.png");
      SaveCrop(whole, 100, line, "banded_page_seam_one_band.png");
    }
  }
}

// The brush origin moves the driver's pattern fills on both axes, as Win32 moves a pattern:
// a strip filled with origin o prints what a strip filled with origin (0, 0) prints, moved
// by o.
TEST_F(BandedPageTest, BrushOriginMovesTheDriversFills) {
  const BYTE stripes[8] = {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};
  const BYTE uneven[8] = {0x81, 0xFF, 0xE7, 0xC3, 0xFF, 0x7E, 0xFF, 0x0F};
  HBRUSH brushes[] = {CreateHatchBrush(HS_VERTICAL, 0), PatternBrush(stripes), PatternBrush(uneven)};
  const POINT origins[] = {{5, 0}, {0, 3}, {-13, 7}, {37, -21}};
  // The strips of a brush lie a whole number of every pattern's height (96) apart.
  auto referenceTop = [](size_t b) { return 96 * (3 + 2 * static_cast<LONG>(b)); };
  auto stripTop = [&](size_t b, size_t i) { return referenceTop(b) + 960 * static_cast<LONG>(i + 1); };
  const LONG left = 100, right = 2100, rows = 64, margin = 40;

  SetPhysicalMemory(16ull << 20);
  const drvtest::GdiPage page = PrintPage(drvtest::Devmode(600, DMORIENT_PORTRAIT), [&](HDC dc, int, int) {
    for (size_t b = 0; b < std::size(brushes); ++b) {
      const LONG top = referenceTop(b);
      const RECT reference{left - margin, top - margin, right + margin, top + rows + margin};
      FillRect(dc, &reference, brushes[b]);
      for (size_t i = 0; i < std::size(origins); ++i) {
        const LONG at = stripTop(b, i);
        Brushed(dc, brushes[b], RECT{left, at, right, at + rows}, origins[i]);
      }
    }
  });
  for (HBRUSH b : brushes) DeleteObject(b);
  ASSERT_FALSE(page.raster.bits.empty());
  for (size_t b = 0; b < std::size(brushes); ++b)
    for (size_t i = 0; i < std::size(origins); ++i) {
      const POINT o = origins[i];
      SCOPED_TRACE("brush " + std::to_string(b) + " origin " + std::to_string(o.x) + "," + std::to_string(o.y));
      const LONG top = referenceTop(b), at = stripTop(b, i);
      long differing = 0, ink = 0;
      for (LONG y = at; y < at + rows; ++y)
        for (LONG x = left; x < right; ++x) {
          ink += page.Black(x, y);
          differing += page.Black(x, y) != page.Black(x - o.x, top + (y - at) - o.y);
        }
      EXPECT_EQ(differing, 0);
      EXPECT_GT(ink, 0);
    }
}

}  // namespace
